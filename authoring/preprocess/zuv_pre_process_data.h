#pragma once
// The pre-process asset: one pose database before it is built. Which character model is sampled, how
// often poses are taken, at which past and future times trajectories are recorded, which joints are
// matched, the names of the tags, favour tags, user tags and events, and which animation sources are
// included, directly or through animation modules. A configuration module (model, joints, trajectory
// times, bone lookup), a tag-naming module and an event-naming module can stand in for the asset's
// own settings.
//
// Stored as a JSON asset; sources and modules by asset reference. Loading or enabling it resets every
// tag-name table that does not hold exactly 32 names and gives it one category named "Composite
// Category" when it has none.

#include <memory>
#include <string>
#include <vector>

#include "authoring/modules/animation_module.h"
#include "authoring/modules/pose_joint.h"
#include "authoring/timing/motion_timing_presets.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
struct AssetSummary;
}

namespace ZuvEditor {

enum class EJointVelocityCalculationMethod : int { BodyVelocityDependent = 0, Independent = 1 };

using AnimationModuleRef = engine::AssetRef<AnimationModule>;

class ZuvPreProcessData : public engine::Asset, public IZuvPrefabOwner {
  ENGINE_ASSET_TYPE(ZuvPreProcessData, "ZuvPreProcessData")

  explicit ZuvPreProcessData(std::string name = {});
  ~ZuvPreProcessData() override;

  // --- properties ------------------------------------------------------------------------------
  float PoseInterval() const { return m_poseInterval; }
  std::vector<CompositeCategory>& CompositeCategories() { return m_compositeCategories; }
  const std::vector<CompositeCategory>& CompositeCategories() const { return m_compositeCategories; }
  std::vector<IdleSetRef>& AnimationIdleSets() { return m_animIdleSets; }
  const std::vector<IdleSetRef>& AnimationIdleSets() const { return m_animIdleSets; }
  std::vector<BlendSpaceRef>& BlendSpaces() { return m_blendSpaces; }
  const std::vector<BlendSpaceRef>& BlendSpaces() const { return m_blendSpaces; }
  std::vector<AnimationModuleRef>& AnimationModules() { return m_animModules; }
  const std::vector<AnimationModuleRef>& AnimationModules() const { return m_animModules; }
  MotionTimingPresets* GetMotionTimingPresets() const { return m_motionTimingPresets.Get(); }
  bool EmbedClips() const { return m_embedAnimClipsInAnimData; }
  bool GenerateModifiedClips() const { return m_generateModifiedClipsOnPreProcess; }
  EJointVelocityCalculationMethod UseGlobalJointVelocity() const { return m_jointVelocityGlobal; }
  MotionMatchConfigModule* OverrideConfigModule() const { return m_overrideConfigModule.Get(); }
  TagNamingModule* OverrideTagModule() const { return m_overrideTagModule.Get(); }
  EventNamingModule* OverrideEventModule() const { return m_overrideEventModule.Get(); }
  void SetOverrideConfigModule(MotionMatchConfigModule* a_module) { m_overrideConfigModule = a_module; }
  void SetOverrideTagModule(TagNamingModule* a_module) { m_overrideTagModule = a_module; }
  void SetOverrideEventModule(EventNamingModule* a_module) { m_overrideEventModule = a_module; }
  Zuv::ZuvAnimData* LastSavedAnimData() const { return m_lastCreatedAnimData.Get(); }
  void SetLastSavedAnimData(Zuv::ZuvAnimData* a_data) { m_lastCreatedAnimData = a_data; }
  const std::string& LastSaveDirectory() const { return m_lastSaveDirectory; }
  void SetLastSaveDirectory(std::string a_dir) { m_lastSaveDirectory = std::move(a_dir); }

