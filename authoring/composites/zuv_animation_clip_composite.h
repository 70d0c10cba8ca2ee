#pragma once
// A clip composite: one primary clip whose time line the composite follows, optional clips played
// before and after it, its flags, global tags, tag tracks (require, favour, the eight generic
// tracks, user tracks), event markers, speed sections and curves, and the root's motion sampled at
// 60 rows a second. The pre-processor reads it through IZuvAnim and writes its poses back.
//
// Stored as a JSON asset (clips and the model by asset reference). Loading or enabling it creates
// its missing parts (ValidateBaseData). The store enables an asset before it binds the asset's
// references, so a composite loaded before its clips gets its generic tracks at the next
// VerifyData (which every consumer runs first) rather than on load.
//
// Generated (speed-modified) data is in use when GeneratedClip is set and UseSpeedMods is on;
// nothing in this system produces it, the generated fields are only read.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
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
#include "engine/assets/asset_summary.h"
#include "engine/assets/fields.h"

namespace ZuvEditor {

class ZuvAnimationClipComposite : public engine::Asset, public IZuvAnim {
  ENGINE_ASSET_TYPE(ZuvAnimationClipComposite, "ZuvAnimationClipComposite")

  explicit ZuvAnimationClipComposite(std::string name = {});
  ~ZuvAnimationClipComposite() override;

  // --- IZuvAnim -----------------------------------------------------------------------------
  engine::Asset* TargetPreProcess() const override { return m_targetPreProcessData.Get(); }
  engine::Asset* TargetAnimModule() const override { return m_targetAnimModule.Get(); }
  engine::AvatarAsset* TargetModel() const override { return m_targetPrefab.Get(); }
  // Generated or primary clip length, plus the first after clip's length when there is one; 0
  // without a primary clip.
  float AnimLength() const override;
  // Composite with at least one after clip and runtime splicing on; Clip otherwise.
  Zuv::EZuvAnimtype AnimType() const override;
  engine::AnimationClip* FinalClip() const override;
  engine::AnimationClip* TargetClip() const override { return PrimaryClip.Get(); }
  Zuv::ETags AnimGlobalTags() const override { return GlobalTags; }
  Zuv::ETags AnimGlobalFavourTags() const override { return GlobalFavourTags; }
  PoseDataList& AnimPoseList() override { return PoseList; }
  float PlaybackSpeed() const override { return RuntimePlaybackSpeed; }
  void SetPlaybackSpeed(float a_speed) override { RuntimePlaybackSpeed = a_speed; }
  EventMarkerList* EventMarkers() override { return &Events; }
  EventMarkerList* FinalEventMarkers() override { return UsesGeneratedData() ? &GeneratedEvents : &Events; }
  ClipList* AnimBeforeClips() override { return &BeforeClips; }
  ClipList* AnimAfterClips() override { return &AfterClips; }
  MotionModifyData* AnimMotionModifier() override { return &MotionModifier; }
  TagTrackList* AnimTagTracks() override { return &TagTracks; }
  TagTrackList* AnimFavourTagTracks() override { return &FavourTagTracks; }
  void CopyTagsAndEvents(IZuvAnim* a_target, bool a_mirrored) override;
  bool IsLooping() const override { return Looping; }
  bool UseIgnoreEdges() const override { return IgnoreEdges; }
  bool UseExtrapolateTrajectory() const override { return ExtrapolateTrajectory; }
  bool UseFlattenTrajectory() const override { return FlattenTrajectory; }
  bool UseRuntimeSplicing() const override { return RuntimeSplicing; }
  bool UsingSpeedMods() const override { return UseSpeedMods; }
  void SetUsingSpeedMods(bool a_use) override { UseSpeedMods = a_use; }
  TagTrackList* FinalTagTracks() override { return UsesGeneratedData() ? &GeneratedTagTracks : &TagTracks; }
  TagTrackList* FinalFavourTagTracks() override {
    return UsesGeneratedData() ? &GeneratedFavourTagTracks : &FavourTagTracks;
  }
  engine::AnimationClip* AnimGeneratedClip() const override { return GeneratedClip.Get(); }
  std::vector<TagTrackBase*> GenericTagTracks() override;
  std::vector<TagTrackBase*> FinalGenericTagTracks() override;
  UserTrackList* UserTagTracks() override { return &UserBoolTracks; }
  UserTrackList* FinalUserTagTracks() override {
    return UsesGeneratedData() ? &GeneratedUserBoolTracks : &UserBoolTracks;
  }
  CurveTrackList* CurveTracks() override { return &Curves; }
  RootLookupTables GetRootLookupTable() override;
  std::pair<glm::vec3, glm::quat> GetRoot(float a_time) override;
  float GetAverageRootSpeed(float a_startTime, float a_endTime) const override;
  void InitPoseDataList() override { PoseList.clear(); }
  void InitTagTracks() override {}
  void VerifyData() override;
  void GenerateModifiedAnimation(const MotionTimingPresets*, const std::string&) override {}
  void ScrapGeneratedClips() override {}
  void AddToPoseList(const Zuv::PoseData& newPose) override { PoseList.push_back(newPose); }
  void AddEvent(float) override {}
  void OnDeleteEventMarker(const std::any&) override {}
  void OnDeleteTag(const std::any&) override {}
  void OnDeleteMotionSection(const std::any&) override {}
  bool CheckAnimationCompatibility(bool a_useGeneric) const override;
  int GetTrackId() const override { return m_trackId; }
  void SetTrackId(int a_trackId) override { m_trackId = a_trackId; }

