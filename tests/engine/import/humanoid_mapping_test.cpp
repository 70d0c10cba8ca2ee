// Humanoid mapping at import: naming conventions and the user mapping on top.
#include "engine/import/humanoid_mapping.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/humanoid.h"

namespace engine {
namespace {

using B = HumanBodyBones;

// (bone, parent) lists in the order a file would list them.
Skeleton Rig(const std::vector<std::pair<std::string, std::string>>& bones) {
  // Parents have to be listed before their children, because a parent's index is looked up among
  // the bones added so far. An empty parent name makes a root with index -1.
  Skeleton s;
  for (const auto& [name, parent] : bones) {
    const int p = parent.empty() ? -1 : s.FindBone(parent);
    // The same offset is used for each bone, so the rigs built here differ only in names and
    // parent links. A negative return from AddBone means the bone was rejected, and the message
    // then names it.
    EXPECT_GE(s.AddBone(Bone{name, p, {0, 0.1f, 0}}), 0) << name;
  }
  return s;
}

// A rig whose names share a prefix and spell the side out. It has three spine bones, enough to
// fill Spine, Chest and UpperChest, and two kinds of bone beyond the mapped ones checked below:
// the head's end bone and a fourth joint on each finger.
Skeleton PrefixedRig() {
  const std::string m = "mixamorig:";
  std::vector<std::pair<std::string, std::string>> bones = {{m + "Hips", ""},
                                                            {m + "Spine", m + "Hips"},
                                                            {m + "Spine1", m + "Spine"},
                                                            {m + "Spine2", m + "Spine1"},
                                                            {m + "Neck", m + "Spine2"},
                                                            {m + "Head", m + "Neck"},
                                                            {m + "HeadTop_End", m + "Head"}};
  for (const std::string side : {"Left", "Right"}) {
    bones.push_back({m + side + "Shoulder", m + "Spine2"});
    bones.push_back({m + side + "Arm", m + side + "Shoulder"});
    bones.push_back({m + side + "ForeArm", m + side + "Arm"});
    bones.push_back({m + side + "Hand", m + side + "ForeArm"});
    // Each finger is a chain of four. Joint 1 hangs from the hand and later joints from the one
    // before, so LeftHandIndex3 is a child of LeftHandIndex2.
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

// A rig with the side as a suffix and an extra bone above the pelvis. Hips must be found on pelvis
// by name, not taken from the top of the tree. It has no finger bones, which shows that those are
// optional.
Skeleton SuffixedRig() {
  std::vector<std::pair<std::string, std::string>> bones = {{"root", ""},
                                                            {"pelvis", "root"},
                                                            {"spine_01", "pelvis"},
                                                            {"spine_02", "spine_01"},
                                                            {"spine_03", "spine_02"},
                                                            {"neck_01", "spine_03"},
                                                            {"head", "neck_01"}};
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
  // The rows point at the two rigs, so both must outlive the table. The spine rows show how three
  // trunk bones spread: the first goes to Spine and the last to UpperChest.
  const struct {
    const Skeleton* rig;
    B bone;
    std::string name;  // "" = not mapped
  } cases[] = {
      {&prefixed, B::Hips, m + "Hips"},
      {&prefixed, B::Spine, m + "Spine"},
      {&prefixed, B::Chest, m + "Spine1"},
      {&prefixed, B::UpperChest, m + "Spine2"},
      {&prefixed, B::Neck, m + "Neck"},
      {&prefixed, B::Head, m + "Head"},
      {&prefixed, B::LeftShoulder, m + "LeftShoulder"},
      {&prefixed, B::LeftUpperArm, m + "LeftArm"},
      {&prefixed, B::LeftLowerArm, m + "LeftForeArm"},
      {&prefixed, B::RightHand, m + "RightHand"},
      {&prefixed, B::LeftUpperLeg, m + "LeftUpLeg"},
      {&prefixed, B::LeftLowerLeg, m + "LeftLeg"},
      {&prefixed, B::RightFoot, m + "RightFoot"},
      {&prefixed, B::RightToes, m + "RightToeBase"},
      {&prefixed, B::LeftThumbProximal, m + "LeftHandThumb1"},
      {&prefixed, B::LeftIndexDistal, m + "LeftHandIndex3"},
      {&prefixed, B::RightLittleIntermediate, m + "RightHandPinky2"},
      {&prefixed, B::Jaw, ""},
      {&prefixed, B::LeftEye, ""},
      {&suffixed, B::Hips, "pelvis"},
      {&suffixed, B::Spine, "spine_01"},
      {&suffixed, B::UpperChest, "spine_03"},
      {&suffixed, B::Neck, "neck_01"},
      {&suffixed, B::LeftShoulder, "clavicle_l"},
      {&suffixed, B::RightUpperArm, "upperarm_r"},
      {&suffixed, B::LeftHand, "hand_l"},
      {&suffixed, B::LeftUpperLeg, "thigh_l"},
      {&suffixed, B::RightLowerLeg, "calf_r"},
      {&suffixed, B::LeftToes, "ball_l"},
      {&suffixed, B::LeftThumbProximal, ""},
  };
  for (const auto& c : cases) {
    const HumanBoneMap map = AutoMapHumanoid(*c.rig);
    // The map is an array indexed by the enum value, holding a skeleton bone index or -1 when
    // nothing was mapped.
    const int index = map[static_cast<size_t>(c.bone)];
    // A negative index is turned into an empty name first, so GetBone is not called with it and an
    // unmapped row can be written as an empty string.
    EXPECT_EQ(index < 0 ? std::string() : c.rig->GetBone(index).name, c.name) << HumanBodyBonesName(c.bone);
  }
  // Both rigs count as human although neither maps a jaw or eyes in the table above and the second
  // has no fingers.
  EXPECT_TRUE(Avatar(prefixed, AutoMapHumanoid(prefixed)).IsHuman());
  EXPECT_TRUE(Avatar(suffixed, AutoMapHumanoid(suffixed)).IsHuman());
  // Without hips nothing maps.
  const Skeleton noHips = Rig({{"Body", ""}, {"LeftFoot", "Body"}});
  // LeftFoot carries a name that would otherwise be recognised, yet it stays unmapped too: hips
  // are needed before anything else is accepted.
  for (int index : AutoMapHumanoid(noHips)) EXPECT_EQ(index, -1);
}

TEST(Avatar, UserMappingOverridesAndRejectsBadEntries) {
  const Skeleton rig = SuffixedRig();
  HumanBoneMap map = AutoMapHumanoid(rig);
  std::string error;
  // A value may be a bone name, a full path from the root, or empty to clear an entry. Neck moves
  // to spine_03, which the automatic map gave to UpperChest, so UpperChest is cleared in the same
  // call. The hierarchy is judged on the combined result, since one bone may not serve two human
  // bones.
  ASSERT_TRUE(ApplyUserHumanMapping(
      rig, {{"Hips", "root"}, {"Neck", "root/pelvis/spine_01/spine_02/spine_03"}, {"UpperChest", ""}}, map, &error))
      << error;
  EXPECT_EQ(map[static_cast<size_t>(B::Hips)], rig.FindBone("root"));
  EXPECT_EQ(map[static_cast<size_t>(B::Neck)], rig.FindBone("spine_03"));
  EXPECT_EQ(map[static_cast<size_t>(B::UpperChest)], -1);
  // The copy is taken after the accepted call, so the comparison below covers the two refused
  // calls.
  const HumanBoneMap before = map;
  // A usable entry comes together with an unknown one; the whole call is refused and the error
  // names the unknown one.
  EXPECT_FALSE(ApplyUserHumanMapping(rig, {{"Chest", "spine_02"}, {"Tail", "root"}}, map, &error));
  EXPECT_EQ(error, "unknown humanoid bone 'Tail'");
  EXPECT_FALSE(ApplyUserHumanMapping(rig, {{"Head", "skull"}}, map, &error));
  EXPECT_EQ(error, "bone 'skull' for Head is not in the skeleton");
  EXPECT_EQ(map, before);  // all or nothing

  Avatar avatar(rig, map);
  // LastBone and negative values lie outside the range of real bones, and the getter answers -1
  // for them instead of indexing the map.
  EXPECT_EQ(avatar.GetBoneIndex(B::LastBone), -1);
  EXPECT_EQ(avatar.GetBoneIndex(static_cast<B>(-3)), -1);
  // BoneCount() is one past the last valid index, so it is refused, while -1 is accepted as the
  // way to unmap a bone.
  EXPECT_FALSE(avatar.SetBoneIndex(B::Head, rig.BoneCount()));
  EXPECT_TRUE(avatar.SetBoneIndex(B::Head, -1));
  EXPECT_FALSE(avatar.IsHuman());  // Head is required
  // This is the reverse lookup, from skeleton index to human bone. The root answers Hips because
  // of the user mapping made above, not because of its name.
  EXPECT_EQ(avatar.GetHumanBone(rig.FindBone("hand_l")), B::LeftHand);
  EXPECT_EQ(avatar.GetHumanBone(rig.FindBone("root")), B::Hips);
}

// Rigs named by body part: "pelvis", "spine.001", "thigh.L", "shin.L", "upper_arm.L", "forearm.L",
// "face" for the head; with or without hands, and with "DEF-" deform-layer prefixes.
Skeleton PartNamedRig(bool hands, const std::string& prefix = "") {
  auto n = [&](const std::string& name) { return prefix + name; };
  std::vector<std::pair<std::string, std::string>> bones = {{n("pelvis"), ""},
                                                            {n("spine"), n("pelvis")},
                                                            {n("spine.001"), n("spine")},
                                                            {n("neck"), n("spine.001")},
                                                            {n("face"), n("neck")}};
  for (const std::string s : {"L", "R"}) {
    bones.push_back({n("shoulder." + s), n("spine.001")});
    bones.push_back({n("upper_arm." + s), n("shoulder." + s)});
    bones.push_back({n("forearm." + s), n("upper_arm." + s)});
    // Without hands the forearms become the ends of the arms, which is the case where the rig must
    // stay non-human.
    if (hands) bones.push_back({n("hand." + s), n("forearm." + s)});
    // These side bones also have pelvis in their names. They sit below the real one and must not
    // take Hips from it.
    bones.push_back({n("pelvis." + s), n("pelvis")});
    bones.push_back({n("thigh." + s), n("pelvis")});
    bones.push_back({n("shin." + s), n("thigh." + s)});
    bones.push_back({n("foot." + s), n("shin." + s)});
  }
  return Rig(bones);
}

TEST(AutoMapHumanoid, BodyPartNamesMapWhatTheySay) {
  for (const std::string prefix : {"", "DEF-"}) {
    for (bool hands : {true, false}) {
      const Skeleton rig = PartNamedRig(hands, prefix);
      const HumanBoneMap map = AutoMapHumanoid(rig);
      // With just two trunk bones, Spine and Chest are filled and UpperChest stays empty, unlike
      // on the three-bone rigs.
      const std::pair<B, std::string> expected[] = {{B::Hips, "pelvis"},
                                                    {B::Spine, "spine"},
                                                    {B::Chest, "spine.001"},
                                                    {B::UpperChest, ""},
                                                    {B::Neck, "neck"},
                                                    {B::Head, "face"},
                                                    {B::LeftShoulder, "shoulder.L"},
                                                    {B::LeftUpperArm, "upper_arm.L"},
                                                    {B::LeftLowerArm, "forearm.L"},
                                                    {B::RightLowerArm, "forearm.R"},
                                                    {B::LeftHand, hands ? "hand.L" : ""},
                                                    {B::RightHand, hands ? "hand.R" : ""},
                                                    {B::LeftUpperLeg, "thigh.L"},
                                                    {B::LeftLowerLeg, "shin.L"},
                                                    {B::LeftFoot, "foot.L"},
                                                    {B::RightUpperLeg, "thigh.R"},
                                                    {B::RightFoot, "foot.R"},
                                                    {B::LeftToes, ""}};
      for (const auto& [bone, name] : expected) {
        const int index = map[static_cast<size_t>(bone)];
        // The prefix is added only to a non-empty name. Otherwise an unmapped bone would be
        // expected to be called "DEF-" and the empty rows would fail.
        EXPECT_EQ(index < 0 ? std::string() : rig.GetBone(index).name, name.empty() ? "" : prefix + name)
            << prefix << (hands ? " with hands: " : " without hands: ") << HumanBodyBonesName(bone);
      }
      // A missing hand does not break the hierarchy: the check looks at how the mapped bones
      // relate, while IsHuman also asks that the required ones are present.
      EXPECT_TRUE(CheckHumanHierarchy(rig, map));
      EXPECT_EQ(Avatar(rig, map).IsHuman(), hands);
      // The missing bones come back left hand first, and the comparison depends on that order.
      EXPECT_EQ(MissingRequiredHumanBones(map), hands ? std::vector<B>{} : (std::vector<B>{B::LeftHand, B::RightHand}));
    }
  }
}

// A control bone named like a body part but outside the limb (an IK foot target under the root)
// stays unmapped; the limb above it maps from its own names.
TEST(AutoMapHumanoid, NamesThatBreakTheHierarchyStayUnmapped) {
  // Foot.L matches by name but hangs from Root, not below LowerLeg.L. Dropping just that bone is
  // the wanted outcome; the upper and lower leg must keep their mapping.
  const Skeleton rig = Rig({{"Root", ""},
                            {"Foot.L", "Root"},
                            {"Hips", "Root"},
                            {"UpperLeg.L", "Hips"},
                            {"LowerLeg.L", "UpperLeg.L"},
                            {"Spine", "Hips"},
                            {"Head", "Spine"},
                            {"Jaw", "Root"}});
  const HumanBoneMap map = AutoMapHumanoid(rig);
  EXPECT_EQ(map[static_cast<size_t>(B::LeftUpperLeg)], rig.FindBone("UpperLeg.L"));
  EXPECT_EQ(map[static_cast<size_t>(B::LeftLowerLeg)], rig.FindBone("LowerLeg.L"));
  EXPECT_EQ(map[static_cast<size_t>(B::LeftFoot)], -1);
  EXPECT_EQ(map[static_cast<size_t>(B::Jaw)], -1);  // not below the head
  EXPECT_EQ(map[static_cast<size_t>(B::Head)], rig.FindBone("Head"));
  EXPECT_TRUE(CheckHumanHierarchy(rig, map));
  // The automatic map of the two larger rigs must pass the same check that user mappings have to
  // pass.
  for (const Skeleton& other : {PrefixedRig(), SuffixedRig()})
    EXPECT_TRUE(CheckHumanHierarchy(other, AutoMapHumanoid(other)));
}

TEST(Avatar, UserMappingThatBreaksTheHierarchyIsRefusedWithTheBonesNamed) {
  const Skeleton rig = PrefixedRig();
  const std::string m = "mixamorig:";
  HumanBoneMap map = AutoMapHumanoid(rig);
  const HumanBoneMap before = map;
  std::string error;
  // Both names exist in the skeleton, so the lookup succeeds and the refusal comes from the
  // hierarchy check. Each entry causes two faults: it shares a bone with another mapping, and it
  // is not below its human parent.
  EXPECT_FALSE(ApplyUserHumanMapping(rig, {{"LeftHand", m + "Hips"}, {"Head", m + "LeftFoot"}}, map, &error));
  EXPECT_EQ(map, before);
  // The faults are joined with semicolons into one message. Their order does not follow the
  // entries: LeftHand is given first but reported last.
  EXPECT_EQ(error, "the mapped bones break the humanoid hierarchy: LeftFoot and Head both map to '" + m +
                       "LeftFoot'; Head ('" + m + "LeftFoot') is not below Neck ('" + m +
                       "Neck'); Hips and LeftHand both map to '" + m + "Hips'; LeftHand ('" + m +
                       "Hips') is not below LeftLowerArm ('" + m + "LeftForeArm')");
  // A hand mapped to the wrong arm: below the other side's forearm, not its own.
  const Skeleton plain = SuffixedRig();
  // A map holds indices into one particular skeleton, so it has to be rebuilt when the test
  // switches to the other rig.
  map = AutoMapHumanoid(plain);
  // RightHand is cleared because hand_r would otherwise be mapped twice. That leaves exactly one
  // fault to report.
  EXPECT_FALSE(ApplyUserHumanMapping(plain, {{"LeftHand", "hand_r"}, {"RightHand", ""}}, map, &error));
  EXPECT_EQ(
      error,
      "the mapped bones break the humanoid hierarchy: LeftHand ('hand_r') is not below LeftLowerArm ('lowerarm_l')");
  // Skipping an optional bone is fine: the hand then only needs to be below the upper arm.
  EXPECT_TRUE(ApplyUserHumanMapping(plain, {{"LeftLowerArm", ""}}, map, &error)) << error;
}

}  // namespace
}  // namespace engine
