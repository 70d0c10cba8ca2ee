#pragma once
// The animation graph: nodes (clips, mixers, layer mixers, animator controllers, animation jobs and
// script nodes) connected output to input, and outputs that bind a source node to an animator (or to a
// bare skeleton, for tools and tests).
//
// Ownership. Every graph lives in one process-wide table owned by the animation library, not by a
// scene, an animator or the PlayableGraph value: Create takes a slot, Destroy frees it, and a graph
// never destroyed lives until the process exits (its behaviours are then deleted without
// OnPlayableDestroy). PlayableGraph, PlayableOutput and PlayableHandle are plain values holding
// (slot index, generation) into that table, a handle adding (node index, generation) within the
// graph; copies share one graph. Destroy advances the slot's generation, so every copy of every
// handle into the graph reads invalid at once, and a reused slot or node never revives old handles.
//
// Main thread only. The table and the graphs are not synchronised: create, edit, evaluate and destroy
// graphs, and read their handles, on the main thread (the world's animation stage evaluates there).
// Behaviour callbacks, animation jobs and the animator's passes run on that thread, inside the call
// that triggers them.
//
// Re-entrancy. Behaviour callbacks (PrepareFrame, OnPlayableCreate, OnPlayableDestroy, OnGraphStart,
// OnGraphStop) and the animator's OnAnimatorMove / OnAnimatorIK may call back into the graph:
// - PrepareFrame may create, connect, disconnect and destroy nodes below its own node; the changes take
//   part in that same evaluation (its inputs are prepared after it returns). A node it connects
//   elsewhere is posed in this evaluation but may only start advancing in the next one.
// - A node destroyed during an evaluation drops out of it at once: the port it fed reads empty, an
//   output it was the source of poses the bind pose, and a node created into its freed slot is a new
//   node. A behaviour whose node is destroyed while it runs is deleted only after the outermost graph
//   call returns, so it may destroy its own node (and OnPlayableDestroy may destroy it again: the
//   destroy under way finishes it).
// - Any callback may destroy the graph: it reads invalid at once, nothing more of it is prepared,
//   posed or applied, and its storage is freed when the outermost graph call returns.
// - Evaluate on a graph that is being evaluated logs an error and does nothing.
// - Animation jobs see only their streams and must not edit the graph.
//
// Evaluate(dt), for each output: (1) prepare, from the source down: each node's local step is the
// parent's step * its speed (0 when paused); its time advances by that step; script nodes get
// PrepareFrame first (they may reshape the graph below them). (2) poses, bottom up: clips sample at
// their time and give the root motion swept since the previous evaluation (looping clips wrap with
// continuous root motion, others hold their last frame and stop moving); mixers blend poses and root
// deltas by weight (quaternions sign-aligned); layer mixers override or add through masks; jobs run
// their root-motion then animation step. (3) the result goes to the output's animator (root-motion
// pass, IK pass, bones written to the scene) before Evaluate returns.
//
// Steady-state evaluation does not allocate: each node keeps its pose buffers.

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animation_stream.h"
#include "engine/animation/graph/playable_behaviour.h"
#include "engine/animation/graph/playable_handle.h"

namespace engine {

class Animator;
class AnimatorController;
class AnimationClip;
class Avatar;
class Skeleton;
struct Pose;

// Manual: only Evaluate() advances the graph. GameTime: the world's animation stage evaluates it with
// the scaled frame time (so time scale 0 freezes it). UnscaledGameTime: with the unscaled frame time.
enum class EGraphUpdateMode { Manual, GameTime, UnscaledGameTime };

// Root motion of one evaluation, expressed in the character's frame at the start of the interval.
struct RootMotionDelta {
  glm::vec3 position{0.0f};                    // metres
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // unit quaternion
};

namespace detail {
// Type-erased job storage for animation-job nodes.
struct IJobHolder {
  virtual ~IJobHolder() = default;
  virtual void ProcessRootMotion(AnimationStream& stream) = 0;
  virtual void ProcessAnimation(AnimationStream& stream) = 0;
  virtual void* Data(const std::type_info& type) = 0;
};
template <class T> struct JobHolder final : IJobHolder {
  explicit JobHolder(const T& job) : data(job) {}
  void ProcessRootMotion(AnimationStream& stream) override { data.ProcessRootMotion(stream); }
  void ProcessAnimation(AnimationStream& stream) override { data.ProcessAnimation(stream); }
  void* Data(const std::type_info& type) override { return type == typeid(T) ? &data : nullptr; }
  T data;
};
}  // namespace detail

class PlayableOutput {
 public:
  PlayableOutput() = default;
  bool IsValid() const;
  std::string GetName() const;
  PlayableHandle GetSourcePlayable() const;
  void SetSourcePlayable(PlayableHandle source) const;
  Animator* GetTarget() const;
  // Binding an animator makes this output drive it (replacing the animator's own controller graph).
  void SetTarget(Animator* animator) const;
  // The rig evaluated when there is no animator target (not owned; must outlive the output).
  void SetAvatar(const Avatar* avatar) const;
  // The animator's avatar when there is a target, else the one set above.
  const Avatar* GetAvatar() const;
  // Blends the result over the skeleton's bind pose (and scales root motion); [0, 1], default 1.
  float GetWeight() const;
  void SetWeight(float weight) const;
  // The last evaluation's local pose and root motion (null / identity before the first one).
  const Pose* GetPose() const;
  RootMotionDelta GetRootMotion() const;

