// ZuvAnimator's extra-layer operations: slot finding, the registry, cross-fades and weight fades.

#include <algorithm>
#include <limits>

#include "animator/zuv_animator.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Returns a mixer input index, which also serves as the layer id. Candidates start at 1, so input
// 0 is never taken over. With the controller at 3 and 5 inputs, a layer before the controller may
// take 1 or 2 and otherwise gets -1, because the mixer is never grown for it. A layer after the
// controller tries 4 and then input 5 is appended. An input counts as free only when it holds no
// valid playable and no registered layer claims its index.
int ZuvAnimator::FindOrCreateLayerSlotToUse(bool a_beforeController) {
  const int n = m_animationLayerMixer.GetInputCount();
  for (int i = a_beforeController ? 1 : std::max(1, m_animControllerLayer + 1);; ++i) {
    if (i >= n) {
      if (a_beforeController) break;
      // The old count n is the index of the appended input. Its weight is set to 0 so that the
      // input adds nothing until its layer sets a weight.
      m_animationLayerMixer.SetInputCount(n + 1);
      m_animationLayerMixer.SetInputWeight(n, 0.0f);
      return n;
    }
    if (i == m_animControllerLayer) {
      if (a_beforeController) break;
      continue;
    }
    // A registered layer whose nodes a caller destroyed still owns its input.
    if (!m_animationLayerMixer.GetInput(i).IsValid() && m_layers.find(i) == m_layers.end()) return i;
  }
  engine::Log::Warning(
      "ZuvAnimator: Trying to add a layer before the Animator Controller but there are no slots available. Consider "
      "increasing the Animator Controller starting layer. Aborting.");
  return -1;
}

// Picks a free input and registers a new ZuvLayer under that index. The registry owns the layer,
// and callers keep only the returned id for later calls. A result of -1 means nothing was
// registered.
int ZuvAnimator::AddLayer(engine::AnimationClip* a_clip, float a_weight, bool a_additive, engine::AvatarMask* a_mask,
                          bool a_applyFootIK, bool a_beforeController, int a_maxClips) {
  if (a_clip == nullptr) {
    engine::Log::Error("ZuvAnimator: Trying to add a layer but the passed Animation Clip is null. Aborting.");
    return -1;
  }
  if (!m_animationLayerMixer.IsValid()) return -1;
  const int id = FindOrCreateLayerSlotToUse(a_beforeController);
  // Besides -1 this catches 0, which the search returns when the mixer had no inputs at all: n is
  // 0, one input is appended and its index is 0. Input 0 is never registered as an extra layer.
  if (id <= 0) return -1;
  m_layers[id] = std::make_unique<ZuvLayer>(id, a_maxClips, m_animationLayerMixer, a_clip, a_mask, a_weight, a_additive,
                                            a_applyFootIK, 1.0f);
  return id;
}

// Same path as the clip form, but the layer is built around a playable the caller made, so the
// handle is tested for validity instead of for null.
int ZuvAnimator::AddLayer(engine::PlayableHandle a_playable, float a_weight, bool a_additive,
                          engine::AvatarMask* a_mask, bool a_applyFootIK, bool a_beforeController, int a_maxClips) {
  if (!a_playable.IsValid()) {
    engine::Log::Warning("ZuvAnimator: Trying to add a layer but the passed Animation Clip is null. Aborting.");
    return -1;
  }
  if (!m_animationLayerMixer.IsValid()) return -1;
  const int id = FindOrCreateLayerSlotToUse(a_beforeController);
  if (id <= 0) return -1;
  m_layers[id] = std::make_unique<ZuvLayer>(id, a_maxClips, m_animationLayerMixer, a_playable, a_mask, a_weight,
                                            a_additive, a_applyFootIK, 1.0f);
  return id;
}

// Looks in the registry first and then at the controller's layer, which is held outside m_layers.
// Operations that resolve their id here therefore accept the controller's id too, while
// RemoveLayer does not. The pointer is borrowed: it dangles once the layer is removed, so keep the
// id, not the pointer.
ZuvLayer* ZuvAnimator::FindLayer(int a_layerId) {
  auto it = m_layers.find(a_layerId);
  if (it != m_layers.end()) return it->second.get();
  if (m_controllerLayer && a_layerId == m_controllerLayer->Id()) return m_controllerLayer.get();
  return nullptr;
}

