// `zuv import` end to end: a small BVH written here becomes an avatar and a clip asset, which
// `zuv inspect` then reads with their details; a broken file fails with its one error line.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Hips walk 1 unit per frame along +z; the knee bends 10 degrees a frame.
std::string WalkBvh(int frames) {
  std::string text =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "  JOINT LeftUpLeg\n  {\n    OFFSET -1 0 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    JOINT LeftLeg\n    {\n      OFFSET 0 -4 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "      End Site\n      {\n        OFFSET 0 -4 0\n      }\n    }\n  }\n}\n";
  text += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
  for (int f = 0; f < frames; ++f)
    text += "0 9 " + std::to_string(f) + " 0 0 0  0 0 0  0 " + std::to_string(10 * f) + " 0\n";
  return text;
}

class ZuvImport : public ::testing::Test {
 protected:
  void SetUp() override {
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
  const RunResult import = RunZuv("import " + (m_dir / "walk.bvh").string() + " --out " + out.string() + " --scale 0.1");
  ASSERT_EQ(import.exitCode, 0) << import.out;
  EXPECT_NE(import.out.find("Motion: 0.400 s, 5 frames at 10 fps, root displacement 0.400 m"), std::string::npos)
      << import.out;

  const RunResult avatar = RunZuv("inspect " + (out / "walk.avatar.json").string());
  ASSERT_EQ(avatar.exitCode, 0) << avatar.out;
  EXPECT_NE(avatar.out.find("type: Avatar\n"), std::string::npos) << avatar.out;
  EXPECT_NE(avatar.out.find("bones: 3"), std::string::npos) << avatar.out;
  EXPECT_NE(avatar.out.find("bone 2: Hips/LeftUpLeg/LeftLeg"), std::string::npos) << avatar.out;

  const RunResult clip = RunZuv("inspect " + (out / "walk@Motion.clip.json").string());
  ASSERT_EQ(clip.exitCode, 0) << clip.out;
  EXPECT_NE(clip.out.find("type: AnimationClip\n"), std::string::npos) << clip.out;
  EXPECT_NE(clip.out.find("frames: 5"), std::string::npos) << clip.out;
  EXPECT_NE(clip.out.find("root displacement: (0.000, 0.000, 0.400) m, 0.400 m"), std::string::npos) << clip.out;
}

TEST_F(ZuvImport, BrokenFileFailsWithItsErrorLineAndWritesNothing) {
  const std::string good = WalkBvh(5);
  std::ofstream(m_dir / "cut.bvh") << good.substr(0, good.size() - 30);
  const fs::path out = m_dir / "out";
  const RunResult run = RunZuv("import " + (m_dir / "cut.bvh").string() + " --out " + out.string());
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("[Error] " + (m_dir / "cut.bvh").string() + ": truncated motion data"), std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(out / "cut.avatar.json"));
}

}  // namespace
