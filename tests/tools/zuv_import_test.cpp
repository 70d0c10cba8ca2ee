// `zuv import` end to end: a small BVH written here becomes an avatar and a clip asset, which
// `zuv inspect` then reads with their details; a broken file fails with its one error line; output
// names never collide, re-imports keep ids, and hostile files end in an error line, never a crash.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/engine/import/import_test_files.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Hips walk 1 unit per frame along +z; the knee bends 10 degrees a frame.
std::string WalkBvh(int frames) {
  // Hips have six channels and the two joints three each, so a motion row needs 6 + 3 + 3 = 12
  // numbers. The End Site closes the chain without adding a bone, which leaves 3 bones.
  std::string text =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
      "Yrotation\n"
      "  JOINT LeftUpLeg\n  {\n    OFFSET -1 0 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    JOINT LeftLeg\n    {\n      OFFSET 0 -4 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "      End Site\n      {\n        OFFSET 0 -4 0\n      }\n    }\n  }\n}\n";
  // A frame time of 0.1 s is 10 fps. The length counts the steps between frames, so 5 frames last
  // 4 * 0.1 = 0.4 s.
  text += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
  // The values follow the channel order: hip position, hip rotation, upper leg, then the knee with
  // its angle in Xrotation. Frame 2 reads 0 9 2, 0 0 0, 0 0 0, 0 20 0.
  for (int f = 0; f < frames; ++f)
    text += "0 9 " + std::to_string(f) + " 0 0 0  0 0 0  0 " + std::to_string(10 * f) + " 0\n";
  return text;
}

class ZuvImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id alone is enough here: tests in one process run one after another, and each
    // starts by clearing the folder.
    m_dir = fs::temp_directory_path() / ("zuv_import_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(ZuvImport, BvhBecomesAvatarAndClipThatInspectReads) {
  std::ofstream(m_dir / "walk.bvh") << WalkBvh(5);
  const fs::path out = m_dir / "out";
  const RunResult import =
      RunZuv("import " + (m_dir / "walk.bvh").string() + " --out " + out.string() + " --scale 0.1");
  ASSERT_EQ(import.exitCode, 0) << import.out;
  // Five frames move the hips from z = 0 to z = 4 units, and --scale 0.1 turns that into 0.4 m.
  EXPECT_NE(import.out.find("Motion: 0.400 s, 5 frames at 10 fps, root displacement 0.400 m"), std::string::npos)
      << import.out;

  const RunResult avatar = RunZuv("inspect " + (out / "walk.avatar.json").string());
  ASSERT_EQ(avatar.exitCode, 0) << avatar.out;
  EXPECT_NE(avatar.out.find("type: Avatar\n"), std::string::npos) << avatar.out;
  EXPECT_NE(avatar.out.find("bones: 3"), std::string::npos) << avatar.out;
  EXPECT_NE(avatar.out.find("bone 2: Hips/LeftUpLeg/LeftLeg"), std::string::npos) << avatar.out;

  // Clip files are named after the input's stem, an '@' and the clip's name; the take of a BVH is
  // called Motion.
  const RunResult clip = RunZuv("inspect " + (out / "walk@Motion.clip.json").string());
  ASSERT_EQ(clip.exitCode, 0) << clip.out;
  EXPECT_NE(clip.out.find("type: AnimationClip\n"), std::string::npos) << clip.out;
  EXPECT_NE(clip.out.find("frames: 5"), std::string::npos) << clip.out;
  // The distance stays on z, so the import keeps the walk's direction as well as its length.
  EXPECT_NE(clip.out.find("root displacement: (0.000, 0.000, 0.400) m, 0.400 m"), std::string::npos) << clip.out;
}

TEST_F(ZuvImport, BrokenFileFailsWithItsErrorLineAndWritesNothing) {
  const std::string good = WalkBvh(5);
  // The last row takes 27 characters with its line break. Cutting 30 removes it and also the final
  // value of the row before, while the header still promises 5 frames.
  std::ofstream(m_dir / "cut.bvh") << good.substr(0, good.size() - 30);
  const fs::path out = m_dir / "out";
  const RunResult run = RunZuv("import " + (m_dir / "cut.bvh").string() + " --out " + out.string());
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("[Error] " + (m_dir / "cut.bvh").string() + ": truncated motion data"), std::string::npos)
      << run.out;
  // The skeleton before the cut is intact, yet no avatar may be written from a file whose motion
  // is broken.
  EXPECT_FALSE(fs::exists(out / "cut.avatar.json"));
}

