#include "samples/synthetic/synthetic_clips.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "samples/synthetic/synthetic_humanoid.h"
#include "samples/synthetic/synthetic_rig_helpers.h"
#include "samples/synthetic/synthetic_vault_clips.h"

namespace engine {

namespace {

using synthetic_rig::AnimatedTracks;
using synthetic_rig::kFrameRate;
using synthetic_rig::kPi;
using synthetic_rig::kUp;
using synthetic_rig::LegSolution;
using synthetic_rig::ReachLimitedHipsHeight;
using synthetic_rig::Smooth;
using synthetic_rig::SolveLeg;

glm::quat Yaw(float radians) { return glm::angleAxis(radians, kUp); }

// A swing of one foot: it leaves its plant at `start` and lands at `end` (seconds).
struct Swing {
  float start;
  float end;
};

// Everything the generator needs about one clip: where the root is at any time (also before 0 and
// after the end, so that plants at the edges are well defined), the gait's look, and the footsteps.
struct GaitPlan {
  SyntheticClipInfo info;
  float duration = 1.0f;
  std::function<glm::vec3(float)> rootPosition;  // clip frame, y = 0
  std::function<float(float)> rootYaw;           // radians, positive to the right
  std::function<float(float)> intensity;         // 0 standing .. 1 full gait (scales sway, bob, arms)
  float cycle = 1.0f;                            // seconds per two steps (arm swing and sway period)
  float stanceTime = 0.6f;                       // seconds a foot stays planted in the steady gait
  float liftHeight = 0.08f;                      // metres at mid swing
  float hipsHeight = 0.93f;     // wanted hips height while walking (lowered further when a foot needs reach)
  float bob = 0.015f;           // metres, twice per cycle
  float sway = 0.025f;          // metres, sideways, once per cycle
  float lean = 0.0f;            // radians toward the travel direction
  float armSwing = 0.35f;       // radians
  float breath = 0.0f;          // metres of hips rise once per cycle, whatever the intensity (idle)
  bool finalPlantAtEnd = true;  // an open last stance plants under the root at the clip's end
  // Upper-body wave: 0 .. 1 over time, raising the right arm and waving its forearm (null: none).
  std::function<float(float)> wave;
  std::vector<Swing> swings[2];  // 0 left, 1 right; sorted, non-overlapping per foot
};

struct FootState {
  glm::vec3 position;  // ground point under the foot joint, clip frame
  float yaw;
  bool planted;
};

glm::vec3 RestOffset(int foot) {
  const SyntheticHumanoidDimensions& d = GetSyntheticHumanoidDimensions();
  return glm::vec3(foot == 0 ? -d.hipHalfWidth : d.hipHalfWidth, 0.0f, 0.0f);
}

// Where a foot plants for the stance that runs from `from` to `to` (either may be open).
FootState Plant(const GaitPlan& plan, int foot, float from, float to, bool openStart, bool openEnd) {
  float at;
  if (openStart && openEnd)
    at = 0.0f;
  else if (openStart)
    at = to - plan.stanceTime * 0.5f;
  else if (openEnd)
    at = plan.finalPlantAtEnd ? std::max(plan.duration, from) : from + plan.stanceTime * 0.5f;
  else
    at = 0.5f * (from + to);
  const float yaw = plan.rootYaw(at);
  return FootState{plan.rootPosition(at) + Yaw(yaw) * RestOffset(foot), yaw, true};
}

FootState FootAt(const GaitPlan& plan, int foot, float t) {
  const std::vector<Swing>& swings = plan.swings[foot];
  // Stance k runs from the end of swing k-1 to the start of swing k.
  for (size_t k = 0; k <= swings.size(); ++k) {
    const bool openStart = k == 0;
    const bool openEnd = k == swings.size();
    const float from = openStart ? -1e9f : swings[k - 1].end;
    const float to = openEnd ? 1e9f : swings[k].start;
    if (t >= from && t <= to) return Plant(plan, foot, from, to, openStart, openEnd);
    if (!openEnd && t > swings[k].start && t < swings[k].end) {
      const Swing& s = swings[k];
      const FootState a = Plant(plan, foot, from, s.start, openStart, false);
      const bool nextOpen = k + 1 == swings.size();
      const FootState b = Plant(plan, foot, s.end, nextOpen ? 1e9f : swings[k + 1].start, false, nextOpen);
      const float u = (t - s.start) / (s.end - s.start);
      const float w = Smooth(u);
      FootState state;
      state.position = a.position + (b.position - a.position) * w;
      state.position.y = plan.liftHeight * std::sin(kPi * u);
      state.yaw = a.yaw + (b.yaw - a.yaw) * w;
      state.planted = false;
      return state;
    }
  }
  return Plant(plan, foot, 0.0f, 0.0f, true, true);
}

std::unique_ptr<AnimationClip> Generate(const GaitPlan& plan) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  const SyntheticHumanoidDimensions& dim = GetSyntheticHumanoidDimensions();
  auto bone = [&](HumanBodyBones b) { return avatar.GetBoneIndex(b); };

