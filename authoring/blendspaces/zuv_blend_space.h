#pragma once
// An authored blend space: clips at points of a two-dimensional parameter plane, blended by
// gradient-band weights of a position (the routine the animator's blend-space playback uses too).
// For pre-processing it is not sampled as a whole: it gives a grid of scatter positions and one blend
// clip (ZuvBlendClip) is sampled per position. Besides the pre-processor, run-time code reads its
// clips, positions, name, magnitude, smoothing and time-normalisation flag.
//
// Stored as a JSON asset (clips and the model by asset reference). Loading or enabling it runs
// VerifyData; as the store enables an asset before it binds its references, a clip that is only not
// bound yet is kept then (entries without any clip are removed). Invariant: m_clips and m_positions have one entry per
// clip; ValidateBaseData trims the longer list (with a warning naming what was removed).
//
// Generated (speed-modified) data is in use when GeneratedClips holds a clip and UseSpeedMods is on;
// nothing in this system produces it, the generated fields are only read.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "authoring/composites/generic_tag_tracks.h"
#include "authoring/events/event_marker.h"
#include "authoring/events/zuv_curve_track.h"
#include "authoring/interfaces/i_zuv_anim.h"
#include "authoring/timing/motion_modify_data.h"
#include "authoring/tracks/float_tag_track.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "authoring/tracks/tag_track.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
struct AssetSummary;
}

namespace ZuvEditor {

// Which axes the scatter grid spreads along.
enum class EBlendSpaceType : int { Standard = 0, Scatter = 1, ScatterX = 2, ScatterY = 3 };
const char* BlendSpaceTypeName(EBlendSpaceType a_type);

// Blend spaces name generic track 4 so (composites call it "Disable Matching").
inline constexpr const char* kBlendSpaceTrack4Name = "Enable Root Motion";

}  // namespace ZuvEditor

namespace Zuv {

class ZuvBlendSpace : public engine::Asset, public ZuvEditor::IZuvAnim {
  ENGINE_ASSET_TYPE(ZuvBlendSpace, "ZuvBlendSpace")

  using ClipRef = ZuvEditor::ClipRef;
  using ClipList = ZuvEditor::ClipList;
  using TagTrackList = ZuvEditor::TagTrackList;
  using UserTrackList = ZuvEditor::UserTrackList;
  using EventMarkerList = ZuvEditor::EventMarkerList;
  using CurveTrackList = ZuvEditor::CurveTrackList;
  using PoseDataList = ZuvEditor::PoseDataList;
  using TagTrackBase = ZuvEditor::TagTrackBase;
  using FootStepTagTrack = ZuvEditor::FootStepTagTrack;
  using FloatTagTrack = ZuvEditor::FloatTagTrack;
  using EBlendSpaceType = ZuvEditor::EBlendSpaceType;

  explicit ZuvBlendSpace(std::string name = {});
  ~ZuvBlendSpace() override;

