/*
 * Plays clips and caller nodes on one input of a layer mixer and cross-fades between them. The
 * constructors build the node tree and end in Connect, which plugs it in. The set methods then
 * replace the content at once, while the transition methods plug a new node in at weight 0 and
 * leave the fade to repeated UpdateTransition calls. Fades run on m_subLayerWeights; the mixer's
 * input weights are those values divided by their sum. An invalid m_mixer marks a direct, failed
 * or cleared layer, on which the set and transition methods change nothing.
 */
#include "animator/layers/zuv_layer.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {
// The smallest positive float, so comparing with it is in effect a test against 0, and 1.0f -
// k_epsilon rounds to exactly 1.0f.
constexpr float k_epsilon = std::numeric_limits<float>::denorm_min();
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Nodes are created only after the layer mixer check, so a failed construction leaves m_mixer
// invalid and nothing to destroy. A null clip is allowed: the mixer is then connected with its
// ports empty.
ZuvLayer::ZuvLayer(int a_id, int a_maxClips, engine::PlayableHandle a_layerMixer, engine::AnimationClip* a_clip,
                   engine::AvatarMask* a_mask, float a_weight, bool a_additive, bool a_applyFootIk,
                   float a_playbackSpeed)
    : m_layerMixer(a_layerMixer),
      m_playbackSpeed(a_playbackSpeed),
      m_id(a_id),
      m_primaryClip(a_clip),
      m_maxClips(std::max(1, a_maxClips)),
      m_applyFootIk(a_applyFootIk) {
  // Runs parallel to the mixer's inputs. m_maxClips is at least 1, so index 0 exists even when the
  // caller passes 0 or less.
  m_subLayerWeights.assign(static_cast<size_t>(m_maxClips), 0.0f);
  m_subLayerWeights[0] = 1.0f;
  if (!a_layerMixer.IsValid()) {
    // Nothing is connected: a layer without a layer mixer has nowhere to play.
    engine::Log::Error("Error: Attempting to create an ZuvLayer with an invalid layerMixer.");
    return;
  }
  m_playableGraph = a_layerMixer.GetGraph();
  engine::PlayableHandle clipNode;
  if (a_clip != nullptr) {
    clipNode = m_playableGraph.CreateClip(a_clip);
    clipNode.SetApplyFootIK(a_applyFootIk);
  }
  m_mixer = m_playableGraph.CreateMixer(m_maxClips, true);
  if (clipNode.IsValid()) m_mixer.ConnectInput(0, clipNode, 1.0f);
  Connect(m_mixer, a_mask, a_weight, a_additive);
}

// m_primaryClip stays null for a caller's node, so IsDone returns true and TimeRemaining returns
// -1 from the start.
ZuvLayer::ZuvLayer(int a_id, int a_maxClips, engine::PlayableHandle a_layerMixer, engine::PlayableHandle a_playable,
                   engine::AvatarMask* a_mask, float a_weight, bool a_additive, bool a_applyFootIk,
                   float a_playbackSpeed)
    : m_layerMixer(a_layerMixer),
      m_playbackSpeed(a_playbackSpeed),
      m_id(a_id),
      m_maxClips(std::max(1, a_maxClips)),
      m_applyFootIk(a_applyFootIk) {
  m_subLayerWeights.assign(static_cast<size_t>(m_maxClips), 0.0f);
  m_subLayerWeights[0] = 1.0f;
  if (!a_layerMixer.IsValid()) {
    engine::Log::Error("Error: Attempting to create an ZuvLayer with an invalid layerMixer.");
    return;
  }
  if (!a_playable.IsValid()) {
    engine::Log::Error("Error: Attempting to create an ZuvLayer with an invalid playable");
    return;
  }
  m_playableGraph = a_layerMixer.GetGraph();
  m_mixer = m_playableGraph.CreateMixer(m_maxClips, true);
  m_mixer.ConnectInput(0, a_playable, 1.0f);
  Connect(m_mixer, a_mask, a_weight, a_additive);
}

