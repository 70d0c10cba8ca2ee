// Audio on the offline mixer: clips through libsndfile, distance attenuation and spatial blend as
// heard in the rendered output, one-shot overlap and stop.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

// Builds a mono 440 Hz tone. With the defaults, half a second gives 24000 samples, one per frame.
std::shared_ptr<AudioClip> Sine(float seconds, float amplitude = 0.5f, int rate = 48000) {
  std::vector<float> samples(static_cast<size_t>(seconds * static_cast<float>(rate)));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = amplitude *
                 std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / static_cast<float>(rate));
  return AudioClip::FromSamples("sine", std::move(samples), 1, rate);
}

// RMS of both channels over [from, to) seconds of the recording.
double Rms(const std::vector<float>& recording, double from, double to) {
  const auto rate = static_cast<double>(AudioSystem::SampleRate());
  // Multiplied by the channel count after the cast to a whole frame, so the window starts on a
  // frame boundary and not in the middle of a left/right pair.
  const auto begin = static_cast<size_t>(from * rate) * AudioSystem::kChannels;
  // Clamped to what was recorded. If the window lies past the end, `end` is not above `begin` and
  // the result is 0 instead of a division by zero.
  const size_t end = std::min(recording.size(), static_cast<size_t>(to * rate) * AudioSystem::kChannels);
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(recording[i]) * recording[i];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

class OfflineAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The offline output needs no sound device: the mix advances with world.Tick and can be read
    // back as samples.
    ASSERT_TRUE(AudioSystem::Open({.output = engine::EAudioOutput::Offline}));
    ASSERT_TRUE(AudioSystem::IsOffline());
    auto& listener = world.CreateGameObject("Listener");
    listener.AddComponent<engine::AudioListener>();
    auto& object = world.CreateGameObject("Source");
    source = object.AddComponent<AudioSource>();
    AudioSystem::StartRecording();
  }
  // Runs before the fixture's members are destroyed, so the audio system closes while `world` and
  // its source still exist.
  void TearDown() override { AudioSystem::Close(); }

  // Plays `clip` once with the given set-up `distance` m straight ahead and returns the RMS heard
  // between 0.1 and 0.3 s.
  double Heard(float blend, float distance, float minDistance = 1.0f, float maxDistance = 10.0f) {
    source->GetTransform()->SetPosition({0.0f, 0.0f, distance});
    source->SetSpatialBlend(blend);
    source->SetMinDistance(minDistance);
    source->SetMaxDistance(maxDistance);
    // Starts a new recording, so the window read below is measured from this one-shot and not from
    // an earlier call.
    AudioSystem::StartRecording();
    source->PlayOneShot(clip);
    // 24 ticks of 1/60 s are 0.4 s. That covers the window up to 0.3 s, while the 0.5 s clip is
    // still sounding throughout.
    for (int i = 0; i < 24; ++i) world.Tick(1.0f / 60.0f);
    // The clip has about 0.1 s left here; without the stop it would leak into the next
    // measurement.
    source->Stop();
    return Rms(AudioSystem::Recording(), 0.1, 0.3);
  }

  engine::World world;
  AudioSource* source = nullptr;
  std::shared_ptr<AudioClip> clip = Sine(0.5f);
};

TEST_F(OfflineAudio, AttenuationAndBlendFollowDistanceAndWeights) {
  // The reference level, taken at 0.5 m, inside the minimum distance of 1 m. Dividing by it
  // cancels the clip's amplitude and whatever constant gain the mixer applies.
  const double full = Heard(1.0f, 0.5f);
  // Guards the division below: a silent reference would make the ratios meaningless.
  ASSERT_GT(full, 0.05);
  struct Case {
    float blend, distance;
    double gain;  // expected, relative to a fully positioned source inside its minimum distance
  };
  // The positioned gain falls in a straight line, 1 - (distance - 1) / (10 - 1): 5.5 m gives 1 -
  // 4.5/9 = 0.5 and 8.2 m gives 1 - 7.2/9 = 0.2. The blend then mixes that with an unattenuated
  // share, so blend 0.25 at 5.5 m gives 0.75 + 0.25 * 0.5 = 0.875.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0},  // at the minimum distance
      {1.0f, 5.5f, 0.5},  // half way from minimum to maximum
      {1.0f, 8.2f, 0.2},
      {1.0f, 10.0f, 0.0},  // at the maximum
      {1.0f, 25.0f, 0.0},  // beyond it
      {0.0f, 25.0f, 1.0},  // not positioned: heard in full anywhere
      {0.5f, 25.0f, 0.5},  // half of each: only the listener-relative half is heard
      {0.5f, 0.5f, 1.0},   // both halves at full gain
      {0.25f, 5.5f, 0.75 + 0.25 * 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("blend " + std::to_string(c.blend) + ", distance " + std::to_string(c.distance));
    EXPECT_NEAR(Heard(c.blend, c.distance) / full, c.gain, 0.02);
  }
}