  // --- IZuvAnim -----------------------------------------------------------------------------
  engine::Asset* TargetPreProcess() const override { return m_targetPreProcessData.Get(); }
  engine::Asset* TargetAnimModule() const override { return m_targetAnimModule.Get(); }
  engine::AvatarAsset* TargetModel() const override { return m_targetPrefab.Get(); }
  // The first generated clip's length when speed modifiers are on and generated clips exist, else
  // the first authored clip's; 0 without clips.
  float AnimLength() const override;
  EZuvAnimtype AnimType() const override { return EZuvAnimtype::BlendSpace; }
  engine::AnimationClip* FinalClip() const override;
  // The clip whose position is nearest the origin (the first on ties); null without clips.
  engine::AnimationClip* TargetClip() const override;
  ETags AnimGlobalTags() const override { return GlobalTags; }
  ETags AnimGlobalFavourTags() const override { return GlobalFavourTags; }
  PoseDataList& AnimPoseList() override { return PoseList; }
  float PlaybackSpeed() const override { return RuntimePlaybackSpeed; }
  void SetPlaybackSpeed(float a_speed) override { RuntimePlaybackSpeed = a_speed; }
  EventMarkerList* EventMarkers() override { return nullptr; }
  EventMarkerList* FinalEventMarkers() override { return nullptr; }
  ClipList* AnimBeforeClips() override { return nullptr; }
  ClipList* AnimAfterClips() override { return nullptr; }
  ZuvEditor::MotionModifyData* AnimMotionModifier() override { return &MotionModifier; }
  TagTrackList* AnimTagTracks() override { return &TagTracks; }
  TagTrackList* AnimFavourTagTracks() override { return &FavourTagTracks; }
  // Tag, favour, user and generic tracks of a_target (mirrored: the footstep tracks swap sides and
  // are named after their new side). There are no events to take.
  void CopyTagsAndEvents(IZuvAnim* a_target, bool a_mirrored) override;
  bool IsLooping() const override { return true; }
  bool UseIgnoreEdges() const override { return false; }
  bool UseExtrapolateTrajectory() const override { return false; }
  bool UseFlattenTrajectory() const override { return false; }
  bool UseRuntimeSplicing() const override { return false; }
  bool UsingSpeedMods() const override { return UseSpeedMods; }
  void SetUsingSpeedMods(bool a_use) override { UseSpeedMods = a_use; }
  TagTrackList* FinalTagTracks() override { return UsesGeneratedData() ? &GeneratedTagTracks : &TagTracks; }
  TagTrackList* FinalFavourTagTracks() override {
    return UsesGeneratedData() ? &GeneratedFavourTagTracks : &FavourTagTracks;
  }
  engine::AnimationClip* AnimGeneratedClip() const override;
  std::vector<TagTrackBase*> GenericTagTracks() override;
  std::vector<TagTrackBase*> FinalGenericTagTracks() override;
  UserTrackList* UserTagTracks() override { return &UserBoolTracks; }
  UserTrackList* FinalUserTagTracks() override {
    return UsesGeneratedData() ? &GeneratedUserBoolTracks : &UserBoolTracks;
  }
  CurveTrackList* CurveTracks() override { return &Curves; }
  ZuvEditor::RootLookupTables GetRootLookupTable() override;
  std::pair<glm::vec3, glm::quat> GetRoot(float a_time) override;
  float GetAverageRootSpeed(float a_startTime, float a_endTime) const override;
  void InitPoseDataList() override { PoseList.clear(); }
  void InitTagTracks() override {}
  void VerifyData() override;
  void GenerateModifiedAnimation(const ZuvEditor::MotionTimingPresets*, const std::string&) override {}
  void ScrapGeneratedClips() override {}
  void AddToPoseList(const PoseData& newPose) override { PoseList.push_back(newPose); }
  void AddEvent(float) override {}
  void OnDeleteEventMarker(const std::any&) override {}
  void OnDeleteTag(const std::any&) override {}
  void OnDeleteMotionSection(const std::any&) override {}
  // Every clip (missing ones are passed over) is generic when a_useGeneric, humanoid otherwise;
  // false without clips.
  bool CheckAnimationCompatibility(bool a_useGeneric) const override;
  int GetTrackId() const override { return m_trackId; }
  void SetTrackId(int a_trackId) override { m_trackId = a_trackId; }

  // --- properties ------------------------------------------------------------------------------
  const std::string& BlendSpaceName() const { return m_blendSpaceName; }
  void SetBlendSpaceName(std::string a_name) { m_blendSpaceName = std::move(a_name); }
  const glm::vec2& Magnitude() const { return m_magnitude; }
  void SetMagnitude(const glm::vec2& a_value) { m_magnitude = a_value; }
  const glm::vec2& Smoothing() const { return m_smoothing; }
  void SetSmoothing(const glm::vec2& a_value) { m_smoothing = a_value; }
  bool NormalizeTime() const { return m_normalizeTime; }
  void SetNormalizeTime(bool a_value) { m_normalizeTime = a_value; }
  EBlendSpaceType ScatterSpace() const { return m_scatterSpace; }
  void SetScatterSpace(EBlendSpaceType a_value) { m_scatterSpace = a_value; }
  const glm::vec2& ScatterSpacing() const { return m_scatterSpacing; }
  void SetScatterSpacing(const glm::vec2& a_value) { m_scatterSpacing = a_value; }
  ClipList& Clips() { return m_clips; }
  const ClipList& Clips() const { return m_clips; }
  std::vector<glm::vec2>& Positions() { return m_positions; }
  const std::vector<glm::vec2>& Positions() const { return m_positions; }
  const std::vector<glm::vec2>& ScatterPositions() const { return m_scatterPositions; }
  engine::AvatarAsset* TargetPrefab() const { return m_targetPrefab.Get(); }
  void SetTargetPrefab(engine::AvatarAsset* a_model) { m_targetPrefab = a_model; }
  void SetTargetModel(engine::AvatarAsset* a_model) { m_targetPrefab = a_model; }
  engine::Asset* PreProcessor() const { return m_targetPreProcessData.Get(); }
  engine::Asset* AnimModule() const { return m_targetAnimModule.Get(); }
  engine::Asset* AnimMOdule() const { return m_targetAnimModule.Get(); }
  // The generated clips when they exist and are as many as the authored ones, else the authored.
  const ClipList& FinalClips() const;
  bool UsesGeneratedData() const;

