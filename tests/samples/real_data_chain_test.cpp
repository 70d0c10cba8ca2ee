// The whole chain on the real CMU takes of ../shared/data (skips without them): import, author,
// pre-process, save, reload and animate with the demo's scripted stick.

#include "samples/demo/real_data_chain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include "authoring/footsteps/zuv_footstep_detector.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/humanoid_retarget.h"
#include "engine/animation/pose.h"
#include "engine/assets/asset_store.h"
#include "engine/import/clip_importer.h"

namespace {

namespace fs = std::filesystem;

bool HaveTakes(const fs::path& a_dataDir) {
  return fs::exists(a_dataDir / "cmu_bvh11/scaled_131_01.bvh") && fs::exists(a_dataDir / "cmu_fbx/07_01_cmu.fbx") &&
         fs::exists(a_dataDir / "cmu_fbx/08_02_cmu.fbx") && fs::exists(a_dataDir / "cmu_fbx/09_11_cmu.fbx");
}

engine::ImportResult Import(const fs::path& a_file, float a_unitScale) {
  engine::ImportOptions options;
  options.unitScale = a_unitScale;
  engine::ImportResult imported;
  EXPECT_TRUE(engine::ImportAnimationFile(a_file, options, imported)) << a_file;
  return imported;
}

// Where a bone is in the take's world (root motion, then the pose) at the detector's sample rate.
std::vector<glm::vec3> BonePath(const engine::AnimationClip& a_clip, const engine::Avatar& a_rig,
                                engine::HumanBodyBones a_bone) {
  std::vector<glm::vec3> path;
  const size_t bone = static_cast<size_t>(a_rig.GetBoneIndex(a_bone));
  engine::Pose pose;
  std::vector<engine::BoneTransform> model;
  for (float t = 0.0f; t <= a_clip.GetLength(); t += ZuvEditor::ZuvFootstepDetector::kSampleStep) {
    a_clip.SampleLocal(a_rig.GetSkeleton(), t, pose);
    engine::ComputeModelSpace(a_rig.GetSkeleton(), pose, model);
    const engine::RootSample root = a_clip.GetRootMotion(t);
    path.push_back(root.position + root.rotation * model[bone].position);
  }
  return path;
}

std::vector<ZuvEditor::TagRange> Steps(const std::vector<glm::vec3>& a_toe) {
  const ZuvEditor::FootstepThresholds d;
  return ZuvEditor::ZuvFootstepDetector::MergeRanges(
      ZuvEditor::ZuvFootstepDetector::FindGroundedRanges(a_toe, d.groundingThreshold, d.maxFootSpeed), d.minSpacing,
      d.minDuration);
}

// The FBX takes name their bones differently from the BVH rig and stand in another bind posture with
// other bone axes; moved onto the BVH rig, their feet must go where they go on their own rig, scaled
// by the ratio of the legs (the 09_11 runner's legs are 7% longer than the BVH rig's), up to the two
// rigs' proportions (hip width and thigh-to-shin ratio differ by a few centimetres), and the footstep
// search must find the same steps at the same times.
TEST(RealDataChain, TakesOfAnotherRigMoveTheirFeetAsOnTheirOwn) {
  const fs::path dataDir = fs::path(ZUV_SHARED_DATA_DIR);
  if (!HaveTakes(dataDir)) GTEST_SKIP() << "no CMU takes in " << dataDir;
  const engine::ImportResult shared = Import(dataDir / "cmu_bvh11/scaled_131_01.bvh", 1.0f);
  ASSERT_TRUE(shared.avatar.IsHuman());
  for (const char* name : {"07_01_cmu.fbx", "08_02_cmu.fbx", "09_11_cmu.fbx"}) {
    SCOPED_TRACE(name);
    const engine::ImportResult own = Import(dataDir / "cmu_fbx" / name, 0.0564f);
    ASSERT_EQ(own.clips.size(), 1u);
    const engine::AnimationClip& take = *own.clips.front();
    std::string error;
    const std::unique_ptr<engine::AnimationClip> moved =
        engine::RetargetHumanoidClip(take, own.avatar, shared.avatar, &error);
    ASSERT_TRUE(moved) << error;
    const float scale = engine::HumanLegLengthRatio(own.avatar, shared.avatar);
    using B = engine::HumanBodyBones;
    for (const auto& [foot, toe] : {std::pair{B::LeftFoot, B::LeftToes}, std::pair{B::RightFoot, B::RightToes}}) {
      SCOPED_TRACE(engine::HumanBodyBonesName(foot));
      const std::vector<glm::vec3> a = BonePath(take, own.avatar, foot);
      const std::vector<glm::vec3> b = BonePath(*moved, shared.avatar, foot);
      ASSERT_EQ(a.size(), b.size());
      double sum = 0.0, worst = 0.0;
      for (size_t i = 0; i < a.size(); ++i) {
        const double d = glm::length(scale * a[i] - b[i]);
        sum += d;
        worst = std::max(worst, d);
      }
      EXPECT_LT(sum / static_cast<double>(a.size()), 0.05) << "metres, mean";
      EXPECT_LT(worst, 0.06) << "metres, max";
      const std::vector<ZuvEditor::TagRange> ownSteps = Steps(BonePath(take, own.avatar, toe));
      const std::vector<ZuvEditor::TagRange> movedSteps = Steps(BonePath(*moved, shared.avatar, toe));
      ASSERT_FALSE(ownSteps.empty());
      ASSERT_EQ(movedSteps.size(), ownSteps.size());
      for (size_t i = 0; i < ownSteps.size(); ++i) {
        EXPECT_NEAR(movedSteps[i].x, ownSteps[i].x, 0.05f) << "step " << i << " start, seconds";
        EXPECT_NEAR(movedSteps[i].y, ownSteps[i].y, 0.05f) << "step " << i << " end, seconds";
      }
    }
  }
}

TEST(RealDataChain, TakesAreAuthoredPreProcessedSavedAndPlayed) {
  const fs::path dataDir = fs::path(ZUV_SHARED_DATA_DIR);
  if (!fs::exists(dataDir / "cmu_bvh11/scaled_131_01.bvh") || !fs::exists(dataDir / "cmu_fbx/07_01_cmu.fbx"))
    GTEST_SKIP() << "no CMU takes in " << dataDir;
  const fs::path out = fs::temp_directory_path() / ("zuv_real_chain_" + std::to_string(getpid()));
  fs::remove_all(out);
  const ZuvSamples::RealDataChainResult r = ZuvSamples::RunRealDataChain(dataDir, out);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.takes, 5);
  // Every take walks or runs: both feet are planted many times over.
  EXPECT_GE(r.footsteps, 20);
  // Every take, the retargeted FBX takes too, plants each foot at least once.
  ASSERT_EQ(r.perTake.size(), 5u);
  for (const ZuvSamples::RealDataTake& take : r.perTake) {
    EXPECT_EQ(take.retargeted, take.name.ends_with("_cmu")) << take.name;
    EXPECT_EQ(take.bindFrameDropped, take.retargeted) << take.name;  // the FBX takes open with a T-pose
    EXPECT_GE(take.leftSteps, 1) << take.name;
    EXPECT_GE(take.rightSteps, 1) << take.name;
  }
  // 131_01 and 131_02 start (and 131_02 ends) standing.
  EXPECT_GE(r.standingStretches, 2);
  EXPECT_EQ(r.idleSets, 1u);
  EXPECT_GT(r.poses, 200u);