// Still returns null after logging, so each caller has to test the result before using it.
ZuvLayer* ZuvAnimator::FindLayerOrWarn(int a_layerId, const char* a_warning) {
  ZuvLayer* layer = FindLayer(a_layerId);
  if (!layer) engine::Log::Warning(a_warning);
  return layer;
}

ZuvLayer* ZuvAnimator::GetLayer(int a_layerId) {
  return FindLayerOrWarn(a_layerId,
                         "ZuvAnimator: Trying to get layer but the passed layerId is not valid. Returned layer will be "
                         "null.");
}

// The list holds raw pointers, and a layer may be in it only once: a second entry would make
// UpdateLayers advance the same cross-fade twice per call, finishing it too early. ForgetLayer
// takes the pointer out before the layer is destroyed.
void ZuvAnimator::MarkLayerTransitioning(ZuvLayer& layer) {
  if (std::find(m_transitioningLayers.begin(), m_transitioningLayers.end(), &layer) == m_transitioningLayers.end())
    m_transitioningLayers.push_back(&layer);
}

// Replaces the clip and all the settings of an existing layer, starting the clip at time 0. Both
// checks run before anything is changed, so on -1 the layer is as it was. Unlike the playable form
// below, a null mask is handed to the layer here.
int ZuvAnimator::SetLayer(int a_layerId, engine::AnimationClip* a_clip, float a_weight, bool a_additive,
                          engine::AvatarMask* a_mask, bool a_applyFootIK, float a_playbackSpeed) {
  if (a_clip == nullptr) {
    engine::Log::Error("ZuvAnimator: Trying to set a layer with a null AnimationClip. Aborting.");
    return -1;
  }
  ZuvLayer* layer = FindLayer(a_layerId);
  if (!layer) {
    engine::Log::Error("ZuvAnimator: Trying to set a layer clip and data but the layerId is invalid. Aborting.");
    return -1;
  }
  layer->SetApplyHumanoidFootIK(a_applyFootIK);
  layer->SetLayerClip(a_clip, 0.0f);
  layer->SetMask(a_mask);
  layer->SetPlaybackSpeed(a_playbackSpeed);
  layer->SetWeight(a_weight);
  layer->SetAdditive(a_additive);
  return a_layerId;
}

int ZuvAnimator::SetLayer(int a_layerId, engine::PlayableHandle a_playable, float a_weight, bool a_additive,
                          engine::AvatarMask* a_mask, bool a_applyFootIK, float a_playbackSpeed) {
  if (!a_playable.IsValid()) {
    engine::Log::Error("ZuvAnimator: Trying to set a layer with a invalid playable. Aborting.");
    return -1;
  }
  ZuvLayer* layer = FindLayer(a_layerId);
  if (!layer) {
    engine::Log::Error("ZuvAnimator: Trying to set a layer playable and data but the layerId is invalid. Aborting.");
    return -1;
  }
  layer->SetApplyHumanoidFootIK(a_applyFootIK);
  layer->SetLayerPlayable(a_playable);
  layer->SetPlaybackSpeed(a_playbackSpeed);
  layer->SetWeight(a_weight);
  layer->SetAdditive(a_additive);
  // Applied to the input only: the layer's stored mask stays. No mask leaves the input's as it was.
  if (a_mask != nullptr) m_animationLayerMixer.SetLayerMaskFromAvatarMask(a_layerId, a_mask);
  return a_layerId;
}

// Swaps the clip and rewinds to 0, leaving the calls for weight, mask, speed, foot IK and additive
// mode to the other setters.
void ZuvAnimator::SetLayerClip(int a_layerId, engine::AnimationClip* a_clip) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId,
      "ZuvAnimator: Trying to set a layer clip on an invalid layer. Layer is out of range and does not exist. "
      "Aborting");
  if (!layer) return;
  layer->SetLayerClip(a_clip, 0.0f);
  layer->SetPrimaryClipTime(0.0f);
}