// Lists one folder without its subfolders, as a set, so the order in which the system returns the
// entries does not matter. The folder must exist, or the iterator throws.
std::set<std::string> Files(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The "id" an asset file states (JSON files only).
std::string JsonId(const fs::path& file) {
  // A plain text search instead of a parse. It returns an empty string if the file is missing or
  // has no such key, so callers that compare ids must first rule out empty ones.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::string key = "\"id\": \"";
  const size_t at = s.find(key);
  // Takes the 16 characters after the key's opening quote.
  return at == std::string::npos ? std::string() : s.substr(at + key.size(), 16);
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Two inputs whose outputs share names stop the import before anything is written, naming both.
TEST_F(ZuvImport, InputsWithOneStemAreRefusedBeforeAnythingIsWritten) {
  fs::create_directories(m_dir / "a");
  fs::create_directories(m_dir / "b");
  // run.bvh clashes with nothing and goes first on the command line. If the tool wrote as it went,
  // the output of this file would show up before the clash was found.
  for (const char* f : {"a/walk.bvh", "b/walk.bvh", "a/run.bvh"}) std::ofstream(m_dir / f) << WalkBvh(3);
  std::ofstream(m_dir / "a/Walk.fbx") << ImportTestFiles::AsciiFbx();
  const fs::path out = m_dir / "out";
  // The second pair differs in letter case and extension, and still has to clash: Walk.fbx and
  // walk.bvh would give names that differ just in case.
  const struct { std::string second; } cases[] = {{(m_dir / "b/walk.bvh").string()}, {(m_dir / "a/Walk.fbx").string()}};
  for (const auto& c : cases) {
    const RunResult run = RunZuv("import " + (m_dir / "a/run.bvh").string() + " " + (m_dir / "a/walk.bvh").string() +
                                 " " + c.second + " --out " + out.string());
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("[Error] " + (m_dir / "a/walk.bvh").string() + " and " + c.second + " would both write"),
              std::string::npos)
        << run.out;
    // Not even the output folder may be created. Both cases use the same path, so the second
    // relies on the first having left nothing.
    EXPECT_FALSE(fs::exists(out)) << run.out;
  }
  // The same file twice is imported once.
  const RunResult twice = RunZuv("import " + (m_dir / "a/walk.bvh").string() + " " +
                                 (m_dir / "a/../a/walk.bvh").string() + " --out " + out.string());
  EXPECT_EQ(twice.exitCode, 0) << twice.out;
  EXPECT_NE(twice.out.find("imported once"), std::string::npos) << twice.out;
}

// Clip names that clean to one file name each get their own file, with a warning.
TEST_F(ZuvImport, ClipNamesThatCleanAlikeGetTheirOwnFiles) {
  // The first three names all become Walk_1. walk_1 differs from them just in case but still gets
  // a number, so that the files stay apart where case is ignored. Run clashes with nothing and
  // keeps its plain name.
  std::ofstream(m_dir / "moves.gltf") << ImportTestFiles::SmallGltf({"Walk.1", "Walk 1", "Walk_1", "walk_1", "Run"});
  const fs::path out = m_dir / "out";
  const RunResult run = RunZuv("import " + (m_dir / "moves.gltf").string() + " --out " + out.string());
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("5 clips"), std::string::npos) << run.out;
  // Compares the complete folder, so a leftover or an extra file fails the test as well as a
  // missing one.
  EXPECT_EQ(Files(out),
            (std::set<std::string>{"moves.avatar.json", "moves@Walk_1.clip.json", "moves@Walk_1_2.clip.json",
                                   "moves@Walk_1_3.clip.json", "moves@walk_1_4.clip.json", "moves@Run.clip.json"}));
  EXPECT_NE(run.out.find("[Warning] " + (m_dir / "moves.gltf").string() +
                         ": clips 'Walk.1' and 'Walk 1' clean to the same file name; 'Walk 1' is written as "
                         "moves@Walk_1_2.clip.json"),
            std::string::npos)
      << run.out;
  // Cleaning affects the file name alone; the clip inside keeps the name 'Walk 1'.
  const RunResult inspect = RunZuv("inspect " + (out / "moves@Walk_1_2.clip.json").string());
  EXPECT_NE(inspect.out.find("name: Walk 1"), std::string::npos) << inspect.out;
}

