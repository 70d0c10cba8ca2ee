// `zuv inspect` end to end: files written here with the sample asset types (which the tool does not
// link, so it describes them from their stored structure), in both encodings, as text and JSON.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_file.h"
#include "samples/demo/synthetic_database.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/engine/assets/sample_assets.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder and one sample database in memory. A test calls Save to write
// that object under a name, runs the tool on the returned path and compares the report with the
// object. Save needs SetUp to have run, because it writes into m_dir and dereferences m_db.
class ZuvInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and process id together keep tests that run in parallel processes out of each
    // other's folders, as in zuv_inspect_JsonSummaryDescribesStoredFields_4242.
    m_dir = fs::temp_directory_path() /
            ("zuv_inspect_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()));
    // Process ids are reused, so an earlier run may have left a folder of the same name. Removing
    // it first means a test sees only its own files; removing a path that does not exist is not an
    // error.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // The values expected below (31 fields, 3 poses, 4 tracks, the label and the start pose)
    // describe the object made here, so a change to the sample type or to this argument may need a
    // change to them.
    m_db = sample::MakeSampleDatabase(3);
    // No clip with this id is written to the folder, yet the tests expect exit code 0: a stored
    // reference with nothing behind it must not make inspect fail.
    m_db->m_mainClip.SetId(0xABCDEF);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Writes the database and returns the path as text, ready to append to a command line.
  // SaveAssetFile gets no format argument, so db.json and db.cbor differ by file name alone. The
  // check is EXPECT because ASSERT needs a function that returns void; after a failed save the
  // path is still returned.
  std::string Save(const std::string& name) {
    const fs::path path = m_dir / name;
    EXPECT_TRUE(engine::SaveAssetFile(*m_db, path));
    return path.string();
  }

  fs::path m_dir;
  std::unique_ptr<sample::SampleDatabase> m_db;
};

