/*
 * Keeps a module's composite categories, idle sets and blend spaces, and answers config, tag and
 * event questions through three optional override modules. The free functions walk the three kinds
 * of source through a SourceLists of pointers, in which a null list is passed over, and the
 * module's own checks hand their lists to them. The copy methods take over the other owner's
 * override modules first and then its sources. Single categories and mirrored copies are appended,
 * while CopyPreProcessData replaces the three lists. Copied idle sets and blend spaces are new
 * assets created in the given store.
 */
#include "authoring/modules/animation_module.h"

#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/asset_summary.h"

namespace ZuvEditor {

namespace {

// Gives the name lookups an empty list to refer to when no tag module is set.
const std::vector<std::string> kNoNames;

}  // namespace

// ---- Checks shared by every owner of sources -----------------------------------------------------

void VerifySources(const SourceLists& a_sources) {
  // Empty references are skipped here and left in their lists; SourcesValid is the check that
  // reports them.
  if (a_sources.categories)
    for (const CompositeCategory& category : *a_sources.categories)
      for (const CompositeRef& composite : category.Composites)
        if (composite.Get()) composite.Get()->VerifyData();
  if (a_sources.idleSets)
    for (const IdleSetRef& set : *a_sources.idleSets)
      if (set.Get()) set.Get()->VerifyData();
  if (a_sources.blendSpaces)
    for (const BlendSpaceRef& space : *a_sources.blendSpaces)
      if (space.Get()) space.Get()->VerifyData();
}

void ValidateCompositeMarkers(const SourceLists& a_sources, const std::vector<std::string>& a_eventNames) {
  // Idle sets and blend spaces play no part here, so callers may leave those two lists null.
  if (!a_sources.categories) return;
  for (const CompositeCategory& category : *a_sources.categories)
    for (const CompositeRef& composite : category.Composites)
      if (composite.Get()) composite.Get()->VerifyEventMarkers(a_eventNames);
}

bool SourcesCompatible(const SourceLists& a_sources, bool a_useGeneric) {
  // Stops at the first source that doesn't fit. Empty references and null or empty lists count as
  // compatible, so a true result doesn't mean that there is anything to play.
  if (a_sources.categories)
    for (const CompositeCategory& category : *a_sources.categories)
      for (const CompositeRef& composite : category.Composites)
        if (composite.Get() && !composite.Get()->CheckAnimationCompatibility(a_useGeneric)) return false;
  if (a_sources.idleSets)
    for (const IdleSetRef& set : *a_sources.idleSets)
      if (set.Get() && !set.Get()->CheckAnimationCompatibility(a_useGeneric)) return false;
  if (a_sources.blendSpaces)
    for (const BlendSpaceRef& space : *a_sources.blendSpaces)
      if (space.Get() && !space.Get()->CheckAnimationCompatibility(a_useGeneric)) return false;
  return true;
}

bool SourcesValid(const SourceLists& a_sources) {
  // Stricter than SourcesCompatible: an empty reference fails, and so does a composite or idle set
  // without a primary clip. Lists with no entries still pass.
  if (a_sources.categories)
    for (const CompositeCategory& category : *a_sources.categories)
      for (const CompositeRef& composite : category.Composites)
        if (!composite.Get() || !composite.Get()->PrimaryClip.Get()) return false;
  if (a_sources.idleSets)
    for (const IdleSetRef& set : *a_sources.idleSets)
      if (!set.Get() || !set.Get()->PrimaryClip.Get()) return false;
  if (a_sources.blendSpaces)
    for (const BlendSpaceRef& space : *a_sources.blendSpaces) {
      const Zuv::ZuvBlendSpace* blendSpace = space.Get();
      // The empty test has to come before front(), which is undefined on an empty container. Just
      // the first clip is looked at, so a space with a missing later clip still passes.
      if (!blendSpace || blendSpace->Clips().empty() || !blendSpace->Clips().front().Get()) return false;
    }
  return true;
}

std::string SourcesText(const SourceLists& a_sources) {
  size_t composites = 0;
  const size_t categories = a_sources.categories ? a_sources.categories->size() : 0;
  if (a_sources.categories)
    for (const CompositeCategory& category : *a_sources.categories) composites += category.Composites.size();
  const size_t idleSets = a_sources.idleSets ? a_sources.idleSets->size() : 0;
  const size_t blendSpaces = a_sources.blendSpaces ? a_sources.blendSpaces->size() : 0;
  // One category with two composites, one idle set and no blend space reads "1 category (2
  // composites), 1 idle set, 0 blend spaces".
  return std::to_string(categories) + (categories == 1 ? " category (" : " categories (") + std::to_string(composites) +
         (composites == 1 ? " composite), " : " composites), ") + std::to_string(idleSets) +
         (idleSets == 1 ? " idle set, " : " idle sets, ") + std::to_string(blendSpaces) +
         (blendSpaces == 1 ? " blend space" : " blend spaces");
}

// ---- The module ------------------------------------------------------------------------------------

AnimationModule::AnimationModule(std::string name) : engine::Asset(std::move(name)) {}

AnimationModule::~AnimationModule() = default;

void AnimationModule::OnEnable() {
  // Guarantees that category 0 exists once the module is enabled; a module that already has
  // categories keeps them unchanged.
  if (m_compositeCategories.empty()) m_compositeCategories.emplace_back(kDefaultCompositeCategoryName);
}

bool AnimationModule::GetBonesByName() const {
  // Without a config module, bones are not looked up by name.
  return m_overrideConfigModule.Get() && m_overrideConfigModule.Get()->GetBonesByName();
}

engine::AvatarAsset* AnimationModule::Prefab() const {
  return m_overrideConfigModule.Get() ? m_overrideConfigModule.Get()->Prefab() : nullptr;
}

const std::vector<PoseJoint>* AnimationModule::PoseJoints() const {
  // Null means that no config module is set, which callers can tell apart from a module with an
  // empty list. The pointer leads to the config module's own list, not to a copy; the accessors
  // below work the same way for their modules.
  return m_overrideConfigModule.Get() ? &m_overrideConfigModule.Get()->PoseJoints() : nullptr;
}

const std::vector<float>* AnimationModule::TrajectoryPoints() const {
  return m_overrideConfigModule.Get() ? &m_overrideConfigModule.Get()->TrajectoryPoints() : nullptr;
}

const std::vector<std::string>* AnimationModule::TagNames() const {
  return m_overrideTagModule.Get() ? &m_overrideTagModule.Get()->TagNames() : nullptr;
}

const std::vector<std::string>* AnimationModule::FavourTagNames() const {
  return m_overrideTagModule.Get() ? &m_overrideTagModule.Get()->FavourTagNames() : nullptr;
}

const std::vector<std::string>* AnimationModule::UserTagNames() const {
  return m_overrideTagModule.Get() ? &m_overrideTagModule.Get()->UserTagNames() : nullptr;
}

const std::vector<std::string>* AnimationModule::EventNames() const {
  return m_overrideEventModule.Get() ? &m_overrideEventModule.Get()->EventNames() : nullptr;
}

std::string AnimationModule::GetTagName(int a_id) const {
  const auto* names = TagNames();
  // A missing tag module and one without names take the same path through ClampedName, so no
  // caller has to test for null first.
  return ClampedName(names ? *names : kNoNames, a_id);
}

std::string AnimationModule::GetFavourTagName(int a_id) const {
  const auto* names = FavourTagNames();
  return ClampedName(names ? *names : kNoNames, a_id);
}

std::string AnimationModule::GetUserTagName(int a_id) const {
  const auto* names = UserTagNames();
  return ClampedName(names ? *names : kNoNames, a_id);
}

Zuv::EUserTags AnimationModule::GetUserTagId(const std::string& a_name) const {
  const auto* names = UserTagNames();
  // A null list yields None without searching.
  return names ? UserTagIdOf(*names, a_name) : Zuv::EUserTags::None;
}

void AnimationModule::ValidateData() {
  // Event markers are checked first and through the composites alone; then every kind of source
  // verifies its own data.
  ValidateEventMarkers();
  VerifySources({&m_compositeCategories, &m_animIdleSets, &m_blendSpaces});
}

void AnimationModule::ValidateEventMarkers() {
  // Without an event module there are no names to check against, so the markers stay as they are.
  if (const auto* names = EventNames()) ValidateCompositeMarkers({&m_compositeCategories, nullptr, nullptr}, *names);
}

bool AnimationModule::CheckAnimationCompatibility(bool a_useGeneric) const {
  return SourcesCompatible({&m_compositeCategories, &m_animIdleSets, &m_blendSpaces}, a_useGeneric);
}

bool AnimationModule::AreZuvAnimsValid() const {
  return SourcesValid({&m_compositeCategories, &m_animIdleSets, &m_blendSpaces});
}

std::vector<CompositeRef>* AnimationModule::GetCompositeCategoryList(int a_categoryId) {
  if (a_categoryId < 0 || static_cast<size_t>(a_categoryId) >= m_compositeCategories.size()) return nullptr;
  // Points into the category list itself, so edits through it change the module. Adding or
  // replacing categories can move or destroy the entry, so fetch the pointer again afterwards.
  return &m_compositeCategories[static_cast<size_t>(a_categoryId)].Composites;
}

void AnimationModule::CopyCompositeCategory(const AnimationModule* a_animModule, int a_compositeCategoryId) {
  if (!a_animModule) return;
  // The override modules are taken over before the id is checked, so an id out of range still
  // changes them although no category is added.
  m_overrideConfigModule = a_animModule->m_overrideConfigModule;
  m_overrideTagModule = a_animModule->m_overrideTagModule;
  m_overrideEventModule = a_animModule->m_overrideEventModule;
  const auto& categories = a_animModule->m_compositeCategories;
  if (a_compositeCategoryId < 0 || static_cast<size_t>(a_compositeCategoryId) >= categories.size()) return;
  // A copy first: appending to our own list may move the category being copied.
  CompositeCategory copy(categories[static_cast<size_t>(a_compositeCategoryId)], this, false);
  m_compositeCategories.push_back(std::move(copy));
}

void AnimationModule::CopyCompositeCategory(const ZuvPreProcessData* a_preProcessData, int a_compositeCategoryId) {
  if (!a_preProcessData) return;
  // Same order as in the overload above: override modules first, then the id check, then the
  // copied category at the end of the list.
  m_overrideConfigModule = a_preProcessData->m_overrideConfigModule;
  m_overrideTagModule = a_preProcessData->m_overrideTagModule;
  m_overrideEventModule = a_preProcessData->m_overrideEventModule;
  const auto& categories = a_preProcessData->CompositeCategories();
  if (a_compositeCategoryId < 0 || static_cast<size_t>(a_compositeCategoryId) >= categories.size()) return;
  CompositeCategory copy(categories[static_cast<size_t>(a_compositeCategoryId)], this, false);
  m_compositeCategories.push_back(std::move(copy));
}

void AnimationModule::CopyModuleMirrored(const AnimationModule* a_animModule, engine::AssetStore& a_store) {
  if (!a_animModule) return;
  // The overrides are replaced, but the mirrored sources are added behind the existing ones: a
  // module with two categories mirrored into itself ends up with four.
  m_overrideConfigModule = a_animModule->m_overrideConfigModule;
  m_overrideTagModule = a_animModule->m_overrideTagModule;
  m_overrideEventModule = a_animModule->m_overrideEventModule;
  // Snapshots, so that mirroring a module into itself reads only what was there before.
  const std::vector<CompositeCategory> categories = a_animModule->m_compositeCategories;
  const std::vector<IdleSetRef> idleSets = a_animModule->m_animIdleSets;
  const std::vector<BlendSpaceRef> blendSpaces = a_animModule->m_blendSpaces;
  for (const CompositeCategory& category : categories)
    m_compositeCategories.emplace_back(category, this, true, &a_store);
  for (const IdleSetRef& ref : idleSets) {
    const ZuvAnimationIdleSet* source = ref.Get();
    // Empty references are dropped, so the module may gain fewer idle sets than the source lists.
    if (!source) continue;
    // A separate asset with its own name is created, so later edits to the copy's lists leave the
    // source's lists alone.
    auto* copy = a_store.Create<ZuvAnimationIdleSet>(source->GetName() + "_Mirrored");
    copy->CopyData(*source, true);
    m_animIdleSets.emplace_back(copy);
  }
  for (const BlendSpaceRef& ref : blendSpaces) {
    const Zuv::ZuvBlendSpace* source = ref.Get();
    if (!source) continue;
    auto* copy = a_store.Create<Zuv::ZuvBlendSpace>(source->GetName() + "_Mirrored");
    copy->CopyData(*source, true);
    m_blendSpaces.emplace_back(copy);
  }
}

void AnimationModule::CopyPreProcessData(const ZuvPreProcessData* a_preProcessData, engine::AssetStore& a_store) {
  if (!a_preProcessData) return;
  m_overrideConfigModule = a_preProcessData->m_overrideConfigModule;
  m_overrideTagModule = a_preProcessData->m_overrideTagModule;
  m_overrideEventModule = a_preProcessData->m_overrideEventModule;
  // Each new list is built aside and moved in when complete, so the module's previous entries are
  // replaced and not added to.
  std::vector<CompositeCategory> categories;
  categories.reserve(a_preProcessData->CompositeCategories().size() + 1);
  for (const CompositeCategory& category : a_preProcessData->CompositeCategories())
    categories.emplace_back(category, this, false);
  m_compositeCategories = std::move(categories);
  std::vector<IdleSetRef> idleSets;
  for (const IdleSetRef& ref : a_preProcessData->AnimationIdleSets()) {
    const ZuvAnimationIdleSet* source = ref.Get();
    if (!source) continue;
    auto* copy = a_store.Create<ZuvAnimationIdleSet>(source->GetName());
    copy->CopyData(*source, false);
    // CopyData has just carried over the source's owners, so both are set again: this module
    // becomes the owner and the pre-process asset is cleared. Doing this before CopyData would be
    // undone by it.
    copy->SetTargetAnimModule(this);
    copy->SetTargetPreProcess(nullptr);
    idleSets.emplace_back(copy);
  }
  m_animIdleSets = std::move(idleSets);
  std::vector<BlendSpaceRef> blendSpaces;
  for (const BlendSpaceRef& ref : a_preProcessData->BlendSpaces()) {
    const Zuv::ZuvBlendSpace* source = ref.Get();
    if (!source) continue;
    auto* copy = a_store.Create<Zuv::ZuvBlendSpace>(source->GetName());
    copy->CopyData(*source, false);
    // As with the idle sets, the owners are changed after CopyData so that the copy belongs to
    // this module.
    copy->m_targetAnimModule = this;
    copy->m_targetPreProcessData = nullptr;
    blendSpaces.emplace_back(copy);
  }
  m_blendSpaces = std::move(blendSpaces);
}

void AnimationModule::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("sources", SourcesText({&m_compositeCategories, &m_animIdleSets, &m_blendSpaces}));
  // Categories are numbered from 0, matching the ids that GetCompositeCategoryList and
  // CopyCompositeCategory take.
  for (size_t i = 0; i < m_compositeCategories.size(); ++i)
    summary.AddDetail("category " + std::to_string(i), "'" + m_compositeCategories[i].CatagoryName + "', " +
                                                           std::to_string(m_compositeCategories[i].Composites.size()) +
                                                           " composites");
  // Reports whether each reference holds an id and doesn't fetch the module behind it.
  summary.AddDetail("modules", std::string("config ") + (m_overrideConfigModule.GetId() ? "set" : "none") + ", tags " +
                                   (m_overrideTagModule.GetId() ? "set" : "none") + ", events " +
                                   (m_overrideEventModule.GetId() ? "set" : "none"));
}

}  // namespace ZuvEditor