// Can start part-way into the clip through a_time. The additive mode is not among the settings, so
// a layer that needs it changed must go through SetLayer or SetLayerAdditive.
void ZuvAnimator::SetLayerClip(int a_layerId, engine::AnimationClip* a_clip, engine::AvatarMask* a_mask, float a_time,
                               float a_weight, bool a_applyFootIK, float a_playbackSpeed) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId,
      "ZuvAnimator: Trying to set a layer clip on an invalid layer. Layer is out of range and does not exist. "
      "Aborting");
  if (!layer) return;
  layer->SetApplyHumanoidFootIK(a_applyFootIK);
  layer->SetLayerClip(a_clip, a_time);
  layer->SetMask(a_mask);
  layer->SetWeight(a_weight);
  layer->SetPlaybackSpeed(a_playbackSpeed);
}

// Here the mask goes through the layer itself, null included, whereas the playable form of
// SetLayer writes a mask straight to the mixer input.
void ZuvAnimator::SetLayerPlayable(int a_layerId, engine::PlayableHandle a_playable, engine::AvatarMask* a_mask,
                                   float a_weight, bool a_applyFootIK, float a_playbackSpeed) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId,
      "ZuvAnimator: Trying to set a layer playableon an invalid layer. Layer is out of range and does not exist. "
      "Aborting");
  if (!layer) return;
  layer->SetApplyHumanoidFootIK(a_applyFootIK);
  layer->SetLayerPlayable(a_playable);
  layer->SetMask(a_mask);
  layer->SetWeight(a_weight);
  layer->SetPlaybackSpeed(a_playbackSpeed);
}

// The mixer is tested before the id, so a call made before the graph exists ends in the warning
// and never touches a layer.
void ZuvAnimator::SetLayerMask(int a_layerId, engine::AvatarMask* a_mask) {
  ZuvLayer* layer = m_animationLayerMixer.IsValid() ? FindLayer(a_layerId) : nullptr;
  if (!layer) {
    engine::Log::Warning(
        "ZuvAnimator: Trying to set a layer mask before on an invalid layer id (out of range) or before the the "
        "playable graph is created. Aborting");
    return;
  }
  layer->SetMask(a_mask);
}

// The layer only begins its cross-fade here. UpdateLayers advances it, and it steps just the
// layers in m_transitioningLayers, so the marking is what keeps the fade moving.
void ZuvAnimator::TransitionLayerClip(int a_layerId, engine::AnimationClip* a_clip, float a_fadeRate, float a_time) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId, "ZuvAnimator: Trying to transition layer clip on an invalid layer Id. Out of range. Aborting");
  if (!layer) return;
  layer->TransitionToClip(a_clip, a_fadeRate, a_time);
  MarkLayerTransitioning(*layer);
}

void ZuvAnimator::TransitionLayerPlayable(int a_layerId, engine::PlayableHandle a_playable, float a_fadeRate,
                                          float a_time) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId, "ZuvAnimator: Trying to transition layer clip on an invalid layer Id. Out of range. Aborting");
  if (!layer) return;
  layer->TransitionToPlayable(a_playable, a_fadeRate, a_time);
  MarkLayerTransitioning(*layer);
}

// Stays true until UpdateLayers drops the layer from the list. An unknown id gives false without a
// warning.
bool ZuvAnimator::IsLayerTransitioning(int a_layerId) const {
  return std::any_of(m_transitioningLayers.begin(), m_transitioningLayers.end(),
                     [a_layerId](const ZuvLayer* layer) { return layer->Id() == a_layerId; });
}

// Advances the running cross-fades by p_currentDeltaTime. The predicate has a side effect: it
// steps the fade and returns true once the layer can leave the list. This works because
// std::remove_if applies it exactly once per element.
void ZuvAnimator::UpdateLayers() {
  auto done = [this](ZuvLayer* layer) { return layer->UpdateTransition(p_currentDeltaTime); };
  m_transitioningLayers.erase(std::remove_if(m_transitioningLayers.begin(), m_transitioningLayers.end(), done),
                              m_transitioningLayers.end());
}

