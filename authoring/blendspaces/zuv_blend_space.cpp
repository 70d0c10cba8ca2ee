#include "authoring/blendspaces/zuv_blend_space.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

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
  return "unknown";
}

}  // namespace ZuvEditor

namespace Zuv {

using namespace ZuvEditor;

namespace {

template <class T> std::unique_ptr<T> CopyTrack(const std::unique_ptr<T>& a_track) {
  return a_track ? std::make_unique<T>(*a_track) : nullptr;
}

std::unique_ptr<TagTrackBase> CloneTrack(const TagTrackBase* a_track) { return a_track ? a_track->Clone() : nullptr; }

bool LacksName(const TagTrackBase* a_track) { return !a_track || a_track->Name().empty(); }

// The clip of `clips` whose position (same index) is nearest the origin; the first on ties.
engine::AnimationClip* NearestOrigin(const ClipList& a_clips, const std::vector<glm::vec2>& a_positions) {
  engine::AnimationClip* best = nullptr;
  float bestLength = std::numeric_limits<float>::max();
  const size_t n = std::min(a_clips.size(), a_positions.size());
  for (size_t i = 0; i < n; ++i) {
    const float length = glm::length(a_positions[i]);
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
  if (!(a_spacing > 0.0f) || !std::isfinite(a_spacing)) {
    engine::Log::Warning("ZuvBlendSpace: '" + a_name + "' has scatter spacing " + std::to_string(a_spacing) +
                         " along " + a_axis + "; a spacing must be positive, so nothing is spread along " + a_axis +
                         ".");
    return {0.0f};
  }
  const float c = std::ceil(1.0f / a_spacing);
  const int n = static_cast<int>(c);
  std::vector<float> values;
  values.reserve(static_cast<size_t>(2 * n + 1));
  for (int i = 0; i <= 2 * n; ++i)
    values.push_back(std::clamp(a_spacing * static_cast<float>(i) - a_spacing * c, -1.0f, 1.0f));
  return values;
}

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
  for (size_t i = m_clips.size(); i-- > 0;) {
    if (m_clips[i].GetId() != engine::kNoAssetId) continue;
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_positions.size()) m_positions.erase(m_positions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!m_clips.empty() && m_clips.front().Get()) VerifyData();
  if (Curves.empty()) Curves.reserve(3);
}

// ---- Clip choice ---------------------------------------------------------------------------------

bool ZuvBlendSpace::UsesGeneratedData() const {
  return !GeneratedClips.empty() && GeneratedClips.front().Get() && UseSpeedMods;
}

engine::AnimationClip* ZuvBlendSpace::TargetClip() const { return NearestOrigin(m_clips, m_positions); }

engine::AnimationClip* ZuvBlendSpace::FinalClip() const {
  return NearestOrigin(UsesGeneratedData() ? GeneratedClips : m_clips, m_positions);
}

const ClipList& ZuvBlendSpace::FinalClips() const {
  return !GeneratedClips.empty() && GeneratedClips.size() == m_clips.size() ? GeneratedClips : m_clips;
}

engine::AnimationClip* ZuvBlendSpace::AnimGeneratedClip() const {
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
    if (clip.Get()->IsHumanoid() == a_useGeneric) return false;
  }
  return any;
}

// ---- Tracks --------------------------------------------------------------------------------------

TagTrackBase* ZuvBlendSpace::GenericTrack(int a_index) const {
  switch (a_index) {
    case kLeftFootStepTrack:
      return LeftFootStepTrack.get();
    case kRightFootStepTrack:
      return RightFootStepTrack.get();
    case kWarpPositionTrack:
      return WarpPositionTrack.get();
    case kWarpRotationTrack:
      return WarpRotationTrack.get();
    case kEnableRootMotionTrack:
      return EnableRootMotionTrack.get();
    case kPoseFavourTrack:
      return PoseFavourTrack.get();
    case kWarpTrajLatTrack:
      return WarpTrajLatTrack.get();
    case kWarpTrajLongTrack:
      return WarpTrajLongTrack.get();
    default:
      return nullptr;
  }
}

std::vector<TagTrackBase*> ZuvBlendSpace::GenericTagTracks() {
  std::vector<TagTrackBase*> tracks;
  tracks.reserve(kGenericTrackCount);
  for (int i = 0; i < kGenericTrackCount; ++i) tracks.push_back(GenericTrack(i));
  return tracks;
}

std::vector<TagTrackBase*> ZuvBlendSpace::FinalGenericTagTracks() {
  if (!UsesGeneratedData()) return GenericTagTracks();
  return {GeneratedLeftFootStepTrack.get(), GeneratedRightFootStepTrack.get(),    GeneratedWarpPositionTrack.get(),
          GeneratedWarpRotationTrack.get(), GeneratedEnableRootMotionTrack.get(), GeneratedPoseFavourTrack.get(),
          GeneratedWarpTrajLatTrack.get(),  GeneratedWarpTrajLongTrack.get()};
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
  ValidateBaseData();
  m_clips.emplace_back(a_clip);
  m_positions.emplace_back(0.0f, 0.0f);
  GlobalTags = ETags::None;
  GlobalFavourTags = ETags::None;
}

void ZuvBlendSpace::SetTargetPreProcessor(engine::Asset* a_preProcessor) {
  if (!a_preProcessor) return;
  m_targetPreProcessData = a_preProcessor;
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
    const auto& names = kCompositeGenericTrackNames;
    if (LacksName(LeftFootStepTrack.get()))
      LeftFootStepTrack = std::make_unique<FootStepTagTrack>(kLeftFootStepTrack, names[0], length);
    if (LacksName(RightFootStepTrack.get()))
      RightFootStepTrack = std::make_unique<FootStepTagTrack>(kRightFootStepTrack, names[1], length);
    if (LacksName(WarpPositionTrack.get()))
      WarpPositionTrack = std::make_unique<TagTrackBase>(kWarpPositionTrack, names[2], length);
    if (LacksName(WarpRotationTrack.get()))
      WarpRotationTrack = std::make_unique<TagTrackBase>(kWarpRotationTrack, names[3], length);
    // A track 4 with another name is left as it is.
    if (LacksName(EnableRootMotionTrack.get()))
      EnableRootMotionTrack = std::make_unique<TagTrackBase>(kEnableRootMotionTrack, kBlendSpaceTrack4Name, length);
    if (LacksName(PoseFavourTrack.get()))
      PoseFavourTrack = std::make_unique<FloatTagTrack>(kPoseFavourTrack, names[5], length, kPoseFavourDefault);
    if (LacksName(WarpTrajLatTrack.get()))
      WarpTrajLatTrack = std::make_unique<TagTrackBase>(kWarpTrajLatTrack, names[6], length);
    if (LacksName(WarpTrajLongTrack.get()))
      WarpTrajLongTrack = std::make_unique<TagTrackBase>(kWarpTrajLongTrack, names[7], length);
  }
  if (PoseFavourTrack) PoseFavourTrack->SetDefaultTagValue(kPoseFavourDefault);
  if (m_clips.size() != m_positions.size()) {
    // Every clip needs its position: the longer list loses its surplus from the end. Said aloud, as
    // it changes authored data.
    const bool clipsLonger = m_clips.size() > m_positions.size();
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
  const engine::AnimationClip* first = m_clips.front().Get();
  for (size_t i = m_clips.size(); i-- > 0;) {
    if (m_clips[i].Get()) continue;
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_positions.size()) m_positions.erase(m_positions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!first) return;
  for (TagTrack& track : TagTracks) track.VerifyData(first);
  for (TagTrack& track : FavourTagTracks) track.VerifyData(first);
  for (TagTrackBase* track : GenericTagTracks())
    if (track) track->VerifyData(first);
}

// ---- Weights and the scatter grid ----------------------------------------------------------------

std::vector<float> ZuvBlendSpace::CalculateWeightings(const glm::vec2& a_position) const {
  std::vector<float> weights;
  Zuv::CalculateBlendSpaceWeightings(m_positions, a_position, weights);
  return weights;
}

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
  if (&a_copy == this) return;
  ValidateBaseData();
  m_magnitude = a_copy.m_magnitude;
  m_smoothing = a_copy.m_smoothing;
  m_scatterSpace = a_copy.m_scatterSpace;
  m_scatterSpacing = a_copy.m_scatterSpacing;
  m_scatterPositions.clear();
  UseSpeedMods = a_copy.UseSpeedMods;
  GlobalTags = a_copy.GlobalTags;
  GlobalFavourTags = a_copy.GlobalFavourTags;
  m_clips = a_copy.m_clips;
  m_positions = a_copy.m_positions;
  if (!m_targetPrefab.Get() && m_targetPrefab.GetId() == engine::kNoAssetId) m_targetPrefab = a_copy.m_targetPrefab;

