/*
 * Plays 2D blend spaces on one shared animator layer, mixing the clips of each by weights computed
 * from a position. The component keeps one state per blend space, and the state holds the
 * position, the weights and the mixer that receives them. A position from gameplay code is divided
 * by the blend space's magnitude, turned into weights, then pushed to the mixer as input weights
 * and clip speeds. Initialize has to come first, because adding or playing does nothing until the
 * animator is known. Playing a blend space builds a new mixer for its state and hands that to the
 * layer.
 */
#include "locomotion/overlays/zuv_blend_space_layers.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "database/records/blend_space_weights.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A missing clip counts as length 0 and so adds nothing to a blended length. The index is not
// checked here; callers keep it below ClipCount.
float ClipLength(const ZuvBlendSpace& blendSpace, int i) {
  const engine::AnimationClip* clip = blendSpace.Clips()[static_cast<size_t>(i)].Get();
  return clip ? clip->GetLength() : 0.0f;
}

int ClipCount(const ZuvBlendSpace* blendSpace) { return blendSpace ? static_cast<int>(blendSpace->Clips().size()) : 0; }

}  // namespace

// ---- Weighting job -----------------------------------------------------------------------------

void CalculateBlendSpaceWeightingsJob::Execute() const {
  // The weights are written in place into the caller's array, so without that array there is
  // nothing to do. Missing positions are passed on as an empty span.
  if (!ClipWeights || !ClipWeights->IsCreated()) return;
  std::span<float> weights(ClipWeights->data(), static_cast<size_t>(ClipWeights->Length()));
  std::span<const glm::vec2> positions;
  if (ClipPositions && ClipPositions->IsCreated())
    positions = std::span<const glm::vec2>(ClipPositions->data(), static_cast<size_t>(ClipPositions->Length()));
  CalculateBlendSpaceWeightings(positions, Position, weights);
}

// ---- State -------------------------------------------------------------------------------------

ZuvBlendSpaceState::ZuvBlendSpaceState() : SmoothRate(5.0f, 5.0f), m_weightings(4) {}

ZuvBlendSpaceState::ZuvBlendSpaceState(ZuvBlendSpace* blendSpace, engine::PlayableHandle a_mixer)
    : BlendSpace(blendSpace), Mixer(a_mixer) {
  // Without a blend space the state is only a placeholder: the position setters and Update return
  // at once.
  if (!blendSpace) {
    SmoothRate = glm::vec2(5.0f);
    m_weightings = engine::NativeArray<float>(4);
    return;
  }
  const std::vector<glm::vec2>& positions = blendSpace->Positions();
  // The positions are copied, so later edits to the blend space's own list do not reach this
  // state.
  m_clipPositions = engine::NativeArray<glm::vec2>(static_cast<int>(positions.size()));
  for (int i = 0; i < m_clipPositions.Length(); ++i) m_clipPositions[i] = positions[static_cast<size_t>(i)];
  m_weightings = engine::NativeArray<float>(ClipCount(blendSpace));
  // Needs both arrays above. The result stays in the state until ApplyWeightings pushes it to the
  // mixer.
  CalculateWeightings();
}

ZuvBlendSpaceState::~ZuvBlendSpaceState() { DisposeNativeData(); }

// Jumps without smoothing. DesiredPosition moves along, otherwise the next Update would pull the
// position back toward the old target.
void ZuvBlendSpaceState::SetPosition(glm::vec2 a_position) {
  if (!BlendSpace) return;
  const glm::vec2 d = a_position - m_position;
  // The limit is on the squared distance, so moves shorter than 0.01 are ignored: (0.006, 0.006)
  // gives 0.000072 and returns.
  if (d.x * d.x + d.y * d.y < 0.0001f) return;
  m_position = a_position;
  DesiredPosition = a_position;
  CalculateWeightings();
  ApplyWeightings();
}

void ZuvBlendSpaceState::SetPositionX(float a_x) {
  if (!BlendSpace || std::fabs(a_x - m_position.x) < 0.0001f) return;
  m_position.x = a_x;
  // The target takes over the whole current position, so smoothing still under way on y ends here
  // too.
  DesiredPosition = m_position;
  CalculateWeightings();
  ApplyWeightings();
}

void ZuvBlendSpaceState::SetPositionY(float a_y) {
  if (!BlendSpace || std::fabs(a_y - m_position.y) < 0.0001f) return;
  m_position.y = a_y;
  DesiredPosition = m_position;
  CalculateWeightings();
  ApplyWeightings();
}