// Keeps at most one weight fade per layer started from here: the running one is stopped first, or
// two routines would write the same input weight in turn. A FadeRoutine of 0 means no fade. The
// routine is given the layer's id, not a reference to the layer.
void ZuvAnimator::StartLayerFade(ZuvLayer& layer, bool fadeIn, float fadeRate, float targetWeight) {
  if (layer.FadeRoutine != 0) StopRoutine(layer.FadeRoutine);
  layer.FadeRoutine = 0;
  const int id = layer.Id();
  const float target = Clamp01(targetWeight);
  // A fade by a rate that is not positive (or from a blend time of 0) arrives at once.
  if (!(fadeRate > 0.0f) || fadeRate == std::numeric_limits<float>::infinity()) {
    // NaN lands here as well, since the test is a negated greater-than. Infinity can come from a
    // tiny blend time: 1 / 1e-39 exceeds the float range.
    m_animationLayerMixer.SetInputWeight(id, target);
    return;
  }
  // The id is stored so that the next fade, or ForgetLayer, can stop this routine.
  layer.FadeRoutine = StartRoutine(fadeIn ? FadeInLayer(id, fadeRate, target) : FadeOutLayer(id, fadeRate, target));
}

void ZuvAnimator::BlendInLayer(int a_layerId, float a_fadeRate, float a_targetWeight) {
  ZuvLayer* layer =
      FindLayerOrWarn(a_layerId, "ZuvAnimator: Trying to blend in an invalid layer. Out of range. Aborting");
  if (!layer) return;
  StartLayerFade(*layer, true, a_fadeRate, a_targetWeight);
}

void ZuvAnimator::BlendOutLayer(int a_layerId, float a_fadeRate, float a_targetWeight) {
  ZuvLayer* layer =
      FindLayerOrWarn(a_layerId, "ZuvAnimator: Trying to blend out an invalid layer. Out of range. Aborting");
  if (!layer) return;
  StartLayerFade(*layer, false, a_fadeRate, a_targetWeight);
}

// Turns a duration into a rate: 0.25 becomes 4. A time of 0 or below becomes rate 0, which
// StartLayerFade treats as arriving at once, and the division by zero is avoided.
void ZuvAnimator::BlendInLayerWithTime(int a_layerId, float a_blendTime, float a_targetWeight) {
  BlendInLayer(a_layerId, a_blendTime > 0.0f ? 1.0f / a_blendTime : 0.0f, a_targetWeight);
}

void ZuvAnimator::BlendOutLayerWithTime(int a_layerId, float a_blendTime, float a_targetWeight) {
  BlendOutLayer(a_layerId, a_blendTime > 0.0f ? 1.0f / a_blendTime : 0.0f, a_targetWeight);
}

// Same scheme as StartLayerFade, but the routine id lives in the animator and the target is fixed
// at 1 or 0.
void ZuvAnimator::StartControllerFade(bool fadeIn, float fadeRate) {
  if (m_controllerFadeRoutine != 0) StopRoutine(m_controllerFadeRoutine);
  m_controllerFadeRoutine = 0;
  const float target = fadeIn ? 1.0f : 0.0f;
  if (!(fadeRate > 0.0f) || fadeRate == std::numeric_limits<float>::infinity()) {
    m_animationLayerMixer.SetInputWeight(m_animControllerLayer, target);
    return;
  }
  m_controllerFadeRoutine = StartRoutine(fadeIn ? FadeInLayer(m_animControllerLayer, fadeRate, target)
                                                : FadeOutLayer(m_animControllerLayer, fadeRate, target));
}

// Validity is asked of the mixer input, not of m_controllerLayer, because the fade writes only
// that input's weight.
void ZuvAnimator::BlendInController(float a_fadeRate) {
  if (!m_animationLayerMixer.GetInput(m_animControllerLayer).IsValid()) {
    engine::Log::Warning("ZuvAnimator: Trying to blend in animator controller layer but the layer is not valid.");
    return;
  }
  StartControllerFade(true, a_fadeRate);
}

void ZuvAnimator::BlendOutController(float a_fadeRate) {
  if (!m_animationLayerMixer.GetInput(m_animControllerLayer).IsValid()) {
    engine::Log::Warning(
        "ZuvAnimator: Trying to blend out animator controller layer but the layer is not valid. Aborting");
    return;
  }
  StartControllerFade(false, a_fadeRate);
}

// A time of 0 or below becomes rate 0, so the controller is at full weight at once.
void ZuvAnimator::BlendInControllerWithTime(float a_blendTime) {
  BlendInController(a_blendTime > 0.0f ? 1.0f / a_blendTime : 0.0f);
}

void ZuvAnimator::BlendOutControllerWithTime(float a_blendTime) {
  BlendOutController(a_blendTime > 0.0f ? 1.0f / a_blendTime : 0.0f);
}