  auto clip = synthetic_rig::NewClip(plan.info.name, plan.duration, plan.info.loop);
  const int frames = clip->FrameCount();

  AnimatedTracks track(avatar, {HumanBodyBones::Hips, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg,
                                HumanBodyBones::LeftFoot, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
                                HumanBodyBones::RightFoot, HumanBodyBones::Spine, HumanBodyBones::Chest,
                                HumanBodyBones::Neck, HumanBodyBones::LeftUpperArm, HumanBodyBones::RightUpperArm,
                                HumanBodyBones::LeftLowerArm, HumanBodyBones::RightLowerArm});

  std::vector<RootSample> root(static_cast<size_t>(frames));
  const glm::vec3 hipOffset[2] = {skeleton.GetBone(bone(HumanBodyBones::LeftUpperLeg)).localPosition,
                                  skeleton.GetBone(bone(HumanBodyBones::RightUpperLeg)).localPosition};
  const float legReach = (dim.upperLeg + dim.lowerLeg) * 0.995f;

  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / kFrameRate;
    const glm::vec3 rootPos = plan.rootPosition(t);
    const float yaw = plan.rootYaw(t);
    const glm::quat rootRot = Yaw(yaw);
    root[static_cast<size_t>(f)] = RootSample{rootPos, rootRot};

    const float k = plan.intensity(t);
    const float phase = 2.0f * kPi * t / plan.cycle;
    // Travel direction in the root frame, for the lean.
    const float dt = 1.0f / kFrameRate;
    glm::vec3 velocity = glm::inverse(rootRot) * (plan.rootPosition(t + dt) - plan.rootPosition(t - dt)) / (2.0f * dt);
    velocity.y = 0.0f;
    const float speed = glm::length(velocity);
    glm::quat lean = glm::identity<glm::quat>();
    if (speed > 1e-3f && plan.lean != 0.0f)
      lean = glm::angleAxis(plan.lean * k, glm::normalize(glm::cross(kUp, velocity / speed)));
    const glm::quat hipsRel = lean * glm::angleAxis(0.06f * k * std::sin(phase), kUp) *
                              glm::angleAxis(0.04f * k * std::sin(phase), glm::vec3(0, 0, 1));
    glm::vec3 hipsPosRel(plan.sway * k * std::sin(phase), 0.0f, 0.0f);
    const glm::quat hipsWorldRot = rootRot * hipsRel;

