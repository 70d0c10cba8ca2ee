#pragma once
// A light value handle to one node of an animation graph. Copying is free; a handle whose node (or
// whole graph) was destroyed reads invalid, and every operation on an invalid handle is a harmless
// no-op returning a neutral value (0, false, a null handle). Main thread only. Where graphs live, what
// a handle indexes and what callbacks may do to the graph: see playable_graph.h.
//
// Kind-specific operations (clip, layer mixer, script, job, controller) live on the same handle so
// that callers can hold one type; on a node of another kind they do nothing and return neutral values.

#include <cstdint>
#include <typeinfo>

#include "engine/animation/animator_state_info.h"

namespace engine {

class AnimationClip;
class AvatarMask;
class PlayableBehaviour;
class PlayableGraph;

enum class EPlayableKind { None, Clip, Mixer, LayerMixer, AnimatorController, AnimationJob, Script };

// Mix: the node's pose is the weighted mix of its inputs. Passthrough: the node's pose is its input 0
// (still scaled by input 0's weight, so a weight of 0 switches the subtree off).
enum class EPlayableTraversalMode { Mix, Passthrough };

class PlayableHandle {
 public:
  PlayableHandle() = default;
  static PlayableHandle Null() { return {}; }

  bool IsValid() const;
  EPlayableKind GetKind() const;
  PlayableGraph GetGraph() const;

  // Inputs. Ports are 0..count-1; an empty port reads as a null handle with its weight kept.
  int GetInputCount() const;
  // Growing adds empty ports with weight 0; shrinking disconnects the removed ports.
  void SetInputCount(int count) const;
  PlayableHandle GetInput(int port) const;
  float GetInputWeight(int port) const;
  void SetInputWeight(int port, float weight) const;
  // Connects source's output to `port` (growing the port list when port == count) and sets the
  // port's weight. False and an error line when the port is taken or out of range, the source already
  // feeds another node, the two belong to different graphs, or a cycle would form.
  // (PlayableGraph::Connect does the same but keeps the port's weight.)
  bool ConnectInput(int port, PlayableHandle source, float weight = 0.0f) const;
  // Appends a port; returns its index or -1.
  int AddInput(PlayableHandle source, float weight = 0.0f) const;
  void DisconnectInput(int port) const;
  // The node this one feeds (null when it feeds none, or feeds only an output).
  PlayableHandle GetOutput() const;
  int GetOutputCount() const;

  // Local time in seconds. It advances by (parent step) * speed while the node plays. Setting the time
  // starts the next evaluation's sweep at the old time; setting it twice in a row therefore makes a
  // jump that produces no root motion. A node never evaluated jumps on the first set already.
  double GetTime() const;
  void SetTime(double seconds) const;
  // The time the last evaluation started from (or, after SetTime, where the next one will).
  double GetPreviousTime() const;
  double GetSpeed() const;
  void SetSpeed(double speed) const;
  // A paused node and everything below it stop advancing (they are still evaluated).
  void Pause() const;
  void Play() const;
  bool IsPaused() const;
  EPlayableTraversalMode GetTraversalMode() const;
  void SetTraversalMode(EPlayableTraversalMode mode) const;

  // Disconnects the node from its consumer and its inputs, then frees it. Inputs stay alive.
  void Destroy() const;
  // Destroys the inputs' subtrees depth first, then the node (each node once, even if reached twice).
  void DestroyRecursive() const;

  // Clip nodes.
  AnimationClip* GetClip() const;
  void SetClip(AnimationClip* clip) const;
  // Kept for callers that switch humanoid foot IK per clip node. Poses are sampled on the clip's own
  // skeleton, so the feet already land where the clip put them and the flag changes no output.
  bool GetApplyFootIK() const;
  void SetApplyFootIK(bool on) const;

  // Mixer nodes: whether input weights are divided by their sum (when the sum is positive).
  bool GetNormalizeWeights() const;
  void SetNormalizeWeights(bool on) const;

  // Layer mixer nodes. Layer 0 is the base; each later layer overrides (or adds to, when additive)
  // the layers below it by its weight, on the bones its mask lets through. The mask is read when
  // set (copied into the node), as later edits to a mask asset should not change a running layer.
  bool IsLayerAdditive(int port) const;
  void SetLayerAdditive(int port, bool additive) const;
  void SetLayerMaskFromAvatarMask(int port, const AvatarMask* mask) const;

  // Script nodes.
  PlayableBehaviour* GetBehaviour() const;
  template <class T> T* GetBehaviour() const { return dynamic_cast<T*>(GetBehaviour()); }

  // Animation-job nodes. Job data is read and written between evaluations on the main thread.
  template <class T> T* GetJobData() const { return static_cast<T*>(JobData(typeid(T))); }
  template <class T> void SetJobData(const T& data) const {
    if (T* slot = GetJobData<T>()) *slot = data;
  }
  // True (default): the inputs are mixed into the output stream before the job runs. False: the
  // output stream starts at the bind pose with no root motion; the job reads the input streams.
  bool GetProcessInputs() const;
  void SetProcessInputs(bool on) const;

  // Animator-controller nodes (state names are hashed with StringToHash).
  int GetLayerCount() const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight) const;
  bool PlayState(int stateHash, int layer = 0, float normalizedTime = 0.0f) const;
  bool CrossFade(int stateHash, float durationSeconds, int layer = 0, float normalizedTime = 0.0f) const;
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  // All zero when the layer is not in a transition.
  AnimatorStateInfo GetNextStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  friend bool operator==(const PlayableHandle& a, const PlayableHandle& b) {
    return a.m_graph == b.m_graph && a.m_graphGeneration == b.m_graphGeneration && a.m_node == b.m_node &&
           a.m_generation == b.m_generation;
  }

 private:
  friend class PlayableGraph;
  friend class PlayableOutput;
  friend struct PlayableAccess;
  void* JobData(const std::type_info& type) const;
  bool ConnectImpl(int port, PlayableHandle source, const float* weight) const;

  uint32_t m_graph = 0;  // graph slot + 1; 0 is the null handle
  uint32_t m_graphGeneration = 0;
  uint32_t m_node = 0;
  uint32_t m_generation = 0;
};

}  // namespace engine