// Null is refused, unlike in SetLayerMask, so this call can replace the controller's mask but not
// remove it.
void ZuvAnimator::SetControllerMask(engine::AvatarMask* a_mask) {
  if (a_mask == nullptr) {
    engine::Log::Warning("ZuvAnimator: Cannot set animator controller mask on ZuvAnimator with a null mask");
    return;
  }
  if (!m_controllerLayer || !m_controllerLayer->IsValid()) {
    engine::Log::Warning("ZuvAnimator: Trying to set the animator controller mask but the layer is not valid.");
    return;
  }
  m_controllerLayer->SetMask(a_mask);
}

void ZuvAnimator::SetControllerLayerWeight(float a_weight) {
  if (!m_animationLayerMixer.GetInput(m_animControllerLayer).IsValid()) {
    engine::Log::Warning(
        "ZuvAnimator: Trying to set the layer weight of the animator controller but the controller layer is invalid. "
        "Aborting.");
    return;
  }
  // Written straight to the mixer input and limited to 0 .. 1, so 1.4 is stored as 1.
  m_animationLayerMixer.SetInputWeight(m_animControllerLayer, Clamp01(a_weight));
}

void ZuvAnimator::SetLayerSpeed(int a_layerId, float a_playbackSpeed) {
  ZuvLayer* layer = FindLayerOrWarn(
      a_layerId, "ZuvAnimator: Trying to set a layer playback speed by the layerId is invalid. Aborting.");
  if (!layer) return;
  layer->SetPlaybackSpeed(a_playbackSpeed);
}

void ZuvAnimator::SetLayerWeight(int a_layerId, float a_weight) {
  ZuvLayer* layer =
      FindLayerOrWarn(a_layerId, "ZuvAnimator: Trying to set a layer weight by the layerId is invalid. Aborting.");
  if (!layer) return;
  layer->SetWeight(a_weight);
}

void ZuvAnimator::SetLayerAdditive(int a_layerId, bool a_additive) {
  ZuvLayer* layer =
      FindLayerOrWarn(a_layerId, "ZuvAnimator: Trying to set layer additive but the layerId is invalid. Aborting.");
  if (!layer) return;
  layer->SetAdditive(a_additive);
}

// Detaches a layer from everything that still refers to it, but leaves the registry entry to the
// caller, since RemoveAllLayers calls this while iterating over m_layers.
void ZuvAnimator::ForgetLayer(ZuvLayer& layer) {
  // A fade or cross-fade left running would write into an input a later layer may take.
  if (layer.FadeRoutine != 0) StopRoutine(layer.FadeRoutine);
  layer.FadeRoutine = 0;
  // The list does not own its layers. A pointer left behind would have UpdateLayers call into a
  // destroyed layer.
  std::erase(m_transitioningLayers, &layer);
  m_animationLayerMixer.SetInputWeight(layer.Id(), 0.0f);
  layer.ClearLayer();
}

// Searches the registry alone, so the controller's layer cannot be removed by its id.
bool ZuvAnimator::RemoveLayer(int a_layerId, bool /*a_destroyPlayable*/) {
  auto it = m_layers.find(a_layerId);
  if (it == m_layers.end()) {
    engine::Log::Warning("ZuvAnimator: Trying to remove a layer but the layerId is invalid. Aborting");
    return false;
  }
  // Must precede the erase, which destroys the layer.
  ForgetLayer(*it->second);
  m_layers.erase(it);
  return true;
}

// The map is cleared only after the loop, so no iterator is invalidated on the way. With no layers
// it does nothing.
void ZuvAnimator::RemoveAllLayers(bool /*a_destroyPlayable*/) {
  for (auto& [id, layer] : m_layers) ForgetLayer(*layer);
  m_layers.clear();
}

// Leaves input 0 alone at full weight: 4 inputs end up at 1, 0, 0, 0, the controller's included if
// it is not input 0. The layers stay registered and can be faded in again.
void ZuvAnimator::ResetLayerWeights() {
  if (!m_animationLayerMixer.IsValid()) return;
  const int count = m_animationLayerMixer.GetInputCount();
  for (int i = 0; i < count; ++i) m_animationLayerMixer.SetInputWeight(i, i == 0 ? 1.0f : 0.0f);
}

}  // namespace Zuv
