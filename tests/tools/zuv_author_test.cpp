// `zuv author` end to end on a real imported clip (skips without ../shared/data): create a
// composite, inspect it, hand-edit it and verify it; plus usage errors.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Takes one composite through its working life: import a clip, author the composite, inspect it,
// edit its JSON by hand, let verify repair it, and finally break a field's type. The parsed JSON
// stays in memory between these steps and is written back twice, so the steps must keep their
// order. A second test runs a table of wrong calls and missing files. Both judge the tool by its
// exit code and by pieces of its output, inside a temporary folder that is removed afterwards.
class ZuvAuthor : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and process id keep runs that overlap in separate folders.
    m_dir = fs::temp_directory_path() /
            ("zuv_author_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(ZuvAuthor, CreateInspectEditAndVerifyOnARealClip) {
  const fs::path bvh = fs::path(ZUV_SHARED_DATA_DIR) / "cmu_bvh11/131_01.bvh";
  if (!fs::exists(bvh)) GTEST_SKIP() << "no shared data at " << bvh;
  const fs::path assets = m_dir / "assets";
  const RunResult import = RunZuv("import " + bvh.string() + " --out " + assets.string() + " --scale 0.0564");
  ASSERT_EQ(import.exitCode, 0) << import.out;
  fs::path clip;
  // Scanned because the clip's name and format come from the import. The folder holds just the
  // import's output at this point.
  for (const auto& entry : fs::directory_iterator(assets))
    if (entry.path().filename().string().find(".clip.") != std::string::npos) clip = entry.path();
  ASSERT_FALSE(clip.empty());
  const fs::path composite = assets / "walk.composite.json";

  const RunResult create = RunZuv("author composite " + clip.string() + " --model " +
                                  (assets / "131_01.avatar.json").string() + " --out " + composite.string());
  ASSERT_EQ(create.exitCode, 0) << create.out;
  // 497 rows fit about 60 per second: 8.275 * 60 = 496.5. The number does not follow the 120 fps
  // of the take.
  EXPECT_NE(create.out.find("(8.275 s, humanoid, 497 root rows)"), std::string::npos) << create.out;

  // The root table follows the clip's own 2.59 m of root displacement.
  std::ifstream in(composite);
  nlohmann::json file = nlohmann::json::parse(in);
  in.close();
  EXPECT_EQ(file["type"], "ZuvAnimationClipComposite");
  const auto& rows = file["fields"]["m_rootPosLookupTable"];
  ASSERT_EQ(rows.size(), 497u);
  const auto& last = rows.back();
  // Uses elements 0 and 2 of the last row, so height is left out. It measures the straight
  // distance from the origin to the end, not the length of the path, within 5 cm.
  EXPECT_NEAR(std::hypot(last[0].get<double>(), last[2].get<double>()), 2.59, 0.05);

  const RunResult inspect = RunZuv("inspect " + composite.string());
  ASSERT_EQ(inspect.exitCode, 0) << inspect.out;
  for (const char* expected : {"type: ZuvAnimationClipComposite", "kind: Clip",
                               "generic track 4: 'Disable Matching' id 4, clip 8.275 s, ranges none",
                               "generic track 5: 'Pose Favour' id 5, clip 8.275 s, ranges none, values [], default 1",
                               "section 0: 0 to 8.275 s, PlaybackSpeed 1", "root table rows: 497"})
    EXPECT_NE(inspect.out.find(expected), std::string::npos) << expected << "\n" << inspect.out;

  // Never overwrites an authored file.
  const RunResult again = RunZuv("author composite " + clip.string() + " --model " +
                                 (assets / "131_01.avatar.json").string() + " --out " + composite.string());
  // Exit code 1, not 2: the arguments are right, but the output already exists.
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.out.find("is not overwritten"), std::string::npos) << again.out;

  // A user's edits: a range past the end, a marker past the end without actions, an unknown event.
  auto& f = file["fields"];
  // Range (1, 2) lies inside the clip and must survive; (8, 9.5) runs past 8.275 and must be cut.
  // The outer braces hold one object, so nlohmann builds an array with a single track.
  f["TagTracks"] = {
      {{"m_tagId", 2}, {"m_tagName", "Tag 2"}, {"m_clipLength", 8.275}, {"m_tags", {{1.0, 2.0}, {8.0, 9.5}}}}};
  // Vault has no id yet, lies past the end and has no action. Slide has a valid time, but its name
  // is not in the --events list below.
  f["Events"] = {{{"EventName", "Vault"}, {"EventTime", 9.0}, {"Actions", nlohmann::json::array()}},
                 {{"EventName", "Slide"}, {"EventTime", 1.0}}};
  std::ofstream(composite) << file.dump(2);
  // Repairs count as success, hence exit code 0. Vault comes first in --events and so gets id 0;
  // --write stores the result.
  const RunResult verify = RunZuv("author verify " + composite.string() + " --events Vault,Turn --write");
  ASSERT_EQ(verify.exitCode, 0) << verify.out;
  for (const char* expected :
       {"field TagTracks[0].m_tags[1]: (8, 9.5) fitted to the clip as (8, 8.275)",
        "field Events[0].EventTime: 9 past the clip's end, set to 8.275",
        "field Events[0]: no action or no contact; one action of 0.2 s or a zero contact added",
        "field Events[0]: event 'Vault' id -1 is now 'Vault' id 0",
        "Event marker name: 'Slide' does not exist. Have you deleted and event Id that was being used by an event "
        "marker?The marker event Id and name has been set to null."})
    EXPECT_NE(verify.out.find(expected), std::string::npos) << expected << "\n" << verify.out;
  // Reads the file again, which proves that the repairs were saved and not just printed.
  const RunResult after = RunZuv("inspect " + composite.string());
  EXPECT_NE(after.out.find("require track 0: tag 2 'Tag 2', ranges (1, 2), (8, 8.275)"), std::string::npos)
      << after.out;
  EXPECT_NE(after.out.find("event 0: 'Vault' id 0, contact at 8.275 s"), std::string::npos) << after.out;

  // A wrong type: the loader's one line naming the file and the field.
  f["Looping"] = "yes";
  // 'file' still holds the unrepaired edits, so this overwrites what verify saved. The wrong type
  // stops the load, which is why that is the error expected.
  std::ofstream(composite) << file.dump(2);
  const RunResult broken = RunZuv("author verify " + composite.string());
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.out.find(composite.string() + ": field Looping: expected boolean, got string"), std::string::npos)
      << broken.out;
}

