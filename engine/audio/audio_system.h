#pragma once
// The process's mixer on OpenAL Soft.
//
// Output: the default sound device, or offline. Offline mixing uses OpenAL Soft's loopback device
// (ALC_SOFT_loopback): nothing is heard, and each world frame renders exactly that frame's time into
// memory on the main thread, so what is recorded follows simulated time, not the wall clock (a
// headless run faster than real time still gives the right sound). Without a sound device (CI) an
// attempt to open the device output falls back to offline mixing.
//
// Each played sound is a voice of two OpenAL sources sharing the clip's buffer: a listener-relative
// one straight ahead with gain (1 - spatialBlend) and no distance attenuation, and one at the audio
// source's position with gain spatialBlend, attenuated linearly from 1 at the minimum distance to 0 at
// the maximum distance (clamped: full gain nearer than the minimum, silent beyond the maximum).
// Spatialisation needs a mono clip; stereo clips play unpanned. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class AudioClip;

enum class EAudioOutput { Device, Offline };

struct AudioSettings {
  EAudioOutput output = EAudioOutput::Device;
  int sampleRate = 48000;  // offline mixing
  int maxVoices = 64;      // sounds playing at once; the oldest is cut for a new one beyond this
};

class AudioSystem {
 public:
  static constexpr int kChannels = 2;  // offline output is stereo, interleaved

  // Opens the mixer (closing an open one first). False, with one error line, when OpenAL cannot
  // even mix offline.
  static bool Open(const AudioSettings& settings = {});
  // Stops every voice and closes the mixer; clips keep their samples.
  static void Close();
  // Opens with the default settings when nothing is open (the first sound played does this).
  static bool EnsureOpen();
  static bool IsOpen();
  static bool IsOffline();
  static int SampleRate();

  // Offline only: mixes `seconds` more output (whole sample frames; the remainder carries over).
  static void Render(double seconds);
  // Offline only: keep what Render mixes (StartRecording clears the previous recording).
  static void StartRecording();
  static void StopRecording();
  static const std::vector<float>& Recording();
  static bool WriteRecording(const std::string& path);

  // Voices started since the mixer opened.
  static long VoicesStarted();
  static int VoicesPlaying();

  // The listener (world space, the engine's axes).
  static void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

  // Used by AudioSource and AudioClip.
  struct VoiceParams {
    float volume = 1.0f;
    float spatialBlend = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    glm::vec3 position{0.0f};
  };
  static bool StartVoice(const void* owner, const std::shared_ptr<AudioClip>& clip, const VoiceParams& params,
                         bool mainVoice);
  static void StopVoices(const void* owner, bool mainOnly = false);
  static void UpdateVoices(const void* owner, const VoiceParams& params);
  static bool IsPlaying(const void* owner);
  static void ReleaseClipBuffer(AudioClip& clip);
};

}  // namespace engine
