#pragma once
// Three tiny footstep sounds generated in code (mono, 48 kHz, about 70 ms each): a soft thud for the
// floor, a hollow knock for wood and a sharp click for stone. Deterministic: the same samples every
// run.

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace ZuvSamples {

struct FootstepSounds {
  std::shared_ptr<engine::AudioClip> floor, wood, stone;
};

FootstepSounds MakeFootstepSounds();
// Writes them as step_floor.wav, step_wood.wav and step_stone.wav into dir; false with an error
// line when a file cannot be written.
bool WriteFootstepSounds(const std::string& dir);

}  // namespace ZuvSamples