TEST_F(ZuvAuthor, UsageAndMissingInputs) {
  struct Case {
    std::string args;
    int exitCode;
    std::string text;
  };
  // Exit code 2 marks a wrong call and 1 a correct call whose input cannot be opened. The two
  // cases with paths in m_dir name files that are not created.
  const Case cases[] = {
      {"author --help", 0, "zuv author composite CLIP... --model AVATAR --out FILE|DIR"},
      {"author", 2, "which asset?"},
      {"author sequence x", 2, "unknown asset kind 'sequence'"},
      {"author composite --model m.json --out o.json", 2, "no clip given"},
      {"author composite c.json --out o.json", 2, "--model AVATAR is required"},
      {"author composite c.json --model m.json", 2, "--out FILE is required"},
      {"author composite c.json --model " + (m_dir / "none.avatar.json").string() + " --out " +
           (m_dir / "o.json").string(),
       1, "none.avatar.json: cannot open file"},
      {"author verify", 2, "no composite given"},
      {"author verify " + (m_dir / "none.json").string(), 1, "none.json: cannot open file"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunZuv(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.args << "\n" << run.out;
  }
  // The case with the missing avatar must not leave an output file behind.
  EXPECT_FALSE(fs::exists(m_dir / "o.json"));
}

}  // namespace
