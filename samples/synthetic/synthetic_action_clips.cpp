#include "samples/synthetic/synthetic_action_clips.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "samples/synthetic/synthetic_humanoid.h"
#include "samples/synthetic/synthetic_rig_helpers.h"

namespace engine {

namespace {

using synthetic_rig::kFrameRate;
using synthetic_rig::kPi;
using synthetic_rig::Smooth;

const glm::vec3 kRight(1.0f, 0.0f, 0.0f);

// A leg segment's model rotation for a swing of `degrees` forward (toward +z) from hanging down.
glm::quat Swing(float degrees) { return glm::angleAxis(glm::radians(-degrees), kRight); }

// One frame's body: the root along +z, the hips' backward lean and height above the root (added to
// the height at which the lower foot just touches the ground), and each leg's thigh and shin
// angles in the model (degrees forward of straight down; a shin folded back under the knee is
// negative) and its foot's pitch (degrees, toes up; 0 flat).
struct Body {
  float rootZ = 0.0f;
  float lift = 0.0f;      // metres above standing on the lower foot
  float leanBack = 0.0f;  // degrees
  float thigh[2] = {0.0f, 0.0f};
  float shin[2] = {0.0f, 0.0f};
  float foot[2] = {0.0f, 0.0f};
};

// The hips' height above the ground at which the lower of the two ankles stands at ankle height.
float StandingHeight(const Body& b) {
  const SyntheticHumanoidDimensions& d = GetSyntheticHumanoidDimensions();
  float reach = 0.0f;
  for (int side = 0; side < 2; ++side)
    reach = std::max(
        reach, d.upperLeg * std::cos(glm::radians(b.thigh[side])) + d.lowerLeg * std::cos(glm::radians(b.shin[side])));
  return d.hipJointDrop + reach + d.ankleHeight;
}

struct ActionPlan {
  SyntheticActionClip clip;
  float startSpeed = 0.0f;
  std::vector<std::pair<float, float>> bothFeetDown;
  std::function<Body(float)> body;
};

// Thigh and shin angles of a symmetric crouch whose hips stand `hipsHeight` above the ground with
// the feet flat under them.
void Crouch(Body& b, float hipsHeight) {
  const SyntheticHumanoidDimensions& d = GetSyntheticHumanoidDimensions();
  const float reach = (hipsHeight - d.hipJointDrop - d.ankleHeight) / (d.upperLeg + d.lowerLeg);
  const float bend = glm::degrees(std::acos(std::clamp(reach, 0.0f, 1.0f)));
  for (int side = 0; side < 2; ++side) {
    b.thigh[side] = bend;
    b.shin[side] = -bend;
  }
}

constexpr float kStandingHips = 0.98f;  // metres, knees slightly soft

ActionPlan Slide() {
  ActionPlan plan;
  plan.clip = {"slide", 0.25f, 1.05f, 0.2f, 0.3f};
  plan.startSpeed = 4.0f;
  plan.body = [](float t) {
    constexpr float kStop = 1.3f;  // seconds: the root comes to rest
    Body standing;
    Crouch(standing, kStandingHips);
    const float w = Smooth(t / 0.25f) * (1.0f - Smooth((t - 1.1f) / 0.5f));
    Body b;
    const float s = std::min(t, kStop);
    b.rootZ = 4.0f * s - 4.0f * s * s / (2.0f * kStop);
    b.leanBack = 20.0f * w;
    // The right leg straight out ahead with its heel on the ground and its toes up; the left thigh
    // forward and its shin folded back under it, the foot flat. The hips sink as low as the legs
    // let them (0.36 m at the full slide).
    const float thighs[2] = {65.0f, 76.0f};
    const float shins[2] = {-85.0f, 76.0f};
    const float feet[2] = {0.0f, 76.0f};
    for (int side = 0; side < 2; ++side) {
      b.thigh[side] = standing.thigh[side] + (thighs[side] - standing.thigh[side]) * w;
      b.shin[side] = standing.shin[side] + (shins[side] - standing.shin[side]) * w;
      b.foot[side] = feet[side] * w;
    }
    return b;
  };
  return plan;
}

ActionPlan Jump() {
  ActionPlan plan;
  plan.clip = {"jump", 0.3f, 0.6f, 0.3f, 0.4f};
  plan.bothFeetDown = {{0.0f, 0.3f}, {0.9f, 1.6f}};
  plan.body = [](float t) {
    constexpr float kTakeOff = 0.3f, kLanding = 0.9f;
    // How far the hips sink below standing (metres): the crouch before take-off, the push-off, the
    // tuck in the air and the landing's give.
    float sink = 0.0f;
    float lift = 0.0f;
    float z = 0.0f;
    if (t < kTakeOff) {
      sink = 0.3f * Smooth(t / 0.22f) * (1.0f - Smooth((t - 0.24f) / 0.06f));
    } else if (t < kLanding) {
      const float u = (t - kTakeOff) / (kLanding - kTakeOff);
      sink = 0.2f * std::sin(kPi * u);
      lift = 2.0f * u * (1.0f - u);  // 0.5 m at the top
      z = 2.0f * u;
    } else {
      sink = 0.25f * Smooth((t - kLanding) / 0.1f) * (1.0f - Smooth((t - 1.0f) / 0.25f));
      z = 2.0f;
    }
    Body b;
    Crouch(b, kStandingHips - sink);
    b.lift = lift;
    b.rootZ = z;
    b.leanBack = -10.0f * sink / 0.3f;  // leaning into the jump as it crouches
    return b;
  };
  return plan;
}

bool MakePlan(std::string_view name, ActionPlan& plan) {
  if (name == "slide")
    plan = Slide();
  else if (name == "jump")
    plan = Jump();
  else
    return false;
  return true;
}

std::unique_ptr<AnimationClip> Generate(const ActionPlan& plan) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  // The upper body and the feet hold the idle's first frame.
  std::unique_ptr<AnimationClip> idle = CreateSyntheticClip("idle");
  const float length = plan.clip.windup + plan.clip.action + plan.clip.followThrough + plan.clip.recovery;
  auto clip = synthetic_rig::NewClip(plan.clip.name, length, false);
  const int frames = clip->FrameCount();
  const std::string& hipsName = skeleton.GetBone(avatar.GetBoneIndex(HumanBodyBones::Hips)).name;
  const HumanBodyBones legBones[2][3] = {
      {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
      {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot}};
  auto animated = [&](const std::string& bone) {
    if (bone == hipsName) return true;
    for (const auto& leg : legBones)
      for (HumanBodyBones b : leg)
        if (skeleton.GetBone(avatar.GetBoneIndex(b)).name == bone) return true;
    return false;
  };
  if (idle)
    for (const BoneTrack& source : idle->Tracks()) {
      if (animated(source.bone)) continue;
      BoneTrack held{source.bone, {}, {}, {}};
      if (!source.positions.empty()) held.positions = {source.positions.front()};
      if (!source.rotations.empty()) held.rotations = {source.rotations.front()};
      if (!source.scales.empty()) held.scales = {source.scales.front()};
      clip->SetTrack(std::move(held));
    }

  BoneTrack hips{hipsName, {}, {}, {}};
  BoneTrack legs[2][3];
  for (int side = 0; side < 2; ++side)
    for (int segment = 0; segment < 3; ++segment)
      legs[side][segment].bone = skeleton.GetBone(avatar.GetBoneIndex(legBones[side][segment])).name;
  std::vector<RootSample> root(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / kFrameRate;
    const Body b = plan.body(t);
    root[static_cast<size_t>(f)] = RootSample{glm::vec3(0.0f, 0.0f, b.rootZ), glm::identity<glm::quat>()};
    const glm::quat lean = glm::angleAxis(glm::radians(-b.leanBack), kRight);
    hips.positions.emplace_back(0.0f, StandingHeight(b) + b.lift, 0.0f);
    hips.rotations.push_back(lean);
    for (int side = 0; side < 2; ++side) {
      const glm::quat thigh = Swing(b.thigh[side]);
      const glm::quat shin = Swing(b.shin[side]);
      legs[side][0].rotations.push_back(glm::inverse(lean) * thigh);
      legs[side][1].rotations.push_back(glm::inverse(thigh) * shin);
      legs[side][2].rotations.push_back(glm::inverse(shin) * Swing(b.foot[side]));
    }
  }
  clip->SetTrack(std::move(hips));
  for (auto& leg : legs)
    for (BoneTrack& segment : leg) clip->SetTrack(std::move(segment));
  clip->SetRootMotion(hipsName, std::move(root));
  return clip;
}

}  // namespace

const std::vector<SyntheticActionClip>& SyntheticActionClips() {
  static const std::vector<SyntheticActionClip> clips = {Slide().clip, Jump().clip};
  return clips;
}

const SyntheticActionClip* FindSyntheticActionClip(std::string_view name) {
  for (const SyntheticActionClip& c : SyntheticActionClips())
    if (c.name == name) return &c;
  return nullptr;
}

std::unique_ptr<AnimationClip> CreateSyntheticActionClip(std::string_view name, SyntheticClipInfo* info) {
  ActionPlan plan;
  if (!MakePlan(name, plan)) return nullptr;
  std::unique_ptr<AnimationClip> clip = Generate(plan);
  if (info) {
    *info = SyntheticClipInfo{};
    info->name = plan.clip.name;
    info->speed = plan.startSpeed;
    info->direction = glm::vec3(0.0f, 0.0f, 1.0f);
    info->leftStance = plan.bothFeetDown;
    info->rightStance = plan.bothFeetDown;
  }
  return clip;
}

}  // namespace engine