// m_direct sends PrimaryNode and ClearLayer to the layer mixer's own input, since there is no
// mixer in between.
ZuvLayer::ZuvLayer(int a_id, engine::PlayableHandle a_layerMixer, engine::PlayableHandle a_playable,
                   engine::AvatarMask* a_mask, float a_weight, bool a_additive, bool a_applyFootIk,
                   float a_playbackSpeed)
    : m_layerMixer(a_layerMixer),
      m_playbackSpeed(a_playbackSpeed),
      m_id(a_id),
      m_maxClips(1),
      m_subLayerWeights(1, 1.0f),
      m_applyFootIk(a_applyFootIk),
      m_direct(true) {
  if (!a_layerMixer.IsValid()) {
    engine::Log::Error("Error: Attempting to create an ZuvLayer with an invalid layerMixer.");
    return;
  }
  if (!a_playable.IsValid()) {
    engine::Log::Error("Error: Attempting to create an ZuvLayer with an invalid playable");
    return;
  }
  m_playableGraph = a_layerMixer.GetGraph();
  Connect(a_playable, a_mask, a_weight, a_additive);
}

// Shared last step of the constructors. m_valid is set only here, after they have checked their
// handles.
void ZuvLayer::Connect(engine::PlayableHandle a_node, engine::AvatarMask* a_mask, float a_weight, bool a_additive) {
  // The input may still hold a node the animator left there (a controller); the layer takes the
  // input over.
  if (m_id >= m_layerMixer.GetInputCount()) m_layerMixer.SetInputCount(m_id + 1);
  if (m_layerMixer.GetInput(m_id) != a_node) m_layerMixer.ConnectInput(m_id, a_node, 0.0f);
  a_node.SetSpeed(m_playbackSpeed);
  SetMask(a_mask);
  m_layerMixer.SetLayerAdditive(m_id, a_additive);
  // The start weight is clamped, so 1.5 becomes 1, while SetWeight passes its value on unchanged.
  m_layerMixer.SetInputWeight(m_id, Clamp01(a_weight));
  m_valid = true;
}

// The speed sits on the mixer, above the clip nodes, so inputs that are fading out change speed
// together with the primary.
void ZuvLayer::SetPlaybackSpeed(float a_speed) {
  m_playbackSpeed = a_speed;
  if (m_mixer.IsValid()) {
    m_mixer.SetSpeed(a_speed);
    return;
  }
  engine::PlayableHandle node = m_layerMixer.GetInput(m_id);
  if (node.IsValid()) node.SetSpeed(a_speed);
}

// The weight and the additive flag live in the layer mixer with no copy here, so their setters can
// be const.
float ZuvLayer::Weight() const { return m_layerMixer.GetInputWeight(m_id); }
void ZuvLayer::SetWeight(float a_weight) const { m_layerMixer.SetInputWeight(m_id, a_weight); }

void ZuvLayer::SetMask(engine::AvatarMask* a_mask) {
  m_mask = a_mask;
  if (a_mask != nullptr) m_layerMixer.SetLayerMaskFromAvatarMask(m_id, a_mask);
}

bool ZuvLayer::Additive() const { return m_layerMixer.IsLayerAdditive(m_id); }
void ZuvLayer::SetAdditive(bool a_additive) const { m_layerMixer.SetLayerAdditive(m_id, a_additive); }

// m_primaryInputId follows the newest transition, so during a cross-fade this is the incoming
// node, even while an older one has more weight.
engine::PlayableHandle ZuvLayer::PrimaryNode() const {
  if (m_direct) return m_layerMixer.GetInput(m_id);
  return m_mixer.GetInput(m_primaryInputId);
}

float ZuvLayer::PrimaryClipTime() const { return static_cast<float>(PrimaryNode().GetTime()); }

void ZuvLayer::SetPrimaryClipTime(float a_time) const {
  engine::PlayableHandle node = PrimaryNode();
  // Twice, so that the previous time equals the new one and no root motion is swept.
  node.SetTime(a_time);
  node.SetTime(a_time);
}

// The time test is strict: with a 2 s clip, a node at exactly 2.0 is not done yet. A primary node
// that is not a clip counts as done whatever its time.
bool ZuvLayer::IsDone() const {
  if (m_primaryClip == nullptr) return true;
  if (m_primaryClip->IsLooping()) return false;
  engine::PlayableHandle node = PrimaryNode();
  if (!node.IsValid() || node.GetKind() != engine::EPlayableKind::Clip) return true;
  return node.GetTime() > m_primaryClip->GetLength();
}

float ZuvLayer::TimeRemaining() const {
  if (m_primaryClip == nullptr) return -1.0f;
  if (m_primaryClip->IsLooping()) return FLT_MAX;
  engine::PlayableHandle node = PrimaryNode();
  if (!node.IsValid() || node.GetKind() != engine::EPlayableKind::Clip) return -1.0f;
  const float length = m_primaryClip->GetLength();
  // The clamp gives 0 once the node has run past the clip's end, and the full length while its
  // time is negative.
  return std::clamp(length - static_cast<float>(node.GetTime()), 0.0f, length) * m_playbackSpeed;
}

