/*
 * Builds the default character's Avatar bone by bone from the hips outwards, and holds the one
 * shared set of measurements its hip and leg offsets come from. A parent is added before its
 * children, because the index returned for it is what links them to it. The same step enters that
 * index in the human bone map, and the finished skeleton and map go into the Avatar together.
 */
#include "samples/synthetic/synthetic_humanoid.h"

namespace engine {

// The static is built on the first call, so the returned reference stays valid for later callers.
const SyntheticHumanoidDimensions& GetSyntheticHumanoidDimensions() {
  static const SyntheticHumanoidDimensions kDimensions;
  return kDimensions;
}

Avatar CreateSyntheticHumanoid() {
  const SyntheticHumanoidDimensions& d = GetSyntheticHumanoidDimensions();
  Skeleton skeleton;
  HumanBoneMap map = EmptyHumanBoneMap();
  // T-pose with identity bind rotations: every bone's axes are the model's axes, which keeps the
  // clip generator's arithmetic plain.
  auto add = [&](const char* name, int parent, glm::vec3 offset, HumanBodyBones human) {
    const int index = skeleton.AddBone(Bone{name, parent, offset, glm::identity<glm::quat>(), glm::vec3(1.0f)});
    // LastBone stands for "no human counterpart": such a bone would join the skeleton but leave
    // the map untouched.
    if (human != HumanBodyBones::LastBone) map[static_cast<size_t>(human)] = index;
    return index;
  };
  using B = HumanBodyBones;
  const int hips = add("Hips", -1, {0.0f, d.hipHeight, 0.0f}, B::Hips);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    // Left is negative x here and in the arm loop below.
    const float x = left ? -d.hipHalfWidth : d.hipHalfWidth;
    const std::string prefix = left ? "Left" : "Right";
    const int upper =
        add((prefix + "UpperLeg").c_str(), hips, {x, -d.hipJointDrop, 0.0f}, left ? B::LeftUpperLeg : B::RightUpperLeg);
    const int lower =
        add((prefix + "LowerLeg").c_str(), upper, {0.0f, -d.upperLeg, 0.0f}, left ? B::LeftLowerLeg : B::RightLowerLeg);
    const int foot =
        add((prefix + "Foot").c_str(), lower, {0.0f, -d.lowerLeg, 0.0f}, left ? B::LeftFoot : B::RightFoot);
    // With the default dimensions the foot joint sits at 1.0 - 0.05 - 0.43 - 0.43 = 0.09 m, which
    // equals ankleHeight. The toes' offset of 0.02 - 0.09 = -0.07 m then leaves them 0.02 m above
    // the ground, so these lengths must change together.
    add((prefix + "Toes").c_str(), foot, {0.0f, 0.02f - d.ankleHeight, d.footToToes},
        left ? B::LeftToes : B::RightToes);
  }
  const int spine = add("Spine", hips, {0.0f, 0.10f, 0.0f}, B::Spine);
  const int chest = add("Chest", spine, {0.0f, 0.15f, 0.0f}, B::Chest);
  const int upperChest = add("UpperChest", chest, {0.0f, 0.15f, 0.0f}, B::UpperChest);
  const int neck = add("Neck", upperChest, {0.0f, 0.12f, 0.0f}, B::Neck);
  const int head = add("Head", neck, {0.0f, 0.10f, 0.0f}, B::Head);
  add("Jaw", head, {0.0f, -0.03f, 0.08f}, B::Jaw);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const float s = left ? -1.0f : 1.0f;
    const std::string prefix = left ? "Left" : "Right";
    const int shoulder = add((prefix + "Shoulder").c_str(), upperChest, {s * 0.04f, 0.09f, 0.0f},
                             left ? B::LeftShoulder : B::RightShoulder);
    const int upper = add((prefix + "UpperArm").c_str(), shoulder, {s * 0.13f, 0.0f, 0.0f},
                          left ? B::LeftUpperArm : B::RightUpperArm);
    const int lower =
        add((prefix + "LowerArm").c_str(), upper, {s * 0.28f, 0.0f, 0.0f}, left ? B::LeftLowerArm : B::RightLowerArm);
    add((prefix + "Hand").c_str(), lower, {s * 0.25f, 0.0f, 0.0f}, left ? B::LeftHand : B::RightHand);
  }
  return Avatar(std::move(skeleton), map);
}

}  // namespace engine