// One loop body serves both encodings, so the text summary may not depend on how the file is
// stored.
TEST_F(ZuvInspect, TextSummaryOfBothEncodings) {
  for (const char* file : {"db.json", "db.cbor"}) {
    const RunResult run = RunZuv("inspect " + Save(file));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("type: SampleDatabase (not registered here; fields as stored)\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("name: sample database\n"), std::string::npos) << run.out;
    // The id is compared with the one held in memory, which shows that it was read from the file
    // and not made anew on loading.
    EXPECT_NE(run.out.find("id:   " + engine::AssetIdToString(m_db->GetAssetId()) + "\n"), std::string::npos)
        << run.out;
    // The newline is part of the match, so a count such as 310 would not pass for 31.
    EXPECT_NE(run.out.find("fields: 31\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("m_startPoseId"), std::string::npos) << run.out;
  }
}

TEST_F(ZuvInspect, JsonSummaryDescribesStoredFields) {
  for (const char* file : {"db.json", "db.cbor"}) {
    const RunResult run = RunZuv("inspect --json " + Save(file));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The output has to be JSON and nothing else: parse throws on extra text, and the exception
    // fails the test.
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["type"], "SampleDatabase");
    EXPECT_EQ(summary["registered"], false);
    EXPECT_EQ(summary["id"], engine::AssetIdToString(m_db->GetAssetId()));
    // Fields are looked up by name, so their order in the report is free. Two fields with one name
    // would fall into a single entry, which makes the count of 31 below a count of distinct names.
    std::map<std::string, nlohmann::json> fields;
    for (const auto& field : summary["fields"]) fields[field["name"]] = field;
    ASSERT_EQ(fields.size(), 31u);
    EXPECT_EQ(fields["m_startPoseId"]["value"], 7) << file;
    EXPECT_EQ(fields["m_enabledFlag"]["value"], false) << file;
    // The label holds quotation marks and a non-ASCII letter, so it must come through escaping
    // unchanged twice: once in the asset file and once in the report.
    EXPECT_EQ(fields["m_label"]["value"], "walk \"set\" \u00e9") << file;
    EXPECT_EQ(fields["m_label"]["kind"], "string");
    // Lists are checked by length and kind, not by their contents.
    EXPECT_EQ(fields["m_poses"]["size"], 3);
    EXPECT_EQ(fields["m_tracks"]["size"], 4);
    EXPECT_EQ(fields["m_poses"]["kind"], "list");
    // CBOR keeps number vectors as typed arrays, so their element type is visible.
    EXPECT_EQ(fields["m_predictionTimes"]["kind"], std::string(file) == "db.cbor" ? "list<float>" : "list") << file;
    EXPECT_EQ(fields["m_predictionTimes"]["size"], 4);
  }
}

// Exit code 1 stands for an input that cannot be read as an asset, and 2 for a command line that
// is refused. The output is compared as a whole, so any change of wording in the tool has to be
// made here too.
TEST_F(ZuvInspect, BrokenFilesAndBadUsage) {
  const fs::path truncated = m_dir / "truncated.json";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // tool runs. It is 38 characters long, which is why the expected message reports the end of
  // input at column 39.
  std::ofstream(truncated) << R"({"type": "SampleDatabase", "fields": {)";
  const fs::path notAsset = m_dir / "list.json";
  // Well-formed JSON of the wrong shape: it passes the parser and must be refused for its
  // top-level array.
  std::ofstream(notAsset) << "[1, 2, 3]";
  // A named pipe with no writer: reading it would block for ever.
  const fs::path fifo = m_dir / "pipe.clip.json";
  // The name ends in .json, so the extension is acceptable and only the kind of file can be the
  // reason for refusal. Without the pipe that case would turn into one about a missing file, hence
  // ASSERT.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Every usage error ends with the usage, which has a line for --check too.
  const std::string kCheckUsage = "       zuv inspect --check FILE [--assets DIR]\n";
  // One command line with the exit code and the complete output it must give.
  struct Case {
    std::string arguments;
    int exitCode;
    std::string output;
  };
  // walk.bvh, a/Take.FBX and scene.glb are not created here. Getting code 2 and a pointer to
  // import, not "cannot open file", shows that the name is judged before the file is opened;
  // Take.FBX also shows that the case of the extension does not matter.
  const std::vector<Case> cases = {
      {"inspect " + truncated.string(), 1,
       "[Error] " + truncated.string() +
           ": invalid JSON: parse error at line 1, column 39: syntax error while parsing object key - unexpected end "
           "of input; expected string literal\n"},
      {"inspect " + notAsset.string(), 1, "[Error] " + notAsset.string() + ": expected a JSON object, got array\n"},
      {"inspect " + (m_dir / "missing.cbor").string(), 1,
       "[Error] " + (m_dir / "missing.cbor").string() + ": cannot open file: No such file or directory\n"},
      {"inspect " + m_dir.string(), 1, "[Error] " + m_dir.string() + ": is a folder, not a file\n"},
      {"inspect /dev/null", 1, "[Error] /dev/null: is a character device, not a regular file\n"},
      {"inspect " + fifo.string(), 1, "[Error] " + fifo.string() + ": is a named pipe (FIFO), not a regular file\n"},
      {"inspect --json " + notAsset.string(), 1,
       "[Error] " + notAsset.string() +
           ": expected a JSON object, got array\n{\n  \"errors\": [\n    \"expected a JSON object, got array\"\n  ],\n "
           " \"path\": \"" +
           notAsset.string() + "\"\n}\n"},
      // Source formats belong to import.
      {"inspect walk.bvh", 2,
       "zuv inspect: walk.bvh is a BVH file; inspect reads assets (.json, .cbor). zuv import takes BVH: zuv import "
       "walk.bvh --out DIR\n"},
      {"inspect a/Take.FBX", 2,
       "zuv inspect: a/Take.FBX is an FBX file; inspect reads assets (.json, .cbor). zuv import takes FBX: zuv import "
       "a/Take.FBX --out DIR\n"},
      {"inspect scene.glb --json", 2,
       "zuv inspect: scene.glb is a glTF file; inspect reads assets (.json, .cbor). zuv import takes glTF: zuv import "
       "scene.glb --out DIR\n"},
      {"inspect", 2, std::string("usage: zuv inspect FILE [--json]\n") + kCheckUsage},
      {"inspect a b", 2, "zuv inspect: one file at a time\nusage: zuv inspect FILE [--json]\n" + kCheckUsage},
      {"inspect --yaml x", 2, "zuv inspect: unknown option '--yaml'\nusage: zuv inspect FILE [--json]\n" + kCheckUsage},
  };
  for (const auto& c : cases) {
    const RunResult run = RunZuv(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    // Equality, not a search, also rules out extra lines. run.out holds both output streams: the
    // --json case expects the error line followed by the JSON object.
    EXPECT_EQ(run.out, c.output) << c.arguments;
  }
}

}  // namespace

namespace {

// The tool links the database: a pose database written by the game's own code reads as a registered
// type, in both encodings.
TEST(ZuvInspectDatabase, PoseDatabaseIsARegisteredType) {
  // There is no fixture here, so the test makes its own folder and removes it in its last
  // statement.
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
    // The counterpart of the fixture's tests, where the sample type must give false: here the type
    // is known to the tool.
    EXPECT_EQ(summary["registered"], true) << file;
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Valid assets of the types the tool registers, written by the engine's own code.
std::vector<uint8_t> ValidAssetJson(const std::string& type) {
  // A pointer to the base type lets the three branches share one write at the end.
  std::unique_ptr<engine::Asset> asset;
  // The last branch serves ZuvAnimData and takes every other name too, so a new type needs its own
  // branch before it.
  if (type == "AnimationClip") {
    asset = engine::CreateSyntheticClip("walk_forward");
  } else if (type == "Avatar") {
    auto avatar = std::make_unique<engine::AvatarAsset>("humanoid");
    avatar->SetAvatar(engine::CreateSyntheticHumanoid());
    asset = std::move(avatar);
  } else {
    ZuvSamples::SyntheticDatabaseDesc layout;
    // Twelve poses have ids 0 to 11. The broken-invariant cases rely on this: they set NextPoseId
    // to 12, the first id past the end, and expect "(12 poses)" in a message.
    layout.poseCount = 12;
    asset = ZuvSamples::MakeSyntheticDatabase(layout);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(engine::WriteAssetBytes(*asset, engine::EAssetFormat::Json, bytes, error)) << error;
  return bytes;
}

// The tool's stdout and stderr apart.
struct SplitRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the tool with stderr sent to errFile, then reads that file back before returning, so a
// caller may pass the same errFile for one run after another.
SplitRun RunZuvSplit(const std::string& arguments, const fs::path& errFile) {
  SplitRun result;
  // The shell sends stderr to the file, and the # turns whatever follows on the command line into
  // a comment, so nothing added after the arguments can redirect stderr again. What RunZuv
  // collects is then stdout alone.
  const RunResult run = RunZuv(arguments + " 2>" + errFile.string() + " #");
  result.exitCode = run.exitCode;
  result.out = run.out;
  std::ifstream in(errFile, std::ios::binary);
  // Copies the file byte by byte, line ends included. If it could not be opened, the result is an
  // empty string.
  result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

// A view, not a copy: the string must outlive the span and stay unchanged while it is in use, so
// pass a named string and not a temporary.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Fields that break an invariant of their type: each reads as a file, in both encodings, and is an
// invalid asset: exit 1, the problem on stderr, and in the "errors" array of --json.
TEST(ZuvInspectInvalid, BrokenInvariantsFailWithTheProblem) {
  const fs::path dir = fs::temp_directory_path() / ("zuv_inspect_invalid_" + std::to_string(getpid()));
  fs::create_directories(dir);
  using Json = nlohmann::json;
  // One kind of damage to a valid asset. The name also becomes the name of the two files written,
  // so it must be unique and fit for a file name.
  struct Case {
    const char* type;
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they work
    // only on the fields they are given.
    void (*damage)(Json& fields);
    std::string problem;
  };
  // Each entry breaks one rule only, because exactly one error is expected later. Values sit at
  // the edge where they can: a frame count of 0 is just below the minimum of 1, and a bone 1 with
  // parent 1 is just outside the rule that a parent comes before its child. Erasing one of the two
  // joints of pose 0 gives "1 joints for 2".
  const std::vector<Case> cases = {
      {"AnimationClip", "frames-1", [](Json& f) { f["m_frameCount"] = -1; }, "frame count -1 is below 1"},
      {"AnimationClip", "frames0", [](Json& f) { f["m_frameCount"] = 0; }, "frame count 0 is below 1"},
      {"AnimationClip", "fps0", [](Json& f) { f["m_frameRate"] = 0; }, "frame rate is not a positive number"},
      {"AnimationClip", "fps-30", [](Json& f) { f["m_frameRate"] = -30; }, "frame rate is not a positive number"},
      {"AnimationClip", "duplicate-track", [](Json& f) { f["m_tracks"].push_back(f["m_tracks"][1]); }, "appears twice"},
      {"AnimationClip", "unnamed-track", [](Json& f) { f["m_tracks"][0]["m_bone"] = ""; }, "track 0 names no bone"},
      {"AnimationClip", "zero-rotation",
       [](Json& f) {
         // Four zeros have length zero, so they cannot be normalised to a rotation. The number of
         // keys stays as it was.
         f["m_tracks"][0]["m_rotations"][0] = {0, 0, 0, 0};
       },
       "has an invalid rotation key"},
      {"AnimationClip", "extra-key",
       [](Json& f) {
         // The braced list becomes one JSON array, so this adds a single key, not four numbers.
         // The key has length one and is valid in itself; only the count is wrong.
         f["m_tracks"][0]["m_rotations"].push_back({0, 0, 0, 1});
       },
       "has a key count that is not 0, 1 or"},
      {"AnimationClip", "short-root", [](Json& f) { f["m_rootMotion"].erase(f["m_rootMotion"].size() - 1); },
       "root motion has"},
      {"Avatar", "parent-out-of-range", [](Json& f) { f["m_bones"][1]["m_parent"] = 99; },
       "has parent 99 not before it"},
      {"Avatar", "parent-self", [](Json& f) { f["m_bones"][1]["m_parent"] = 1; }, "has parent 1 not before it"},
      {"Avatar", "duplicate-bone", [](Json& f) { f["m_bones"][2]["m_name"] = f["m_bones"][1]["m_name"]; },
       "is used twice"},
      {"Avatar", "unnamed-bone", [](Json& f) { f["m_bones"][0]["m_name"] = ""; }, "bone 0 has no name"},
      {"Avatar", "human-bone-missing", [](Json& f) { f["m_humanBones"][0] = 500; },
       "maps to bone 500, which does not exist"},
      {"Avatar", "human-bone-twice", [](Json& f) { f["m_humanBones"][1] = f["m_humanBones"][0]; }, "both map to bone"},
      {"ZuvAnimData", "interval0", [](Json& f) { f["PoseInterval"] = 0; }, "PoseInterval is not a positive number"},
      {"ZuvAnimData", "start-1", [](Json& f) { f["StartPoseId"] = -1; }, "StartPoseId -1 is not a pose (12 poses)"},
      {"ZuvAnimData", "next-out", [](Json& f) { f["Poses"][3]["NextPoseId"] = 12; }, "pose 3 has NextPoseId 12"},
      {"ZuvAnimData", "pose-id", [](Json& f) { f["Poses"][1]["PoseId"] = 0; }, "pose 1 has PoseId 0"},
      {"ZuvAnimData", "joints", [](Json& f) { f["Poses"][0]["JointsData"].erase(0); }, "pose 0 has 1 joints for 2"},
      {"ZuvAnimData", "match-bone", [](Json& f) { f["MatchBones"][0] = 999; }, "MatchBones has bone 999"},
  };
  // The undamaged JSON of each type, parsed once and copied for each case.
  std::map<std::string, Json> valid;
  // The undamaged assets are checked first. If one were already invalid, the cases below could
  // find an error that their damage did not cause.
  for (const char* type : {"AnimationClip", "Avatar", "ZuvAnimData"}) {
    const std::vector<uint8_t> bytes = ValidAssetJson(type);
    valid[type] = Json::parse(bytes.begin(), bytes.end());
    const fs::path path = dir / (std::string(type) + ".json");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const RunResult run = RunZuv("inspect --json " + path.string());
    ASSERT_EQ(run.exitCode, 0) << "the undamaged " << type << " is valid: " << run.out;
    // A valid asset must still have the key, with an empty array: a missing key would compare as
    // null and fail.
    EXPECT_EQ(Json::parse(run.out)["errors"], Json::array()) << type;
  }
  for (const auto& c : cases) {
    // A copy, so that the damage of one case does not carry over into the next.
    Json root = valid[c.type];
    c.damage(root["fields"]);
    const std::string text = root.dump();
    std::string error;
    // The damage may break a rule of the type but not the reading of the file. The loaded object
    // is also the source of the CBOR file, so loading has to keep the bad value as it is, neither
    // refusing nor repairing it.
    const std::unique_ptr<engine::Asset> asset = engine::ReadAssetBytes(Bytes(text), engine::EAssetFormat::Json, error);
    ASSERT_NE(asset, nullptr) << c.name << " still reads: " << error;
    std::vector<uint8_t> cbor;
    ASSERT_TRUE(engine::WriteAssetBytes(*asset, engine::EAssetFormat::Cbor, cbor, error)) << c.name;
    const fs::path jsonPath = dir / (std::string(c.name) + ".json");
    const fs::path cborPath = dir / (std::string(c.name) + ".cbor");
    std::ofstream(jsonPath, std::ios::binary) << text;
    std::ofstream(cborPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(cbor.data()), static_cast<std::streamsize>(cbor.size()));
    for (const fs::path& path : {jsonPath, cborPath}) {
      // The expected start of stderr, for example "[Error] <dir>/fps0.cbor: invalid AnimationClip:
      // ".
      const std::string line = "[Error] " + path.string() + ": invalid " + c.type + ": ";
      const SplitRun textRun = RunZuvSplit("inspect " + path.string(), dir / "stderr.txt");
      EXPECT_EQ(textRun.exitCode, 1) << path;
      // The summary goes to stdout even though the asset is invalid and the exit code is 1.
      EXPECT_NE(textRun.out.find(std::string("type: ") + c.type + "\n"), std::string::npos)
          << "the summary still shows";
      // rfind with position 0 can match only at the very start, so this tests a prefix: nothing
      // may be printed to stderr before the error line.
      EXPECT_EQ(textRun.err.rfind(line, 0), 0u) << path << ": " << textRun.err;
      EXPECT_NE(textRun.err.find(c.problem), std::string::npos) << path << ": " << textRun.err;
      const SplitRun jsonRun = RunZuvSplit("inspect --json " + path.string(), dir / "stderr.txt");
      EXPECT_EQ(jsonRun.exitCode, 1) << path;
      // --json adds the errors to stdout but leaves stderr exactly as in text mode.
      EXPECT_EQ(jsonRun.err, textRun.err) << path;
      // With exceptions turned off, bad text gives a discarded value that is not an object, so the
      // next line can stop the test and print the output.
      const Json summary = Json::parse(jsonRun.out, nullptr, false);
      ASSERT_TRUE(summary.is_object()) << path << ": " << jsonRun.out;
      EXPECT_EQ(summary["type"], c.type) << path;
      // One broken rule must not set off follow-on errors. ASSERT also guards the access to
      // element 0 below.
      ASSERT_EQ(summary["errors"].size(), 1u) << path;
      EXPECT_NE(summary["errors"][0].get<std::string>().find(c.problem), std::string::npos)
          << path << ": " << summary["errors"];
    }
  }
  fs::remove_all(dir);
}

// The JSON form of the tool's own types: typed numbers and booleans, units in the keys, vectors as
// arrays and the bones as an array in hierarchy order.
TEST(ZuvInspectTyped, ClipAndAvatarDetailsAreTyped) {
  const fs::path dir = fs::temp_directory_path() / ("zuv_inspect_typed_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto clip = engine::CreateSyntheticClip("walk_forward");
  // The clip is stored as CBOR and the avatar as JSON, so this one test covers both encodings.
  ASSERT_TRUE(engine::SaveAssetFile(*clip, dir / "walk.clip.cbor"));
  engine::AvatarAsset avatar("humanoid");
  // Kept apart from the asset as the reference for the bone checks below.
  const engine::Avatar humanoid = engine::CreateSyntheticHumanoid();
  avatar.SetAvatar(humanoid);
  ASSERT_TRUE(engine::SaveAssetFile(avatar, dir / "humanoid.avatar.json"));

  const RunResult clipRun = RunZuv("inspect --json " + (dir / "walk.clip.cbor").string());
  ASSERT_EQ(clipRun.exitCode, 0) << clipRun.out;
  const nlohmann::json clipDetails = nlohmann::json::parse(clipRun.out)["details"];
  EXPECT_EQ(clipDetails["frames"], clip->FrameCount());
  EXPECT_TRUE(clipDetails["frames"].is_number_integer());
  EXPECT_TRUE(clipDetails["duration_s"].is_number_float());
  // Half a thousandth of tolerance leaves room for a value rounded to three decimals: 1.2344 shown
  // as 1.234 is off by 0.0004.
  EXPECT_NEAR(clipDetails["duration_s"].get<double>(), clip->GetLength(), 5e-4);
  EXPECT_EQ(clipDetails["frame_rate_fps"], clip->GetFrameRate());
  EXPECT_EQ(clipDetails["loop"], clip->IsLooping());
  ASSERT_TRUE(clipDetails["root_displacement_m"].is_array());
  EXPECT_EQ(clipDetails["root_displacement_m"].size(), 3u);
  // The array is in x, y, z order, so element 2 is compared with z.
  EXPECT_NEAR(clipDetails["root_displacement_m"][2].get<double>(), clip->GetRootDisplacement().z, 5e-4);

  const RunResult avatarRun = RunZuv("inspect --json " + (dir / "humanoid.avatar.json").string());
  ASSERT_EQ(avatarRun.exitCode, 0) << avatarRun.out;
  const nlohmann::json summary = nlohmann::json::parse(avatarRun.out);
  const nlohmann::json& details = summary["details"];
  EXPECT_EQ(details["human"], true);
  EXPECT_EQ(details["bone_count"], humanoid.GetSkeleton().BoneCount());
  const nlohmann::json& bones = details["bones"];
  ASSERT_EQ(bones.size(), static_cast<size_t>(humanoid.GetSkeleton().BoneCount()));
  // Depth first: every bone comes after its parent, and a bone's subtree follows it without a gap.
  std::vector<int> seen;
  // seen collects the skeleton indices of the bones passed so far, in report order.
  for (const auto& bone : bones) {
    const int parent = bone["parent"];
    // A negative parent marks a bone without one, which has nothing to be checked against.
    if (parent >= 0) {
      ASSERT_FALSE(seen.empty());
      // Example: with 0, 1, 2 seen, where 1 and 2 are children of 0, a next bone under 0 passes,
      // since 1 and 2 are both below 0. A next bone under 1 fails, because 2 is not in the subtree
      // of 1 and so splits it.
      const auto at = std::find(seen.begin(), seen.end(), parent);
      ASSERT_NE(at, seen.end()) << bone;
      // Everything after the parent is in the parent's subtree.
      for (auto it = at + 1; it != seen.end(); ++it)
        EXPECT_TRUE(humanoid.GetSkeleton().IsAncestorOrSelf(parent, *it)) << bone;
    }
    // Added after the checks, so a bone that names itself as parent is not found and fails.
    seen.push_back(bone["index"]);
    // The index refers to the skeleton, while the array is ordered by hierarchy, so the path is
    // looked up by index and not by position in the array.
    EXPECT_EQ(bone["path"], humanoid.GetSkeleton().GetPath(bone["index"]));
  }
  EXPECT_EQ(bones[0]["name"], "Hips");
  EXPECT_EQ(bones[0]["human"], "Hips");
  fs::remove_all(dir);
}

// Every subcommand answers --help with its usage line (exit 0, nothing run); zuv --help lists every
// command with its options.
TEST(ZuvHelp, EveryCommandAnswersHelp) {
  // Each command is tried with both spellings of the flag, and the usage line must be the first
  // thing printed.
  for (const char* command : {"inspect", "import", "demo"}) {
    for (const char* flag : {"--help", "-h"}) {
      const RunResult run = RunZuv(std::string(command) + " " + flag);
      EXPECT_EQ(run.exitCode, 0) << command << " " << flag << ": " << run.out;
      EXPECT_EQ(run.out.rfind(std::string("usage: zuv ") + command, 0), 0u) << run.out;
    }
  }
  // x.json is not created, so the option list can appear only if --help is honoured even after a
  // file argument.
  const RunResult inspect = RunZuv("inspect x.json --help");
  EXPECT_NE(inspect.out.find("  --json "), std::string::npos) << inspect.out;
  const RunResult demo = RunZuv("demo --help");
  EXPECT_NE(demo.out.find("  --frames N "), std::string::npos) << demo.out;
  EXPECT_EQ(demo.out.find("frames at 1/60 s\n"), std::string::npos) << "the demo did not run: " << demo.out;

  const RunResult all = RunZuv("--help");
  EXPECT_EQ(all.exitCode, 0);
  // The spaces around the option names tie the match to the option list: "  --json " does not
  // match the "[--json]" of a usage line.
  for (const char* text :
       {"inspect FILE [--json]", "  --json ", "demo [--frames N]", "  --frames N ", "import FILE...", "--out DIR"})
    EXPECT_NE(all.out.find(text), std::string::npos) << text << " in\n" << all.out;
}

}  // namespace