void ZuvBlendSpaceState::Update(float a_deltaTime, float a_playbackSpeed) {
  if (!BlendSpace) return;
  const glm::vec2 toGo = DesiredPosition - m_position;
  // Smoothing ends within 0.01 of the target; the small remainder is left and not snapped.
  if (toGo.x * toGo.x + toGo.y * toGo.y < 0.0001f) return;
  // The factor 60 makes the rates relative to a step of 1/60 s. At play rate and speed 1 such a
  // step gives f = 1, and a rate of 0.1 covers 10% of the remaining way; a step of 1/30 s gives f
  // = 2 and covers 20%.
  const float f = PlayRate * a_deltaTime * a_playbackSpeed * 60.0f;
  const glm::vec2 before = m_position;
  switch (Smoothing) {
    case EBlendSpaceSmoothing::Lerp:
      // The clamp keeps a long frame or a high rate from overshooting: a share of 1 lands exactly
      // on the target.
      m_position += toGo * Clamp01(SmoothRate.x * f);
      break;
    case EBlendSpaceSmoothing::Lerp2D:
      m_position.x += toGo.x * Clamp01(SmoothRate.x * f);
      m_position.y += toGo.y * Clamp01(SmoothRate.y * f);
      break;
    // The Unique modes take their rate from the blend space, where the Lerp modes use this state's
    // SmoothRate.
    case EBlendSpaceSmoothing::Unique:
      m_position += toGo * Clamp01(BlendSpace->Smoothing().x * f);
      break;
    case EBlendSpaceSmoothing::Unique2D:
      m_position.x += toGo.x * Clamp01(BlendSpace->Smoothing().x * f);
      m_position.y += toGo.y * Clamp01(BlendSpace->Smoothing().y * f);
      break;
    // Other modes do not move the position; the target stays pending.
    default:
      return;
  }
  const glm::vec2 moved = m_position - before;
  // A step shorter than about 0.0032 (0.00001 squared) leaves the weights as they are.
  if (moved.x * moved.x + moved.y * moved.y >= 0.00001f) {
    CalculateWeightings();
    ApplyWeightings();
  }
}

void ZuvBlendSpaceState::CalculateWeightings() {
  const CalculateBlendSpaceWeightingsJob job{m_position, &m_clipPositions, &m_weightings};
  job.Execute();
  if (!BlendSpace || !BlendSpace->NormalizeTime()) return;
  float length = 0.0f;
  const int n = std::min(m_weightings.Length(), ClipCount(BlendSpace));
  // The weighted average of the clip lengths: clips of 1 s and 2 s at weight 0.5 each give 1.5 s.
  // ApplyWeightings and SetTime scale by this value, so it has to be refreshed before either of
  // them.
  for (int i = 0; i < n; ++i) length += ClipLength(*BlendSpace, i) * m_weightings[i];
  NormalizedLength = length;
}

float ZuvBlendSpaceState::NormalizingLength() const {
  // Without a length to divide by (every weighted clip missing or empty) the clips keep their own
  // pace instead of running at an infinite speed.
  if (!BlendSpace || !BlendSpace->NormalizeTime() || !(NormalizedLength > 0.0f)) return 0.0f;
  return NormalizedLength;
}

void ZuvBlendSpaceState::ApplyWeightings() {
  if (!Mixer.IsValid()) return;
  // The mixer and the weights array are sized separately, so only inputs present in both are
  // touched.
  const int inputs = std::min(Mixer.GetInputCount(), m_weightings.Length());
  const float normalizing = NormalizingLength();
  for (int i = 0; i < inputs; ++i) {
    Mixer.SetInputWeight(i, m_weightings[i]);
    // Gives all clips the same cycle time. With lengths of 1 s and 2 s and a blended length of 1.5
    // s, the speeds are 0.667 and 1.333 at play rate 1, and both clips finish in 1.5 s. Without a
    // normalizing length the speeds are left alone.
    if (normalizing > 0.0f && i < ClipCount(BlendSpace))
      if (engine::PlayableHandle clip = Mixer.GetInput(i); clip.IsValid())
        clip.SetSpeed(PlayRate * ClipLength(*BlendSpace, i) / normalizing);
  }
}