  TagTracks.clear();
  TagTracks.reserve(a_copy.TagTracks.size() + 1);
  for (const TagTrack& track : a_copy.TagTracks) TagTracks.push_back(TagTrack::CopyOf(track));
  FavourTagTracks.clear();
  FavourTagTracks.reserve(a_copy.FavourTagTracks.size() + 1);
  for (const TagTrack& track : a_copy.FavourTagTracks) FavourTagTracks.push_back(TagTrack::CopyOf(track));
  UserBoolTracks.clear();
  for (const auto& track : a_copy.UserBoolTracks)
    if (track) UserBoolTracks.push_back(std::make_unique<TagTrackBase>(*track));

  if (!a_mirrored) {
    LeftFootStepTrack = CopyTrack(a_copy.LeftFootStepTrack);
    RightFootStepTrack = CopyTrack(a_copy.RightFootStepTrack);
  } else {
    LeftFootStepTrack = CopyTrack(a_copy.RightFootStepTrack);
    RightFootStepTrack = CopyTrack(a_copy.LeftFootStepTrack);
    // Each keeps the name it had in the source.
    if (LeftFootStepTrack && a_copy.RightFootStepTrack) LeftFootStepTrack->SetName(a_copy.RightFootStepTrack->Name());
    if (RightFootStepTrack && a_copy.LeftFootStepTrack) RightFootStepTrack->SetName(a_copy.LeftFootStepTrack->Name());
  }
  WarpPositionTrack = CloneTrack(a_copy.WarpPositionTrack.get());
  WarpRotationTrack = CloneTrack(a_copy.WarpRotationTrack.get());
  EnableRootMotionTrack = CloneTrack(a_copy.EnableRootMotionTrack.get());
  PoseFavourTrack = CopyTrack(a_copy.PoseFavourTrack);
  WarpTrajLatTrack = CloneTrack(a_copy.WarpTrajLatTrack.get());
  WarpTrajLongTrack = CloneTrack(a_copy.WarpTrajLongTrack.get());
  MotionModifier = MotionModifyData(a_copy.MotionModifier, this);
}

