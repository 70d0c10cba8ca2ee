/*
 * Answers for a pre-process asset's effective settings, manages its list of animation modules and
 * reports what stops it from being pre-processed. The setting accessors prefer an override module
 * to the asset's own field, and the checks and the summary read joints, times and names through
 * them. Validation, compatibility and clip generation cover just the asset's own sources;
 * FindPreProcessProblems also walks the modules.
 */
#include "authoring/preprocess/zuv_pre_process_data.h"

#include <algorithm>
#include <cmath>

#include "authoring/inspect_text.h"
#include "database/native/packed_types.h"
#include "engine/animation/humanoid.h"
#include "engine/assets/asset_summary.h"
#include "engine/core/log.h"

namespace ZuvEditor {

ZuvPreProcessData::ZuvPreProcessData(std::string name) : engine::Asset(std::move(name)) {}

ZuvPreProcessData::~ZuvPreProcessData() = default;

// The asset's own tables are checked even when a tag module overrides them, so they are there to
// fall back on once the module is removed.
void ZuvPreProcessData::OnEnable() {
  if (m_tagNames.size() != kTagNameCount) InitTagList();
  if (m_favourTagNames.size() != kTagNameCount) InitFavourTagList();
  if (m_userTagNames.size() != kTagNameCount) InitUserTagList();
  // Gives category index 0 something to refer to, so GetCompositeCategoryList(0) does not return
  // null on a fresh asset.
  if (m_compositeCategories.empty()) m_compositeCategories.emplace_back(kDefaultCompositeCategoryName);
}

// ---- Settings with module fallback ----------------------------------------------------------------

engine::AvatarAsset* ZuvPreProcessData::Prefab() const {
  // An override replaces the field as a whole: a configuration module with no model gives null
  // here even if m_targetPrefab is set. In the same way an empty list in a module hides the
  // asset's own list in the accessors below.
  return m_overrideConfigModule.Get() ? m_overrideConfigModule.Get()->Prefab() : m_targetPrefab.Get();
}

// The reference points into the module or into this asset, whichever was in force at the call. It
// does not follow a later change of override, so ask again after one.
const std::vector<PoseJoint>& ZuvPreProcessData::PoseJoints() const {
  return m_overrideConfigModule.Get() ? m_overrideConfigModule.Get()->PoseJoints() : m_poseJoints;
}

const std::vector<float>& ZuvPreProcessData::TrajectoryPoints() const {
  return m_overrideConfigModule.Get() ? m_overrideConfigModule.Get()->TrajectoryPoints() : m_trajectoryTimes;
}

bool ZuvPreProcessData::GetBonesByName() const {
  return m_overrideConfigModule.Get() ? m_overrideConfigModule.Get()->GetBonesByName() : m_getBonesByName;
}

const std::vector<std::string>& ZuvPreProcessData::TagNames() const {
  return m_overrideTagModule.Get() ? m_overrideTagModule.Get()->TagNames() : m_tagNames;
}

const std::vector<std::string>& ZuvPreProcessData::FavourTagNames() const {
  return m_overrideTagModule.Get() ? m_overrideTagModule.Get()->FavourTagNames() : m_favourTagNames;
}

const std::vector<std::string>& ZuvPreProcessData::UserTagNames() const {
  return m_overrideTagModule.Get() ? m_overrideTagModule.Get()->UserTagNames() : m_userTagNames;
}

// An event's id is an index into the list returned here, so switching the event module can give
// the same id another name.
const std::vector<std::string>& ZuvPreProcessData::EventNames() const {
  return m_overrideEventModule.Get() ? m_overrideEventModule.Get()->EventNames() : m_eventNames;
}

// The id is clamped against the list in force: with 32 names, -3 gives the first and 50 the last.
std::string ZuvPreProcessData::GetTagName(int a_id) const { return ClampedName(TagNames(), a_id); }
std::string ZuvPreProcessData::GetFavourTagName(int a_id) const { return ClampedName(FavourTagNames(), a_id); }
std::string ZuvPreProcessData::GetUserTagName(int a_id) const { return ClampedName(UserTagNames(), a_id); }

Zuv::EUserTags ZuvPreProcessData::GetUserTagId(const std::string& a_name) const {
  return UserTagIdOf(UserTagNames(), a_name);
}

std::vector<CompositeRef>* ZuvPreProcessData::GetCompositeCategoryList(int a_categoryId) {
  if (a_categoryId < 0 || static_cast<size_t>(a_categoryId) >= m_compositeCategories.size()) return nullptr;
  // Points into m_compositeCategories, so adding or removing a category can leave it dangling;
  // fetch it again afterwards.
  return &m_compositeCategories[static_cast<size_t>(a_categoryId)].Composites;
}

// ---- Modules -------------------------------------------------------------------------------------

namespace {

constexpr const char* kAlreadyAdded =
    "ZuvPreProcessData [AddAnimationModule] - Trying to add an animation modulebut it has already been added. This "
    "module will not be added again.";

// Matches by object or by asset id, so an entry that currently resolves to nothing still counts as
// held. kNoAssetId is left out because two different modules without an id would otherwise look
// equal. a_module must not be null, since its id is read; both callers test that first.
bool Holds(const std::vector<AnimationModuleRef>& a_modules, const AnimationModule* a_module) {
  return std::any_of(a_modules.begin(), a_modules.end(), [&](const AnimationModuleRef& ref) {
    return ref.Get() == a_module || (ref.GetId() != engine::kNoAssetId && ref.GetId() == a_module->GetAssetId());
  });
}

}  // namespace

void ZuvPreProcessData::AddAnimationModule(AnimationModule* a_animModule) {
  if (!a_animModule) {
    engine::Log::Warning(
        "ZuvPreProcessData [AddAnimationModule] - Trying to add a new animationmodule but the module is null.");
    return;
  }
  if (m_animModules.empty()) m_animModules.reserve(5);
  if (Holds(m_animModules, a_animModule)) {
    engine::Log::Info(kAlreadyAdded);
    return;
  }
  m_animModules.emplace_back(a_animModule);
}

void ZuvPreProcessData::AddAnimationModules(const std::vector<AnimationModule*>* a_animModules) {
  if (!a_animModules || a_animModules->empty()) {
    engine::Log::Warning(
        "ZuvPreProcessData [AddAnimationModules] - Trying to add a new animation module list but the list is null or "
        "empty.");
    return;
  }
  if (m_animModules.empty()) m_animModules.reserve(5);
  // Each module is compared with the list as it grows, so a repeat within the input is caught too:
  // A, A, B adds A and B.
  for (AnimationModule* module : *a_animModules) {
    if (!module) {
      engine::Log::Info("ZuvPreProcessData [AddAnimationModules] - Trying to add an animation modulebut it is null.");
      continue;
    }
    // A duplicate is skipped; the modules after it are still added.
    if (Holds(m_animModules, module)) {
      engine::Log::Info(kAlreadyAdded);
      continue;
    }
    m_animModules.emplace_back(module);
  }
}

// ---- Bulk operations over the own sources ---------------------------------------------------------

SourceLists ZuvPreProcessData::OwnSources() const { return {&m_compositeCategories, &m_animIdleSets, &m_blendSpaces}; }

// Modules are not visited; each has a ValidateData of its own for its sources.
void ZuvPreProcessData::ValidateData() {
  ValidateEventMarkers();
  VerifySources(OwnSources());
}

// With an override event module, its names and not m_eventNames are the ones the asset's own
// composites are checked against.
void ZuvPreProcessData::ValidateEventMarkers() { ValidateCompositeMarkers(OwnSources(), EventNames()); }

bool ZuvPreProcessData::CheckAnimationCompatibility(bool a_useGeneric) const {
  return SourcesCompatible(OwnSources(), a_useGeneric);
}

// Idle sets take no part in this, and neither do the sources held by modules. Composites and blend
// spaces share one set of timing presets and one directory.
void ZuvPreProcessData::GenerateModifiedAnimations(const std::string& _directory) {
  for (const CompositeCategory& category : m_compositeCategories)
    for (const CompositeRef& composite : category.Composites)
      if (composite.Get()) composite.Get()->GenerateModifiedAnimation(m_motionTimingPresets.Get(), _directory);
  for (const BlendSpaceRef& space : m_blendSpaces)
    if (space.Get()) space.Get()->GenerateModifiedAnimation(m_motionTimingPresets.Get(), _directory);
}

// Walks the same lists as GenerateModifiedAnimations. A source taken out of them in between is not
// reached, so scrap its clips before removing it.
void ZuvPreProcessData::ScrapModifiedAnimations() {
  for (const CompositeCategory& category : m_compositeCategories)
    for (const CompositeRef& composite : category.Composites)
      if (composite.Get()) composite.Get()->ScrapGeneratedClips();
  for (const BlendSpaceRef& space : m_blendSpaces)
    if (space.Get()) space.Get()->ScrapGeneratedClips();
}

// ---- Whether the asset can be pre-processed -------------------------------------------------------

std::vector<std::string> ZuvPreProcessData::FindPreProcessProblems() const {
  // Problems are gathered instead of stopping at the first, so one call lists them together; an
  // empty result means that no check failed.
  std::vector<std::string> problems;
  // The negated comparison also catches NaN, which compares false with everything; isfinite then
  // rules out infinity.
  if (!(m_poseInterval > 0.0f) || !std::isfinite(m_poseInterval))
    problems.push_back("the pose interval " + std::to_string(m_poseInterval) + " s is not positive");

  const std::vector<float>& times = TrajectoryPoints();
  // The order is tested just when the count fits, so 13 unsorted times give one problem, about the
  // count.
  if (times.empty() || times.size() > 12)
    problems.push_back("there are " + std::to_string(times.size()) + " trajectory times; 1 to 12 are supported");
  else if (!std::is_sorted(times.begin(), times.end()))
    problems.push_back("the trajectory times are not in increasing order (past first)");
  const std::vector<PoseJoint>& joints = PoseJoints();
  // The message spells the limits out as text, so it has to be changed along with the two
  // constants.
  if (joints.size() < static_cast<size_t>(Zuv::kMinPoseJoints) ||
      joints.size() > static_cast<size_t>(Zuv::kMaxPoseJoints))
    problems.push_back("there are " + std::to_string(joints.size()) + " matched joints; 1 to 8 are supported");

  engine::AvatarAsset* model = Prefab();
  engine::Avatar avatar;
  std::string error;
  // Joints are looked up only once the avatar has been obtained. Without a usable model, one
  // problem stands for the cause instead of one for each joint.
  if (!model) {
    problems.push_back("no character model is set");
  } else if (!model->GetAvatar(avatar, &error)) {
    problems.push_back("the character model '" + model->GetName() + "' is not valid (" + error + ")");
  } else {
    for (const PoseJoint& joint : joints) {
      // Only the key in use decides: by path, a wrong BoneId goes unnoticed, and by id, a wrong
      // BoneName does. The message prints both.
      const bool found = GetBonesByName() ? avatar.GetSkeleton().FindBoneByPath(joint.BoneName) >= 0
                                          : avatar.GetBoneIndex(static_cast<engine::HumanBodyBones>(joint.BoneId)) >= 0;
      if (!found)
        problems.push_back("the model has no bone for matched joint '" + joint.BoneName + "' (humanoid id " +
                           std::to_string(joint.BoneId) + ")");
    }
  }

  // Sources: the asset's own, then each module's.
  const bool useGeneric = GetBonesByName();
  // Validity comes first because the compatibility check passes over missing entries and would not
  // report them. An owner therefore adds at most one problem. Modules are measured against this
  // asset's useGeneric, not against their own configuration module, since their clips have to
  // match the rest.
  auto check = [&](const SourceLists& sources, const std::string& owner) {
    if (!SourcesValid(sources))
      problems.push_back(owner + " holds a missing source or one without its (first) clip");
    else if (!SourcesCompatible(sources, useGeneric))
      problems.push_back(owner + " holds clips that are not " + (useGeneric ? "generic" : "humanoid") +
                         " like the rest");
  };
  check(OwnSources(), "the asset");
  for (const AnimationModuleRef& ref : m_animModules) {
    const AnimationModule* module = ref.Get();
    // With no object to ask for a name, the id is the one thing left to identify the module by.
    if (!module) {
      problems.push_back("animation module " + engine::AssetIdToString(ref.GetId()) + " is missing");
      continue;
    }
    check({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()},
          "module '" + module->GetName() + "'");
  }
  return problems;
}

// Times, joints and names are the ones in force, overrides included, while the sources line covers
// only what the asset itself holds.
void ZuvPreProcessData::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("pose interval", InspectText::Number(m_poseInterval) + " s", "pose_interval_s",
                    engine::SummaryValue::MakeFloat(m_poseInterval));
  std::string times;
  std::vector<engine::SummaryValue> timeValues;
  // Builds the text for readers and the list of numbers for the trajectory_times_s key in one
  // pass, so both have the same order.
  for (float t : TrajectoryPoints()) {
    times += (times.empty() ? "" : ", ") + InspectText::Number(t);
    timeValues.push_back(engine::SummaryValue::MakeFloat(t));
  }
  summary.AddDetail("trajectory times", times.empty() ? "none" : times + " s", "trajectory_times_s",
                    engine::SummaryValue::MakeList(std::move(timeValues)));
  std::string joints;
  for (const PoseJoint& joint : PoseJoints())
    joints += (joints.empty() ? "" : ", ") + joint.BoneName + " (" + std::to_string(joint.BoneId) + ")";
  summary.AddDetail("matched joints", joints.empty() ? "none" : joints);
  summary.AddDetail("sources", SourcesText(OwnSources()));
  // The size of the list, so references to missing modules are counted too.
  summary.AddDetail("animation modules", std::to_string(m_animModules.size()));
  summary.AddDetail("names", std::to_string(TagNames().size()) + " tags, " + std::to_string(FavourTagNames().size()) +
                                 " favour tags, " + std::to_string(UserTagNames().size()) + " user tags, " +
                                 std::to_string(EventNames().size()) + " events");
}

// ---- Defaults for a humanoid ----------------------------------------------------------------------

std::vector<PoseJoint> DefaultHumanoidPoseJoints(const engine::Avatar& a_avatar) {
  // The result has three joints in a fixed order, left foot, right foot, hips, whichever bones the
  // avatar has.
  std::vector<PoseJoint> joints;
  for (engine::HumanBodyBones bone :
       {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot, engine::HumanBodyBones::Hips}) {
    const int index = a_avatar.GetBoneIndex(bone);
    PoseJoint joint;
    joint.BoneId = static_cast<int>(bone);
    // A bone the avatar lacks still yields a joint, with the bone's enum name standing in for the
    // path. With lookup by id, FindPreProcessProblems then reports that joint for the same model.
    joint.BoneName = index >= 0 ? a_avatar.GetSkeleton().GetPath(index) : engine::HumanBodyBonesName(bone);
    joints.push_back(std::move(joint));
  }
  return joints;
}

// Five times, past first, which meets the count and order checks in FindPreProcessProblems.
std::vector<float> DefaultTrajectoryTimes() { return {-0.5f, -0.2f, 0.2f, 0.5f, 1.0f}; }

}  // namespace ZuvEditor