    FootState feet[2] = {FootAt(plan, 0, t), FootAt(plan, 1, t)};
    // Hips height: the wanted gait height, lowered until both feet are within reach.
    float height = dim.hipHeight + (plan.hipsHeight - dim.hipHeight) * k + plan.bob * k * std::cos(2.0f * phase) +
                   plan.breath * (std::cos(phase) - 1.0f);
    for (int side = 0; side < 2; ++side) {
      const glm::vec3 offset = hipsWorldRot * hipOffset[side];
      const glm::vec3 hipXZ = rootPos + rootRot * hipsPosRel + offset;
      const glm::vec3 ankle = feet[side].position + glm::vec3(0, dim.ankleHeight, 0);
      height = ReachLimitedHipsHeight(height, hipXZ, ankle, offset.y, legReach);
    }
    hipsPosRel.y = height;
    const BoneTransform hipsWorld{rootPos + rootRot * hipsPosRel, hipsWorldRot, glm::vec3(1.0f)};
    track(HumanBodyBones::Hips).positions.push_back(hipsPosRel);
    track(HumanBodyBones::Hips).rotations.push_back(hipsRel);

    for (int side = 0; side < 2; ++side) {
      const glm::vec3 hip = hipsWorld.TransformPoint(hipOffset[side]);
      const glm::vec3 ankle = feet[side].position + glm::vec3(0, dim.ankleHeight, 0);
      const glm::quat footRot = Yaw(feet[side].yaw);
      const glm::vec3 pole = glm::normalize(hipsWorldRot * glm::vec3(0, 0, 1) + footRot * glm::vec3(0, 0, 1));
      const LegSolution leg = SolveLeg(hip, ankle, dim.upperLeg, dim.lowerLeg, pole);
      const bool left = side == 0;
      track(left ? HumanBodyBones::LeftUpperLeg : HumanBodyBones::RightUpperLeg)
          .rotations.push_back(glm::normalize(glm::inverse(hipsWorldRot) * leg.upper));
      track(left ? HumanBodyBones::LeftLowerLeg : HumanBodyBones::RightLowerLeg)
          .rotations.push_back(glm::normalize(glm::inverse(leg.upper) * leg.lower));
      track(left ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot)
          .rotations.push_back(glm::normalize(glm::inverse(leg.lower) * footRot));
    }

    // Upper body: the spine turns back against the hips, the arms hang and swing against the legs
    // (the left arm forward while the right leg is).
    const float hipsYaw = 0.06f * k * std::sin(phase);
    track(HumanBodyBones::Spine).rotations.push_back(glm::angleAxis(-0.6f * hipsYaw, kUp));
    track(HumanBodyBones::Chest)
        .rotations.push_back(
            glm::angleAxis(-0.6f * hipsYaw, kUp) *
            glm::angleAxis(-0.5f * plan.lean * k + 4.0f * plan.breath * std::sin(phase), glm::vec3(1, 0, 0)));
    track(HumanBodyBones::Neck).rotations.push_back(glm::angleAxis(0.2f * hipsYaw, kUp));
    const float swing = plan.armSwing * k * std::cos(phase);
    const float down = glm::radians(78.0f);
    track(HumanBodyBones::LeftUpperArm)
        .rotations.push_back(glm::angleAxis(swing, glm::vec3(1, 0, 0)) * glm::angleAxis(down, glm::vec3(0, 0, 1)));
    track(HumanBodyBones::RightUpperArm)
        .rotations.push_back(glm::angleAxis(-swing, glm::vec3(1, 0, 0)) * glm::angleAxis(-down, glm::vec3(0, 0, 1)));
    const float elbow = glm::radians(15.0f) + 0.5f * plan.armSwing * k;
    track(HumanBodyBones::LeftLowerArm).rotations.push_back(glm::angleAxis(elbow, glm::vec3(0, 1, 0)));
    track(HumanBodyBones::RightLowerArm).rotations.push_back(glm::angleAxis(-elbow, glm::vec3(0, 1, 0)));
    if (plan.wave) {
      // The right arm rises out to the side and up; the forearm, bent up, swings 2.5 times a second.
      const float w = plan.wave(t);
      track(HumanBodyBones::RightUpperArm).rotations.back() =
          glm::angleAxis(-swing * (1.0f - w), glm::vec3(1, 0, 0)) *
          glm::angleAxis(-down + w * glm::radians(150.0f), glm::vec3(0, 0, 1));
      track(HumanBodyBones::RightLowerArm).rotations.back() =
          glm::angleAxis(w * 0.35f * std::sin(2.0f * kPi * 2.5f * t), glm::vec3(0, 0, 1)) *
          glm::angleAxis(-elbow - w * glm::radians(60.0f), glm::vec3(0, 1, 0));
    }
  }
  track.MoveInto(*clip);
  // The generator's root starts at the origin facing +z, so the samples are already relative to
  // frame 0.
  clip->SetRootMotion(skeleton.GetBone(bone(HumanBodyBones::Hips)).name, std::move(root));
  return clip;
}