void ZuvBlendSpaceState::SetTime(float a_time) {
  if (!Mixer.IsValid() || Mixer.GetInputCount() == 0) return;
  Time = a_time;
  const float normalizing = NormalizingLength();
  for (int i = 0; i < Mixer.GetInputCount(); ++i) {
    engine::PlayableHandle clip = Mixer.GetInput(i);
    if (!clip.IsValid()) continue;
    double t = static_cast<double>(PlayRate) * a_time;
    // Places each clip at the same fraction of its length: at time 0.75 with a blended length of
    // 1.5 s, a 1 s clip goes to 0.5 and a 2 s clip to 1.0, both halfway.
    if (normalizing > 0.0f && i < ClipCount(BlendSpace)) t *= ClipLength(*BlendSpace, i) / normalizing;
    clip.SetTime(t);
    clip.SetTime(t);
  }
}

// Can be called repeatedly: the checks let OnDestroy release the arrays early and the destructor
// run later without a second release.
void ZuvBlendSpaceState::DisposeNativeData() {
  if (m_weightings.IsCreated()) m_weightings.Dispose();
  if (m_clipPositions.IsCreated()) m_clipPositions.Dispose();
}

// ---- Component ---------------------------------------------------------------------------------

void ZuvBlendSpaceLayers::Initialize() {
  ZuvAnimator* animator = GetComponent<ZuvAnimator>();
  if (!animator) {
    engine::Log::Error("Could not find ZuvAnimator component, ZuvBlendSpaceLayers component disabled");
    // m_zuvAnimator stays empty on this path, so later calls to add or play a blend space return
    // early.
    SetEnabled(false);
    return;
  }
  m_zuvAnimator.Reset(animator);
  m_blendSpaceStates.reserve(m_blendSpaces.size() + 1);
  m_currentBlendSpace = nullptr;
  // AddBlendSpace may append to the list; walk the entries that were listed.
  const size_t listed = m_blendSpaces.size();
  // Empty entries are skipped, and a blend space listed twice is added once, with a warning from
  // AddBlendSpace.
  for (size_t i = 0; i < listed; ++i)
    if (ZuvBlendSpace* blendSpace = m_blendSpaces[i].Get()) AddBlendSpace(blendSpace);
}

// Only the current blend space is smoothed; the others keep their position and target until they
// are played.
void ZuvBlendSpaceLayers::UpdatePhase1() {
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  ZuvBlendSpaceState* state = CurrentState();
  if (!animator || !state) return;
  state->Update(animator->CurrentDeltaTime(), animator->PlaybackSpeed());
}

void ZuvBlendSpaceLayers::OnDestroy() {
  for (auto& [blendSpace, state] : m_blendSpaceStates) state->DisposeNativeData();
}

engine::PlayableHandle ZuvBlendSpaceLayers::CreateBlendSpacePlayable(ZuvAnimator& a_animator,
                                                                     const ZuvBlendSpace* a_blendSpace) {
  const engine::PlayableGraph graph = a_animator.ZuvPlayableGraph();
  // The invalid handle returned here is a normal result: ApplyWeightings and SetTime do nothing on
  // such a mixer.
  if (!a_blendSpace || a_blendSpace->Clips().empty() || !graph.IsValid()) return {};
  const int count = ClipCount(a_blendSpace);
  const float firstLength = ClipLength(*a_blendSpace, 0);
  engine::PlayableHandle mixer = graph.CreateMixer(count, true);
  for (int i = 0; i < count; ++i) {
    mixer.SetInputWeight(i, 0.0f);
    engine::AnimationClip* clip = a_blendSpace->Clips()[static_cast<size_t>(i)].Get();
    // A missing clip leaves its input unconnected and does not shift the later ones, so index i
    // keeps matching the position and weight at i.
    if (!clip) continue;
    engine::PlayableHandle node = graph.CreateClip(clip);
    if (!node.IsValid()) continue;
    double speed = a_animator.PlaybackSpeed();
    // A starting speed relative to the first clip: if that lasts 1 s, a 2 s clip runs at double
    // speed. ApplyWeightings replaces it once the state has a blended length.
    if (a_blendSpace->NormalizeTime() && firstLength > 0.0f) speed *= clip->GetLength() / firstLength;
    node.SetSpeed(speed);
    mixer.ConnectInput(i, node, 0.0f);
  }
  // Until the state applies its weights, the first input alone carries the mix.
  mixer.SetInputWeight(0, 1.0f);
  return mixer;
}

