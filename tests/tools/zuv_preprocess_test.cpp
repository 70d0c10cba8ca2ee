// `zuv preprocess` and `zuv demo --data` end to end: an authored set on the synthetic clips is
// pre-processed into a database file that the demo plays; an asset that cannot be pre-processed is
// refused with its reasons.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_store.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

class ZuvPreProcess : public ::testing::Test {
 protected:
  // Builds the inputs bottom up, since each step reads files the one before it saved: avatar and
  // clips from the test process, then composites and idle set through `zuv author`, then the
  // pre-process asset that names them. A fatal ASSERT in here makes gtest skip the test body, so
  // the tests can rely on hero.preprocess.json being there.
  void SetUp() override {
    // Both registrations come before the store is used, so that the authoring and database asset
    // types are known when the first test reads a database back.
    ZuvEditor::RegisterAuthoringAssetTypes();
    Zuv::RegisterDatabaseAssetTypes();
    // Test name plus process id gives each test a folder of its own, so tests running in parallel
    // processes do not delete each other's files.
    m_dir = fs::temp_directory_path() /
            ("zuv_preprocess_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()));
    // Process ids are reused, so a folder left by a run that was killed could have the same name;
    // it is emptied first.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    engine::AssetStore store;
    auto* avatar = store.Create<engine::AvatarAsset>("synthetic");
    avatar->SetAvatar(engine::CreateSyntheticHumanoid());
    ASSERT_TRUE(store.Save(*avatar, m_dir / "synthetic.avatar.json"));
    for (const char* name : {"walk_forward", "run_forward", "idle", "idle_breathe"}) {
      engine::Asset* added = store.Add(engine::CreateSyntheticClip(name));
      ASSERT_TRUE(store.Save(*added, m_dir / (std::string(name) + ".clip.json")));
    }
    const std::string model = P("synthetic.avatar.json");
    // Two clips make --out a folder, so the results are composites/walk_forward.composite.json and
    // composites/run_forward.composite.json, the names the preprocess step below passes on.
    ASSERT_EQ(RunZuv("author composite " + P("walk_forward.clip.json") + " " + P("run_forward.clip.json") +
                     " --model " + model + " --out " + P("composites"))
                  .exitCode,
              0);
    ASSERT_EQ(RunZuv("author idleset " + P("idle.clip.json") + " --secondary " + P("idle_breathe.clip.json") +
                     " --out " + P("idle.idleset.json"))
                  .exitCode,
              0);
    ASSERT_EQ(RunZuv("author preprocess --model " + model + " --out " + P("hero.preprocess.json") + " --composite " +
                     P("composites/walk_forward.composite.json") + " --composite " +
                     P("composites/run_forward.composite.json") + " --idleset " + P("idle.idleset.json"))
                  .exitCode,
              0);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string P(const std::string& file) const { return (m_dir / file).string(); }

  fs::path m_dir;
};

// Checks the same database from three sides: the text the command prints, the file as loaded in
// this process, and the demo that plays it. The pose count read from the file has to show up in
// both printed reports.
TEST_F(ZuvPreProcess, WritesADatabaseThatTheDemoPlays) {
  const RunResult run = RunZuv("preprocess " + P("hero.preprocess.json") + " --out " + P("hero.animdata.cbor"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  for (const char* text : {"progress: 2/2 sources", "idle sets: 1", "poses per second", "tag-set copies: 1"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;

  // Loaded before the --quiet run below writes again.animdata.cbor to the same folder; after that
  // run the search would find two databases, not one.
  engine::AssetStore store;
  store.LoadFolder(m_dir);
  store.ResolveAll();
  const auto data = store.FindAll<Zuv::ZuvAnimData>();
  ASSERT_EQ(data.size(), 1u);
  std::string error;
  EXPECT_TRUE(data[0]->Validate(&error)) << error;
  ASSERT_EQ(data[0]->IdleSets.size(), 1u);
  EXPECT_EQ(data[0]->ClipsData.size(), 2u);
  // The space after the number matters: without it a count of 12 would also be found in "poses:
  // 120".
  EXPECT_NE(run.out.find("poses: " + std::to_string(data[0]->Poses.size()) + " "), std::string::npos) << run.out;

  // Written under a second name, so hero.animdata.cbor is still the first run's result when the
  // demo plays it.
  const RunResult quiet =
      RunZuv("preprocess " + P("hero.preprocess.json") + " --out " + P("again.animdata.cbor") + " --quiet");
  EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
  EXPECT_EQ(quiet.out.find("progress:"), std::string::npos) << quiet.out;

  const RunResult demo =
      RunZuv("demo --frames 120 --data " + P("hero.animdata.cbor") + " --model " + P("synthetic.avatar.json"));
  ASSERT_EQ(demo.exitCode, 0) << demo.out;
  EXPECT_NE(demo.out.find("hero: " + std::to_string(data[0]->Poses.size()) + " poses"), std::string::npos) << demo.out;
  EXPECT_NE(demo.out.find("hero database: " + P("hero.animdata.cbor")), std::string::npos) << demo.out;
}

TEST_F(ZuvPreProcess, RefusesAnAssetThatCannotBePreProcessed) {
  // The pose interval made 0 by hand: every sample would sit at the same time.
  nlohmann::json asset;
  std::ifstream(P("hero.preprocess.json")) >> asset;
  // Indexing a json object with [] adds a missing key. If the field were renamed, the edit below
  // would add an unused entry and leave the real interval as it was, so its presence is asserted
  // first.
  ASSERT_TRUE(asset.contains("fields") && asset["fields"].contains("m_poseInterval")) << asset.dump().substr(0, 400);
  asset["fields"]["m_poseInterval"] = 0.0;
  asset["id"] = "00000000000b0b0b";  // a copy of its own beside the original
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the command reads it.
  std::ofstream(P("broken.preprocess.json")) << asset.dump(2);
  const RunResult run = RunZuv("preprocess " + P("broken.preprocess.json") + " --out " + P("broken.animdata.cbor"));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("the pose interval 0.000000 s is not positive"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("cannot be pre-processed (1 problem)"), std::string::npos) << run.out;
  // A refusal must leave no output file behind, not even a partial one.
  EXPECT_FALSE(fs::exists(m_dir / "broken.animdata.cbor"));

  // Separates the two failure codes: leaving out --out is bad usage (2), while a well-formed
  // command naming a database that does not exist fails with 1.
  const RunResult usage = RunZuv("preprocess " + P("hero.preprocess.json"));
  EXPECT_EQ(usage.exitCode, 2) << usage.out;
  const RunResult missing = RunZuv("demo --data " + P("nothing.animdata.cbor"));
  EXPECT_EQ(missing.exitCode, 1) << missing.out;
}

}  // namespace