// A re-import replaces its assets in place with their ids, drops the clip's copy in the other format,
// and leaves everything else in the folder alone.
TEST_F(ZuvImport, ReimportKeepsIdsAndTouchesNothingElse) {
  const fs::path input = m_dir / "walk.bvh";
  const fs::path out = m_dir / "out";
  std::ofstream(input) << WalkBvh(5);
  ASSERT_EQ(RunZuv("import " + input.string() + " --out " + out.string()).exitCode, 0);
  // Both ids must be read before the next import replaces the files.
  const std::string avatarId = JsonId(out / "walk.avatar.json");
  const std::string clipId = JsonId(out / "walk@Motion.clip.json");
  // JsonId returns an empty string on failure, and two empty strings would compare equal further
  // down without proving anything.
  ASSERT_FALSE(avatarId.empty());
  ASSERT_FALSE(clipId.empty());
  // Two bystanders: a file unrelated to assets, and one whose name looks like a clip's but belongs
  // to no 'walk' output. Both must survive the imports below.
  std::ofstream(out / "notes.txt") << "mine";
  std::ofstream(out / "run@Motion.clip.json") << "not an asset";

  // Longer take: written as CBOR now, with the same id; the JSON copy goes.
  std::ofstream(input) << WalkBvh(4000);
  const RunResult again = RunZuv("import " + input.string() + " --out " + out.string());
  ASSERT_EQ(again.exitCode, 0) << again.out;
  // The .clip.json copy must be gone: two files with the same id would otherwise describe
  // different takes.
  EXPECT_EQ(Files(out),
            (std::set<std::string>{"walk.avatar.json", "walk@Motion.clip.cbor", "notes.txt", "run@Motion.clip.json"}));
  EXPECT_EQ(JsonId(out / "walk.avatar.json"), avatarId);
  // JsonId searches JSON text and does not fit a CBOR file, so the id is read through inspect.
  const RunResult inspect = RunZuv("inspect " + (out / "walk@Motion.clip.cbor").string());
  EXPECT_NE(inspect.out.find("id:   " + clipId), std::string::npos) << inspect.out;
  EXPECT_NE(inspect.out.find("frames: 4000"), std::string::npos) << inspect.out;

  // And back to JSON, still the same id.
  std::ofstream(input) << WalkBvh(5);
  ASSERT_EQ(RunZuv("import " + input.string() + " --out " + out.string()).exitCode, 0);
  // The clean-up works in the other direction too: now the CBOR copy is the one that goes.
  EXPECT_EQ(Files(out),
            (std::set<std::string>{"walk.avatar.json", "walk@Motion.clip.json", "notes.txt", "run@Motion.clip.json"}));
  EXPECT_EQ(JsonId(out / "walk@Motion.clip.json"), clipId);

  // Something at an output name that is not this import's asset is never overwritten.
  std::ofstream(m_dir / "run.bvh") << WalkBvh(3);
  const RunResult blocked = RunZuv("import " + (m_dir / "run.bvh").string() + " --out " + out.string());
  EXPECT_EQ(blocked.exitCode, 1) << blocked.out;
  EXPECT_NE(blocked.out.find((out / "run@Motion.clip.json").string() + ": exists and is not a readable asset"),
            std::string::npos)
      << blocked.out;
  // The avatar's own name was free. Its absence shows that the output names are checked before the
  // first file is written.
  EXPECT_FALSE(fs::exists(out / "run.avatar.json"));
  std::ifstream kept(out / "run@Motion.clip.json");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not an asset");
}

