#pragma once
// Optional rig-constraint integration found on the animator's object or below it.

#include "engine/animation/graph/playable_graph.h"

namespace engine {
class Animator;
}

namespace Zuv {

class IZuvEngineRiggingIntegration {
 public:
  virtual ~IZuvEngineRiggingIntegration() = default;
  // Once, after the animator's own graph is built and played (never for a caller's graph).
  virtual void Initialize(engine::PlayableGraph graph, engine::Animator* animator) = 0;
  // Before each phase 1, and when a loop blend begins.
  virtual void CacheTransforms() = 0;
  // Before a slot is cleared or set up, and when a decaying slot is released.
  virtual void FixRigTransforms() = 0;
};

}  // namespace Zuv
