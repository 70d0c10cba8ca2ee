// The demo end to end with foot IK: planted feet on the stone ramp and the wooden steps, footsteps
// that alternate while walking, one sound per footstep heard in the written mix, and the three
// generated footstep sounds as files.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "samples/demo/demo_scene.h"
#include "samples/demo/footstep_sounds.h"

namespace {

// Sound onsets: the 5 ms peak envelope rising above `threshold` after at least 100 ms below a tenth
// of it.
int CountOnsets(const engine::AudioClip& mix, float threshold) {
  const std::vector<float>& samples = mix.GetSamples();
  const int channels = mix.GetChannels();
  const auto window = static_cast<size_t>(mix.GetFrequency() / 200);
  const size_t quietNeeded = 20;  // windows of 5 ms
  size_t quiet = quietNeeded;
  int onsets = 0;
  for (size_t start = 0; start + window <= samples.size() / static_cast<size_t>(channels); start += window) {
    float peak = 0.0f;
    for (size_t i = start * static_cast<size_t>(channels); i < (start + window) * static_cast<size_t>(channels); ++i)
      peak = std::max(peak, std::abs(samples[i]));
    if (peak > threshold && quiet >= quietNeeded) ++onsets;
    quiet = peak < 0.1f * threshold ? quiet + 1 : 0;
  }
  return onsets;
}

std::filesystem::path TempDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(DemoFeet, PlantedFeetStayOnTheRampAndStepsFootstepsAlternateAndEachIsHeardOnce) {
  const auto dir = TempDir("zuv_demo_feet_");
  const std::string wav = (dir / "mix.wav").string();
  ZuvSamples::DemoOptions options;
  options.audioPath = wav;
  const ZuvSamples::DemoSummary s = ZuvSamples::RunDemoScene(options);

  // Planted feet on the tagged surfaces stay within 1 cm of them.
  EXPECT_GT(s.plantedSamplesOnSteps, 30);
  EXPECT_LE(s.plantedGapMaxOnSteps, 1.0);

  // Footsteps: on the ramp and the steps, alternating while the hero walks.
  int footsteps = 0;
  for (const auto& [tag, count] : s.footstepsByTag) footsteps += count;
  EXPECT_GE(footsteps, 4);
  EXPECT_GT(s.footstepsByTag.count("Wood") + s.footstepsByTag.count("Stone"), 0u);
  size_t walking = 0;
  for (size_t i = 1; i < s.footstepSides.size(); ++i) {
    const char a = s.footstepSides[i - 1], b = s.footstepSides[i];
    if (a == '.' || b == '.') continue;
    ++walking;
    EXPECT_NE(a, b) << s.footstepSides;
  }
  EXPECT_GE(walking, 3u);

  // One sound per footstep, and one onset per sound in the written mix.
  EXPECT_EQ(s.soundsPlayed, footsteps);
  ASSERT_TRUE(s.audioWritten);
  auto mix = engine::AudioClip::Load(wav);
  ASSERT_TRUE(mix);
  EXPECT_EQ(mix->GetChannels(), 2);
  EXPECT_NEAR(mix->GetLength(), static_cast<float>(s.frames) / 60.0f, 0.01f);
  EXPECT_EQ(CountOnsets(*mix, 0.05f), footsteps);
  std::filesystem::remove_all(dir);
}

TEST(DemoFeet, FootIKReducesSkateAndPenetration) {
  const ZuvSamples::DemoSummary with = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{});
  const ZuvSamples::DemoSummary without = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.footIK = false});
  EXPECT_TRUE(with.footIK);
  EXPECT_FALSE(without.footIK);
  // Planted feet are told by the same band over the height the feet stand at in each run, so
  // level ground counts alike and the difference is the uneven ground's.
  EXPECT_LT(with.footSkate, without.footSkate);
  EXPECT_LT(with.footPenetrationMax, without.footPenetrationMax);
  EXPECT_GT(without.footPenetrationMax, 15.0);  // the 0.2 m step reaches into the animated feet
  EXPECT_EQ(without.soundsPlayed, 0);
}

TEST(FootstepSounds, ThreeShortDistinctClipsWrittenAndReadBack) {
  const auto dir = TempDir("zuv_footstep_sounds_");
  ASSERT_TRUE(ZuvSamples::WriteFootstepSounds(dir.string()));
  for (const char* name : {"step_floor.wav", "step_wood.wav", "step_stone.wav"}) {
    SCOPED_TRACE(name);
    auto clip = engine::AudioClip::Load((dir / name).string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_NEAR(clip->GetLength(), 0.07f, 0.001f);
    EXPECT_LT(std::filesystem::file_size(dir / name), 8000u);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
