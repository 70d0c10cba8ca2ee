// Humanoid bone ids, the stored avatar, and avatar masks.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/avatar_asset.h"
#include "engine/animation/avatar_mask.h"
#include "engine/assets/asset_file.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace engine {
namespace {

using B = HumanBodyBones;

// Pins the numeric id of selected bones, then converts every id to its name and back. The ids also
// serve as indices into the human bone array of AvatarAsset, so inserting or reordering enum
// values would shift what existing entries mean.
TEST(HumanBodyBones, NumbersAreStableAndNamesRoundTrip) {
  const std::pair<B, int> ids[] = {{B::Hips, 0},
                                   {B::LeftUpperLeg, 1},
                                   {B::RightFoot, 6},
                                   {B::Spine, 7},
                                   {B::Chest, 8},
                                   {B::Head, 10},
                                   {B::LeftHand, 17},
                                   {B::RightHand, 18},
                                   {B::LeftToes, 19},
                                   {B::RightToes, 20},
                                   {B::Jaw, 23},
                                   {B::LeftThumbProximal, 24},
                                   {B::LeftIndexProximal, 27},
                                   {B::LeftLittleDistal, 38},
                                   {B::RightThumbProximal, 39},
                                   {B::RightLittleDistal, 53},
                                   {B::UpperChest, 54},
                                   {B::LastBone, 55}};
  for (const auto& [bone, id] : ids) EXPECT_EQ(static_cast<int>(bone), id) << HumanBodyBonesName(bone);
  // The loop covers real bones only. LastBone is an end marker whose name is empty, so it could
  // not make the trip through its name.
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const auto bone = static_cast<B>(i);
    EXPECT_EQ(ParseHumanBodyBones(HumanBodyBonesName(bone)), bone);
  }
  EXPECT_STREQ(HumanBodyBonesName(B::LeftMiddleIntermediate), "LeftMiddleIntermediate");
  EXPECT_STREQ(HumanBodyBonesName(B::LastBone), "");
  // Name parsing is case-sensitive, and an unknown name yields no value instead of a default bone.
  EXPECT_FALSE(ParseHumanBodyBones("hips"));
  EXPECT_EQ(HumanParentBone(B::LeftIndexDistal), B::LeftIndexIntermediate);
  // The first joint of a finger has the hand as its parent, while later joints have the joint
  // before them.
  EXPECT_EQ(HumanParentBone(B::RightThumbProximal), B::RightHand);
}

TEST(AvatarAsset, RoundTripsAndRefusesBrokenSkeletons) {
  AvatarAsset asset("hero");
  asset.SetAvatar(CreateSyntheticHumanoid());
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteAssetBytes(asset, EAssetFormat::Json, bytes, error)) << error;
  auto read = ReadAssetBytes(bytes, EAssetFormat::Json, error);
  ASSERT_NE(read, nullptr) << error;
  Avatar avatar;
  // The reference form of dynamic_cast throws if the reader built another asset type, so a wrong
  // type also fails the test. GetAvatar then rebuilds the avatar from the stored data and reports
  // bad data through its return value and error text.
  ASSERT_TRUE(dynamic_cast<AvatarAsset&>(*read).GetAvatar(avatar, &error)) << error;
  EXPECT_TRUE(avatar.IsHuman());
  EXPECT_EQ(avatar.GetSkeleton().BoneCount(), CreateSyntheticHumanoid().GetSkeleton().BoneCount());
  // The comparison uses a freshly built humanoid, so it relies on CreateSyntheticHumanoid giving
  // the same skeleton and map on every call.
  EXPECT_EQ(avatar.GetHumanBoneMap(), CreateSyntheticHumanoid().GetHumanBoneMap());

  AvatarAsset cyclic;
  // Writing m_bones directly skips the checks in Skeleton::AddBone. Requiring each parent to come
  // earlier rules out loops without a search: A is bone 0 and names parent 1, so it fails at once.
  cyclic.m_bones = {Bone{"A", 1}, Bone{"B", 0}};  // a parent loop, as a hostile file could hold
  EXPECT_FALSE(cyclic.GetAvatar(avatar, &error));
  EXPECT_EQ(error, "bone 'A' has parent 1 not before it");
  AvatarAsset badMap;
  badMap.m_bones = {Bone{"A", -1}};
  // The skeleton has one bone, index 0, so 4 points past its end. The skeleton itself is valid,
  // which leaves the human map as the only reason to refuse.
  badMap.m_humanBones[static_cast<size_t>(B::Head)] = 4;
  EXPECT_FALSE(badMap.GetAvatar(avatar, &error));
  EXPECT_EQ(error, "human bone Head maps to bone 4, which does not exist");
}