// Stance intervals clipped to [0, duration], from the swings.
std::vector<std::pair<float, float>> StanceIntervals(const std::vector<Swing>& swings, float duration) {
  std::vector<std::pair<float, float>> out;
  float from = -1e9f;
  for (const Swing& s : swings) {
    out.emplace_back(from, s.start);
    from = s.end;
  }
  out.emplace_back(from, 1e9f);
  std::vector<std::pair<float, float>> clipped;
  for (auto [a, b] : out) {
    a = std::max(a, 0.0f);
    b = std::min(b, duration);
    if (b - a > 1e-4f) clipped.emplace_back(a, b);
  }
  return clipped;
}

GaitPlan Cycle(std::string name, glm::vec3 direction, float speed, bool run) {
  GaitPlan plan;
  plan.info.name = std::move(name);
  plan.info.speed = speed;
  plan.info.direction = direction;
  plan.info.loop = true;
  plan.cycle = run ? 0.7f : 1.0f;
  plan.duration = plan.cycle;
  plan.stanceTime = plan.cycle * (run ? 0.4f : 0.62f);
  plan.liftHeight = run ? 0.14f : 0.08f;
  plan.hipsHeight = run ? 0.90f : 0.93f;
  plan.bob = run ? 0.03f : 0.015f;
  plan.lean = run ? 0.12f : 0.03f;
  plan.armSwing = run ? 0.6f : 0.35f;
  const glm::vec3 velocity = direction * speed;
  plan.rootPosition = [velocity](float t) { return velocity * t; };
  plan.rootYaw = [](float) { return 0.0f; };
  plan.intensity = [](float) { return 1.0f; };
  // Left stance [0, stance], right stance half a cycle later; swings repeat every cycle. Enough
  // cycles either side that every frame's surrounding plants exist.
  const float swingTime = plan.cycle - plan.stanceTime;
  for (int c = -2; c <= 2; ++c) {
    const float base = static_cast<float>(c) * plan.cycle;
    plan.swings[0].push_back({base + plan.stanceTime, base + plan.stanceTime + swingTime});
    plan.swings[1].push_back(
        {base + 0.5f * plan.cycle + plan.stanceTime, base + 0.5f * plan.cycle + plan.stanceTime + swingTime});
  }
  plan.finalPlantAtEnd = false;
  return plan;
}

GaitPlan Idle() {
  GaitPlan plan;
  plan.info.name = "idle";
  plan.info.loop = true;
  plan.duration = 2.0f;
  plan.cycle = 2.0f;
  plan.rootPosition = [](float) { return glm::vec3(0.0f); };
  plan.rootYaw = [](float) { return 0.0f; };
  plan.intensity = [](float) { return 0.0f; };
  plan.breath = 0.006f;
  return plan;
}

// An upper-body wave for a layer over locomotion: the idle's body with the right arm raised and
// waving for 2.4 s, easing up over the first 0.4 s and down over the last 0.4 s. Not in the
// default set: asked for by name.
GaitPlan Wave() {
  GaitPlan plan = Idle();
  plan.info.name = "wave";
  plan.info.loop = false;
  plan.duration = 2.4f;
  plan.wave = [](float t) { return Smooth(std::min(t / 0.4f, (2.4f - t) / 0.4f)); };
  return plan;
}

