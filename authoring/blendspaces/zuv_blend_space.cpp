/*
 * Keeps a blend space's clips and positions in step, picks the clip and tracks that stand for it,
 * and turns its scatter settings into a grid of points. A clip and its position are tied by index
 * alone, so code that adds or removes one does the same to the other. ValidateBaseData restores
 * that pairing and sets up the tracks; OnEnable, VerifyData, SetPrimaryAnim and CopyData run it
 * before their own work. The getters choose between authored and generated data with tests that
 * differ, so two of them can answer from different sources. Track work is left to
 * GenericTagTrackSet.
 */
#include "authoring/blendspaces/zuv_blend_space.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "authoring/composites/generic_tag_track_set.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "database/records/blend_space_weights.h"
#include "engine/core/log.h"

namespace ZuvEditor {

const char* BlendSpaceTypeName(EBlendSpaceType a_type) {
  switch (a_type) {
    case EBlendSpaceType::Standard:
      return "Standard";
    case EBlendSpaceType::Scatter:
      return "Scatter";
    case EBlendSpaceType::ScatterX:
      return "ScatterX";
    case EBlendSpaceType::ScatterY:
      return "ScatterY";
  }
  // Reached by a value outside the four enumerators, which an int-backed enum can hold after a
  // cast. As the switch has no default label, compilers that check switches can flag an enumerator
  // added without a case.
  return "unknown";
}

}  // namespace ZuvEditor

