/*
 * Builds and drives the playable nodes behind an animator controller: a layer mixer at the root
 * and, per layer, a two-input mixer over two clip nodes that take turns as the playing state and
 * the fade target. The controller holds the shared definitions, while ControllerRuntime holds one
 * node's progress and refers to states by index. CreateControllerRuntime comes first and fixes the
 * number of layers. ControllerCrossFade then switches states, PrepareController moves fades
 * forward, and both hand the resulting weights to the mixers through ApplyWeights.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator_state_info.h"
#include "engine/animation/graph/playable_graph_internal.h"

namespace engine {

int StringToHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  // Reading bytes as unsigned char matters: a sign-extended byte of 0x80 or more would change the
  // hash of non-ASCII names. The 32-bit multiplication wraps by design, and an empty name yields
  // the start value, -2128831035 as an int.
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

int AnimatorController::AddLayer(AnimatorControllerLayer layer) {
  m_layers.push_back(std::move(layer));
  return static_cast<int>(m_layers.size()) - 1;
}

int AnimatorController::AddState(int layer, AnimatorControllerState state) {
  AnimatorControllerLayer* target = GetLayer(layer);
  if (!target) return -1;
  for (const auto& existing : target->states)
    if (existing.name == state.name) return -1;
  target->states.push_back(std::move(state));
  return static_cast<int>(target->states.size()) - 1;
}

// The pointer goes into m_layers, so it must not be kept across AddLayer, which may move the
// layers.
const AnimatorControllerLayer* AnimatorController::GetLayer(int layer) const {
  return layer >= 0 && layer < GetLayerCount() ? &m_layers[static_cast<size_t>(layer)] : nullptr;
}

AnimatorControllerLayer* AnimatorController::GetLayer(int layer) {
  return layer >= 0 && layer < GetLayerCount() ? &m_layers[static_cast<size_t>(layer)] : nullptr;
}

int AnimatorController::FindState(int layer, int stateHash) const {
  const AnimatorControllerLayer* target = GetLayer(layer);
  if (!target) return -1;
  for (size_t i = 0; i < target->states.size(); ++i) {
    const std::string& name = target->states[i].name;
    // Either form of the name matches, and the first match in stored order wins. For state "Run"
    // in layer "Base Layer", both "Run" and "Base Layer.Run" find it.
    if (StringToHash(name) == stateHash || StringToHash(target->name + "." + name) == stateHash)
      return static_cast<int>(i);
  }
  return -1;
}

namespace detail {
namespace {

// Resolves a stored index afresh on each call, because AddState may move the states in memory.
// Null covers a missing controller, the index -1 for "no state", and an index past the end.
const AnimatorControllerState* StateOf(const ControllerRuntime& rt, size_t layer, int state) {
  const AnimatorController* controller = rt.controller.Get();
  if (!controller || state < 0) return nullptr;
  const AnimatorControllerLayer* l = controller->GetLayer(static_cast<int>(layer));
  if (!l || static_cast<size_t>(state) >= l->states.size()) return nullptr;
  return &l->states[static_cast<size_t>(state)];
}

void StartState(ControllerRuntime& rt, size_t layer, int slot, int state, float normalizedTime) {
  ControllerLayerRuntime& l = rt.layers[layer];
  const AnimatorControllerState* s = StateOf(rt, layer, state);
  const PlayableHandle clip = l.clips[slot];
  clip.SetClip(s ? s->clip : nullptr);
  clip.SetSpeed(s ? s->speed : 1.0);
  // Normalized time counts clip lengths: 1.25 on a 2 s clip starts at 2.5 s. Without a clip the
  // length is 0, and so is the start time.
  const double length = s && s->clip ? s->clip->GetLength() : 0.0;
  // Twice: a state change is a jump, not a sweep through the clip.
  clip.SetTime(normalizedTime * length);
  clip.SetTime(normalizedTime * length);
}

// Splits the layer's weight between its two slots. With 0.125 s of a 0.5 s fade elapsed, progress
// is 0.25, so the current slot gets 0.75 and the other 0.25. Without a fade the other slot gets 0,
// which silences whatever clip it still holds.
void ApplyWeights(ControllerRuntime& rt, size_t layer) {
  ControllerLayerRuntime& l = rt.layers[layer];
  float progress = 0.0f;
  if (l.next >= 0) progress = l.fadeDuration > 0.0f ? std::clamp(l.fadeElapsed / l.fadeDuration, 0.0f, 1.0f) : 1.0f;
  l.mixer.SetInputWeight(l.currentSlot, l.current >= 0 ? 1.0f - progress : 0.0f);
  l.mixer.SetInputWeight(1 - l.currentSlot, l.next >= 0 ? progress : 0.0f);
  rt.layerMixer.SetInputWeight(static_cast<int>(layer), layer == 0 ? 1.0f : l.weight);
}

}  // namespace

std::unique_ptr<ControllerRuntime> CreateControllerRuntime(const PlayableGraph& graph, AnimatorController* controller) {
  auto rt = std::make_unique<ControllerRuntime>();
  rt->controller.Reset(controller);
  const int layerCount = controller ? controller->GetLayerCount() : 0;
  rt->layerMixer = graph.CreateLayerMixer(layerCount);
  rt->owned.push_back(PlayableAccess::NodeIndex(rt->layerMixer));
  // The layer mixer is the first node in owned, so root must be read before the layer nodes are
  // appended.
  rt->root = rt->owned.back();
  rt->layers.resize(static_cast<size_t>(layerCount));
  for (int i = 0; i < layerCount; ++i) {
    const AnimatorControllerLayer& def = *controller->GetLayer(i);
    ControllerLayerRuntime& l = rt->layers[static_cast<size_t>(i)];
    l.mixer = graph.CreateMixer(2, false);
    rt->owned.push_back(PlayableAccess::NodeIndex(l.mixer));
    for (auto& clip : l.clips) {
      clip = graph.CreateClip(nullptr);
      rt->owned.push_back(PlayableAccess::NodeIndex(clip));
    }
    // Mixer input numbers equal clip slot numbers; ApplyWeights relies on this when it uses
    // currentSlot as an input index. The zero weights are placeholders until it runs below.
    l.mixer.ConnectInput(0, l.clips[0], 0.0f);
    l.mixer.ConnectInput(1, l.clips[1], 0.0f);
    rt->layerMixer.ConnectInput(i, l.mixer, 0.0f);
    rt->layerMixer.SetLayerAdditive(i, def.additive);
    rt->layerMixer.SetLayerMaskFromAvatarMask(i, def.mask);
    l.weight = std::clamp(def.defaultWeight, 0.0f, 1.0f);
    // A default index outside the list, such as 0 in a layer with no states, starts nothing.
    if (def.defaultState >= 0 && static_cast<size_t>(def.defaultState) < def.states.size()) {
      l.current = def.defaultState;
      StartState(*rt, static_cast<size_t>(i), 0, l.current, 0.0f);
    }
    ApplyWeights(*rt, static_cast<size_t>(i));
  }
  return rt;
}

void PrepareController(ControllerRuntime& rt, float deltaTime) {
  for (size_t i = 0; i < rt.layers.size(); ++i) {
    ControllerLayerRuntime& l = rt.layers[i];
    if (l.next >= 0) {
      // The absolute value lets a fade finish even when time runs backwards.
      l.fadeElapsed += std::abs(deltaTime);
      if (l.fadeElapsed >= l.fadeDuration) {
        l.current = l.next;
        // The target is already playing in the other slot, so swapping the slot roles promotes it
        // without restarting its clip. This must happen before ApplyWeights, which then gives the
        // promoted slot the full weight.
        l.currentSlot = 1 - l.currentSlot;
        l.next = -1;
        l.fadeElapsed = l.fadeDuration = 0.0f;
      }
    }
    ApplyWeights(rt, i);
  }
}

float ControllerLayerWeight(const ControllerRuntime& rt, int layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= rt.layers.size()) return 0.0f;
  return layer == 0 ? 1.0f : rt.layers[static_cast<size_t>(layer)].weight;
}

void SetControllerLayerWeight(ControllerRuntime& rt, int layer, float weight) {
  // Layer 0 keeps its fixed full weight. Non-finite values are dropped here because std::clamp
  // would let NaN through.
  if (layer <= 0 || static_cast<size_t>(layer) >= rt.layers.size() || !std::isfinite(weight)) return;
  rt.layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
  ApplyWeights(rt, static_cast<size_t>(layer));
}

bool ControllerCrossFade(ControllerRuntime& rt, int stateHash, float duration, int layer, float normalizedTime) {
  const AnimatorController* controller = rt.controller.Get();
  if (!controller || layer < 0 || static_cast<size_t>(layer) >= rt.layers.size()) return false;
  const int state = controller->FindState(layer, stateHash);
  if (state < 0) return false;
  if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
  ControllerLayerRuntime& l = rt.layers[static_cast<size_t>(layer)];
  const size_t index = static_cast<size_t>(layer);
  // Written as a negation so that NaN also takes the immediate path, like zero and negative
  // durations. A layer with no current state has nothing to fade from and jumps too, which also
  // cancels a fade in progress.
  if (!(duration > 0.0f) || l.current < 0) {
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0f;
    l.current = state;
    StartState(rt, index, l.currentSlot, state, normalizedTime);
  } else {
    // A cross-fade started during another one cuts the old target: the current state fades out.
    l.next = state;
    // Resetting the elapsed time puts the current state back at full weight: interrupting a fade
    // at progress 0.4 takes it from 0.6 to 1 at once.
    l.fadeElapsed = 0.0f;
    l.fadeDuration = duration;
    StartState(rt, index, 1 - l.currentSlot, state, normalizedTime);
  }
  ApplyWeights(rt, index);
  return true;
}

AnimatorStateInfo ControllerStateInfo(const ControllerRuntime& rt, int layer, bool next) {
  AnimatorStateInfo info;
  if (layer < 0 || static_cast<size_t>(layer) >= rt.layers.size()) return info;
  const size_t index = static_cast<size_t>(layer);
  const ControllerLayerRuntime& l = rt.layers[index];
  const int state = next ? l.next : l.current;
  const AnimatorControllerState* s = StateOf(rt, index, state);
  // Asking for the next state outside a fade ends here with default info, since next is then -1.
  // Past this check the controller and the layer are known to exist, so def needs no null test.
  if (!s) return info;
  const AnimatorControllerLayer* def = rt.controller->GetLayer(layer);
  const PlayableHandle clip = l.clips[next ? 1 - l.currentSlot : l.currentSlot];
  info.shortNameHash = StringToHash(s->name);
  info.fullPathHash = StringToHash(def->name + "." + s->name);
  info.length = s->clip ? s->clip->GetLength() : 0.0f;
  info.speed = s->speed;
  info.loop = s->clip && s->clip->IsLooping();
  info.normalizedTime = info.length > 0.0f ? static_cast<float>(clip.GetTime() / info.length) : 0.0f;
  return info;
}

}  // namespace detail
}  // namespace engine
