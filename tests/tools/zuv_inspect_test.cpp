// `zuv inspect` end to end: files written here with the sample asset types (which the tool does not
// link, so it describes them from their stored structure), in both encodings, as text and JSON.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "tests/engine/assets/sample_assets.h"
#include "samples/demo/synthetic_database.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

class ZuvInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("zuv_inspect_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_db = sample::MakeSampleDatabase(3);
    m_db->m_mainClip.SetId(0xABCDEF);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Save(const std::string& name) {
    const fs::path path = m_dir / name;
    EXPECT_TRUE(engine::SaveAssetFile(*m_db, path));
    return path.string();
  }

  fs::path m_dir;
  std::unique_ptr<sample::SampleDatabase> m_db;
};

TEST_F(ZuvInspect, TextSummaryOfBothEncodings) {
  for (const char* file : {"db.json", "db.cbor"}) {
    const RunResult run = RunZuv("inspect " + Save(file));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("type: SampleDatabase (not registered here; fields as stored)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("name: sample database\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("id:   " + engine::AssetIdToString(m_db->GetAssetId()) + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fields: 31\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("m_startPoseId"), std::string::npos) << run.out;
  }
}

TEST_F(ZuvInspect, JsonSummaryDescribesStoredFields) {
  for (const char* file : {"db.json", "db.cbor"}) {
    const RunResult run = RunZuv("inspect --json " + Save(file));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["type"], "SampleDatabase");
    EXPECT_EQ(summary["registered"], false);
    EXPECT_EQ(summary["id"], engine::AssetIdToString(m_db->GetAssetId()));
    std::map<std::string, nlohmann::json> fields;
    for (const auto& field : summary["fields"]) fields[field["name"]] = field;
    ASSERT_EQ(fields.size(), 31u);
    EXPECT_EQ(fields["m_startPoseId"]["value"], "7") << file;
    EXPECT_EQ(fields["m_label"]["kind"], "string");
    EXPECT_EQ(fields["m_poses"]["size"], 3);
    EXPECT_EQ(fields["m_tracks"]["size"], 4);
    EXPECT_EQ(fields["m_poses"]["kind"], "list");
    // CBOR keeps number vectors as typed arrays, so their element type is visible.
    EXPECT_EQ(fields["m_predictionTimes"]["kind"], std::string(file) == "db.cbor" ? "list<float>" : "list") << file;
    EXPECT_EQ(fields["m_predictionTimes"]["size"], 4);
  }
}

TEST_F(ZuvInspect, BrokenFilesAndBadUsage) {
  const fs::path truncated = m_dir / "truncated.json";
  std::ofstream(truncated) << R"({"type": "SampleDatabase", "fields": {)";
  const fs::path notAsset = m_dir / "list.json";
  std::ofstream(notAsset) << "[1, 2, 3]";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"inspect " + truncated.string(), 1,
       "[Error] " + truncated.string() +
           ": invalid JSON: parse error at line 1, column 39: syntax error while parsing object key - unexpected end of input; expected string literal\n"},
      {"inspect " + notAsset.string(), 1, "[Error] " + notAsset.string() + ": expected a JSON object, got array\n"},
      {"inspect " + (m_dir / "missing.cbor").string(), 1, "[Error] " + (m_dir / "missing.cbor").string() + ": cannot open file\n"},
      {"inspect", 2, "usage: zuv inspect FILE [--json]\n"},
      {"inspect a b", 2, "zuv inspect: one file at a time\nusage: zuv inspect FILE [--json]\n"},
      {"inspect --yaml x", 2, "zuv inspect: unknown option '--yaml'\nusage: zuv inspect FILE [--json]\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunZuv(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(run.out, c.output) << c.arguments;
  }
}

}  // namespace

namespace {

// The tool links the database: a pose database written by the game's own code reads as a registered
// type, in both encodings.
TEST(ZuvInspectDatabase, PoseDatabaseIsARegisteredType) {
  const fs::path dir = fs::temp_directory_path() / ("zuv_inspect_db_" + std::to_string(getpid()));
  fs::create_directories(dir);
  ZuvSamples::SyntheticDatabaseDesc layout;
  layout.poseCount = 50;
  auto data = ZuvSamples::MakeSyntheticDatabase(layout);
  for (const char* file : {"anim.json", "anim.cbor"}) {
    const fs::path path = dir / file;
    ASSERT_TRUE(engine::SaveAssetFile(*data, path));
    const RunResult run = RunZuv("inspect --json " + path.string());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["type"], "ZuvAnimData") << file;
    EXPECT_EQ(summary["registered"], true) << file;
  }
  fs::remove_all(dir);
}

}  // namespace
