#include "samples/synthetic/synthetic_vault_clips.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "samples/synthetic/synthetic_humanoid.h"
#include "samples/synthetic/synthetic_rig_helpers.h"

namespace engine {

namespace {

using synthetic_rig::AnimatedTracks;
using synthetic_rig::kFrameRate;
using synthetic_rig::kPi;
using synthetic_rig::LegSolution;
using synthetic_rig::ReachLimitedHipsHeight;
using synthetic_rig::Smooth;
using synthetic_rig::SolveLeg;

constexpr float kWalkSpeed = 1.2f;  // metres per second, the walk cycle's

// One planted stretch of a foot: from `start` to `end` (seconds) on the ground point `at` (the
// point under the foot joint, its y the surface height). `clear` is the sole's height at the top
// of the swing that arrives here; the fractions shape that swing (of its duration): horizontal
// motion over [moveFrom, moveTo], the rise to `clear` until riseTo, the descent from descendFrom.
struct Stance {
  float start;
  float end;
  glm::vec3 at;
  float clear = 0.0f;
  float moveFrom = 0.2f, moveTo = 0.75f;
  float riseTo = 0.3f;
  float descendFrom = 0.75f;
};

struct VaultPlan {
  SyntheticVaultClip clip;
  float duration = 0.0f;
  std::function<float(float)> rootHeight;  // root y over time; the root moves at walk speed along +z
  std::function<float(float)> crouch;      // metres the hips sink below their walking height
  std::vector<Stance> stances[2];          // 0 left, 1 right; in time order, not overlapping
};

glm::vec3 RootAt(const VaultPlan& plan, float t) { return glm::vec3(0.0f, plan.rootHeight(t), kWalkSpeed * t); }

// The ground point under the foot joint and whether the foot is planted.
glm::vec3 FootAt(const VaultPlan& plan, int foot, float t, bool& planted) {
  const std::vector<Stance>& s = plan.stances[foot];
  planted = true;
  if (t <= s.front().end) return s.front().at;
  for (size_t k = 0; k + 1 < s.size(); ++k) {
    const Stance& from = s[k];
    const Stance& to = s[k + 1];
    if (t >= to.start && t <= to.end) return to.at;
    if (t > from.end && t < to.start) {
      planted = false;
      const float u = (t - from.end) / (to.start - from.end);
      const float w = Smooth((u - to.moveFrom) / (to.moveTo - to.moveFrom));
      glm::vec3 p = from.at + (to.at - from.at) * w;
      if (u < to.riseTo)
        p.y = from.at.y + (to.clear - from.at.y) * Smooth(u / to.riseTo);
      else if (u < to.descendFrom)
        p.y = to.clear;
      else
        p.y = to.clear + (to.at.y - to.clear) * Smooth((u - to.descendFrom) / (1.0f - to.descendFrom));
      return p;
    }
  }
  return s.back().at;
}

std::unique_ptr<AnimationClip> Generate(const VaultPlan& plan) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  const SyntheticHumanoidDimensions& dim = GetSyntheticHumanoidDimensions();
  auto bone = [&](HumanBodyBones b) { return avatar.GetBoneIndex(b); };
  auto clip = synthetic_rig::NewClip(plan.clip.name, plan.duration, false);
  const int frames = clip->FrameCount();