  // The saved database reads back with its clips and is valid; the idle set gives the start pose.
  engine::AssetStore store;
  store.LoadFolder(out);
  store.ResolveAll();
  const auto all = store.FindAll<Zuv::ZuvAnimData>();
  ASSERT_EQ(all.size(), 1u);
  const Zuv::ZuvAnimData& data = *all.front();
  std::string error;
  EXPECT_TRUE(data.Validate(&error)) << error;
  EXPECT_EQ(data.Poses.size(), r.poses);
  for (const auto& clip : data.Clips) EXPECT_TRUE(clip.Get());
  // No clip opens with both arms held out (the FBX takes' T-pose frame, hands 0.65 m to the sides, is
  // gone; 131_01 opens with one arm raised).
  const auto avatars = store.FindAll<engine::AvatarAsset>();
  ASSERT_EQ(avatars.size(), 1u);
  engine::Avatar rig;
  ASSERT_TRUE(avatars.front()->GetAvatar(rig));
  for (const auto& ref : data.Clips) {
    if (!ref.Get()) continue;
    engine::Pose pose;
    ref.Get()->SampleLocal(rig.GetSkeleton(), 0.0f, pose);
    std::vector<engine::BoneTransform> model;
    engine::ComputeModelSpace(rig.GetSkeleton(), pose, model);
    int armsOut = 0;
    for (engine::HumanBodyBones hand : {engine::HumanBodyBones::LeftHand, engine::HumanBodyBones::RightHand}) {
      const glm::vec3 offset = model[static_cast<size_t>(rig.GetBoneIndex(hand))].position -
                               model[static_cast<size_t>(rig.GetBoneIndex(engine::HumanBodyBones::Hips))].position;
      if (glm::length(glm::vec2(offset.x, offset.z)) > 0.4f) ++armsOut;
    }
    EXPECT_LT(armsOut, 2) << ref.Get()->GetName();
  }
  // The matched joints are the feet and the hips, in character space: every pose of every take has
  // its feet low (a stylised swing of 131_01 lifts a foot to 0.56 m) and its hips from crouching
  // (131_01 crouches to 0.5 m) to standing height. A take whose tracks missed the rig's bones swung
  // its legs up to hand height.
  ASSERT_EQ(data.MatchBones.size(), 3u);
  for (const auto& pose : data.Poses) {
    ASSERT_EQ(pose.JointsData.size(), 3u);
    EXPECT_LT(pose.JointsData[0].Position.y, 0.7f) << "pose " << pose.PoseId;
    EXPECT_LT(pose.JointsData[1].Position.y, 0.7f) << "pose " << pose.PoseId;
    EXPECT_GT(pose.JointsData[2].Position.y, 0.45f) << "pose " << pose.PoseId;
    EXPECT_LT(pose.JointsData[2].Position.y, 1.1f) << "pose " << pose.PoseId;
  }
  ASSERT_EQ(data.IdleSets.size(), 1u);
  EXPECT_EQ(data.StartPoseId, data.IdleSets[0].PrimaryPoseIds.front());
  size_t steps = 0;
  for (const auto& track : data.LeftFootSteps) steps += track.Tags.size();
  for (const auto& track : data.RightFootSteps) steps += track.Tags.size();
  EXPECT_EQ(steps, static_cast<size_t>(r.footsteps));

  // The demo's stick on it: the hero follows, changes poses and stands when let go.
  const ZuvSamples::DemoSummary& s = r.demo;
  EXPECT_EQ(s.heroPoses, r.poses);
  EXPECT_GT(s.transitions, 20);
  EXPECT_GT(s.followSamples, 1000);
  EXPECT_TRUE(std::isfinite(s.followErrorMean));
  EXPECT_LT(s.followErrorMean, 1.0);
  EXPECT_GT(s.idleSeconds, 0.0);
  EXPECT_GT(s.travelled, 5.0);
  fs::remove_all(out);
}

}  // namespace
