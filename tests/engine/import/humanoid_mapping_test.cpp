// Humanoid mapping at import: naming conventions and the user mapping on top.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/humanoid.h"
#include "engine/import/humanoid_mapping.h"

namespace engine {
namespace {

using B = HumanBodyBones;

// (bone, parent) lists in the order a file would list them.
Skeleton Rig(const std::vector<std::pair<std::string, std::string>>& bones) {
  Skeleton s;
  for (const auto& [name, parent] : bones) {
    const int p = parent.empty() ? -1 : s.FindBone(parent);
    EXPECT_GE(s.AddBone(Bone{name, p, {0, 0.1f, 0}}), 0) << name;
  }
  return s;
}

Skeleton PrefixedRig() {
  const std::string m = "mixamorig:";
  std::vector<std::pair<std::string, std::string>> bones = {
      {m + "Hips", ""},          {m + "Spine", m + "Hips"},   {m + "Spine1", m + "Spine"}, {m + "Spine2", m + "Spine1"},
      {m + "Neck", m + "Spine2"}, {m + "Head", m + "Neck"},    {m + "HeadTop_End", m + "Head"}};
  for (const std::string side : {"Left", "Right"}) {
    bones.push_back({m + side + "Shoulder", m + "Spine2"});
    bones.push_back({m + side + "Arm", m + side + "Shoulder"});
    bones.push_back({m + side + "ForeArm", m + side + "Arm"});
    bones.push_back({m + side + "Hand", m + side + "ForeArm"});
    for (const std::string finger : {"Thumb", "Index", "Middle", "Ring", "Pinky"})
      for (int k = 1; k <= 4; ++k)
        bones.push_back({m + side + "Hand" + finger + std::to_string(k),
                         k == 1 ? m + side + "Hand" : m + side + "Hand" + finger + std::to_string(k - 1)});
    bones.push_back({m + side + "UpLeg", m + "Hips"});
    bones.push_back({m + side + "Leg", m + side + "UpLeg"});
    bones.push_back({m + side + "Foot", m + side + "Leg"});
    bones.push_back({m + side + "ToeBase", m + side + "Foot"});
  }
  return Rig(bones);
}

Skeleton SuffixedRig() {
  std::vector<std::pair<std::string, std::string>> bones = {
      {"root", ""}, {"pelvis", "root"}, {"spine_01", "pelvis"}, {"spine_02", "spine_01"}, {"spine_03", "spine_02"},
      {"neck_01", "spine_03"}, {"head", "neck_01"}};
  for (const std::string s : {"l", "r"}) {
    bones.push_back({"clavicle_" + s, "spine_03"});
    bones.push_back({"upperarm_" + s, "clavicle_" + s});
    bones.push_back({"lowerarm_" + s, "upperarm_" + s});
    bones.push_back({"hand_" + s, "lowerarm_" + s});
    bones.push_back({"thigh_" + s, "pelvis"});
    bones.push_back({"calf_" + s, "thigh_" + s});
    bones.push_back({"foot_" + s, "calf_" + s});
    bones.push_back({"ball_" + s, "foot_" + s});
  }
  return Rig(bones);
}

TEST(AutoMapHumanoid, NamingConventionsTable) {
  const Skeleton prefixed = PrefixedRig();
  const Skeleton suffixed = SuffixedRig();
  const std::string m = "mixamorig:";
  const struct {
    const Skeleton* rig;
    B bone;
    std::string name;  // "" = not mapped
  } cases[] = {
      {&prefixed, B::Hips, m + "Hips"},          {&prefixed, B::Spine, m + "Spine"},
      {&prefixed, B::Chest, m + "Spine1"},       {&prefixed, B::UpperChest, m + "Spine2"},
      {&prefixed, B::Neck, m + "Neck"},          {&prefixed, B::Head, m + "Head"},
      {&prefixed, B::LeftShoulder, m + "LeftShoulder"}, {&prefixed, B::LeftUpperArm, m + "LeftArm"},
      {&prefixed, B::LeftLowerArm, m + "LeftForeArm"},  {&prefixed, B::RightHand, m + "RightHand"},
      {&prefixed, B::LeftUpperLeg, m + "LeftUpLeg"},    {&prefixed, B::LeftLowerLeg, m + "LeftLeg"},
      {&prefixed, B::RightFoot, m + "RightFoot"},       {&prefixed, B::RightToes, m + "RightToeBase"},
      {&prefixed, B::LeftThumbProximal, m + "LeftHandThumb1"},
      {&prefixed, B::LeftIndexDistal, m + "LeftHandIndex3"},
      {&prefixed, B::RightLittleIntermediate, m + "RightHandPinky2"},
      {&prefixed, B::Jaw, ""},                   {&prefixed, B::LeftEye, ""},
      {&suffixed, B::Hips, "pelvis"},            {&suffixed, B::Spine, "spine_01"},
      {&suffixed, B::UpperChest, "spine_03"},    {&suffixed, B::Neck, "neck_01"},
      {&suffixed, B::LeftShoulder, "clavicle_l"}, {&suffixed, B::RightUpperArm, "upperarm_r"},
      {&suffixed, B::LeftHand, "hand_l"},        {&suffixed, B::LeftUpperLeg, "thigh_l"},
      {&suffixed, B::RightLowerLeg, "calf_r"},   {&suffixed, B::LeftToes, "ball_l"},
      {&suffixed, B::LeftThumbProximal, ""},
  };
  for (const auto& c : cases) {
    const HumanBoneMap map = AutoMapHumanoid(*c.rig);
    const int index = map[static_cast<size_t>(c.bone)];
    EXPECT_EQ(index < 0 ? std::string() : c.rig->GetBone(index).name, c.name) << HumanBodyBonesName(c.bone);
  }
  EXPECT_TRUE(Avatar(prefixed, AutoMapHumanoid(prefixed)).IsHuman());
  EXPECT_TRUE(Avatar(suffixed, AutoMapHumanoid(suffixed)).IsHuman());
  // Without hips nothing maps.
  const Skeleton noHips = Rig({{"Body", ""}, {"LeftFoot", "Body"}});
  for (int index : AutoMapHumanoid(noHips)) EXPECT_EQ(index, -1);
}

TEST(Avatar, UserMappingOverridesAndRejectsBadEntries) {
  const Skeleton rig = SuffixedRig();
  HumanBoneMap map = AutoMapHumanoid(rig);
  std::string error;
  ASSERT_TRUE(ApplyUserHumanMapping(rig, {{"Hips", "root"}, {"Jaw", "root/pelvis/spine_01"}, {"UpperChest", ""}}, map, &error));
  EXPECT_EQ(map[static_cast<size_t>(B::Hips)], rig.FindBone("root"));
  EXPECT_EQ(map[static_cast<size_t>(B::Jaw)], rig.FindBone("spine_01"));
  EXPECT_EQ(map[static_cast<size_t>(B::UpperChest)], -1);
  const HumanBoneMap before = map;
  EXPECT_FALSE(ApplyUserHumanMapping(rig, {{"Chest", "spine_02"}, {"Tail", "root"}}, map, &error));
  EXPECT_EQ(error, "unknown humanoid bone 'Tail'");
  EXPECT_FALSE(ApplyUserHumanMapping(rig, {{"Head", "skull"}}, map, &error));
  EXPECT_EQ(error, "bone 'skull' for Head is not in the skeleton");
  EXPECT_EQ(map, before);  // all or nothing

  Avatar avatar(rig, map);
  EXPECT_EQ(avatar.GetBoneIndex(B::LastBone), -1);
  EXPECT_EQ(avatar.GetBoneIndex(static_cast<B>(-3)), -1);
  EXPECT_FALSE(avatar.SetBoneIndex(B::Head, rig.BoneCount()));
  EXPECT_TRUE(avatar.SetBoneIndex(B::Head, -1));
  EXPECT_FALSE(avatar.IsHuman());  // Head is required
  EXPECT_EQ(avatar.GetHumanBone(rig.FindBone("hand_l")), B::LeftHand);
  EXPECT_EQ(avatar.GetHumanBone(rig.FindBone("root")), B::Hips);
}

}  // namespace
}  // namespace engine