float ZuvLayer::Duration() const {
  if (m_primaryClip == nullptr) return 0.0f;
  return m_primaryClip->GetLength() * m_playbackSpeed;
}

// Restores the state the constructors set up. It has to agree with the set methods, which connect
// their node at input 0 with weight 1.
void ZuvLayer::ResetSubWeights() {
  std::fill(m_subLayerWeights.begin(), m_subLayerWeights.end(), 0.0f);
  m_subLayerWeights[0] = 1.0f;
  m_primaryInputId = 0;
}

void ZuvLayer::SetLayerClip(engine::AnimationClip* a_clip, float a_time) {
  if (a_clip == nullptr) {
    engine::Log::Warning("Attempting to set an ZuvLayer clip with a null clip... action aborted");
    return;
  }
  if (!m_mixer.IsValid()) return;  // a direct layer, or one whose construction failed
  // Must come before the assignment below, since clearing also nulls m_primaryClip, and before
  // connecting, since it frees input 0 and makes it the primary.
  ClearLayerPlayables();
  m_primaryClip = a_clip;
  engine::PlayableHandle clipNode = m_playableGraph.CreateClip(a_clip);
  clipNode.SetApplyFootIK(m_applyFootIk);
  m_mixer.ConnectInput(0, clipNode, 1.0f);
  m_mixer.SetSpeed(m_playbackSpeed);
  clipNode.SetTime(a_time);
  clipNode.SetTime(a_time);
}

// No start time is applied here, unlike SetLayerClip, and m_primaryClip stays null after the
// clear.
void ZuvLayer::SetLayerPlayable(engine::PlayableHandle a_playable) {
  if (!a_playable.IsValid()) {
    engine::Log::Warning("Attempting to set an ZuvLayer playable with an invalid playable... action aborded");
    return;
  }
  if (!m_mixer.IsValid()) return;
  ClearLayerPlayables();
  m_mixer.ConnectInput(0, a_playable, 1.0f);
  m_mixer.SetSpeed(m_playbackSpeed);
}

// Expects an input emptied by FindAvailableSlot. Making the new node the primary turns the
// previous primary into an ordinary input, which UpdateTransition then fades out.
void ZuvLayer::StartInput(int a_input, engine::PlayableHandle a_node, float a_fadeRate, float a_time) {
  m_mixer.ConnectInput(a_input, a_node, 0.0f);
  m_mixer.SetSpeed(m_playbackSpeed);
  a_node.SetTime(a_time);
  a_node.SetTime(a_time);
  m_transitionRate = a_fadeRate;
  m_primaryInputId = a_input;
}

// The checks come first because FindAvailableSlot may destroy a playing node; an aborted call
// leaves the layer as it was.
void ZuvLayer::TransitionToClip(engine::AnimationClip* a_clip, float a_fadeRate, float a_time) {
  if (a_clip == nullptr) {
    engine::Log::Warning("Trying to transition ZuvLayer to a new clip, but the clip is null. Aborting operation.");
    return;
  }
  if (!m_mixer.IsValid()) return;
  const int input = FindAvailableSlot();
  engine::PlayableHandle clipNode = m_playableGraph.CreateClip(a_clip);
  clipNode.SetApplyFootIK(m_applyFootIk);
  StartInput(input, clipNode, a_fadeRate, a_time);
  m_primaryClip = a_clip;
}

void ZuvLayer::TransitionToPlayable(engine::PlayableHandle a_playable, float a_fadeRate, float a_time) {
  if (!a_playable.IsValid()) {
    engine::Log::Warning(
        "Trying to transition ZuvLayer to a new playable, but the playable is invalid. Aborting operation.");
    return;
  }
  if (!m_mixer.IsValid()) return;
  StartInput(FindAvailableSlot(), a_playable, a_fadeRate, a_time);
  // No clip describes the new primary, so IsDone and TimeRemaining stop reporting on the clip that
  // is fading out.
  m_primaryClip = nullptr;
}

