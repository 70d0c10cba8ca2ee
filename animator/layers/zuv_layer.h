#pragma once
// ZuvLayer: one extra animation layer of a ZuvAnimator, playing over the motion-matching output at
// one input (its id) of the animator's layer mixer.
//
// A clip or node layer owns a small mixer of MaxClips inputs connected to that input; it plugs clip
// nodes or caller nodes into the mixer and cross-fades between them (TransitionToClip /
// TransitionToPlayable, stepped by UpdateTransition). A direct layer has no mixer: its one node is
// connected straight to the layer-mixer input (the animator's controller layer is one).
//
// Ownership: the layer owns its mixer and every node connected to it (caller nodes included) and
// destroys them in ClearLayer. A node destroyed by someone else reads invalid: the layer then
// treats that input as empty. Main thread only; nothing here allocates after construction.

#include <vector>

#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_handle.h"
#include "engine/core/routine.h"

namespace engine {
class AnimationClip;
class AvatarMask;
}  // namespace engine

namespace Zuv {

class ZuvLayer {
 public:
  // Form 1: a mixer of max(1, maxClips) inputs with a node for `clip` at input 0.
  ZuvLayer(int a_id, int a_maxClips, engine::PlayableHandle a_layerMixer, engine::AnimationClip* a_clip,
           engine::AvatarMask* a_mask, float a_weight, bool a_additive, bool a_applyFootIk, float a_playbackSpeed);
  // Form 2: the same with a caller's node at input 0 (the layer takes it over).
  ZuvLayer(int a_id, int a_maxClips, engine::PlayableHandle a_layerMixer, engine::PlayableHandle a_playable,
           engine::AvatarMask* a_mask, float a_weight, bool a_additive, bool a_applyFootIk, float a_playbackSpeed);
  // Form 3: `a_playable` connected straight to layer-mixer input `a_id`; no mixer, MaxClips 1.
  ZuvLayer(int a_id, engine::PlayableHandle a_layerMixer, engine::PlayableHandle a_playable, engine::AvatarMask* a_mask,
           float a_weight, bool a_additive, bool a_applyFootIk, float a_playbackSpeed);

  ZuvLayer(const ZuvLayer&) = delete;
  ZuvLayer& operator=(const ZuvLayer&) = delete;

  // The running weight fade of this layer (0: none), so that a new fade can stop it.
  engine::RoutineId FadeRoutine = 0;

  int Id() const { return m_id; }
  engine::AnimationClip* PrimaryClip() const { return m_primaryClip; }
  int MaxClips() const { return m_maxClips; }
  engine::PlayableHandle Mixer() const { return m_mixer; }
  int PrimaryInputId() const { return m_primaryInputId; }
  float TransitionRate() const { return m_transitionRate; }  // sub-weight per second
  const std::vector<float>& SubLayerWeights() const { return m_subLayerWeights; }
  bool ApplyHumanoidFootIK() const { return m_applyFootIk; }
  void SetApplyHumanoidFootIK(bool on) { m_applyFootIk = on; }
  // False when construction failed (invalid layer mixer or node): nothing was connected.
  bool IsValid() const { return m_valid; }

  float PlaybackSpeed() const { return m_playbackSpeed; }
  void SetPlaybackSpeed(float a_speed);
  float Weight() const;
  void SetWeight(float a_weight) const;  // stored as given
  engine::AvatarMask* Mask() const { return m_mask; }
  void SetMask(engine::AvatarMask* a_mask);
  bool Additive() const;
  void SetAdditive(bool a_additive) const;
  float PrimaryClipTime() const;
  void SetPrimaryClipTime(float a_time) const;

  // True without a primary clip, false for a looping one, true when the primary input holds no
  // valid node, else once the node's time has passed the clip's length.
  bool IsDone() const;
  // Seconds of clip left times the playback speed; -1 without a primary clip or node, the largest
  // float for a looping clip.
  float TimeRemaining() const;
  float Duration() const;  // clip length times the playback speed; 0 without a primary clip

  void SetLayerClip(engine::AnimationClip* a_clip, float a_time);
  void SetLayerPlayable(engine::PlayableHandle a_playable);
  void TransitionToClip(engine::AnimationClip* a_clip, float a_fadeRate, float a_time);
  void TransitionToPlayable(engine::PlayableHandle a_playable, float a_fadeRate, float a_time);
  // One cross-fade step of `a_deltaTime` seconds; true when the primary input alone plays at full
  // weight.
  bool UpdateTransition(float a_deltaTime);
  // The first mixer input with no valid node; when all hold one, the input of least weight, whose
  // tree is destroyed.
  int FindAvailableSlot();

  static void ClearPlayable(engine::PlayableHandle a_node);
  void ClearLayerPlayables();
  // Destroys every node of the layer, its mixer (or its direct node) included.
  void ClearLayer();

 private:
  void Connect(engine::PlayableHandle a_node, engine::AvatarMask* a_mask, float a_weight, bool a_additive);
  void ResetSubWeights();
  engine::PlayableHandle PrimaryNode() const;
  void StartInput(int a_input, engine::PlayableHandle a_node, float a_fadeRate, float a_time);

  engine::AvatarMask* m_mask = nullptr;
  engine::PlayableGraph m_playableGraph;
  engine::PlayableHandle m_layerMixer;
  float m_playbackSpeed = 1.0f;
  int m_id = 0;
  engine::AnimationClip* m_primaryClip = nullptr;
  int m_maxClips = 1;
  engine::PlayableHandle m_mixer;
  int m_primaryInputId = 0;
  float m_transitionRate = 0.0f;
  std::vector<float> m_subLayerWeights;
  bool m_applyFootIk = false;
  bool m_valid = false;
  bool m_direct = false;
};

}  // namespace Zuv
