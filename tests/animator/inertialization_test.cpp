#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator/inertialization/inertial_blend_module.h"
#include "animator/inertialization/inertializer_job.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::InertializerJob;

float Scalar(float x0, float v0, float tf, float t) { return InertializerJob::Inertialize(x0, v0, 0.016f, tf, t); }

TEST(Inertializer, ThePolynomialStartsAtTheOffsetAndComesToRestAtTheDuration) {
  // x0 = 1, v0 = 0, tf = 0.5: value 1 with slope 0 at 0; value, slope and curvature 0 at 0.5.
  struct Case {
    float t, value;
  };
  for (const Case& c :
       {Case{0.0f, 1.0f}, Case{0.1f, 0.73728f}, Case{0.25f, 0.1875f}, Case{0.5f, 0.0f}, Case{0.7f, 0.0f}})
    EXPECT_NEAR(Scalar(1.0f, 0.0f, 0.5f, c.t), c.value, 1e-5f) << c.t;
  // Zero slope at 0: the offset leaves 1 as h squared; zero value, slope and curvature at 0.5: it
  // arrives at 0 as h cubed or faster (doubling h multiplies what is left by 8 or more).
  const float h = 0.01f;
  EXPECT_NEAR((Scalar(1.0f, 0.0f, 0.5f, 2.0f * h) - 1.0f) / (Scalar(1.0f, 0.0f, 0.5f, h) - 1.0f), 4.0f, 0.3f);
  EXPECT_GE(Scalar(1.0f, 0.0f, 0.5f, 0.5f - 0.1f) / Scalar(1.0f, 0.0f, 0.5f, 0.5f - 0.05f), 7.5f);
  // With a starting offset velocity the slope at 0 is that velocity.
  EXPECT_NEAR((Scalar(1.0f, -2.0f, 1.0f, 1e-4f) - Scalar(1.0f, -2.0f, 1.0f, 0.0f)) / 1e-4f, -2.0f, 0.02f);
}

TEST(Inertializer, TheDurationIsCutToWhereTheOffsetWouldOvershootAndTinyDurationsGiveZero) {
  // -5 x0 / v0 = 0.5 < 1: the blend of x0 = 1, v0 = -10 ends at 0.5.
  EXPECT_NEAR(Scalar(1.0f, -10.0f, 1.0f, 0.25f), 0.03125f, 1e-5f);
  EXPECT_NEAR(Scalar(1.0f, -10.0f, 1.0f, 0.5f), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Scalar(1.0f, -10.0f, 1.0f, 0.25f), Scalar(1.0f, -10.0f, 0.5f, 0.25f));
  // A velocity away from 0 (ratio negative) and a zero velocity (ratio infinite) keep tf.
  EXPECT_FLOAT_EQ(Scalar(1.0f, 10.0f, 1.0f, 0.25f), Scalar(1.0f, 10.0f, 1.0f, 0.25f));
  EXPECT_GT(Scalar(1.0f, 0.0f, 1.0f, 0.9f), 0.0f);
  EXPECT_EQ(Scalar(1.0f, 0.0f, 0.000001f, 0.0f), 0.0f);
}