  // --- composite ------------------------------------------------------------------------------
  int GetCategoryId() const { return CategoryId; }
  void SetCategoryId(int a_id) { CategoryId = a_id; }
  void SetTargetPreProcess(engine::Asset* a_owner) { m_targetPreProcessData = a_owner; }
  void SetTargetAnimModule(engine::Asset* a_owner) { m_targetAnimModule = a_owner; }
  engine::AvatarAsset* TargetPrefab() const { return m_targetPrefab.Get(); }
  void SetTargetPrefab(engine::AvatarAsset* a_model) { m_targetPrefab = a_model; }
  bool UsesGeneratedData() const { return GeneratedClip.Get() != nullptr && UseSpeedMods; }

  // Creates the missing parts: the eight generic tracks (when a primary clip is set) and the
  // motion modifier's default section.
  void ValidateBaseData();
  // Validates every marker against the event-name list (EventMarker::Validate).
  void VerifyEventMarkers(const std::vector<std::string>& a_eventNames);
  // Samples the root's motion on a temporary copy of the model (see the .cpp); nothing without a
  // primary clip or a model.
  void GenerateRootLookupTable();
  void GenerateRootLookupTableIfRequired();
  void ClearRootLookupTable();
  // Metres per second at a time, interpolated between rows; 0 without a primary clip or rows.
  float GetRootSpeed(float a_time);
  // Takes over another composite's data (mirrored: the footstep tracks swap sides).
  void CopyData(const ZuvAnimationClipComposite& a_copy, bool a_mirrored);
  // Moves the range ends of one track that lie strictly inside (start, end):
  // v -> start + (v - start) * scale - cumulative shift; ends outside stay. A result below 0
  // becomes 0 and a non-finite one leaves the end as it was (the upper end is fitted later, to
  // the clip the track ends up on).
  static void ShiftTrackTags(TagTrackBase& a_track, float a_startWarpTime, float a_endWarpTime, float a_warpScale,
                             float a_cumTimeShift);
  static void ShiftTrackTags(TagTrack& a_track, float a_startWarpTime, float a_endWarpTime, float a_warpScale,
                             float a_cumTimeShift);
  void SetPrimaryAnim(engine::AnimationClip*) {}

  // Generic track n (0..7), or null.
  TagTrackBase* GenericTrack(int a_index) const;

  void OnEnable() override;