TEST_F(OfflineAudio, OneShotsOverlapAndStopCutsThemAll) {
  // Not positioned, so distance plays no part in this test.
  source->SetSpatialBlend(0.0f);
  source->PlayOneShot(clip);
  world.Tick(1.0f / 60.0f);
  source->PlayOneShot(clip);
  // The second one-shot adds a voice instead of replacing the first, which started one tick
  // earlier.
  EXPECT_EQ(AudioSystem::VoicesPlaying(), 2);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->PlayCount(), 2);
  for (int i = 0; i < 6; ++i) world.Tick(1.0f / 60.0f);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  // Counted in samples over both channels, which makes it a direct index into the recording for
  // the silence check.
  const size_t stoppedAt = AudioSystem::Recording().size();
  for (int i = 0; i < 6; ++i) world.Tick(1.0f / 60.0f);
  const std::vector<float>& recording = AudioSystem::Recording();
  // 7 frames of sound, then silence; the recording follows the ticked time.
  EXPECT_NEAR(static_cast<double>(recording.size()) / AudioSystem::kChannels / AudioSystem::SampleRate(), 13.0 / 60.0,
              1e-4);
  double after = 0.0;
  for (size_t i = stoppedAt; i < recording.size(); ++i)
    after = std::max(after, static_cast<double>(std::abs(recording[i])));
  // Exactly zero, not merely quiet: Stop leaves no fade-out tail in later ticks.
  EXPECT_EQ(after, 0.0);
  EXPECT_EQ(AudioSystem::VoicesPlaying(), 0);
}

TEST_F(OfflineAudio, PlayRestartsItsClipWhileOneShotsContinueAndFinishedVoicesAreFreed) {
  source->SetClip(clip);
  source->Play();
  source->Play();
  source->PlayOneShot(clip);
  // The second Play replaces the voice of the first, and the one-shot adds its own: two voices
  // from three calls.
  EXPECT_EQ(AudioSystem::VoicesPlaying(), 2);
  // 40 ticks are about 0.67 s against a clip of 0.5 s, so both voices run out without a call to
  // Stop.
  for (int i = 0; i < 40; ++i) world.Tick(1.0f / 60.0f);  // longer than the clip
  EXPECT_EQ(AudioSystem::VoicesPlaying(), 0);
  EXPECT_FALSE(source->IsPlaying());
  // A disabled source plays nothing.
  source->SetEnabled(false);
  source->PlayOneShot(clip);
  EXPECT_EQ(AudioSystem::VoicesPlaying(), 0);
}

TEST(AudioClips, WavFlacAndOggRoundTripAndBadFilesLogOneLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("zuv_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto clip = Sine(0.1f, 0.5f, 22050);
  ASSERT_TRUE(clip);
  ASSERT_TRUE(clip->Save((dir / "tone.wav").string()));
  ASSERT_TRUE(clip->Save((dir / "tone.flac").string()));
  ASSERT_TRUE(clip->Save((dir / "tone.ogg").string()));
  for (const char* name : {"tone.flac", "tone.ogg"}) {
    SCOPED_TRACE(name);
    auto loaded = AudioClip::Load((dir / name).string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetFrequency(), 22050);
    // These two formats are allowed to differ by up to 2 frames, whereas the WAV count below must
    // match exactly.
    EXPECT_NEAR(static_cast<double>(loaded->GetFrameCount()), static_cast<double>(clip->GetFrameCount()), 2.0);
  }
  auto wav = AudioClip::Load((dir / "tone.wav").string());
  ASSERT_TRUE(wav);
  // The name comes from the file name without folder or extension, not from the "sine" the clip
  // was built with.
  EXPECT_EQ(wav->GetName(), "tone");
  EXPECT_EQ(wav->GetChannels(), 1);
  EXPECT_EQ(wav->GetFrequency(), 22050);
  EXPECT_EQ(wav->GetFrameCount(), clip->GetFrameCount());
  // A small tolerance, as the file may hold samples more coarsely than a float does.
  EXPECT_NEAR(wav->GetSamples()[100], clip->GetSamples()[100], 1e-4);
  EXPECT_TRUE(engine::WriteWav((dir / "stereo.wav").string(), std::vector<float>(200, 0.25f), 2, 8000));
  auto stereo = AudioClip::Load((dir / "stereo.wav").string());
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->GetChannels(), 2);
  // 200 interleaved samples over 2 channels are 100 frames.
  EXPECT_EQ(stereo->GetFrameCount(), 100);

  engine::LogCapture log;
  {
    std::FILE* bad = std::fopen((dir / "bad.wav").string().c_str(), "wb");
    // Carries the RIFF and WAVE tags but no usable chunks, so the file is recognisable by its
    // start and still cannot be decoded.
    std::fputs("RIFF....WAVEjunk", bad);
    // Closing flushes the buffered bytes, so the load below sees the whole text.
    std::fclose(bad);
  }
  EXPECT_FALSE(AudioClip::Load((dir / "bad.wav").string()));
  EXPECT_FALSE(AudioClip::Load((dir / "missing.ogg").string()));
  // One message for the broken file and one for the missing one. The count is checked before the
  // FromSamples calls, so it does not depend on what those log.
  ASSERT_EQ(log.Texts().size(), 2u);
  EXPECT_EQ(log.Texts()[0].rfind("AudioClip: cannot read '" + (dir / "bad.wav").string() + "': ", 0), 0u);
  EXPECT_FALSE(AudioClip::FromSamples("x", {0.0f, 0.0f, 0.0f}, 2, 48000));  // not whole frames
  // One sample cannot fill a three-channel frame.
  EXPECT_FALSE(AudioClip::FromSamples("x", {0.0f}, 3, 48000));
  std::filesystem::remove_all(dir);
}

}  // namespace