TEST(Inertializer, PositionAndRotationFormsFollowTheScalarAlongTheirOffset) {
  const float dt = 0.02f, tf = 0.3f, t = 0.02f;
  // Position: offset 0.4 along x, 0.05 less a frame before, so the offset velocity is 2.5 m/s.
  const glm::vec3 target(1.0f, 2.0f, 3.0f);
  const glm::vec3 current = target + glm::vec3(0.4f, 0.0f, 0.0f);
  const glm::vec3 previous = target + glm::vec3(0.35f, 0.0f, 0.0f);
  const glm::vec3 p = InertializerJob::Inertialize(previous, current, target, dt, tf, t);
  const float expected = InertializerJob::Inertialize(0.4f, (0.4f - 0.35f) / dt, dt, tf, t);
  EXPECT_NEAR(p.x, target.x + expected, 1e-5f);
  EXPECT_NEAR(p.y, target.y, 1e-6f);
  EXPECT_NEAR(p.z, target.z, 1e-6f);

  // Rotation: 0.6 rad about y ahead of the target, 0.5 rad a frame before.
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const glm::quat qt = glm::angleAxis(0.3f, glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::quat qc = glm::angleAxis(0.6f, up) * qt;
  const glm::quat qp = glm::angleAxis(0.5f, up) * qt;
  const glm::quat r = InertializerJob::Inertialize(qp, qc, qt, dt, tf, t);
  const float angle = InertializerJob::Inertialize(0.6f, (0.6f - 0.5f) / dt, dt, tf, t);
  const glm::quat want = glm::angleAxis(angle, up) * qt;
  EXPECT_NEAR(std::fabs(glm::dot(r, want)), 1.0f, 1e-5f);
}

TEST(Inertializer, TheBoneFormIsThePositionAndRotationForms) {
  // The job's per-bone step is exactly the position form (a distance along the offset) and the
  // rotation form (an angle about the offset's axis), with the scalar polynomial's shortened duration.
  const float dt = 1.0f / 60.0f;
  const Zuv::TransformData target(glm::vec3(0.2f, 1.0f, -0.1f), glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
  const Zuv::TransformData current(glm::vec3(0.3f, 1.02f, -0.05f),
                                   glm::angleAxis(0.2f, glm::normalize(glm::vec3(1, 1, 0))) * target.Rotation);
  const Zuv::TransformData previous(glm::vec3(0.32f, 1.0f, -0.07f),
                                    glm::angleAxis(0.25f, glm::normalize(glm::vec3(1, 2, 0))) * target.Rotation);
  for (float tf : {0.3f, 0.05f}) {
    SCOPED_TRACE(tf);
    const Zuv::TransformData out = InertializerJob::InertializeBone(previous, current, target, dt, tf, dt);
    const glm::vec3 p = InertializerJob::Inertialize(previous.Position, current.Position, target.Position, dt, tf, dt);
    const glm::quat q = InertializerJob::Inertialize(previous.Rotation, current.Rotation, target.Rotation, dt, tf, dt);
    EXPECT_EQ(out.Position, p);
    EXPECT_NEAR(std::fabs(glm::dot(out.Rotation, q)), 1.0f, 1e-6f);
  }
}

TEST(Inertializer, DegenerateInputGivesFiniteResults) {
  const glm::quat id(1.0f, 0.0f, 0.0f, 0.0f);
  // |w| rounded above 1: acos would be NaN.
  const auto [axis, angle] = InertializerJob::ToAxisAngle(glm::quat(1.0000001f, 0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(std::isnan(angle));
  EXPECT_FLOAT_EQ(glm::length(axis), 1.0f);
  // Near the identity the axis is still a unit axis, along the vector part.
  const auto [nearAxis, nearAngle] = InertializerJob::ToAxisAngle(glm::angleAxis(1e-4f, glm::vec3(0, 0, 1)));
  EXPECT_NEAR(nearAxis.z, 1.0f, 1e-4f);
  EXPECT_NEAR(nearAngle, 1e-4f, 1e-5f);
  struct Case {
    const char* what;
    glm::quat previous, current, target;
    float dt;
  };
  const glm::quat turn = glm::angleAxis(0.8f, glm::vec3(0, 1, 0));
  const Case cases[] = {
      {"zero frame time", turn, id, turn, 0.0f},
      {"zero-length rotations", glm::quat(0, 0, 0, 0), glm::quat(0, 0, 0, 0), turn, 0.016f},
      {"current equals target", turn, turn, turn, 0.016f},
      {"previous half a turn away (w = 0)", glm::angleAxis(3.14159265f, glm::vec3(0, 1, 0)), id, id, 0.016f},
      {"the long way round (negated current)", id, -turn, id, 0.016f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::quat q = InertializerJob::Inertialize(c.previous, c.current, c.target, c.dt, 0.2f, c.dt);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(q[k]));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    const Zuv::TransformData bone = InertializerJob::InertializeBone(
        Zuv::TransformData(glm::vec3(0.0f), c.previous), Zuv::TransformData(glm::vec3(0.1f), c.current),
        Zuv::TransformData(glm::vec3(0.0f), c.target), c.dt, 0.2f, c.dt);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(bone.Rotation[k]));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(bone.Position[k]));
    EXPECT_NEAR(glm::length(bone.Rotation), 1.0f, 1e-5f);
  }
  // A negated rotation is the same rotation: the offset is the short turn (0.8 rad, not 2 pi - 0.8),
  // and with the previous frame at the same offset it only shrinks.
  const glm::quat shortWay = InertializerJob::Inertialize(-turn, -turn, id, 0.016f, 0.2f, 0.016f);
  EXPECT_LT(2.0f * std::acos(std::min(1.0f, std::fabs(shortWay.w))), 0.8f + 1e-4f);
  const glm::vec3 p = InertializerJob::Inertialize(glm::vec3(1.0f), glm::vec3(0.5f), glm::vec3(0.0f), 0.0f, 0.2f, 0.0f);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(p[k]));
  const glm::vec3 same =
      InertializerJob::Inertialize(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), 0.016f, 0.2f, 0.016f);
  EXPECT_EQ(same, glm::vec3(0.0f));
}