TEST_F(ZuvImport, OptionsAndErrorsSayWhy) {
  std::ofstream(m_dir / "walk.bvh") << WalkBvh(3);
  const std::string walk = (m_dir / "walk.bvh").string();
  const RunResult help = RunZuv("import --help");
  EXPECT_EQ(help.exitCode, 0) << help.out;
  EXPECT_NE(help.out.find("usage: zuv import FILE... --out DIR"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--mapping F.json"), std::string::npos) << help.out;
  // Exit code 2 stands for a bad or missing option, 1 for a folder that cannot be made, as
  // walk.bvh/sub has a regular file as its parent. The last case succeeds: the three bones match
  // Hips and the left upper and lower leg, and the message lists the 12 that remain.
  const struct {
    std::string arguments;
    int exitCode;
    std::string text;
  } cases[] = {
      {walk + " --out " + (m_dir / "o").string() + " --scale 1e-50", 2,
       "zuv import: --scale 1e-50: below the smallest supported scale 1e-6"},
      {walk + " --out " + (m_dir / "o").string() + " --scale 1e9", 2,
       "zuv import: --scale 1e9: above the largest supported scale 1e6"},
      {walk + " --out " + (m_dir / "o").string() + " --scale abc", 2, "zuv import: --scale abc: not a number"},
      {walk + " --out " + (m_dir / "walk.bvh/sub").string(), 1,
       (m_dir / "walk.bvh/sub").string() + ": cannot create the output folder: Not a directory"},
      {walk, 2, "zuv import: no --out folder"},
      // A generic skeleton says which required bones it lacks.
      {walk + " --out " + (m_dir / "o").string(), 0,
       "3 bones (generic; missing required bones: RightUpperLeg, RightLowerLeg, LeftFoot, RightFoot, Spine, Head, "
       "LeftUpperArm, RightUpperArm, LeftLowerArm, RightLowerArm, LeftHand, RightHand)"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunZuv("import " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.arguments << "\n" << run.out;
  }
  // A nonsense mapping is refused with the offending bones named.
  std::ofstream(m_dir / "map.json") << R"({"bones": {"LeftUpperLeg": "LeftLeg", "LeftLowerLeg": "Hips"}})";
  const RunResult mapped =
      RunZuv("import " + walk + " --out " + (m_dir / "o").string() + " --mapping " + (m_dir / "map.json").string());
  EXPECT_EQ(mapped.exitCode, 1) << mapped.out;
  EXPECT_NE(mapped.out.find(
                "mapping: the mapped bones break the humanoid hierarchy: Hips and LeftLowerLeg both map to 'Hips'"),
            std::string::npos)
      << mapped.out;

  // A write that fails says why (here the file's temporary name is taken by a folder).
  fs::create_directories(m_dir / "blocked" / "walk.avatar.json.tmp");
  const RunResult failed = RunZuv("import " + walk + " --out " + (m_dir / "blocked").string());
  EXPECT_EQ(failed.exitCode, 1) << failed.out;
  EXPECT_NE(failed.out.find("[Error] cannot write file " + (m_dir / "blocked/walk.avatar.json").string() +
                            ": Is a directory"),
            std::string::npos)
      << failed.out;

  // Root may write despite the permission bits, so the denial could not be seen. The skip leaves
  // the test here, which is why this part comes last.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  const fs::path locked = m_dir / "locked";
  fs::create_directories(locked);
  // Read and execute let the folder be listed and entered, but without write permission no file
  // can be created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const RunResult denied = RunZuv("import " + walk + " --out " + locked.string());
  // Restored before the checks, so TearDown finds a folder it can remove whatever they report.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(denied.exitCode, 1) << denied.out;
  EXPECT_NE(denied.out.find("cannot write file " + (locked / "walk.avatar.json").string() + ": Permission denied"),
            std::string::npos)
      << denied.out;
}

// Files that used to crash or hang the parser end with one error line and exit code 1.
TEST_F(ZuvImport, HostileFilesEndInAnErrorLine) {
  // Two separate shapes, each changed in one field, so that each file tests one problem: 10000
  // scopes inside each other, and the largest int64_t as a key time, where adding anything
  // positive overflows.
  ImportTestFiles::FbxShape nested, time;
  nested.nestedScopes = 10000;
  time.keyTime = INT64_MAX;
  std::ofstream(m_dir / "nested.fbx") << ImportTestFiles::AsciiFbx(nested);
  std::ofstream(m_dir / "time.fbx") << ImportTestFiles::AsciiFbx(time);
  // The second argument is the buffer's path, which here climbs out of the folder that holds the
  // glTF file.
  std::ofstream(m_dir / "escape.gltf") << ImportTestFiles::SmallGltf({"Walk"}, "../../../../etc/passwd");
  // Opening a named pipe for reading normally blocks until a writer appears, and none does here. A
  // reader that opened it like a regular file would hang the test.
  ASSERT_EQ(::mkfifo((m_dir / "pipe.bin").c_str(), 0600), 0);
  std::ofstream(m_dir / "pipe.gltf") << ImportTestFiles::SmallGltf({"Walk"}, "pipe.bin");
  // The pipe is tried both ways: through pipe.gltf, which refers to it, and as an input of its
  // own.
  for (const char* name : {"nested.fbx", "time.fbx", "escape.gltf", "pipe.gltf", "pipe.bin"}) {
    const std::string file = (m_dir / name).string();
    const RunResult run = RunZuv("import " + Quote(file) + " --out " + (m_dir / "out").string());
    EXPECT_EQ(run.exitCode, 1) << name << "\n" << run.out;
    // rfind with position 0 can match only at the very start, so nothing may be printed before the
    // error.
    EXPECT_EQ(run.out.rfind("[Error] " + file + ": ", 0), 0u) << run.out;
    // Exactly one line break means one line in all, with no warnings or follow-up errors around
    // it.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
}

}  // namespace
