#pragma once
// An animation module: a reusable piece of a character's animation set. It files clip composites in
// named categories, holds idle sets and blend spaces, and may carry its own configuration, tag-naming
// and event-naming modules, which take precedence over the pre-process asset's own settings.
//
// Stored as a JSON asset; every source and module by asset reference. Loading or enabling it gives it
// one category named "Composite Category" when it has none.

#include <string>
#include <vector>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/modules/composite_category.h"
#include "authoring/modules/motion_match_config_module.h"
#include "authoring/modules/naming_modules.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
class AssetStore;
struct AssetSummary;
}  // namespace engine

namespace ZuvEditor {

class ZuvPreProcessData;

using IdleSetRef = engine::AssetRef<ZuvAnimationIdleSet>;
using BlendSpaceRef = engine::AssetRef<Zuv::ZuvBlendSpace>;

class AnimationModule : public engine::Asset, public IZuvPrefabOwner {
  ENGINE_ASSET_TYPE(AnimationModule, "AnimationModule")

  explicit AnimationModule(std::string name = {});
  ~AnimationModule() override;

  std::vector<CompositeCategory>& CompositeCategories() { return m_compositeCategories; }
  const std::vector<CompositeCategory>& CompositeCategories() const { return m_compositeCategories; }
  std::vector<IdleSetRef>& AnimationIdleSets() { return m_animIdleSets; }
  const std::vector<IdleSetRef>& AnimationIdleSets() const { return m_animIdleSets; }
  std::vector<BlendSpaceRef>& BlendSpaces() { return m_blendSpaces; }
  const std::vector<BlendSpaceRef>& BlendSpaces() const { return m_blendSpaces; }
  MotionMatchConfigModule* OverrideConfigModule() const { return m_overrideConfigModule.Get(); }
  TagNamingModule* OverrideTagModule() const { return m_overrideTagModule.Get(); }
  EventNamingModule* OverrideEventModule() const { return m_overrideEventModule.Get(); }
  void SetOverrideConfigModule(MotionMatchConfigModule* a_module) { m_overrideConfigModule = a_module; }
  void SetOverrideTagModule(TagNamingModule* a_module) { m_overrideTagModule = a_module; }
  void SetOverrideEventModule(EventNamingModule* a_module) { m_overrideEventModule = a_module; }
  AnimModuleDefaults& DefaultSettings() { return m_animModuleDefaults; }

  // Through the override modules; false, null or empty without the module.
  bool GetBonesByName() const;
  engine::AvatarAsset* Prefab() const override;
  const std::vector<PoseJoint>* PoseJoints() const;
  const std::vector<float>* TrajectoryPoints() const;
  const std::vector<std::string>* TagNames() const;
  const std::vector<std::string>* FavourTagNames() const;
  const std::vector<std::string>* UserTagNames() const;
  const std::vector<std::string>* EventNames() const;

  // The name at a_id clamped into the tag module's list; "" without a tag module or names.
  std::string GetTagName(int a_id) const;
  std::string GetFavourTagName(int a_id) const;
  std::string GetUserTagName(int a_id) const;
  // The user-tag flag of the first of the tag module's first 32 user-tag names equal to a_name; none
  // when no name matches or there is no tag module.
  Zuv::EUserTags GetUserTagId(const std::string& a_name) const;

  // ValidateEventMarkers, then VerifyData of every held source (missing entries passed over).
  void ValidateData();
  // Validates every composite's markers against the event module's names; nothing without one.
  void ValidateEventMarkers();
  // False as soon as one held source answers false; missing entries are passed over.
  bool CheckAnimationCompatibility(bool a_useGeneric) const;
  // False when a category holds a missing composite or one without a primary clip, an idle set is
  // missing or has no primary clip, or a blend space is missing or its clip list is empty or starts
  // with a missing clip.
  bool AreZuvAnimsValid() const;
  // The composites of a category; null for an id that is not a category index (negative ids too).
  std::vector<CompositeRef>* GetCompositeCategoryList(int a_categoryId);

  // Take over the source's three override modules, then append a copy of its category at that index
  // (not mirrored; the composites are shared). A null source or a bad index appends nothing.
  void CopyCompositeCategory(const AnimationModule* a_animModule, int a_compositeCategoryId);
  void CopyCompositeCategory(const ZuvPreProcessData* a_preProcessData, int a_compositeCategoryId);
  // Take over the source's override modules and append mirrored copies of its categories (with new
  // composite assets), idle sets and blend spaces, created in a_store and owned by this module. The
  // source's lists are read before anything is appended, so a module can mirror itself (its sources
  // then appear twice, the second time mirrored).
  void CopyModuleMirrored(const AnimationModule* a_animModule, engine::AssetStore& a_store);
  // Converts a pre-process asset's own authoring content into this module: its override modules,
  // copies of its categories (sharing the composites), and new idle-set and blend-space assets in
  // a_store copied from its own (named after them, owned by this module).
  void CopyPreProcessData(const ZuvPreProcessData* a_preProcessData, engine::AssetStore& a_store);

  // Creates the first category when there is none.
  void OnEnable() override;

  template <class V> void Fields(V& v) {
    v("m_hideSubAssets", m_hideSubAssets);
    v("m_overrideConfigModule", m_overrideConfigModule);
    v("m_overrideTagModule", m_overrideTagModule);
    v("m_overrideEventModule", m_overrideEventModule);
    v("m_animModuleDefaults", m_animModuleDefaults);
    v("m_compositeCategories", m_compositeCategories);
    v("m_animIdleSets", m_animIdleSets);
    v("m_blendSpaces", m_blendSpaces);
    v("m_moduleFoldout", m_moduleFoldout);
    v("m_compositeFoldout", m_compositeFoldout);
    v("m_idleSetFoldout", m_idleSetFoldout);
    v("m_blendSpaceFoldout", m_blendSpaceFoldout);
  }
  void InspectDetails(engine::AssetSummary& summary) const;

  bool m_hideSubAssets = true;
  engine::AssetRef<MotionMatchConfigModule> m_overrideConfigModule;
  engine::AssetRef<TagNamingModule> m_overrideTagModule;
  engine::AssetRef<EventNamingModule> m_overrideEventModule;
  AnimModuleDefaults m_animModuleDefaults;
  std::vector<CompositeCategory> m_compositeCategories;
  std::vector<IdleSetRef> m_animIdleSets;
  std::vector<BlendSpaceRef> m_blendSpaces;
  bool m_moduleFoldout = false;
  bool m_compositeFoldout = false;
  bool m_idleSetFoldout = false;
  bool m_blendSpaceFoldout = false;
};

// What an owner's sources look like to the shared checks (the pre-process asset and modules).
struct SourceLists {
  const std::vector<CompositeCategory>* categories = nullptr;
  const std::vector<IdleSetRef>* idleSets = nullptr;
  const std::vector<BlendSpaceRef>* blendSpaces = nullptr;
};
void VerifySources(const SourceLists& a_sources);
void ValidateCompositeMarkers(const SourceLists& a_sources, const std::vector<std::string>& a_eventNames);
bool SourcesCompatible(const SourceLists& a_sources, bool a_useGeneric);
bool SourcesValid(const SourceLists& a_sources);
// "2 categories (5 composites), 1 idle set, 1 blend space"
std::string SourcesText(const SourceLists& a_sources);

}  // namespace ZuvEditor
