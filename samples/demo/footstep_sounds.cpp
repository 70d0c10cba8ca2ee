/*
 * Synthesises short percussive clips in memory from one recipe, seeded noise mixed with a sine
 * under a decaying envelope, and can save them as WAV files. The arguments given to Burst are what
 * tells the sounds apart.
 */
#include "samples/demo/footstep_sounds.h"

#include <cmath>
#include <numbers>

#include "engine/audio/audio_clip.h"
#include "engine/math/random.h"

namespace ZuvSamples {

namespace {

constexpr int kRate = 48000;

// Noise (one-pole low-passed by `smoothing`) plus a decaying tone, under an exponential decay.
std::shared_ptr<engine::AudioClip> Burst(const char* name, uint64_t seed, float smoothing, float toneHz, float toneMix,
                                         float decaySeconds) {
  engine::math::Random random(seed);
  // 48000 * 7 / 100 is 3360 samples; multiplying first keeps the integer division exact.
  const int count = kRate * 7 / 100;
  std::vector<float> samples(static_cast<size_t>(count));
  float filtered = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A small smoothing follows the noise slowly and sounds dull (0.08), while 0.9 lets nearly all
    // of it through.
    filtered += (random.Range(-1.0f, 1.0f) - filtered) * smoothing;
    const float tone = std::sin(2.0f * std::numbers::pi_v<float> * toneHz * t);
    const float attack = std::min(1.0f, t / 0.002f);  // 2 ms rise, no click
    samples[static_cast<size_t>(i)] =
        0.6f * attack * std::exp(-t / decaySeconds) * ((1.0f - toneMix) * filtered * 2.0f + toneMix * tone);
  }
  return engine::AudioClip::FromSamples(name, std::move(samples), 1, kRate);
}

}  // namespace

FootstepSounds MakeFootstepSounds() {
  return {Burst("step_floor", 11, 0.08f, 90.0f, 0.5f, 0.018f), Burst("step_wood", 12, 0.3f, 240.0f, 0.7f, 0.015f),
          Burst("step_stone", 13, 0.9f, 1800.0f, 0.2f, 0.010f)};
}

bool WriteFootstepSounds(const std::string& dir) {
  const FootstepSounds sounds = MakeFootstepSounds();
  // The chain stops at the first failed save, so the files after it are not attempted.
  return sounds.floor->Save(dir + "/step_floor.wav") && sounds.wood->Save(dir + "/step_wood.wav") &&
         sounds.stone->Save(dir + "/step_stone.wav");
}

}  // namespace ZuvSamples
