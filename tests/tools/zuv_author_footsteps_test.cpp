// `zuv author footsteps` end to end: on a synthetic walk (steps where its feet are planted, saved
// with --write and read back), on a real CMU walk (skips without ../shared/data), and its usage
// errors.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_store.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

class ZuvAuthorFootsteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuvEditor::RegisterAuthoringAssetTypes();
    m_dir = fs::temp_directory_path() /
            ("zuv_author_footsteps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string P(const std::string& file) const { return (m_dir / file).string(); }
  fs::path m_dir;
};

TEST_F(ZuvAuthorFootsteps, SyntheticWalkGetsOneStepPerFootAndKeepsThemWithWrite) {
  {
    engine::AssetStore store;
    auto* avatar = store.Create<engine::AvatarAsset>("synthetic");
    avatar->SetAvatar(engine::CreateSyntheticHumanoid());
    ASSERT_TRUE(store.Save(*avatar, m_dir / "synthetic.avatar.json"));
    engine::Asset* clip = store.Add(engine::CreateSyntheticClip("walk_forward"));
    ASSERT_TRUE(store.Save(*clip, m_dir / "walk_forward.clip.json"));
  }
  ASSERT_EQ(RunZuv("author composite " + P("walk_forward.clip.json") + " --model " + P("synthetic.avatar.json") +
                   " --out " + P("walk.composite.json"))
                .exitCode,
            0);
  // The 1 s cycle starts with both feet down: the left stays until about 0.62 s, the right lifts at
  // about 0.12 s and plants again at 0.5 s until the end (open, so not a step). The detected ends lag
  // the true ones by a sample or two (the toe is still slow as it lifts).
  const RunResult run = RunZuv("author footsteps " + P("walk.composite.json") + " --write");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("walk.composite.json: left 1 step 0-0.6"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("right 1 step 0-0.1"), std::string::npos) << run.out;
  engine::AssetStore store;
  store.Load(m_dir / "walk_forward.clip.json");
  store.Load(m_dir / "synthetic.avatar.json");
  auto* composite = store.Load<ZuvEditor::ZuvAnimationClipComposite>(m_dir / "walk.composite.json");
  store.ResolveAll();
  ASSERT_NE(composite, nullptr);
  composite->VerifyData();
  EXPECT_EQ(composite->GenericTagTracks()[0]->TagCount(), 1);
  EXPECT_EQ(composite->GenericTagTracks()[1]->TagCount(), 1);
}

TEST_F(ZuvAuthorFootsteps, UsageErrors) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"author footsteps", "no composite given"},
      {"author footsteps a.json --threshold", "--threshold needs a value"},
      {"author footsteps a.json --threshold abc", "--threshold needs a number from 0 to 1000, got 'abc'"},
      {"author footsteps a.json --max-speed -1", "--max-speed needs a number from 0 to 1000, got '-1'"},
      {"author footsteps a.json --min-spacing nan", "--min-spacing needs a number from 0 to 1000, got 'nan'"},
      {"author footsteps a.json --loud", "unknown option '--loud'"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunZuv(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
  }
  const RunResult missing = RunZuv("author footsteps " + P("nothing.composite.json"));
  EXPECT_EQ(missing.exitCode, 1) << missing.out;
}

TEST_F(ZuvAuthorFootsteps, RealWalkAndRunFindTheirSteps) {
  struct Case {
    const char* take;
    const char* left;
    const char* right;
  };
  // A 2.6 s straight walk of about 3.6 m: two closed steps of each foot with the default thresholds
  // (its floor rises by some 6 cm over the take, which the 0.12 m height threshold absorbs); a 1.4 s
  // run of 4.8 m, whose stances last about 0.15 s: three closed ones.
  const Case cases[] = {{"07_01", "left 2 steps", "right 2 steps"}, {"09_11", "left 2 steps", "right 1 step"}};
  for (const Case& c : cases) {
    const fs::path fbx = fs::path(ZUV_SHARED_DATA_DIR) / ("cmu_fbx/" + std::string(c.take) + "_cmu.fbx");
    if (!fs::exists(fbx)) GTEST_SKIP() << "no shared data at " << fbx;
    ASSERT_EQ(RunZuv("import " + fbx.string() + " --out " + m_dir.string() + " --scale 0.0564").exitCode, 0);
    const std::string stem = std::string(c.take) + "_cmu";
    const std::string composite = P(std::string(c.take) + ".composite.json");
    ASSERT_EQ(RunZuv("author composite " + P(stem + "@" + c.take + ".clip.json") + " --model " +
                     P(stem + ".avatar.json") + " --out " + composite)
                  .exitCode,
              0);
    const RunResult run = RunZuv("author footsteps " + composite);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(c.left), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.right), std::string::npos) << run.out;
    std::printf("%s", run.out.c_str());
  }
}

}  // namespace
