#pragma once
// An idle set: a looping primary idle clip, secondary clips that break the loop now and then,
// transition clips that lead into the idle, the require and favour tags under which the set applies,
// the primary loops played between secondary clips, and trait names gameplay can ask for. The
// pre-processor samples its clips through IZuvAnim and writes an idle-set record.
//
// Stored as a JSON asset (clips by asset reference).

#include <string>
#include <vector>

#include "authoring/interfaces/i_zuv_anim.h"
#include "engine/animation/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
struct AssetSummary;
}

namespace ZuvEditor {

class ZuvAnimationIdleSet : public engine::Asset, public IZuvAnim {
  ENGINE_ASSET_TYPE(ZuvAnimationIdleSet, "ZuvAnimationIdleSet")

  explicit ZuvAnimationIdleSet(std::string name = {});
  ~ZuvAnimationIdleSet() override;

  // --- IZuvAnim -----------------------------------------------------------------------------
  engine::Asset* TargetPreProcess() const override { return m_targetPreProcessData.Get(); }
  engine::Asset* TargetAnimModule() const override { return m_targetAnimModule.Get(); }
  engine::AvatarAsset* TargetModel() const override { return nullptr; }
  // The primary clip's length; 0 without one.
  float AnimLength() const override { return PrimaryClip.Get() ? PrimaryClip.Get()->GetLength() : 0.0f; }
  Zuv::EZuvAnimtype AnimType() const override { return Zuv::EZuvAnimtype::IdleSet; }
  engine::AnimationClip* FinalClip() const override { return PrimaryClip.Get(); }
  engine::AnimationClip* TargetClip() const override { return PrimaryClip.Get(); }
  Zuv::ETags AnimGlobalTags() const override { return Tags; }
  Zuv::ETags AnimGlobalFavourTags() const override { return FavourTags; }
  PoseDataList& AnimPoseList() override { return PoseList; }
  float PlaybackSpeed() const override { return RuntimePlaybackSpeed; }
  void SetPlaybackSpeed(float a_speed) override { RuntimePlaybackSpeed = a_speed; }
  EventMarkerList* EventMarkers() override { return nullptr; }
  EventMarkerList* FinalEventMarkers() override { return nullptr; }
  ClipList* AnimBeforeClips() override { return nullptr; }
  ClipList* AnimAfterClips() override { return nullptr; }
  MotionModifyData* AnimMotionModifier() override { return nullptr; }
  TagTrackList* AnimTagTracks() override { return nullptr; }
  TagTrackList* AnimFavourTagTracks() override { return nullptr; }
  void CopyTagsAndEvents(IZuvAnim*, bool) override {}
  bool IsLooping() const override { return true; }
  bool UseIgnoreEdges() const override { return false; }
  bool UseExtrapolateTrajectory() const override { return false; }
  bool UseFlattenTrajectory() const override { return true; }
  bool UseRuntimeSplicing() const override { return false; }
  bool UsingSpeedMods() const override { return false; }
  void SetUsingSpeedMods(bool) override {}
  TagTrackList* FinalTagTracks() override { return nullptr; }
  TagTrackList* FinalFavourTagTracks() override { return nullptr; }
  engine::AnimationClip* AnimGeneratedClip() const override { return nullptr; }
  std::vector<TagTrackBase*> GenericTagTracks() override { return {}; }
  std::vector<TagTrackBase*> FinalGenericTagTracks() override { return {}; }
  UserTrackList* UserTagTracks() override { return nullptr; }
  UserTrackList* FinalUserTagTracks() override { return nullptr; }
  CurveTrackList* CurveTracks() override { return nullptr; }
  RootLookupTables GetRootLookupTable() override { return {nullptr, nullptr}; }
  std::pair<glm::vec3, glm::quat> GetRoot(float) override { return {glm::vec3(0.0f), glm::identity<glm::quat>()}; }
  float GetAverageRootSpeed(float, float) const override { return 0.0f; }
  void InitPoseDataList() override { PoseList.clear(); }
  void InitTagTracks() override {}
  // Removes every missing clip from the secondary and the transition list.
  void VerifyData() override;
  void GenerateModifiedAnimation(const MotionTimingPresets*, const std::string&) override {}
  void ScrapGeneratedClips() override {}
  void AddToPoseList(const Zuv::PoseData& newPose) override { PoseList.push_back(newPose); }
  void AddEvent(float) override {}
  void OnDeleteEventMarker(const std::any&) override {}
  void OnDeleteTag(const std::any&) override {}
  void OnDeleteMotionSection(const std::any&) override {}
  // The primary clip and every secondary clip are generic when a_useGeneric, humanoid otherwise;
  // transition clips play no part. False without a primary clip.
  bool CheckAnimationCompatibility(bool a_useGeneric) const override;
  int GetTrackId() const override { return -1; }
  void SetTrackId(int) override {}

  // --- idle set --------------------------------------------------------------------------------
  void SetTargetPreProcess(engine::Asset* a_owner) { m_targetPreProcessData = a_owner; }
  void SetTargetAnimModule(engine::Asset* a_owner) { m_targetAnimModule = a_owner; }
  // Takes over the clips (new lists), tags, loop counts and owners; the pose list is emptied. Traits
  // and the playback speed are not copied, and mirroring changes nothing.
  void CopyData(const ZuvAnimationIdleSet& a_copy, bool a_mirrored);
  // For a non-null clip: it becomes the primary clip, and Tags and FavourTags are cleared.
  void SetPrimaryAnim(engine::AnimationClip* a_clip);
  void AddSecondaryAnim(engine::AnimationClip* a_clip);
  void AddTransitionAnim(engine::AnimationClip* a_clip);

  template <class V> void Fields(V& v) {
    v("PrimaryClip", PrimaryClip);
    v("SecondaryClips", SecondaryClips);
    v("TransitionClips", TransitionClips);
    v("Tags", Tags);
    v("FavourTags", FavourTags);
    v("MinLoops", MinLoops);
    v("MaxLoops", MaxLoops);
    v("Traits", Traits);
    v("RuntimePlaybackSpeed", RuntimePlaybackSpeed);
    v("m_targetPreProcessData", m_targetPreProcessData);
    v("m_targetAnimModule", m_targetAnimModule);
    v("PoseList", PoseList);
  }
  void InspectDetails(engine::AssetSummary& summary) const;

  ClipRef PrimaryClip;
  ClipList SecondaryClips;
  ClipList TransitionClips;
  Zuv::ETags Tags = Zuv::ETags::None;
  Zuv::ETags FavourTags = Zuv::ETags::None;
  int MinLoops = 1;
  int MaxLoops = 2;
  std::vector<std::string> Traits;
  float RuntimePlaybackSpeed = 1.0f;
  engine::AssetRef<engine::Asset> m_targetPreProcessData;  // owner: a pre-process asset
  engine::AssetRef<engine::Asset> m_targetAnimModule;      // owner: an animation module
  PoseDataList PoseList;
};

}  // namespace ZuvEditor