  // --- operations ------------------------------------------------------------------------------
  // New empty clip and position lists; a non-null clip is added at (0, 0).
  void Initialize(engine::AnimationClip* a_clip);
  // For a non-null clip: ValidateBaseData, the clip added at (0, 0), global tags cleared.
  void SetPrimaryAnim(engine::AnimationClip* a_clip);
  // For a non-null owner (a pre-process asset or an animation module): it becomes the owner, its
  // model (when set) the blend space's, and the other owner reference is cleared.
  void SetTargetPreProcessor(engine::Asset* a_preProcessor);
  void SetTargetAnimModule(engine::Asset* a_animModule);
  // The eight generic tracks (when there is a clip), the motion modifier's set-up, and equal clip and
  // position counts (the longer list loses its surplus from the end).
  void ValidateBaseData();
  // The grid the pre-processor makes blend clips from, stored in m_scatterPositions and returned
  // (rows of constant y). A spacing that is not a positive finite number spreads nothing along
  // its axis (the single value 0), with a warning.
  const std::vector<glm::vec2>& CalculateScatterPositions();
  // One weight per clip at a_position, summing to 1 (Zuv::CalculateBlendSpaceWeightings); empty
  // without clips.
  std::vector<float> CalculateWeightings(const glm::vec2& a_position) const;
  // Takes over another blend space's data (positions are never mirrored; mirrored, the footstep
  // tracks swap sides and keep the names they had).
  void CopyData(const ZuvBlendSpace& a_copy, bool a_mirrored);
  // The target clip's root at each of its frames, sampled on a temporary copy of the model.
  void GenerateRootLookupTable();
  void GenerateRootLookupTableIfRequired();
  void ClearRootLookupTable();
  // Generic track n (0..7), or null.
  TagTrackBase* GenericTrack(int a_index) const;

  void OnEnable() override;

  template <class V> void Fields(V& v) {
    v("m_blendSpaceName", m_blendSpaceName);
    v("m_clips", m_clips);
    v("m_positions", m_positions);
    v("m_magnitude", m_magnitude);
    v("m_smoothing", m_smoothing);
    v("m_normalizeTime", m_normalizeTime);
    v("m_scatterSpace", m_scatterSpace);
    v("m_scatterSpacing", m_scatterSpacing);
    v("m_scatterPositions", m_scatterPositions);
    v("GlobalTags", GlobalTags);
    v("GlobalFavourTags", GlobalFavourTags);
    v("TagTracks", TagTracks);
    v("FavourTagTracks", FavourTagTracks);
    v("LeftFootStepTrack", LeftFootStepTrack);
    v("RightFootStepTrack", RightFootStepTrack);
    v("WarpPositionTrack", WarpPositionTrack);
    v("WarpRotationTrack", WarpRotationTrack);
    v("EnableRootMotionTrack", EnableRootMotionTrack);
    v("PoseFavourTrack", PoseFavourTrack);
    v("WarpTrajLatTrack", WarpTrajLatTrack);
    v("WarpTrajLongTrack", WarpTrajLongTrack);
    v("UserBoolTracks", UserBoolTracks);
    v("Curves", Curves);
    v("RuntimePlaybackSpeed", RuntimePlaybackSpeed);
    v("UseSpeedMods", UseSpeedMods);
    v("MotionModifier", MotionModifier);
    v("GeneratedClips", GeneratedClips);
    v("GeneratedTagTracks", GeneratedTagTracks);
    v("GeneratedFavourTagTracks", GeneratedFavourTagTracks);
    v("GeneratedEvents", GeneratedEvents);
    v("GeneratedLeftFootStepTrack", GeneratedLeftFootStepTrack);
    v("GeneratedRightFootStepTrack", GeneratedRightFootStepTrack);
    v("GeneratedWarpPositionTrack", GeneratedWarpPositionTrack);
    v("GeneratedWarpRotationTrack", GeneratedWarpRotationTrack);
    v("GeneratedEnableRootMotionTrack", GeneratedEnableRootMotionTrack);
    v("GeneratedPoseFavourTrack", GeneratedPoseFavourTrack);
    v("GeneratedWarpTrajLatTrack", GeneratedWarpTrajLatTrack);
    v("GeneratedWarpTrajLongTrack", GeneratedWarpTrajLongTrack);
    v("GeneratedUserBoolTracks", GeneratedUserBoolTracks);
    v("m_targetPreProcessData", m_targetPreProcessData);
    v("m_targetAnimModule", m_targetAnimModule);
    v("m_targetPrefab", m_targetPrefab);
    v("PoseList", PoseList);
    v("m_trackId", m_trackId);
    v("m_rootPosLookupTable", m_rootPosLookupTable);
    v("m_rootRotLookupTable", m_rootRotLookupTable);
    v("m_rootSpeedLookupTable", m_rootSpeedLookupTable);
  }
  // Clips with their positions and weights at the origin, scatter settings and grid size, tracks,
  // root-table rows and poses.
  void InspectDetails(engine::AssetSummary& summary) const;