void ZuvBlendSpace::CopyTagsAndEvents(IZuvAnim* a_target, bool a_mirrored) {
  if (!a_target) return;
  if (const TagTrackList* tracks = a_target->AnimTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    TagTracks = std::move(copies);
  }
  if (const TagTrackList* tracks = a_target->AnimFavourTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    FavourTagTracks = std::move(copies);
  }
  // Copies, not the source's own track objects: an edit of one asset must not change the other.
  if (const UserTrackList* tracks = a_target->UserTagTracks()) {
    UserTrackList copies;
    for (const auto& track : *tracks)
      if (track) copies.push_back(track->Clone());
    UserBoolTracks = std::move(copies);
  }
  const std::vector<TagTrackBase*> generic = a_target->GenericTagTracks();
  for (size_t i = 0; i < generic.size() && i < static_cast<size_t>(kGenericTrackCount); ++i) {
    const TagTrackBase* source = generic[i];
    if (!source) continue;
    switch (static_cast<int>(i)) {
      case kLeftFootStepTrack:
      case kRightFootStepTrack: {
        auto copy = dynamic_cast<const FootStepTagTrack*>(source)
                        ? std::make_unique<FootStepTagTrack>(*dynamic_cast<const FootStepTagTrack*>(source))
                        : std::make_unique<FootStepTagTrack>(*source);
        const bool left = (i == static_cast<size_t>(kLeftFootStepTrack)) != a_mirrored;
        if (a_mirrored) copy->SetName(left ? kCompositeGenericTrackNames[0] : kCompositeGenericTrackNames[1]);
        (left ? LeftFootStepTrack : RightFootStepTrack) = std::move(copy);
        break;
      }
      case kWarpPositionTrack:
        WarpPositionTrack = source->Clone();
        break;
      case kWarpRotationTrack:
        WarpRotationTrack = source->Clone();
        break;
      case kEnableRootMotionTrack:
        EnableRootMotionTrack = source->Clone();
        break;
      case kPoseFavourTrack:
        PoseFavourTrack = dynamic_cast<const FloatTagTrack*>(source)
                              ? std::make_unique<FloatTagTrack>(*dynamic_cast<const FloatTagTrack*>(source))
                              : std::make_unique<FloatTagTrack>(*source, kPoseFavourDefault);
        break;
      case kWarpTrajLatTrack:
        WarpTrajLatTrack = source->Clone();
        break;
      case kWarpTrajLongTrack:
        WarpTrajLongTrack = source->Clone();
        break;
      default:
        break;
    }
  }
}

}  // namespace Zuv