TEST(InertialBlendModule, CountsItsTransitionDownAndBindsNothingWithoutARigOrMask) {
  engine::World world;
  engine::GameObject& object = world.CreateGameObject("Plain");
  auto* animator = object.AddComponent<engine::Animator>();
  engine::PlayableGraph graph = engine::PlayableGraph::Create("Inertial");
  engine::PlayableHandle layers = graph.CreateLayerMixer(1);
  Zuv::InertialBlendModule module;
  engine::PlayableHandle node = module.Initialize(animator, nullptr, graph, layers);
  EXPECT_EQ(module.BoundTransformCount(), 0);
  ASSERT_TRUE(node.IsValid());
  EXPECT_EQ(node.GetInput(0), layers);
  const auto* job = node.GetJobData<InertializerJob>();
  ASSERT_NE(job, nullptr);

  struct Step {
    float frameTime;
    bool active;
    float remaining;
  };
  module.BeginTransition(0.25f);
  for (const Step& s : {Step{0.1f, true, 0.15f}, Step{0.1f, true, 0.05f}, Step{0.1f, false, 0.05f}}) {
    module.UpdateTransition(s.frameTime);
    EXPECT_EQ(job->BlendActive, s.active);
    EXPECT_NEAR(job->RemainingTime, s.remaining, 1e-6f);
  }
  EXPECT_FALSE(module.IsBlending());  // it stops writing once the time is spent
  module.BeginTransition(0.05f);
  module.UpdateTransition(0.1f);  // 0.05 s left and a 0.1 s frame: over at once
  EXPECT_FALSE(job->BlendActive);
  module.DisposeNativeData();
  graph.Destroy();
}

class AnimatorInertializationTest : public ::testing::Test {
 protected:
  void SetUp() override { db = ZuvTest::MakeAnimatorTestDatabase(); }
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
};

TEST_F(AnimatorInertializationTest, PosesArePlayedThroughPerClipInputsAndStartATransition) {
  engine::LogCapture log;
  ZuvSamples::AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_transitionMethod = Zuv::ETransitionMethod::Inertialization;
  c.zuv->SetMatchBlendTime(0.3f);
  c.zuv->Initialize();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  ASSERT_NE(c.zuv->InertialBlend(), nullptr);
  EXPECT_GT(c.zuv->InertialBlend()->BoundTransformCount(), 10);  // the synthetic rig's humanoid bones
  // script node -> inertializer job -> layer mixer -> one input per clip
  engine::PlayableHandle job = c.zuv->MotionMatchPlayable().GetInput(0);
  EXPECT_EQ(job.GetKind(), engine::EPlayableKind::AnimationJob);
  EXPECT_EQ(job.GetInput(0), c.zuv->LayerMixerPlayable());
  engine::PlayableHandle mixer = c.zuv->MixerPlayable();
  ASSERT_EQ(mixer.GetInputCount(), static_cast<int>(db.data->Clips.size()));
  const int startClip = c.zuv->ChosenPose().PrimaryClipId;
  for (int i = 0; i < mixer.GetInputCount(); ++i)
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(i), i == startClip ? 1.0f : 0.0f) << i;
  // One slot record stands for the playing pose (what footsteps, curves and events read).
  ASSERT_EQ(c.zuv->AnimationState().size(), 1u);
  EXPECT_EQ(c.zuv->AnimationState()[0].StartPoseId, c.zuv->ChosenPose().PoseId);

  c.zuv->m_doNotSearch = true;
  world.Tick(0.05f);
  const int walkPose = db.firstPose[1] + 4;
  c.zuv->TransitionToPose(walkPose, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(1), 1.0f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(startClip), 0.0f);
  EXPECT_NEAR(mixer.GetInput(1).GetTime(), db.data->Poses[static_cast<size_t>(walkPose)].Time, 1e-6);
  EXPECT_EQ(c.zuv->ActiveSlots(), (std::vector<int>{1}));
  EXPECT_TRUE(c.zuv->InertialBlend()->IsBlending());
  EXPECT_FLOAT_EQ(c.zuv->InertialBlend()->RemainingTime(), 0.3f);
  for (int i = 0; i < 4; ++i) world.Tick(0.05f);
  EXPECT_NEAR(c.zuv->InertialBlend()->RemainingTime(), 0.1f, 1e-5f);
  for (int i = 0; i < 4; ++i) world.Tick(0.05f);
  EXPECT_FALSE(c.zuv->InertialBlend()->IsBlending());
  EXPECT_EQ(c.zuv->GetDominantClip(), db.data->Clips[1].Get());
  // The record follows the pose and its playback: eight 0.05 s frames at speed 1.
  const Zuv::ZuvPlayableState& record = c.zuv->AnimationState()[0];
  EXPECT_EQ(record.StartPoseId, walkPose);
  EXPECT_NEAR(record.ElapsedTime, 0.4f, 1e-4f);
  // A playback-speed change reaches the playing input; a cut (ResetPose) stays on the per-clip mixer.
  c.zuv->SetPlaybackSpeedNow(2.0f);
  EXPECT_NEAR(mixer.GetInput(1).GetSpeed(), 2.0, 1e-6);
  c.zuv->ResetPose();
  EXPECT_EQ(mixer.GetInputCount(), static_cast<int>(db.data->Clips.size()));
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(db.data->Poses[static_cast<size_t>(db.data->StartPoseId)].PrimaryClipId), 1.0f);
  EXPECT_FALSE(c.zuv->InertialBlend()->IsBlending());
  world.DestroyImmediate(c.object);
}