void ZuvBlendSpaceLayers::AddBlendSpace(ZuvBlendSpace* a_blendSpace) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!a_blendSpace || !animator) return;
  if (m_blendSpaceStates.count(a_blendSpace) != 0) {
    engine::Log::Warning(
        "ZuvBlendSpaceLayers: Trying to add a blend space that has already been added. It will not be added again.");
    return;
  }
  engine::PlayableHandle mixer = CreateBlendSpacePlayable(*animator, a_blendSpace);
  // Only the first valid mixer creates the layer. Mixers of blend spaces added later just wait in
  // their state.
  if (!m_hasLayer && mixer.IsValid()) {
    const int id = animator->AddLayer(mixer, 0.0f, m_additive, m_mask.Get(), m_applyFootIk, m_useLayerBelowController,
                                      m_maxTransitionBlends);
    // An id of 0 or below is taken as failure. m_hasLayer then stays false, and the next blend
    // space added tries again.
    if (id > 0) {
      m_layerId = id;
      m_hasLayer = true;
      m_currentBlendSpace = a_blendSpace;
    }
  }
  auto state = std::make_unique<ZuvBlendSpaceState>(a_blendSpace, mixer);
  state->SetPosition(glm::vec2(0.0f));
  // SetPosition returns early when the state is already at the origin, so the weights are computed
  // and pushed explicitly for the new mixer.
  state->CalculateWeightings();
  state->ApplyWeightings();
  m_blendSpaceStates.emplace(a_blendSpace, std::move(state));
  const bool listed = std::any_of(m_blendSpaces.begin(), m_blendSpaces.end(),
                                  [a_blendSpace](const auto& entry) { return entry.Get() == a_blendSpace; });
  // A blend space added at run time joins the list, because lookups by name search only there.
  if (!listed) m_blendSpaces.emplace_back(a_blendSpace);
}

// Makes the blend space current and gives its state a new mixer, started at a_time. An unknown
// blend space is added on the way. The state's position survives, so replaying resumes at the last
// one set. Returns null without a blend space or an animator.
ZuvBlendSpaceState* ZuvBlendSpaceLayers::PrepareToPlay(ZuvBlendSpace* a_blendSpace, float a_time) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!a_blendSpace || !animator) return nullptr;
  ZuvBlendSpaceState* state = GetBlendSpaceState(a_blendSpace);
  if (!state) {
    AddBlendSpace(a_blendSpace);
    state = GetBlendSpaceState(a_blendSpace);
    if (!state) return nullptr;
  }
  m_currentBlendSpace = a_blendSpace;
  // A mixer that feeds nothing (made when the blend space was added but never played) would stay in
  // the graph for good once the state lets go of it.
  if (state->Mixer.IsValid() && !state->Mixer.GetOutput().IsValid()) state->Mixer.DestroyRecursive();
  state->Mixer = CreateBlendSpacePlayable(*animator, a_blendSpace);
  // The order matters: computing the weights refreshes NormalizedLength, which ApplyWeightings
  // uses for the speeds and SetTime for the clip times.
  state->CalculateWeightings();
  state->ApplyWeightings();
  state->SetTime(a_time);
  return state;
}

void ZuvBlendSpaceLayers::SetBlendSpace(ZuvBlendSpace* a_blendSpace, float a_time) {
  ZuvBlendSpaceState* state = PrepareToPlay(a_blendSpace, a_time);
  if (!state || !m_hasLayer) return;
  // The animator needs no null check here, since PrepareToPlay returns null without one.
  m_zuvAnimator.Get()->SetLayerPlayable(m_layerId, state->Mixer, m_mask.Get(), 1.0f, m_applyFootIk, 1.0f);
}

void ZuvBlendSpaceLayers::SetBlendSpace(const std::string& a_blendSpaceName, float a_time) {
  // An unknown name is logged by the lookup and leaves the current blend space playing.
  if (ZuvBlendSpace* blendSpace = GetBlendSpaceFromName(a_blendSpaceName)) SetBlendSpace(blendSpace, a_time);
}

void ZuvBlendSpaceLayers::TransitionToBlendSpace(ZuvBlendSpace* a_blendSpace, float a_fadeRate, float a_time) {
  ZuvBlendSpaceState* state = PrepareToPlay(a_blendSpace, a_time);
  if (!state || !m_hasLayer) return;
  m_zuvAnimator.Get()->TransitionLayerPlayable(m_layerId, state->Mixer, a_fadeRate, a_time);
}

void ZuvBlendSpaceLayers::TransitionToBlendSpace(const std::string& a_blendSpaceName, float a_fadeRate, float a_time) {
  if (ZuvBlendSpace* blendSpace = GetBlendSpaceFromName(a_blendSpaceName))
    TransitionToBlendSpace(blendSpace, a_fadeRate, a_time);
}

