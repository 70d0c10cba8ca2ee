// The whole chain on the real CMU takes of ../shared/data (skips without them): import, author,
// pre-process, save, reload and animate with the demo's scripted stick.

#include "samples/demo/real_data_chain.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "database/zuv_anim_data.h"
#include "engine/assets/asset_store.h"

namespace {

namespace fs = std::filesystem;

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