// A variation of the idle: a slower, deeper breath over one non-looping stretch (an idle set's
// secondary clip). Not in the default set: asked for by name.
GaitPlan IdleBreathe() {
  GaitPlan plan = Idle();
  plan.info.name = "idle_breathe";
  plan.info.loop = false;
  plan.duration = 1.6f;
  plan.cycle = 1.6f;
  plan.breath = 0.015f;
  return plan;
}

// A dance on the spot, for a looped event: the feet stay where the idle plants them while the hips
// sway and bob to a one-second beat on bent knees, the arms swing wide and the right arm waves
// overhead. Loops over two beats. Not in the default set: asked for by name.
GaitPlan Dance() {
  GaitPlan plan = Idle();
  plan.info.name = "dance";
  plan.duration = 2.0f;
  plan.cycle = 1.0f;
  plan.intensity = [](float) { return 1.0f; };
  plan.hipsHeight = 0.9f;
  plan.sway = 0.06f;
  plan.bob = 0.03f;
  plan.armSwing = 0.9f;
  plan.wave = [](float) { return 1.0f; };
  return plan;
}

// Turns on the spot: the root yaws with an ease in and out, the feet step alternately (two steps
// per quarter turn), each landing under the root's new heading.
GaitPlan Turn(std::string name, float degrees) {
  GaitPlan plan;
  plan.info.name = std::move(name);
  plan.info.turnDegrees = degrees;
  const int steps = 2 * static_cast<int>(std::ceil(std::fabs(degrees) / 90.0f - 1e-4f));
  const float stepTime = 0.45f;
  const float turnTime = 0.2f + stepTime * static_cast<float>(steps);
  plan.duration = turnTime + 0.3f;
  plan.cycle = 1.0f;
  const float total = glm::radians(degrees);
  plan.rootPosition = [](float) { return glm::vec3(0.0f); };
  plan.rootYaw = [total, turnTime](float t) { return total * Smooth(t / turnTime); };
  plan.intensity = [](float) { return 0.0f; };
  plan.stanceTime = 0.3f;
  plan.liftHeight = 0.06f;
  // The inner foot (toward the turn) leads.
  const int first = degrees > 0.0f ? 1 : 0;
  for (int s = 0; s < steps; ++s) {
    const float start = 0.1f + stepTime * static_cast<float>(s);
    plan.swings[(first + s) % 2].push_back({start, start + stepTime * 0.8f});
  }
  return plan;
}

// Starts and stops: the root speeds up from or slows down to rest with an ease, the steps shorten
// toward rest.
GaitPlan StartStop(bool start) {
  GaitPlan plan;
  const float speed = 1.2f;
  const float rampTime = 1.0f;
  plan.info.name = start ? "walk_start" : "walk_stop";
  plan.info.speed = speed;
  plan.info.direction = glm::vec3(0, 0, 1);
  plan.cycle = 1.0f;
  plan.stanceTime = 0.62f;
  plan.duration = start ? 2.0f : 1.8f;
  // Position from the integral of the eased speed: speed * (t - ramp + integral of the ease).
  auto rampDistance = [rampTime](float t) {
    // Integral of 3x^2 - 2x^3 over [0, x], times the ramp time.
    const float x = std::clamp(t / rampTime, 0.0f, 1.0f);
    return rampTime * (x * x * x - 0.5f * x * x * x * x) + std::max(0.0f, t - rampTime);
  };
  if (start) {
    plan.rootPosition = [=](float t) { return glm::vec3(0, 0, speed * rampDistance(std::max(t, 0.0f))); };
    plan.intensity = [=](float t) { return Smooth(t / rampTime); };
    plan.swings[0] = {{0.15f, 0.55f}, {1.15f, 1.53f}};
    plan.swings[1] = {{0.65f, 1.03f}, {1.65f, 2.03f}};
    plan.finalPlantAtEnd = false;
  } else {
    // Distance covered while slowing from speed to rest: speed * (t - rampDistance(t)) for t <= ramp.
    plan.rootPosition = [=](float t) {
      const float tc = std::min(t, rampTime);
      return glm::vec3(0, 0, speed * (tc - rampDistance(tc)));
    };
    plan.intensity = [=](float t) { return 1.0f - Smooth(t / rampTime); };
    plan.swings[0] = {{-0.45f, -0.07f}, {0.5f, 0.9f}};
    plan.swings[1] = {{0.0f, 0.38f}, {0.95f, 1.3f}};
    plan.finalPlantAtEnd = true;
  }
  plan.rootYaw = [](float) { return 0.0f; };
  return plan;
}