  // The configuration module's values when it is set, else the asset's own.
  engine::AvatarAsset* Prefab() const override;
  void SetPrefab(engine::AvatarAsset* a_model) { m_targetPrefab = a_model; }
  const std::vector<PoseJoint>& PoseJoints() const;
  const std::vector<float>& TrajectoryPoints() const;
  bool GetBonesByName() const;
  // The tag-naming module's lists when it is set, else the asset's own.
  const std::vector<std::string>& TagNames() const;
  const std::vector<std::string>& FavourTagNames() const;
  const std::vector<std::string>& UserTagNames() const;
  // The event-naming module's list when it is set, else the asset's own.
  const std::vector<std::string>& EventNames() const;

  // --- operations ------------------------------------------------------------------------------
  // The name at a_id clamped into the list in use; "" for an empty list.
  std::string GetTagName(int a_id) const;
  std::string GetFavourTagName(int a_id) const;
  std::string GetUserTagName(int a_id) const;
  // The flag 1 << i of the first of the first 32 user-tag names equal to a_name; none otherwise.
  Zuv::EUserTags GetUserTagId(const std::string& a_name) const;
  void InitTagList() { m_tagNames = DefaultTagNames(); }
  void InitFavourTagList() { m_favourTagNames = DefaultFavourTagNames(); }
  void InitUserTagList() { m_userTagNames = DefaultUserTagNames(); }
  // The composites of an own category; null for an id that is not a category index.
  std::vector<CompositeRef>* GetCompositeCategoryList(int a_categoryId);
  // Adds a module once (a null module or one already held is reported and not added).
  void AddAnimationModule(AnimationModule* a_animModule);
  // Adds each module of the list in order; null entries and modules already held are reported and
  // skipped, and the rest of the list is still added.
  void AddAnimationModules(const std::vector<AnimationModule*>* a_animModules);
  // ValidateEventMarkers, then VerifyData of every own source.
  void ValidateData();
  // Every own composite's markers against the event names in use.
  void ValidateEventMarkers();
  // True when every own composite, idle set and blend space passes its own check.
  bool CheckAnimationCompatibility(bool a_useGeneric) const;
  void GenerateModifiedAnimations(const std::string& _directory);
  void ScrapModifiedAnimations();

  // Why the pre-processor could not run on this asset, one sentence each (empty: it can): no model
  // or one that is not a valid humanoid, a pose interval that is not positive, trajectory times or
  // matched joints missing, out of their supported counts or unordered, joints the model lacks,
  // sources that are missing or have no (first) clip, and sources whose clips do not suit the rig.
  std::vector<std::string> FindPreProcessProblems() const;
  // Runs a pre-processor over this asset into a new animation data asset (named after this one with
  // "_AnimData"). Null when the asset cannot be pre-processed, with the reasons in *a_problems.
  std::unique_ptr<Zuv::ZuvAnimData> PreProcessAnimationDataRuntime(std::vector<std::string>* a_problems = nullptr);
  // The asset's own sources, and those of every module.
  SourceLists OwnSources() const;

  void OnEnable() override;