 private:
  friend class PlayableGraph;
  friend struct PlayableAccess;
  uint32_t m_graph = 0;
  uint32_t m_graphGeneration = 0;
  int m_index = -1;
};

class PlayableGraph {
 public:
  PlayableGraph() = default;
  static PlayableGraph Create(std::string name = {});

  bool IsValid() const;
  // Stops the graph, frees every node (script behaviours get OnPlayableDestroy) and unbinds every
  // animator; then every handle into the graph reads invalid.
  void Destroy();
  std::string GetName() const;
  EGraphUpdateMode GetTimeUpdateMode() const;
  void SetTimeUpdateMode(EGraphUpdateMode mode) const;
  // Whether an animator playing this graph scales its step by the animator's speed (default on). A
  // graph whose creator keeps its own clock and sets its nodes' speeds itself turns this off: the
  // animator's speed would otherwise scale that graph a second time, and the creator's clock and the
  // graph's nodes would drift apart. An invalid graph reads on.
  bool GetFollowsAnimatorSpeed() const;
  void SetFollowsAnimatorSpeed(bool follows) const;
  // Playing graphs in a game-time mode are evaluated by the world's animation stage.
  void Play() const;
  void Stop() const;
  bool IsPlaying() const;
  // Synchronous; dt in seconds (0 poses the skeleton at the current times and moves nothing).
  void Evaluate(float deltaTime = 0.0f) const;

  PlayableHandle CreateClip(AnimationClip* clip) const;
  PlayableHandle CreateMixer(int inputCount = 0, bool normalizeWeights = false) const;
  PlayableHandle CreateLayerMixer(int inputCount = 0) const;
  PlayableHandle CreateAnimatorController(AnimatorController* controller) const;
  PlayableHandle CreateScript(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount = 0) const;
  template <class T, class... Args> PlayableHandle CreateScript(int inputCount, Args&&... args) const {
    return CreateScript(std::make_unique<T>(std::forward<Args>(args)...), inputCount);
  }
  template <AnimationJob T> PlayableHandle CreateAnimationJob(const T& job, int inputCount = 0) const {
    return CreateJobNode(std::make_unique<detail::JobHolder<T>>(job), inputCount);
  }

  // source's output 0 (the only one) to destination's input port.
  bool Connect(PlayableHandle source, int sourceOutputPort, PlayableHandle destination, int destinationInputPort) const;
  void Disconnect(PlayableHandle destination, int inputPort) const;
  void DestroyPlayable(PlayableHandle playable) const { playable.Destroy(); }
  void DestroySubgraph(PlayableHandle playable) const { playable.DestroyRecursive(); }
  int GetPlayableCount() const;

  PlayableOutput CreateAnimationOutput(std::string name, Animator* target) const;
  PlayableOutput CreateAnimationOutput(std::string name, const Avatar* avatar) const;
  int GetOutputCount() const;
  PlayableOutput GetOutput(int index) const;
  void DestroyOutput(PlayableOutput output) const;

  friend bool operator==(const PlayableGraph& a, const PlayableGraph& b) {
    return a.m_graph == b.m_graph && a.m_graphGeneration == b.m_graphGeneration;
  }

 private:
  friend class PlayableHandle;
  friend class PlayableOutput;
  friend struct PlayableAccess;
  PlayableHandle CreateJobNode(std::unique_ptr<detail::IJobHolder> job, int inputCount) const;

  uint32_t m_graph = 0;  // slot + 1; 0 is the null graph
  uint32_t m_graphGeneration = 0;
};

}  // namespace engine