std::vector<std::string> ClipNames() {
  return {"idle",     "walk_forward", "run_forward",  "walk_backward", "walk_left", "walk_right", "run_backward",
          "run_left", "run_right",    "turn_left_90", "turn_right_90", "turn_180",  "walk_start", "walk_stop"};
}

bool MakePlan(std::string_view name, GaitPlan& plan) {
  const glm::vec3 forward(0, 0, 1), right(1, 0, 0);
  if (name == "idle")
    plan = Idle();
  else if (name == "idle_breathe")
    plan = IdleBreathe();
  else if (name == "wave")
    plan = Wave();
  else if (name == "dance")
    plan = Dance();
  else if (name == "walk_forward")
    plan = Cycle("walk_forward", forward, 1.2f, false);
  else if (name == "run_forward")
    plan = Cycle("run_forward", forward, 3.0f, true);
  else if (name == "walk_backward")
    plan = Cycle("walk_backward", -forward, 1.0f, false);
  else if (name == "walk_left")
    plan = Cycle("walk_left", -right, 0.9f, false);
  else if (name == "walk_right")
    plan = Cycle("walk_right", right, 0.9f, false);
  else if (name == "run_backward")
    plan = Cycle("run_backward", -forward, 2.2f, true);
  else if (name == "run_left")
    plan = Cycle("run_left", -right, 2.0f, true);
  else if (name == "run_right")
    plan = Cycle("run_right", right, 2.0f, true);
  else if (name == "turn_left_90")
    plan = Turn("turn_left_90", -90.0f);
  else if (name == "turn_right_90")
    plan = Turn("turn_right_90", 90.0f);
  else if (name == "turn_180")
    plan = Turn("turn_180", 180.0f);
  else if (name == "turn_left_180")
    plan = Turn("turn_left_180", -180.0f);
  else if (name == "walk_start")
    plan = StartStop(true);
  else if (name == "walk_stop")
    plan = StartStop(false);
  else
    return false;
  return true;
}

}  // namespace

const AnimationClip* SyntheticClipSet::Find(std::string_view name) const {
  for (const auto& clip : clips)
    if (clip && clip->GetName() == name) return clip.get();
  return nullptr;
}

const SyntheticClipInfo* SyntheticClipSet::FindInfo(std::string_view name) const {
  for (const auto& i : info)
    if (i.name == name) return &i;
  return nullptr;
}

std::unique_ptr<AnimationClip> CreateSyntheticClip(std::string_view name, SyntheticClipInfo* info) {
  GaitPlan plan;
  if (!MakePlan(name, plan)) return CreateSyntheticVaultClip(name, info);
  auto clip = Generate(plan);
  if (info) {
    *info = plan.info;
    info->leftStance = StanceIntervals(plan.swings[0], clip->GetLength());
    info->rightStance = StanceIntervals(plan.swings[1], clip->GetLength());
  }
  return clip;
}

SyntheticClipSet CreateSyntheticClips() {
  SyntheticClipSet set;
  for (const std::string& name : ClipNames()) {
    SyntheticClipInfo info;
    auto clip = CreateSyntheticClip(name, &info);
    if (!clip) continue;
    set.clips.push_back(std::move(clip));
    set.info.push_back(std::move(info));
  }
  return set;
}

}  // namespace engine