  template <class V> void Fields(V& v) {
    v("m_targetPrefab", m_targetPrefab);
    v("m_poseInterval", m_poseInterval);
    v("m_trajectoryTimes", m_trajectoryTimes);
    v("m_poseJoints", m_poseJoints);
    v("m_tagNames", m_tagNames);
    v("m_favourTagNames", m_favourTagNames);
    v("m_userTagNames", m_userTagNames);
    v("m_eventNames", m_eventNames);
    v("m_getBonesByName", m_getBonesByName);
    v("m_lastSaveDirectory", m_lastSaveDirectory);
    v("m_lastCreatedAnimData", m_lastCreatedAnimData);
    v("m_hideSubAssets", m_hideSubAssets);
    v("m_jointVelocityGlobal", m_jointVelocityGlobal);
    v("m_compositeCategories", m_compositeCategories);
    v("m_overrideConfigModule", m_overrideConfigModule);
    v("m_overrideTagModule", m_overrideTagModule);
    v("m_overrideEventModule", m_overrideEventModule);
    v("m_animModules", m_animModules);
    v("m_animIdleSets", m_animIdleSets);
    v("m_blendSpaces", m_blendSpaces);
    v("m_motionTimingPresets", m_motionTimingPresets);
    v("m_embedAnimClipsInAnimData", m_embedAnimClipsInAnimData);
    v("m_generateModifiedClipsOnPreProcess", m_generateModifiedClipsOnPreProcess);
    v("m_generalFoldout", m_generalFoldout);
    v("m_trajectoryFoldout", m_trajectoryFoldout);
    v("m_poseFoldout", m_poseFoldout);
    v("m_animationFoldout", m_animationFoldout);
    v("m_animModuleFoldout", m_animModuleFoldout);
    v("m_compositeFoldout", m_compositeFoldout);
    v("m_idleSetFoldout", m_idleSetFoldout);
    v("m_blendSpaceFoldout", m_blendSpaceFoldout);
    v("m_metaDataFoldout", m_metaDataFoldout);
    v("m_tagsFoldout", m_tagsFoldout);
    v("m_favourTagsFoldout", m_favourTagsFoldout);
    v("m_userTagsFoldout", m_userTagsFoldout);
    v("m_eventsFoldout", m_eventsFoldout);
    v("m_motionTimingFoldout", m_motionTimingFoldout);
    v("m_preProcessFoldout", m_preProcessFoldout);
  }
  void InspectDetails(engine::AssetSummary& summary) const;

  engine::AssetRef<engine::AvatarAsset> m_targetPrefab;
  float m_poseInterval = 0.1f;           // seconds between database poses
  std::vector<float> m_trajectoryTimes;  // seconds, past negative, in storage order
  std::vector<PoseJoint> m_poseJoints;
  std::vector<std::string> m_tagNames;
  std::vector<std::string> m_favourTagNames;
  std::vector<std::string> m_userTagNames;
  std::vector<std::string> m_eventNames;
  bool m_getBonesByName = false;
  std::string m_lastSaveDirectory;
  engine::AssetRef<Zuv::ZuvAnimData> m_lastCreatedAnimData;
  bool m_hideSubAssets = true;
  EJointVelocityCalculationMethod m_jointVelocityGlobal = EJointVelocityCalculationMethod::BodyVelocityDependent;
  std::vector<CompositeCategory> m_compositeCategories;
  engine::AssetRef<MotionMatchConfigModule> m_overrideConfigModule;
  engine::AssetRef<TagNamingModule> m_overrideTagModule;
  engine::AssetRef<EventNamingModule> m_overrideEventModule;
  std::vector<AnimationModuleRef> m_animModules;
  std::vector<IdleSetRef> m_animIdleSets;
  std::vector<BlendSpaceRef> m_blendSpaces;
  engine::AssetRef<MotionTimingPresets> m_motionTimingPresets;
  bool m_embedAnimClipsInAnimData = false;
  bool m_generateModifiedClipsOnPreProcess = false;
  bool m_generalFoldout = true;
  bool m_trajectoryFoldout = true;
  bool m_poseFoldout = true;
  bool m_animationFoldout = true;
  bool m_animModuleFoldout = true;
  bool m_compositeFoldout = false;
  bool m_idleSetFoldout = false;
  bool m_blendSpaceFoldout = false;
  bool m_metaDataFoldout = true;
  bool m_tagsFoldout = false;
  bool m_favourTagsFoldout = false;
  bool m_userTagsFoldout = false;
  bool m_eventsFoldout = false;
  bool m_motionTimingFoldout = true;
  bool m_preProcessFoldout = true;
};

// The matched joints and trajectory times `zuv author preprocess` gives a humanoid avatar: the left
// foot, right foot and hips (by humanoid-bone id, with their bone paths), and the times -0.5, -0.2,
// 0.2, 0.5 and 1.0 s.
std::vector<PoseJoint> DefaultHumanoidPoseJoints(const engine::Avatar& a_avatar);
std::vector<float> DefaultTrajectoryTimes();

}  // namespace ZuvEditor