  template <class V> void Fields(V& v) {
    v("CompositeName", CompositeName);
    v("PrimaryClip", PrimaryClip);
    v("BeforeClips", BeforeClips);
    v("AfterClips", AfterClips);
    v("Looping", Looping);
    v("IgnoreEdges", IgnoreEdges);
    v("ExtrapolateTrajectory", ExtrapolateTrajectory);
    v("FlattenTrajectory", FlattenTrajectory);
    v("RuntimeSplicing", RuntimeSplicing);
    v("GlobalTags", GlobalTags);
    v("GlobalFavourTags", GlobalFavourTags);
    v("TagTracks", TagTracks);
    v("FavourTagTracks", FavourTagTracks);
    v("Events", Events);
    v("LeftFootStepTrack", LeftFootStepTrack);
    v("RightFootStepTrack", RightFootStepTrack);
    v("WarpPositionTrack", WarpPositionTrack);
    v("WarpRotationTrack", WarpRotationTrack);
    v("EnableRootMotionTrack", EnableRootMotionTrack);
    v("PoseFavourTrack", PoseFavourTrack);
    v("WarpTrajLatTrack", WarpTrajLatTrack);
    v("WarpTrajLongTrack", WarpTrajLongTrack);
    v("UserBoolTracks", UserBoolTracks);
    v("RuntimePlaybackSpeed", RuntimePlaybackSpeed);
    v("UseSpeedMods", UseSpeedMods);
    v("MotionModifier", MotionModifier);
    v("GeneratedClip", GeneratedClip);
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
    v("Curves", Curves);
    v("m_targetPreProcessData", m_targetPreProcessData);
    v("m_targetAnimModule", m_targetAnimModule);
    v("m_targetPrefab", m_targetPrefab);
    v("PoseList", PoseList);
    v("m_rootPosLookupTable", m_rootPosLookupTable);
    v("m_rootRotLookupTable", m_rootRotLookupTable);
    v("m_rootSpeedLookupTable", m_rootSpeedLookupTable);
    v("m_trackId", m_trackId);
    v("CategoryId", CategoryId);
  }
  // Kind, clip count, every track with its ranges, markers with their timings, sections, curves,
  // root-table rows and poses.
  void InspectDetails(engine::AssetSummary& summary) const;

  std::string CompositeName;
  ClipRef PrimaryClip;
  ClipList BeforeClips;
  ClipList AfterClips;  // only the first counts for length and kind
  bool Looping = false;
  bool IgnoreEdges = false;
  bool ExtrapolateTrajectory = true;
  bool FlattenTrajectory = false;
  bool RuntimeSplicing = false;
  Zuv::ETags GlobalTags = Zuv::ETags::None;        // require tags of every pose
  Zuv::ETags GlobalFavourTags = Zuv::ETags::None;  // favour tags of every pose
  TagTrackList TagTracks;
  TagTrackList FavourTagTracks;
  EventMarkerList Events;
  std::unique_ptr<FootStepTagTrack> LeftFootStepTrack;
  std::unique_ptr<FootStepTagTrack> RightFootStepTrack;
  std::unique_ptr<TagTrackBase> WarpPositionTrack;
  std::unique_ptr<TagTrackBase> WarpRotationTrack;
  std::unique_ptr<TagTrackBase> EnableRootMotionTrack;  // "Disable Matching"
  std::unique_ptr<FloatTagTrack> PoseFavourTrack;
  std::unique_ptr<TagTrackBase> WarpTrajLatTrack;
  std::unique_ptr<TagTrackBase> WarpTrajLongTrack;
  UserTrackList UserBoolTracks;
  float RuntimePlaybackSpeed = 1.0f;
  bool UseSpeedMods = false;
  MotionModifyData MotionModifier;
  ClipRef GeneratedClip;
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
  CurveTrackList Curves;
  engine::AssetRef<engine::Asset> m_targetPreProcessData;  // owner: a pre-process asset
  engine::AssetRef<engine::Asset> m_targetAnimModule;      // owner: an animation module
  engine::AssetRef<engine::AvatarAsset> m_targetPrefab;    // model root motion is sampled on
  PoseDataList PoseList;
  std::vector<glm::vec3> m_rootPosLookupTable;  // metres, one row per 1/60 s
  std::vector<glm::quat> m_rootRotLookupTable;  // one row per 1/60 s
  std::vector<float> m_rootSpeedLookupTable;    // metres per second, one row per 1/60 s
  int m_trackId = -1;
  int CategoryId = 0;  // index of the composite category it is filed under
};

// Registers the authoring asset types (composites, motion-timing presets) and their record types
// (idempotent). Programs that only load them by name (tools) call it so that the registering code
// is linked.
void RegisterAuthoringAssetTypes();

}  // namespace ZuvEditor