int ZuvLayer::FindAvailableSlot() {
  const int count = m_mixer.GetInputCount();
  for (int i = 0; i < count; ++i)
    if (!m_mixer.GetInput(i).IsValid()) {
      // Zeroed so that the next node on this input fades in from 0 and not from the lost node's
      // leftover weight.
      m_subLayerWeights[static_cast<size_t>(i)] = 0.0f;  // a node destroyed by its caller left it
      return i;
    }
  int least = 0;
  // Compares the normalised mixer weights, and the strict test gives a tie to the lower index:
  // 0.5, 0.25 and 0.25 select input 1.
  for (int i = 1; i < count; ++i)
    if (m_mixer.GetInputWeight(i) < m_mixer.GetInputWeight(least)) least = i;
  engine::PlayableHandle node = m_mixer.GetInput(least);
  m_mixer.DisconnectInput(least);
  ClearPlayable(node);
  return least;
}

// Moves the sub-weights by one common step, the primary up to 1 and the others down to 0. At a
// rate of 4 and 0.05 s the step is 0.2, so a fresh two-input fade goes from 0 and 1 to 0.2 and
// 0.8.
bool ZuvLayer::UpdateTransition(float a_deltaTime) {
  if (!m_mixer.IsValid()) return true;  // cleared or never built: nothing left to fade
  // A rate that is not positive would never arrive: the new input cuts in at once.
  const float step = m_transitionRate > 0.0f ? m_transitionRate * a_deltaTime : 1.0f;
  int live = 0;
  float sum = 0.0f;
  // Keeps the index inside m_subLayerWeights, which holds m_maxClips entries.
  const int count = std::min(m_mixer.GetInputCount(), m_maxClips);
  for (int i = 0; i < count; ++i) {
    float& w = m_subLayerWeights[static_cast<size_t>(i)];
    if (i == m_primaryInputId) {
      w = Clamp01(w + step);
      ++live;
    } else if (w > k_epsilon) {
      // Counted before the step, so the call that removes an input still returns false; completion
      // is reported by the next call at the earliest.
      ++live;
      w -= step;
      // An input whose node is already gone is dropped at once, so it takes no share of the sum.
      if (w < k_epsilon || !m_mixer.GetInput(i).IsValid()) {
        engine::PlayableHandle node = m_mixer.GetInput(i);
        m_mixer.DisconnectInput(i);
        ClearPlayable(node);
        w = 0.0f;
      }
    }
    // An interrupted fade need not sum to 1. With a step of 0.2, sub-weights 0.6, 0.4 and a new 0
    // become 0.4, 0.2 and 0.2; the sum is 0.8, so the mixer gets 0.5, 0.25 and 0.25.
    sum += w;
  }
  // The primary's sub-weight is above 0 after its first step, so the sum is too; the guard keeps
  // the mixer from 0/0 should both be cleared by a caller.
  for (int i = 0; i < count; ++i)
    m_mixer.SetInputWeight(
        i, sum > 0.0f ? m_subLayerWeights[static_cast<size_t>(i)] / sum : (i == m_primaryInputId ? 1.0f : 0.0f));
  return live == 1 && m_subLayerWeights[static_cast<size_t>(m_primaryInputId)] >= 1.0f - k_epsilon;
}

// Inputs are destroyed first, while the node can still list them.
void ZuvLayer::ClearPlayable(engine::PlayableHandle a_node) {
  if (!a_node.IsValid()) return;
  for (int i = 0; i < a_node.GetInputCount(); ++i) {
    engine::PlayableHandle input = a_node.GetInput(i);
    ClearPlayable(input);
  }
  a_node.Destroy();
}

// The mixer itself survives, ready for new inputs. Without a valid mixer only the bookkeeping is
// reset.
void ZuvLayer::ClearLayerPlayables() {
  if (m_mixer.IsValid()) {
    for (int i = 0; i < m_mixer.GetInputCount(); ++i) {
      engine::PlayableHandle node = m_mixer.GetInput(i);
      m_mixer.DisconnectInput(i);
      ClearPlayable(node);
    }
  }
  m_primaryClip = nullptr;
  ResetSubWeights();
}

// A direct layer touches its input only when m_valid is set: after a failed construction it
// connected nothing, and a node found there belongs to someone else.
void ZuvLayer::ClearLayer() {
  ClearLayerPlayables();
  if (m_mixer.IsValid()) {
    m_mixer.Destroy();
  } else if (m_direct && m_valid) {
    // A direct layer owns its one node.
    engine::PlayableHandle node = m_layerMixer.GetInput(m_id);
    m_layerMixer.DisconnectInput(m_id);
    ClearPlayable(node);
  }
  // Dropping the handle sends later calls down their no-mixer paths.
  m_mixer = engine::PlayableHandle();
}

}  // namespace Zuv