  std::string m_blendSpaceName;
  ClipList m_clips;
  std::vector<glm::vec2> m_positions;  // one per clip
  glm::vec2 m_magnitude{1.0f, 1.0f};
  glm::vec2 m_smoothing{0.25f, 0.25f};
  bool m_normalizeTime = true;
  EBlendSpaceType m_scatterSpace = EBlendSpaceType::Standard;
  glm::vec2 m_scatterSpacing{0.05f, 1.0f};
  std::vector<glm::vec2> m_scatterPositions;  // last computed grid
  ETags GlobalTags = ETags::None;
  ETags GlobalFavourTags = ETags::None;
  TagTrackList TagTracks;
  TagTrackList FavourTagTracks;
  std::unique_ptr<FootStepTagTrack> LeftFootStepTrack;
  std::unique_ptr<FootStepTagTrack> RightFootStepTrack;
  std::unique_ptr<TagTrackBase> WarpPositionTrack;
  std::unique_ptr<TagTrackBase> WarpRotationTrack;
  std::unique_ptr<TagTrackBase> EnableRootMotionTrack;  // "Enable Root Motion"
  std::unique_ptr<FloatTagTrack> PoseFavourTrack;
  std::unique_ptr<TagTrackBase> WarpTrajLatTrack;
  std::unique_ptr<TagTrackBase> WarpTrajLongTrack;
  UserTrackList UserBoolTracks;
  CurveTrackList Curves;
  float RuntimePlaybackSpeed = 1.0f;
  bool UseSpeedMods = false;
  ZuvEditor::MotionModifyData MotionModifier;
  ClipList GeneratedClips;
  TagTrackList GeneratedTagTracks;
  TagTrackList GeneratedFavourTagTracks;
  EventMarkerList GeneratedEvents;
  std::unique_ptr<FootStepTagTrack> GeneratedLeftFootStepTrack;
  std::unique_ptr<FootStepTagTrack> GeneratedRightFootStepTrack;
  std::unique_ptr<TagTrackBase> GeneratedWarpPositionTrack;
  std::unique_ptr<TagTrackBase> GeneratedWarpRotationTrack;
  std::unique_ptr<TagTrackBase> GeneratedEnableRootMotionTrack;
  std::unique_ptr<FloatTagTrack> GeneratedPoseFavourTrack;
  std::unique_ptr<TagTrackBase> GeneratedWarpTrajLatTrack;
  std::unique_ptr<TagTrackBase> GeneratedWarpTrajLongTrack;
  UserTrackList GeneratedUserBoolTracks;
  engine::AssetRef<engine::Asset> m_targetPreProcessData;  // owner: a pre-process asset
  engine::AssetRef<engine::Asset> m_targetAnimModule;      // owner: an animation module
  engine::AssetRef<engine::AvatarAsset> m_targetPrefab;    // model root motion is sampled on
  PoseDataList PoseList;
  int m_trackId = -1;
  std::vector<glm::vec3> m_rootPosLookupTable;  // metres, one row per frame of the target clip
  std::vector<glm::quat> m_rootRotLookupTable;
  std::vector<float> m_rootSpeedLookupTable;  // metres per second
};

}  // namespace Zuv
