#pragma once
// The user side of a script node: the graph calls PrepareFrame on the main thread once per evaluation,
// before it prepares the nodes below the script node, so the behaviour may create, connect,
// disconnect and destroy nodes below itself and the changes take part in that same evaluation. What
// every callback may do to the graph (destroy nodes, its own node or the graph) is set out in
// playable_graph.h.

#include "engine/animation/graph/playable_handle.h"

namespace engine {

struct FrameData {
  float deltaTime = 0.0f;       // seconds this node advances in this evaluation (0 when paused)
  float graphDeltaTime = 0.0f;  // seconds the graph was evaluated with
  uint64_t frameId = 0;         // increases by one per evaluation of the graph
  bool seekOccurred = false;    // the node's time was set since the last evaluation
};

class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnPlayableCreate(PlayableHandle playable) {}
  // Called while the node is still valid, just before it is freed (also when the graph is destroyed).
  virtual void OnPlayableDestroy(PlayableHandle playable) {}
  virtual void OnGraphStart(PlayableHandle playable) {}
  virtual void OnGraphStop(PlayableHandle playable) {}
  virtual void PrepareFrame(PlayableHandle playable, const FrameData& info) {}
};

}  // namespace engine