// A walking character cut to a run pose and the same character inertialized there: the cut jumps,
// the inertialized bones carry on smoothly, and once the blend time has passed they show exactly the
// pose the cut shows (the offsets decayed to nothing, every bone written back under its parent).
TEST(InertializerJobOnARig, SmoothsACutAndArrivesAtThePoseItCutTo) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}});
  const int walk = db.ClipId("walk_forward"), run = db.ClipId("run_forward");
  ASSERT_GE(walk, 0);
  ASSERT_GE(run, 0);
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  struct Run {
    Zuv::ETransitionMethod method;
    ZuvSamples::AnimatorCharacter c;
    std::vector<std::vector<glm::vec3>> frames;  // character-space bone positions per frame
  };
  Run runs[] = {{Zuv::ETransitionMethod::None, {}, {}}, {Zuv::ETransitionMethod::Inertialization, {}, {}}};
  for (Run& r : runs) {
    r.c = factory.Build(world, db.data.get());
    r.c.zuv->m_transitionMethod = r.method;
    r.c.zuv->m_doNotSearch = true;
    r.c.zuv->SetMatchBlendTime(0.3f);
    r.c.zuv->Initialize();
  }
  const float dt = 1.0f / 60.0f;
  const int switchFrame = 20, frames = 60;
  for (int f = 0; f < frames; ++f) {
    for (Run& r : runs) {
      if (f == 0) r.c.zuv->TransitionToPose(db.firstPose[static_cast<size_t>(walk)] + 3, 1.0f, 0.0f);
      if (f == switchFrame) r.c.zuv->TransitionToPose(db.firstPose[static_cast<size_t>(run)] + 5, 1.0f, 0.0f);
    }
    world.Tick(dt);
    for (Run& r : runs) {
      std::vector<glm::vec3> bones;
      for (int id = 0; id < engine::kHumanBoneCount; ++id)
        if (const engine::Transform* b = r.c.engineAnimator->GetBoneTransform(static_cast<engine::HumanBodyBones>(id)))
          bones.push_back(r.c.object->GetTransform().InverseTransformPoint(b->GetPosition()));
      r.frames.push_back(std::move(bones));
    }
  }
  // Largest bone acceleration (m/s^2) over the frames around the switch.
  auto largestAcceleration = [&](const Run& r) {
    float largest = 0.0f;
    for (int f = switchFrame - 1; f <= switchFrame + 3; ++f)
      for (size_t b = 0; b < r.frames[0].size(); ++b) {
        const glm::vec3 a = r.frames[f + 1][b] - 2.0f * r.frames[f][b] + r.frames[f - 1][b];
        largest = std::max(largest, glm::length(a) / (dt * dt));
      }
    return largest;
  };
  const float cut = largestAcceleration(runs[0]), smoothed = largestAcceleration(runs[1]);
  EXPECT_GT(cut, 100.0f);  // the cut is a real jump
  EXPECT_LT(smoothed, 0.25f * cut);
  // 0.3 s after the switch (18 frames) the blend is over: the same pose, bone for bone.
  float apart = 0.0f;
  for (int f = switchFrame + 20; f < frames; ++f)
    for (size_t b = 0; b < runs[0].frames[f].size(); ++b)
      apart = std::max(apart, glm::length(runs[0].frames[f][b] - runs[1].frames[f][b]));
  EXPECT_LT(apart, 1e-4f);
  // During the blend they differ.
  EXPECT_GT(glm::length(runs[0].frames[switchFrame][3] - runs[1].frames[switchFrame][3]), 1e-3f);
}

}  // namespace
