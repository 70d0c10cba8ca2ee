/*
 * Converts between a live Avatar and the plain bone list and human-bone map that are stored as an
 * asset. SetAvatar copies the data in without checks; GetAvatar rebuilds a Skeleton bone by bone
 * and is where bad data is caught. Validate and InspectDetails both go through GetAvatar first, so
 * what they do afterwards can rely on valid indices.
 */
#include "engine/animation/avatar_asset.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/assets/asset_registration.h"

namespace engine {

ENGINE_REGISTER_ASSET(AvatarAsset);

void RegisterAnimationAssetTypes() {
  RegisterAssetType<AnimationClip>();
  RegisterAssetType<AvatarMask>();
  RegisterAssetType<AvatarAsset>();
}

AvatarAsset::AvatarAsset(std::string name) : Asset(std::move(name)) {}

void AvatarAsset::SetAvatar(const Avatar& avatar) {
  m_bones = avatar.GetSkeleton().Bones();
  m_humanBones = avatar.GetHumanBoneMap();
}

bool AvatarAsset::GetAvatar(Avatar& out, std::string* error) const {
  auto fail = [&](std::string what) {
    if (error) *error = std::move(what);
    return false;
  };
  // Checked before any bone is added, so an oversized list is refused as a whole with its count in
  // the message.
  if (static_cast<int>(m_bones.size()) > Skeleton::kMaxBones)
    return fail("too many bones (" + std::to_string(m_bones.size()) + ")");
  Skeleton skeleton;
  for (const Bone& bone : m_bones) {
    const int index = skeleton.BoneCount();
    if (bone.name.empty()) return fail("bone " + std::to_string(index) + " has no name");
    // The index is the number of bones added so far, so a parent must already be in the skeleton.
    // Bone 3 may have parent -1 (a root), 0, 1 or 2; this also rules out cycles and
    // self-parenting.
    if (bone.parent < -1 || bone.parent >= index)
      return fail("bone '" + bone.name + "' has parent " + std::to_string(bone.parent) + " not before it");
    if (skeleton.FindBone(bone.name) >= 0) return fail("bone name '" + bone.name + "' is used twice");
    if (skeleton.AddBone(bone) < 0) return fail("bone '" + bone.name + "' cannot be added");
  }
  // Validate writes its own message to error, so the fail helper is not used here.
  if (!skeleton.Validate(error)) return false;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const int index = m_humanBones[static_cast<size_t>(i)];
    // An entry of -1 means the human bone is unmapped and is accepted; other values must name a
    // bone that was just rebuilt.
    if (index < -1 || index >= skeleton.BoneCount()) {
      if (error)
        *error = std::string("human bone ") + HumanBodyBonesName(static_cast<HumanBodyBones>(i)) + " maps to bone " +
                 std::to_string(index) + ", which does not exist";
      return false;
    }
  }
  // The only write to out, after the last check, which keeps the caller's avatar unchanged on
  // failure.
  out = Avatar(std::move(skeleton), m_humanBones);
  return true;
}

bool AvatarAsset::Validate(std::string* error) const {
  Avatar avatar;
  if (!GetAvatar(avatar, error)) return false;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const int index = m_humanBones[static_cast<size_t>(i)];
    // Compares each mapped entry with the earlier ones, so a clash is reported once, with the
    // lower human bone first. Unmapped entries skip the loop, or two values of -1 would count as a
    // clash. GetAvatar itself accepts such duplicates.
    for (int j = 0; j < i && index >= 0; ++j) {
      if (m_humanBones[static_cast<size_t>(j)] != index) continue;
      if (error)
        *error = std::string("human bones ") + HumanBodyBonesName(static_cast<HumanBodyBones>(j)) + " and " +
                 HumanBodyBonesName(static_cast<HumanBodyBones>(i)) + " both map to bone '" +
                 m_bones[static_cast<size_t>(index)].name + "'";
      return false;
    }
  }
  return true;
}

void AvatarAsset::InspectDetails(AssetSummary& summary) const {
  Avatar avatar;
  if (!GetAvatar(avatar, nullptr)) {
    // Validate reports why; the raw count still helps to see what the file holds.
    summary.AddDetail("bones", std::to_string(m_bones.size()), "bone_count",
                      SummaryValue::MakeInteger(static_cast<int64_t>(m_bones.size())));
    return;
  }
  const Skeleton& skeleton = avatar.GetSkeleton();
  summary.AddDetail("bones", std::to_string(skeleton.BoneCount()), "bone_count",
                    SummaryValue::MakeInteger(skeleton.BoneCount()));
  summary.AddDetail("human", avatar.IsHuman() ? "true" : "false", "human", SummaryValue::MakeBool(avatar.IsHuman()));
  int mapped = 0;
  for (int i = 0; i < kHumanBoneCount; ++i) mapped += avatar.GetBoneIndex(static_cast<HumanBodyBones>(i)) >= 0 ? 1 : 0;
  summary.AddDetail("human bones mapped", std::to_string(mapped), "human_bones_mapped",
                    SummaryValue::MakeInteger(mapped));
  // Depth first from each root, children in stored order: the list reads as the tree does.
  std::vector<int> order;
  // A stack of bones still to visit. Roots go in from last to first so that the lowest index is
  // popped first.
  std::vector<int> pending;
  for (int i = skeleton.BoneCount() - 1; i >= 0; --i)
    if (skeleton.GetBone(i).parent < 0) pending.push_back(i);
  while (!pending.empty()) {
    const int bone = pending.back();
    pending.pop_back();
    order.push_back(bone);
    const std::vector<int> children = skeleton.GetChildren(bone);
    // Pushed in reverse so that the first child is popped next, with its whole subtree ahead of
    // its siblings. If bones 1 and 2 are children of 0, and 3 is a child of 1, the order is 0, 1,
    // 3, 2.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
  std::vector<SummaryValue> bones;
  for (const int i : order) {
    const HumanBodyBones human = avatar.GetHumanBone(i);
    std::string text = skeleton.GetPath(i);
    if (human != HumanBodyBones::LastBone) text += std::string(" -> ") + HumanBodyBonesName(human);
    summary.AddText("bone " + std::to_string(i), text);
    // The list follows the visiting order, but index and parent keep their stored numbers, so
    // parent must be matched against the index field and not the position in the list.
    bones.push_back(SummaryValue::MakeObject({
        {"index", SummaryValue::MakeInteger(i)},
        {"name", SummaryValue::MakeText(skeleton.Bones()[static_cast<size_t>(i)].name)},
        {"parent", SummaryValue::MakeInteger(skeleton.GetBone(i).parent)},
        {"path", SummaryValue::MakeText(skeleton.GetPath(i))},
        {"human", human == HumanBodyBones::LastBone ? SummaryValue::MakeNull()
                                                    : SummaryValue::MakeText(HumanBodyBonesName(human))},
    }));
  }
  summary.AddValue("bones", SummaryValue::MakeList(std::move(bones)));
}

}  // namespace engine