// The scale between the caller's units and the state's: with a magnitude of (2, 4), position (1,
// 2) is stored as (0.5, 0.5), and GetPosition multiplies it back.
glm::vec2 ZuvBlendSpaceLayers::Magnitude(const ZuvBlendSpace& a_blendSpace) {
  glm::vec2 m = a_blendSpace.Magnitude();
  // A zero extent would put every position at infinity.
  if (!(std::fabs(m.x) > 0.0f) || !std::isfinite(m.x)) m.x = 1.0f;
  // Written as a negated comparison so that NaN is replaced by 1 as well.
  if (!(std::fabs(m.y) > 0.0f) || !std::isfinite(m.y)) m.y = 1.0f;
  return m;
}

void ZuvBlendSpaceLayers::SetBlendSpacePosition(glm::vec2 a_position) {
  SetBlendSpacePosition(a_position, m_currentBlendSpace);
}

void ZuvBlendSpaceLayers::SetBlendSpacePosition(glm::vec2 a_position, ZuvBlendSpace* a_blendSpace) {
  // A state is found only for a non-null blend space, which is what allows the dereference below.
  // With no current blend space the call does nothing.
  if (ZuvBlendSpaceState* state = GetBlendSpaceState(a_blendSpace))
    state->SetPosition(a_position / Magnitude(*a_blendSpace));
}

void ZuvBlendSpaceLayers::SetBlendSpacePositionX(float a_positionX) {
  SetBlendSpacePositionX(a_positionX, m_currentBlendSpace);
}

void ZuvBlendSpaceLayers::SetBlendSpacePositionX(float a_positionX, ZuvBlendSpace* a_blendSpace) {
  if (ZuvBlendSpaceState* state = GetBlendSpaceState(a_blendSpace))
    state->SetPositionX(a_positionX / Magnitude(*a_blendSpace).x);
}

void ZuvBlendSpaceLayers::SetBlendSpacePositionY(float a_positionY) {
  SetBlendSpacePositionY(a_positionY, m_currentBlendSpace);
}

void ZuvBlendSpaceLayers::SetBlendSpacePositionY(float a_positionY, ZuvBlendSpace* a_blendSpace) {
  if (ZuvBlendSpaceState* state = GetBlendSpaceState(a_blendSpace))
    state->SetPositionY(a_positionY / Magnitude(*a_blendSpace).y);
}

glm::vec2 ZuvBlendSpaceLayers::GetPosition() const { return GetPosition(m_currentBlendSpace); }

// Reports where the smoothing has got to, not the target. A blend space without a state gives (0,
// 0).
glm::vec2 ZuvBlendSpaceLayers::GetPosition(const ZuvBlendSpace* a_blendSpace) const {
  const ZuvBlendSpaceState* state = GetBlendSpaceState(a_blendSpace);
  return state ? state->Position() * Magnitude(*a_blendSpace) : glm::vec2(0.0f);
}

ZuvBlendSpaceState* ZuvBlendSpaceLayers::GetBlendSpaceState(const ZuvBlendSpace* a_blendSpace) const {
  if (!a_blendSpace) return nullptr;
  auto it = m_blendSpaceStates.find(a_blendSpace);
  return it == m_blendSpaceStates.end() ? nullptr : it->second.get();
}

ZuvBlendSpace* ZuvBlendSpaceLayers::GetBlendSpaceFromName(const std::string& a_blendSpaceName) const {
  // The first match wins when two entries share a name; empty entries are passed over.
  for (const engine::AssetRef<ZuvBlendSpace>& entry : m_blendSpaces)
    if (ZuvBlendSpace* blendSpace = entry.Get(); blendSpace && blendSpace->BlendSpaceName() == a_blendSpaceName)
      return blendSpace;
  engine::Log::Warning(
      "ZuvBlendSpaceLayers: Trying to get blend space by name but the name does not match any listed blend spaces. "
      "Returning null.");
  return nullptr;
}

ZuvBlendSpace* ZuvBlendSpaceLayers::GetBlendSpaceFromName(const char* a_blendSpaceName) const {
  // Building a std::string from a null pointer is undefined, so null is caught before the
  // conversion.
  if (!a_blendSpaceName) {
    engine::Log::Warning(
        "ZuvBlendSpaceLayers: Trying to get blendspace by name but the passed name is null. Returning null.");
    return nullptr;
  }
  return GetBlendSpaceFromName(std::string(a_blendSpaceName));
}

ZuvLayer* ZuvBlendSpaceLayers::Layer() const {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  // m_layerId means something only once m_hasLayer is set, so both that and the animator are
  // checked first.
  return animator && m_hasLayer ? animator->GetLayer(m_layerId) : nullptr;
}

}  // namespace Zuv
