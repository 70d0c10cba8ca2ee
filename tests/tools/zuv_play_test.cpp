// zuv play and zuv demo --capture draw: they run in a hidden window (Xvfb in CI) and skip without a
// display outside CI.

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/window/window.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

#define ZUV_REQUIRE_DISPLAY()                                                   \
  do {                                                                          \
    if (!::engine::Window::DisplayAvailable()) {                                \
      if (std::getenv("CI")) FAIL() << "no display for an OpenGL 3.3 context"; \
      GTEST_SKIP() << "no display for an OpenGL 3.3 context";                   \
    }                                                                           \
  } while (0)

class ZuvDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zuv-play-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ZuvDrawingTest, PlayRunsTheDefaultSceneForTheFramesAsked) {
  ZUV_REQUIRE_DISPLAY();
  // Its settings file goes to the test's folder, not the user's.
  const RunResult run = RunZuv("play --hidden --frames 12 --characters 3 --stats", "XDG_CONFIG_HOME=" + dir.string());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("zuv play: 12 frames, 3 characters"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("stats: frame "), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(dir / "zuv" / "settings.json"));
}

TEST_F(ZuvDrawingTest, PlayRefusesBadArguments) {
  const RunResult bad = RunZuv("play --characters 101");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.out.find("--characters needs a whole number from 1 to 100, got '101'"), std::string::npos) << bad.out;
  const RunResult help = RunZuv("play --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: zuv play"), std::string::npos);
}

TEST_F(ZuvDrawingTest, DemoCaptureWritesEveryNthFrameAsPng) {
  ZUV_REQUIRE_DISPLAY();
  const RunResult run = RunZuv("demo --frames 25 --capture " + (dir / "frames").string() + " --every 10");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("captured 2 frames to"), std::string::npos) << run.out;
  for (const char* name : {"frame_000010.png", "frame_000020.png"}) {
    const fs::path file = dir / "frames" / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_GT(fs::file_size(file), 10'000u);  // a real picture, not an empty one
  }
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame_000025.png"));
  EXPECT_EQ(RunZuv("demo --frames 5 --capture " + dir.string() + " --every 0").exitCode, 2);
}

}  // namespace
