#pragma once
// A blend clip: a fixed blend of a blend space's clips with the weights of one position, the object
// the pre-processor samples for each scatter position. Transient (it exists only while pre-processing)
// and not an asset: it refers to its source and owns only its weights and poses; everything else it
// answers through IZuvAnim comes from the source.

#include <vector>

#include <glm/vec2.hpp>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/interfaces/i_zuv_anim.h"
#include "engine/animation/graph/playable_graph.h"

namespace ZuvEditor {

class ZuvBlendClip : public IZuvAnim {
 public:
  // Weights at the position, and the weighted length of the source's final clips.
  ZuvBlendClip(Zuv::ZuvBlendSpace* a_sourceBlendSpace, const glm::vec2& a_position);

  // --- IZuvAnim -----------------------------------------------------------------------------
  engine::Asset* TargetPreProcess() const override { return Source() ? Source()->TargetPreProcess() : nullptr; }
  engine::Asset* TargetAnimModule() const override { return Source() ? Source()->TargetAnimModule() : nullptr; }
  engine::AvatarAsset* TargetModel() const override { return Source() ? Source()->TargetModel() : nullptr; }
  // NormalizedLength when the source normalises time, else the source's length.
  float AnimLength() const override;
  Zuv::EZuvAnimtype AnimType() const override { return Zuv::EZuvAnimtype::BlendClip; }
  engine::AnimationClip* FinalClip() const override { return Source() ? Source()->TargetClip() : nullptr; }
  engine::AnimationClip* TargetClip() const override { return Source() ? Source()->TargetClip() : nullptr; }
  Zuv::ETags AnimGlobalTags() const override { return Source() ? Source()->AnimGlobalTags() : Zuv::ETags::None; }
  Zuv::ETags AnimGlobalFavourTags() const override {
    return Source() ? Source()->AnimGlobalFavourTags() : Zuv::ETags::None;
  }
  PoseDataList& AnimPoseList() override { return PoseList; }
  float PlaybackSpeed() const override { return RuntimePlaybackSpeed; }
  void SetPlaybackSpeed(float a_speed) override { RuntimePlaybackSpeed = a_speed; }
  EventMarkerList* EventMarkers() override { return nullptr; }
  EventMarkerList* FinalEventMarkers() override { return nullptr; }
  ClipList* AnimBeforeClips() override { return nullptr; }
  ClipList* AnimAfterClips() override { return nullptr; }
  MotionModifyData* AnimMotionModifier() override { return nullptr; }
  TagTrackList* AnimTagTracks() override { return Source() ? Source()->AnimTagTracks() : nullptr; }
  TagTrackList* AnimFavourTagTracks() override { return Source() ? Source()->AnimFavourTagTracks() : nullptr; }
  void CopyTagsAndEvents(IZuvAnim*, bool) override {}
  bool IsLooping() const override { return true; }
  bool UseIgnoreEdges() const override { return false; }
  bool UseExtrapolateTrajectory() const override { return false; }
  bool UseFlattenTrajectory() const override { return false; }
  bool UseRuntimeSplicing() const override { return false; }
  bool UsingSpeedMods() const override { return false; }
  void SetUsingSpeedMods(bool) override {}
  TagTrackList* FinalTagTracks() override { return AnimTagTracks(); }
  TagTrackList* FinalFavourTagTracks() override { return AnimFavourTagTracks(); }
  engine::AnimationClip* AnimGeneratedClip() const override { return nullptr; }
  std::vector<TagTrackBase*> GenericTagTracks() override;
  std::vector<TagTrackBase*> FinalGenericTagTracks() override { return GenericTagTracks(); }
  UserTrackList* UserTagTracks() override { return Source() ? Source()->UserTagTracks() : nullptr; }
  UserTrackList* FinalUserTagTracks() override { return Source() ? Source()->FinalUserTagTracks() : nullptr; }
  CurveTrackList* CurveTracks() override { return Source() ? Source()->CurveTracks() : nullptr; }
  RootLookupTables GetRootLookupTable() override { return {nullptr, nullptr}; }
  std::pair<glm::vec3, glm::quat> GetRoot(float) override;
  float GetAverageRootSpeed(float, float) const override { return 0.0f; }
  void InitPoseDataList() override { PoseList.clear(); }
  void InitTagTracks() override {
    if (Source()) Source()->InitTagTracks();
  }
  void VerifyData() override {}
  void GenerateModifiedAnimation(const MotionTimingPresets*, const std::string&) override {}
  void ScrapGeneratedClips() override {}
  void AddToPoseList(const Zuv::PoseData& newPose) override { PoseList.push_back(newPose); }
  void AddEvent(float) override {}
  void OnDeleteEventMarker(const std::any&) override {}
  void OnDeleteTag(const std::any&) override {}
  void OnDeleteMotionSection(const std::any&) override {}
  bool CheckAnimationCompatibility(bool a_useGeneric) const override {
    return Source() && Source()->CheckAnimationCompatibility(a_useGeneric);
  }
  int GetTrackId() const override { return Source() ? Source()->GetTrackId() : -1; }
  void SetTrackId(int) override {}

  // --- blend clip ------------------------------------------------------------------------------
  Zuv::ZuvBlendSpace* Source() const { return SourceBlendSpace; }
  // The source's final clips (empty without a source).
  const ClipList& FinalClips() const;
  // Sets the mixer's input count to the number of final clips and connects one clip node per clip
  // (foot IK on) at its weight. Clip i runs at a = 1, or, normalising time, a = (its length) /
  // NormalizedLength, starting at a x a_startTime, so each clip runs one cycle while the blend runs
  // NormalizedLength seconds. A missing clip leaves its input empty.
  void SetupPlayables(engine::PlayableGraph& graph, engine::PlayableHandle& mixer, float a_startTime) const;

  Zuv::ZuvBlendSpace* SourceBlendSpace = nullptr;
  glm::vec2 Position{0.0f};
  std::vector<float> Weightings;  // one per clip of the source, summing to 1
  bool NormalizeTime = false;
  float RuntimePlaybackSpeed = 1.0f;
  float NormalizedLength = 0.0f;  // seconds
  PoseDataList PoseList;
};

}  // namespace ZuvEditor