namespace Zuv {

using namespace ZuvEditor;

namespace {

// The clip of `clips` whose position (same index) is nearest the origin; the first on ties.
engine::AnimationClip* NearestOrigin(const ClipList& a_clips, const std::vector<glm::vec2>& a_positions) {
  engine::AnimationClip* best = nullptr;
  float bestLength = std::numeric_limits<float>::max();
  // Only indices present in both lists compete, so lists of unequal length are never read past
  // their end.
  const size_t n = std::min(a_clips.size(), a_positions.size());
  for (size_t i = 0; i < n; ++i) {
    const float length = glm::length(a_positions[i]);
    // The strict comparison keeps the earlier clip on ties. An entry that is not bound competes
    // too, so the result is also null when such an entry lies nearest.
    if (length < bestLength) {
      bestLength = length;
      best = a_clips[i].Get();
    }
  }
  return best;
}

// The values along one axis: clamp(s*i - s*ceil(1/s), -1, 1) for i = 0..2n; the single value 0
// when the axis is not spread or its spacing cannot make a grid.
std::vector<float> AxisValues(bool a_spread, float a_spacing, const char* a_axis, const std::string& a_name) {
  if (!a_spread) return {0.0f};
  // Written as !(x > 0) so that NaN is refused along with zero and negatives. Infinity needs its
  // own test: 1/inf is 0, and inf * 0 below would give NaN.
  if (!(a_spacing > 0.0f) || !std::isfinite(a_spacing)) {
    engine::Log::Warning("ZuvBlendSpace: '" + a_name + "' has scatter spacing " + std::to_string(a_spacing) +
                         " along " + a_axis + "; a spacing must be positive, so nothing is spread along " + a_axis +
                         ".");
    return {0.0f};
  }
  // Rounding up makes the steps reach at least 1 on both sides of 0, and the clamp pulls the
  // outermost ones back to the edge. Spacing 0.4: 1/0.4 = 2.5, c = 3, so 7 values, -1.2 to 1.2 in
  // steps of 0.4, clamped to -1, -0.8, -0.4, 0, 0.4, 0.8, 1. The middle index n always gives 0.
  const float c = std::ceil(1.0f / a_spacing);
  const int n = static_cast<int>(c);
  std::vector<float> values;
  values.reserve(static_cast<size_t>(2 * n + 1));
  for (int i = 0; i <= 2 * n; ++i)
    values.push_back(std::clamp(a_spacing * static_cast<float>(i) - a_spacing * c, -1.0f, 1.0f));
  return values;
}

// The model of an owner asset, found by asking at run time whether the asset implements
// IZuvPrefabOwner. Null for a null asset, for one without that interface, and for an owner that
// has no model.
engine::AvatarAsset* OwnerPrefab(engine::Asset* a_owner) {
  const auto* owner = dynamic_cast<const IZuvPrefabOwner*>(a_owner);
  return owner ? owner->Prefab() : nullptr;
}

}  // namespace

ZuvBlendSpace::ZuvBlendSpace(std::string name) : engine::Asset(std::move(name)) {}

ZuvBlendSpace::~ZuvBlendSpace() = default;

void ZuvBlendSpace::OnEnable() {
  // The store enables an asset before it binds its references, so on load only the entries that
  // refer to no clip at all count as missing; a clip that is merely not bound yet is kept (VerifyData
  // run later, with the references bound, removes those that stay missing).
  ValidateBaseData();
  // Runs from the back, so an erase shifts only entries already visited. The position at the same
  // index goes too, which keeps the later pairs matched.
  for (size_t i = m_clips.size(); i-- > 0;) {
    if (m_clips[i].GetId() != engine::kNoAssetId) continue;
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_positions.size()) m_positions.erase(m_positions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // VerifyData drops entries by Get(), a stricter test than the id test above, so it waits until
  // the first clip resolves.
  if (!m_clips.empty() && m_clips.front().Get()) VerifyData();
  if (Curves.empty()) Curves.reserve(3);
}

// ---- Clip choice ---------------------------------------------------------------------------------

bool ZuvBlendSpace::UsesGeneratedData() const {
  // Needs the first generated clip to be bound as well as the flag. AnimLength does not ask for
  // the binding here, and FinalClips ignores the flag but wants equal counts.
  return !GeneratedClips.empty() && GeneratedClips.front().Get() && UseSpeedMods;
}

engine::AnimationClip* ZuvBlendSpace::TargetClip() const { return NearestOrigin(m_clips, m_positions); }

engine::AnimationClip* ZuvBlendSpace::FinalClip() const {
  // Generated clips have no positions of their own: generated clip i is placed at authored
  // position i.
  return NearestOrigin(UsesGeneratedData() ? GeneratedClips : m_clips, m_positions);
}

const ClipList& ZuvBlendSpace::FinalClips() const {
  return !GeneratedClips.empty() && GeneratedClips.size() == m_clips.size() ? GeneratedClips : m_clips;
}

engine::AnimationClip* ZuvBlendSpace::AnimGeneratedClip() const {
  // A generated list that is not empty decides the answer alone: if its first entry is not bound
  // the result is null, with no fall back to the authored clips.
  if (!GeneratedClips.empty()) return GeneratedClips.front().Get();
  if (!m_clips.empty()) return m_clips.front().Get();
  return nullptr;
}

float ZuvBlendSpace::AnimLength() const {
  const ClipList& clips = UseSpeedMods && !GeneratedClips.empty() ? GeneratedClips : m_clips;
  if (clips.empty() || !clips.front().Get()) return 0.0f;
  return clips.front().Get()->GetLength();
}

bool ZuvBlendSpace::CheckAnimationCompatibility(bool a_useGeneric) const {
  bool any = false;
  for (const ClipRef& clip : m_clips) {
    if (!clip.Get()) continue;
    any = true;
    // Equality means a mismatch: with a_useGeneric true, a clip whose IsHumanoid() is true fails,
    // and with false, a generic one does.
    if (clip.Get()->IsHumanoid() == a_useGeneric) return false;
  }
  // Still false when every entry was passed over, so a list of unbound clips counts as
  // incompatible.
  return any;
}

// ---- Tracks --------------------------------------------------------------------------------------

TagTrackBase* ZuvBlendSpace::GenericTrack(int a_index) const { return GenericTagTrackSet::Track(*this, a_index); }

std::vector<TagTrackBase*> ZuvBlendSpace::GenericTagTracks() { return GenericTagTrackSet::Tracks(*this); }

std::vector<TagTrackBase*> ZuvBlendSpace::FinalGenericTagTracks() {
  return UsesGeneratedData() ? GenericTagTrackSet::GeneratedTracks(*this) : GenericTagTracks();
}

// ---- Set-up and verification ---------------------------------------------------------------------

void ZuvBlendSpace::Initialize(engine::AnimationClip* a_clip) {
  m_clips.clear();
  m_positions.clear();
  if (a_clip) {
    m_clips.emplace_back(a_clip);
    m_positions.emplace_back(0.0f, 0.0f);
  }
}

void ZuvBlendSpace::SetPrimaryAnim(engine::AnimationClip* a_clip) {
  if (!a_clip) return;
  // Must come before the append. With 3 clips and 2 positions, appending first would give the new
  // (0, 0) to the third old clip; trimmed to 2 and 2, the new clip and its position both land at
  // index 2.
  ValidateBaseData();
  m_clips.emplace_back(a_clip);
  m_positions.emplace_back(0.0f, 0.0f);
  GlobalTags = ETags::None;
  GlobalFavourTags = ETags::None;
}

void ZuvBlendSpace::SetTargetPreProcessor(engine::Asset* a_preProcessor) {
  if (!a_preProcessor) return;
  m_targetPreProcessData = a_preProcessor;
  // An owner without a model leaves the present model in place.
  if (engine::AvatarAsset* model = OwnerPrefab(a_preProcessor)) m_targetPrefab = model;
  m_targetAnimModule = nullptr;
}

void ZuvBlendSpace::SetTargetAnimModule(engine::Asset* a_animModule) {
  if (!a_animModule) return;
  m_targetAnimModule = a_animModule;
  if (engine::AvatarAsset* model = OwnerPrefab(a_animModule)) m_targetPrefab = model;
  m_targetPreProcessData = nullptr;
}

void ZuvBlendSpace::ValidateBaseData() {
  if (!m_clips.empty() && m_clips.front().Get()) {
    const float length = m_clips.front().Get()->GetLength();
    // A track 4 with another name is left as it is.
    GenericTagTrackSet::CreateMissing(*this, length, kBlendSpaceTrack4Name);
  }
  // Outside the clip check, so an existing track gets its default even while no clip is bound.
  if (PoseFavourTrack) PoseFavourTrack->SetDefaultTagValue(kPoseFavourDefault);
  if (m_clips.size() != m_positions.size()) {
    // Every clip needs its position: the longer list loses its surplus from the end. Said aloud, as
    // it changes authored data.
    const bool clipsLonger = m_clips.size() > m_positions.size();
    // For example, 5 clips and 3 positions give keep = 3 and removed = 2, and the last two clips
    // go.
    const size_t keep = std::min(m_clips.size(), m_positions.size());
    const size_t removed = (clipsLonger ? m_clips.size() : m_positions.size()) - keep;
    engine::Log::Warning("ZuvBlendSpace: '" + GetName() + "' has " + std::to_string(m_clips.size()) + " clips and " +
                         std::to_string(m_positions.size()) + " positions; the last " + std::to_string(removed) +
                         (clipsLonger ? " clip(s) without a position were" : " position(s) without a clip were") +
                         " removed.");
    m_clips.resize(keep);
    m_positions.resize(keep);
  }
  MotionModifier.Setup(this);
}

void ZuvBlendSpace::VerifyData() {
  ValidateBaseData();
  if (m_clips.empty()) return;
  // Taken before the removal loop. If it is set, its entry survives and stays at the front; if it
  // is null, the tracks are not verified in this run, even when a later clip moves up to the
  // front.
  const engine::AnimationClip* first = m_clips.front().Get();
  for (size_t i = m_clips.size(); i-- > 0;) {
    if (m_clips[i].Get()) continue;
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_positions.size()) m_positions.erase(m_positions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!first) return;
  GenericTagTrackSet::VerifyTracks(*this, first);
}

// ---- Weights and the scatter grid ----------------------------------------------------------------

std::vector<float> ZuvBlendSpace::CalculateWeightings(const glm::vec2& a_position) const {
  std::vector<float> weights;
  Zuv::CalculateBlendSpaceWeightings(m_positions, a_position, weights);
  return weights;
}

// Standard spreads neither axis and gives the single point (0, 0). Scatter with spacing (0.5, 1)
// gives 5 x values and 3 y values, 15 points. The returned reference is to the member, so the next
// call, or CopyData, changes what it shows.
const std::vector<glm::vec2>& ZuvBlendSpace::CalculateScatterPositions() {
  const bool spreadX = m_scatterSpace == EBlendSpaceType::Scatter || m_scatterSpace == EBlendSpaceType::ScatterX;
  const bool spreadY = m_scatterSpace == EBlendSpaceType::Scatter || m_scatterSpace == EBlendSpaceType::ScatterY;
  const std::vector<float> xs = AxisValues(spreadX, m_scatterSpacing.x, "x", GetName());
  const std::vector<float> ys = AxisValues(spreadY, m_scatterSpacing.y, "y", GetName());
  std::vector<glm::vec2> positions;
  positions.reserve(xs.size() * ys.size());
  for (float y : ys)
    for (float x : xs) positions.emplace_back(x, y);
  m_scatterPositions = std::move(positions);
  return m_scatterPositions;
}

// ---- Copies --------------------------------------------------------------------------------------

void ZuvBlendSpace::CopyData(const ZuvBlendSpace& a_copy, bool a_mirrored) {
  // Copying onto itself would lose the scatter grid, which is cleared below.
  if (&a_copy == this) return;
  ValidateBaseData();
  m_magnitude = a_copy.m_magnitude;
  m_smoothing = a_copy.m_smoothing;
  m_scatterSpace = a_copy.m_scatterSpace;
  m_scatterSpacing = a_copy.m_scatterSpacing;
  // The old grid belonged to the old settings; it stays empty until CalculateScatterPositions runs
  // again.
  m_scatterPositions.clear();
  UseSpeedMods = a_copy.UseSpeedMods;
  GlobalTags = a_copy.GlobalTags;
  GlobalFavourTags = a_copy.GlobalFavourTags;
  m_clips = a_copy.m_clips;
  m_positions = a_copy.m_positions;
  // The source's model is taken only where none is set. The id test protects a model that is
  // referenced but not bound yet, for which Get() alone would look empty.
  if (!m_targetPrefab.Get() && m_targetPrefab.GetId() == engine::kNoAssetId) m_targetPrefab = a_copy.m_targetPrefab;

  GenericTagTrackSet::CopyTagTracks(*this, a_copy);

  // Mirrored, the footstep tracks swap sides and each keeps the name it had in the source.
  GenericTagTrackSet::CopyTracks(*this, a_copy, a_mirrored, false);
  // Rebuilt with this as its owner argument, where a plain assignment would not name the blend
  // space that now holds it.
  MotionModifier = MotionModifyData(a_copy.MotionModifier, this);
}

void ZuvBlendSpace::CopyTagsAndEvents(IZuvAnim* a_target, bool a_mirrored) {
  if (!a_target) return;
  GenericTagTrackSet::TakeTracksOf(*this, *a_target, a_mirrored);
}

}  // namespace Zuv