TEST(AvatarMask, BodyPartsAndTransformPaths) {
  Avatar avatar = CreateSyntheticHumanoid();
  // A prop below the left hand (not a human bone) follows the left arm.
  Skeleton withProp = avatar.GetSkeleton();
  const int prop = withProp.AddBone(Bone{"LeftHandProp", avatar.GetBoneIndex(B::LeftHand), {0, 0, 0.1f}});
  // The prop was appended to a copy of the skeleton, so existing bone indices did not move and the
  // old human bone map still fits the new avatar.
  avatar = Avatar(withProp, avatar.GetHumanBoneMap());
  const Skeleton& s = avatar.GetSkeleton();
  auto bone = [&](B b) { return avatar.GetBoneIndex(b); };

  AvatarMask mask("upper body");
  // A new mask leaves every bone active, including the prop that belongs to no body part itself.
  for (int i = 0; i < s.BoneCount(); ++i) EXPECT_TRUE(mask.IsBoneActive(avatar, i));
  mask.SetHumanoidBodyPartActive(AvatarMaskBodyPart::LeftArm, false);
  mask.SetHumanoidBodyPartActive(AvatarMaskBodyPart::Body, false);
  mask.SetHumanoidBodyPartActive(AvatarMaskBodyPart::LastBodyPart, false);  // ignored
  const struct {
    int bone;
    bool active;
  } cases[] = {{bone(B::LeftUpperArm), false},
               {bone(B::LeftHand), false},
               {prop, false},
               {bone(B::LeftShoulder), false},
               {bone(B::RightHand), true},
               {bone(B::Hips), false},
               {bone(B::Chest), false},
               {bone(B::Head), true},
               {bone(B::LeftFoot), true},
               {-1, false},
               {s.BoneCount(), false}};
  // Switching a part off does not spread down the hierarchy to other human parts: with Body off,
  // Hips and Chest are inactive while Head, RightHand and LeftFoot stay active. The prop has no
  // part of its own and takes that of the hand above it. Indices just outside the skeleton, -1 and
  // BoneCount, read as inactive.
  for (const auto& c : cases) EXPECT_EQ(mask.IsBoneActive(avatar, c.bone), c.active) << c.bone;
  // BoneFlags holds one entry per skeleton bone, indexed by bone. The result is kept to compare
  // with the mask read back at the end.
  const std::vector<bool> flags = mask.BoneFlags(avatar);
  EXPECT_EQ(flags.size(), static_cast<size_t>(s.BoneCount()));
  EXPECT_FALSE(flags[static_cast<size_t>(prop)]);

  // A rig that is not human: only the transform paths decide.
  Avatar generic(s);
  AvatarMask paths;
  // With no paths listed, a generic rig falls back to the Root body part, which is active in a new
  // mask.
  EXPECT_TRUE(paths.IsBoneActive(generic, 0));  // no paths: Root's flag
  paths.AddTransformPath("Hips/Spine", true);
  const int spineEntry = paths.AddTransformPath("Hips/Spine/Chest", false);
  // Adding a listed path again returns its existing index and overwrites its flag, so Hips/Spine
  // is now off. The next call turns it back on through that index, which is why the Spine check
  // below expects true.
  EXPECT_EQ(paths.AddTransformPath("Hips/Spine", false), 0);  // updates the entry
  paths.SetTransformActive(0, true);
  EXPECT_TRUE(paths.IsBoneActive(generic, s.FindBoneByPath("Hips/Spine")));
  EXPECT_FALSE(paths.IsBoneActive(generic, s.FindBoneByPath("Hips/Spine/Chest")));
  // Once the mask lists paths, a bone missing from the list is inactive, even when it is the
  // parent of an active one.
  EXPECT_FALSE(paths.IsBoneActive(generic, 0));  // not listed
  EXPECT_EQ(paths.GetTransformPath(spineEntry), "Hips/Spine/Chest");
  EXPECT_EQ(paths.GetTransformPath(9), "");
  // An entry index out of range reads as an empty path and an inactive flag.
  EXPECT_FALSE(paths.GetTransformActive(9));

  // Stored and read back.
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteAssetBytes(mask, EAssetFormat::Cbor, bytes, error)) << error;
  auto read = ReadAssetBytes(bytes, EAssetFormat::Cbor, error);
  ASSERT_NE(read, nullptr) << error;
  // This reference points into the object owned by read, so read has to outlive it.
  const auto& copy = dynamic_cast<const AvatarMask&>(*read);
  EXPECT_FALSE(copy.GetHumanoidBodyPartActive(AvatarMaskBodyPart::LeftArm));
  EXPECT_TRUE(copy.GetHumanoidBodyPartActive(AvatarMaskBodyPart::RightArm));
  // Equal flags for the same avatar show that the stored body parts still decide each bone as
  // before, the prop included.
  EXPECT_EQ(copy.BoneFlags(avatar), flags);
}

}  // namespace
}  // namespace engine