  AnimatedTracks track(avatar, {HumanBodyBones::Hips, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg,
                                HumanBodyBones::LeftFoot, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
                                HumanBodyBones::RightFoot, HumanBodyBones::LeftUpperArm, HumanBodyBones::RightUpperArm,
                                HumanBodyBones::LeftLowerArm, HumanBodyBones::RightLowerArm});
  const glm::vec3 hipOffset[2] = {skeleton.GetBone(bone(HumanBodyBones::LeftUpperLeg)).localPosition,
                                  skeleton.GetBone(bone(HumanBodyBones::RightUpperLeg)).localPosition};
  const float legReach = (dim.upperLeg + dim.lowerLeg) * 0.995f;
  std::vector<RootSample> root(static_cast<size_t>(frames));

  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / kFrameRate;
    const glm::vec3 rootPos = RootAt(plan, t);
    root[static_cast<size_t>(f)] = RootSample{rootPos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    bool planted[2];
    const glm::vec3 feet[2] = {FootAt(plan, 0, t, planted[0]), FootAt(plan, 1, t, planted[1])};
    // The hips at walking height above the root (less the crouch), lowered until both feet reach.
    float hipsY = rootPos.y + 0.93f - plan.crouch(t) + 0.015f * std::cos(4.0f * kPi * t);
    for (int side = 0; side < 2; ++side) {
      const glm::vec3 hipXZ = rootPos + hipOffset[side];
      const glm::vec3 ankle = feet[side] + glm::vec3(0, dim.ankleHeight, 0);
      hipsY = ReachLimitedHipsHeight(hipsY, hipXZ, ankle, hipOffset[side].y, legReach);
    }
    const glm::vec3 hipsPosRel(0.0f, hipsY - rootPos.y, 0.0f);
    track(HumanBodyBones::Hips).positions.push_back(hipsPosRel);
    track(HumanBodyBones::Hips).rotations.push_back(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const glm::vec3 hipsWorld = rootPos + hipsPosRel;
    for (int side = 0; side < 2; ++side) {
      const glm::vec3 hip = hipsWorld + hipOffset[side];
      const glm::vec3 ankle = feet[side] + glm::vec3(0, dim.ankleHeight, 0);
      const LegSolution leg = SolveLeg(hip, ankle, dim.upperLeg, dim.lowerLeg, glm::vec3(0, 0, 1));
      const glm::quat& upper = leg.upper;
      const glm::quat& lower = leg.lower;
      const bool left = side == 0;
      track(left ? HumanBodyBones::LeftUpperLeg : HumanBodyBones::RightUpperLeg).rotations.push_back(upper);
      track(left ? HumanBodyBones::LeftLowerLeg : HumanBodyBones::RightLowerLeg)
          .rotations.push_back(glm::normalize(glm::inverse(upper) * lower));
      track(left ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot).rotations.push_back(glm::inverse(lower));
    }
    // Arms hang and swing against the legs: each arm forward while the other side's foot is.
    const float swing = std::clamp((feet[1].z - feet[0].z) * 0.5f, -0.35f, 0.35f);
    const float down = glm::radians(78.0f);
    track(HumanBodyBones::LeftUpperArm)
        .rotations.push_back(glm::angleAxis(-swing, glm::vec3(1, 0, 0)) * glm::angleAxis(down, glm::vec3(0, 0, 1)));
    track(HumanBodyBones::RightUpperArm)
        .rotations.push_back(glm::angleAxis(swing, glm::vec3(1, 0, 0)) * glm::angleAxis(-down, glm::vec3(0, 0, 1)));
    const float elbow = glm::radians(25.0f);
    track(HumanBodyBones::LeftLowerArm).rotations.push_back(glm::angleAxis(elbow, glm::vec3(0, 1, 0)));
    track(HumanBodyBones::RightLowerArm).rotations.push_back(glm::angleAxis(-elbow, glm::vec3(0, 1, 0)));
  }
  track.MoveInto(*clip);
  clip->SetRootMotion(skeleton.GetBone(bone(HumanBodyBones::Hips)).name, std::move(root));
  return clip;
}

// Plants of the walk cycle's rhythm: the left foot's stance k runs [k, k + 0.62] and the right's
// [k + 0.5, k + 1.12], each on the ground under the root at the stance's middle (plus the hip's
// half width sideways). `y` the surface height.
Stance WalkPlant(int foot, float start, float end, float y, float clear = 0.08f) {
  const float half = GetSyntheticHumanoidDimensions().hipHalfWidth;
  const float mid = 0.5f * (start + end);
  return Stance{start, end, glm::vec3(foot == 0 ? -half : half, y, kWalkSpeed * mid), clear};
}

constexpr float kBoxFace = 1.422f;    // near face of the step-up and step-over boxes, clip frame
constexpr float kBoxHeight = 0.4f;    // metres
constexpr float kBoxDepth = 0.4f;     // the step-over's
constexpr float kLedgeEdge = 1.672f;  // the step-off's edge
constexpr float kLedgeDrop = 1.0f;
constexpr float kClear = kBoxHeight + 0.12f;  // sole height at the top of a swing over the box

VaultPlan StepOver() {
  VaultPlan plan;
  plan.clip = {"step_over", kBoxFace, kBoxFace + kBoxDepth, kBoxHeight, 0.8f, {0.2f, 0.5f}, 0.5f, 0.7f, {0, 1},
               0.8f,        1.9f};
  plan.duration = 2.8f;
  plan.rootHeight = [](float) { return 0.0f; };
  plan.crouch = [](float) { return 0.0f; };
  // Left: walk, onto the top (its heel 0.15 m past the near edge), over the rest of it and down
  // behind; right: walk, over the whole box to the ground behind, walk on.
  plan.stances[0] = {WalkPlant(0, -1.0f, 0.62f, 0.0f), WalkPlant(0, 1.0f, 1.62f, kBoxHeight, kClear),
                     WalkPlant(0, 2.0f, 2.62f, 0.0f, kClear), WalkPlant(0, 3.0f, 3.62f, 0.0f)};
  plan.stances[1] = {WalkPlant(1, -0.5f, 0.12f, 0.0f), WalkPlant(1, 0.5f, 1.12f, 0.0f),
                     WalkPlant(1, 1.5f, 2.12f, 0.0f, kClear), WalkPlant(1, 2.5f, 3.12f, 0.0f)};
  plan.stances[0][0].at.z = kWalkSpeed * 0.31f;  // the first plant as the walk cycle's at time 0
  return plan;
}

VaultPlan StepUp() {
  VaultPlan plan;
  plan.clip = {"step_up", kBoxFace, 1e6f, kBoxHeight, 0.8f, {0.2f}, 0.6f, 0.8f, {0}, 0.8f, 1.7f};
  plan.duration = 2.8f;
  // The weight moves onto the top between the left foot's landing and the right's.
  plan.rootHeight = [](float t) { return kBoxHeight * Smooth((t - 1.05f) / 0.5f); };
  plan.crouch = [](float) { return 0.0f; };
  plan.stances[0] = {WalkPlant(0, -1.0f, 0.62f, 0.0f), WalkPlant(0, 1.0f, 1.62f, kBoxHeight, kClear),
                     WalkPlant(0, 2.0f, 2.62f, kBoxHeight, kBoxHeight + 0.08f),
                     WalkPlant(0, 3.0f, 3.62f, kBoxHeight, kBoxHeight + 0.08f)};
  plan.stances[1] = {WalkPlant(1, -0.5f, 0.12f, 0.0f), WalkPlant(1, 0.5f, 1.12f, 0.0f),
                     WalkPlant(1, 1.5f, 2.12f, kBoxHeight, kClear),
                     WalkPlant(1, 2.5f, 3.12f, kBoxHeight, kBoxHeight + 0.08f)};
  plan.stances[0][0].at.z = kWalkSpeed * 0.31f;
  return plan;
}

VaultPlan StepOff() {
  VaultPlan plan;
  plan.clip = {"step_off", kLedgeEdge, kLedgeEdge, -kLedgeDrop, 1.1f, {0.5f}, 0.4f, 0.7f, {1}, 1.1f, 1.75f};
  plan.duration = 2.9f;
  // The root (the ground level the character moves on) goes down the 1 m between 1.15 s and 1.55 s,
  // easing in and out, so that it has settled on the lower ground when the right foot lands at
  // 1.6 s; the hips follow as far as the feet let them, and the knees give on landing.
  plan.rootHeight = [](float t) { return -kLedgeDrop * Smooth((t - 1.15f) / 0.4f); };
  plan.crouch = [](float t) { return 0.15f * Smooth(1.0f - std::fabs(t - 1.7f) / 0.3f); };
  const float half = GetSyntheticHumanoidDimensions().hipHalfWidth;
  // Left: walk, plant at the edge (toes over it) and push off at 1.3 s, land beside the right.
  // Right: walk, lead over the edge and down, land first.
  Stance edge = WalkPlant(0, 1.0f, 1.3f, 0.0f);
  edge.at.z = kLedgeEdge - 0.1f;
  Stance leftLanding{1.8f, 2.42f, glm::vec3(-half, -kLedgeDrop, 2.53f), 0.05f, 0.0f, 0.6f, 0.1f, 0.2f};
  Stance rightLanding{1.6f, 2.2f, glm::vec3(half, -kLedgeDrop, 2.29f), 0.1f, 0.1f, 0.6f, 0.25f, 0.5f};
  plan.stances[0] = {WalkPlant(0, -1.0f, 0.62f, 0.0f), edge, leftLanding, WalkPlant(0, 3.0f, 3.62f, -kLedgeDrop)};
  plan.stances[1] = {WalkPlant(1, -0.5f, 0.12f, 0.0f), WalkPlant(1, 0.5f, 1.12f, 0.0f), rightLanding,
                     WalkPlant(1, 2.5f, 3.12f, -kLedgeDrop)};
  plan.stances[0][0].at.z = kWalkSpeed * 0.31f;
  return plan;
}

bool MakePlan(std::string_view name, VaultPlan& plan) {
  if (name == "step_up")
    plan = StepUp();
  else if (name == "step_over")
    plan = StepOver();
  else if (name == "step_off")
    plan = StepOff();
  else
    return false;
  return true;
}

std::vector<std::pair<float, float>> StanceIntervals(const std::vector<Stance>& stances, float duration) {
  std::vector<std::pair<float, float>> out;
  for (const Stance& s : stances) {
    const float a = std::max(s.start, 0.0f);
    const float b = std::min(s.end, duration);
    if (b - a > 1e-4f) out.emplace_back(a, b);
  }
  return out;
}

}  // namespace

const std::vector<SyntheticVaultClip>& SyntheticVaultClips() {
  static const std::vector<SyntheticVaultClip> clips = {StepUp().clip, StepOver().clip, StepOff().clip};
  return clips;
}

const SyntheticVaultClip* FindSyntheticVaultClip(std::string_view name) {
  for (const SyntheticVaultClip& c : SyntheticVaultClips())
    if (c.name == name) return &c;
  return nullptr;
}

std::unique_ptr<AnimationClip> CreateSyntheticVaultClip(std::string_view name, SyntheticClipInfo* info) {
  VaultPlan plan;
  if (!MakePlan(name, plan)) return nullptr;
  auto clip = Generate(plan);
  if (info) {
    *info = SyntheticClipInfo{};
    info->name = plan.clip.name;
    info->speed = kWalkSpeed;
    info->direction = glm::vec3(0.0f, 0.0f, 1.0f);
    info->leftStance = StanceIntervals(plan.stances[0], clip->GetLength());
    info->rightStance = StanceIntervals(plan.stances[1], clip->GetLength());
  }
  return clip;
}

}  // namespace engine
