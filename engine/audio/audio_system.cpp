#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

namespace {

struct Voice {
  const void* owner = nullptr;
  std::shared_ptr<AudioClip> clip;  // kept alive while it plays
  ALuint relative = 0;
  ALuint positioned = 0;
  bool main = false;
  uint64_t serial = 0;
};

struct Mixer {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool offline = false;
  int sampleRate = 48000;
  int maxVoices = 64;
  uint64_t generation = 0;  // bumped per open: buffers of an earlier session are stale
  std::vector<Voice> voices;
  uint64_t nextSerial = 1;
  long started = 0;
  double renderCarry = 0.0;
  bool recording = false;
  std::vector<float> recorded;
  std::vector<float> scratch;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

// The engine's axes are left-handed (+z forward), OpenAL's right-handed (-z forward).
void ToAl(const glm::vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

bool OpenOffline(Mixer& m, int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Log::Error("Audio: OpenAL has no loopback device; audio is off");
    return false;
  }
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  m.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !m.renderSamples) {
    Log::Error("Audio: OpenAL has no loopback device; audio is off");
    return false;
  }
  m.device = openLoopback(nullptr);
  if (!m.device) {
    Log::Error("Audio: cannot open OpenAL's loopback device; audio is off");
    return false;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  m.context = alcCreateContext(m.device, attributes);
  if (!m.context) {
    alcCloseDevice(m.device);
    m.device = nullptr;
    Log::Error("Audio: cannot create an offline OpenAL context; audio is off");
    return false;
  }
  m.offline = true;
  m.sampleRate = sampleRate;
  return true;
}

bool OpenDevice(Mixer& m) {
  m.device = alcOpenDevice(nullptr);
  if (!m.device) return false;
  m.context = alcCreateContext(m.device, nullptr);
  if (!m.context) {
    alcCloseDevice(m.device);
    m.device = nullptr;
    return false;
  }
  m.offline = false;
  ALCint rate = 0;
  alcGetIntegerv(m.device, ALC_FREQUENCY, 1, &rate);
  m.sampleRate = rate > 0 ? rate : 48000;
  return true;
}

void DeleteVoice(Voice& voice) {
  const ALuint sources[2] = {voice.relative, voice.positioned};
  alSourceStopv(2, sources);
  alDeleteSources(2, sources);
  voice.relative = voice.positioned = 0;
}

bool VoiceDone(const Voice& voice) {
  ALint a = AL_STOPPED, b = AL_STOPPED;
  alGetSourcei(voice.relative, AL_SOURCE_STATE, &a);
  alGetSourcei(voice.positioned, AL_SOURCE_STATE, &b);
  return a == AL_STOPPED && b == AL_STOPPED;
}

void ReapVoices(Mixer& m) {
  for (size_t i = 0; i < m.voices.size();) {
    if (VoiceDone(m.voices[i])) {
      DeleteVoice(m.voices[i]);
      m.voices.erase(m.voices.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void ApplyParams(const Voice& voice, const AudioSystem::VoiceParams& p) {
  const float blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
  const float volume = std::max(p.volume, 0.0f);
  alSourcef(voice.relative, AL_GAIN, volume * (1.0f - blend));
  alSourcef(voice.positioned, AL_GAIN, volume * blend);
  const float minDistance = std::max(p.minDistance, 0.0f);
  const float maxDistance = std::max(p.maxDistance, minDistance);
  alSourcef(voice.positioned, AL_REFERENCE_DISTANCE, minDistance);
  alSourcef(voice.positioned, AL_MAX_DISTANCE, maxDistance);
  // Equal distances leave no room to fade: hold full gain up to them and beyond.
  alSourcef(voice.positioned, AL_ROLLOFF_FACTOR, maxDistance > minDistance ? 1.0f : 0.0f);
  ALfloat position[3];
  ToAl(p.position, position);
  alSourcefv(voice.positioned, AL_POSITION, position);
}

bool UploadClip(Mixer& m, AudioClip& clip) {
  if (clip.MixerBuffer() != 0 && clip.MixerBufferGeneration() == m.generation) return true;
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  const std::vector<float>& samples = clip.GetSamples();
  const bool floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32");
  if (floatFormat) {
    const ALenum format =
        clip.GetChannels() == 1 ? alGetEnumValue("AL_FORMAT_MONO_FLOAT32") : alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
    alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)),
                 clip.GetFrequency());
  } else {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buffer, clip.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.GetFrequency());
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  clip.SetMixerBuffer(buffer, m.generation);
  return true;
}

}  // namespace

bool AudioSystem::Open(const AudioSettings& settings) {
  Close();
  static const bool closeAtExit = [] { return std::atexit([] { AudioSystem::Close(); }) == 0; }();
  (void)closeAtExit;
  Mixer& m = TheMixer();
  m.maxVoices = std::max(settings.maxVoices, 1);
  bool open = false;
  if (settings.output == EAudioOutput::Device) {
    open = OpenDevice(m);
    if (!open) Log::Info("Audio: no sound device, mixing offline");
  }
  if (!open) open = OpenOffline(m, std::clamp(settings.sampleRate, 8000, 192000));
  if (!open) return false;
  alcMakeContextCurrent(m.context);
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  ++m.generation;
  m.started = 0;
  m.renderCarry = 0.0;
  SetListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  return true;
}

void AudioSystem::Close() {
  Mixer& m = TheMixer();
  if (!m.context) return;
  for (Voice& voice : m.voices) DeleteVoice(voice);
  m.voices.clear();
  // Clip buffers of this session die with the device; clips see the generation change.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m.context);
  alcCloseDevice(m.device);
  m.context = nullptr;
  m.device = nullptr;
  m.recording = false;
}

bool AudioSystem::EnsureOpen() { return IsOpen() || Open(); }
bool AudioSystem::IsOpen() { return TheMixer().context != nullptr; }
bool AudioSystem::IsOffline() { return IsOpen() && TheMixer().offline; }
int AudioSystem::SampleRate() { return TheMixer().sampleRate; }
long AudioSystem::VoicesStarted() { return TheMixer().started; }

int AudioSystem::VoicesPlaying() {
  Mixer& m = TheMixer();
  if (!m.context) return 0;
  ReapVoices(m);
  return static_cast<int>(m.voices.size());
}

void AudioSystem::Render(double seconds) {
  Mixer& m = TheMixer();
  if (!m.context || !m.offline || !(seconds > 0.0)) return;
  const double exact = seconds * m.sampleRate + m.renderCarry;
  const auto frames = static_cast<long>(std::floor(exact));
  m.renderCarry = exact - static_cast<double>(frames);
  if (frames <= 0) return;
  m.scratch.resize(static_cast<size_t>(frames) * kChannels);
  m.renderSamples(m.device, m.scratch.data(), static_cast<ALCsizei>(frames));
  if (m.recording) m.recorded.insert(m.recorded.end(), m.scratch.begin(), m.scratch.end());
  ReapVoices(m);
}

void AudioSystem::StartRecording() {
  Mixer& m = TheMixer();
  m.recorded.clear();
  m.recording = true;
}
void AudioSystem::StopRecording() { TheMixer().recording = false; }
const std::vector<float>& AudioSystem::Recording() { return TheMixer().recorded; }

bool AudioSystem::WriteRecording(const std::string& path) {
  const Mixer& m = TheMixer();
  return WriteWav(path, m.recorded, kChannels, m.sampleRate);
}

void AudioSystem::SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
  if (!IsOpen()) return;
  ALfloat p[3], orientation[6];
  ToAl(position, p);
  ToAl(forward, orientation);
  ToAl(up, orientation + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, orientation);
}

bool AudioSystem::StartVoice(const void* owner, const std::shared_ptr<AudioClip>& clip, const VoiceParams& params,
                             bool mainVoice) {
  if (!clip || !EnsureOpen()) return false;
  Mixer& m = TheMixer();
  ReapVoices(m);
  if (mainVoice) StopVoices(owner, true);
  while (static_cast<int>(m.voices.size()) >= m.maxVoices) {
    DeleteVoice(m.voices.front());
    m.voices.erase(m.voices.begin());
  }
  if (!UploadClip(m, *clip)) {
    Log::Error("Audio: cannot upload clip '" + clip->GetName() + "'");
    return false;
  }
  Voice voice;
  voice.owner = owner;
  voice.clip = clip;
  voice.main = mainVoice;
  voice.serial = m.nextSerial++;
  ALuint sources[2] = {0, 0};
  alGetError();
  alGenSources(2, sources);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error("Audio: no free voice for clip '" + clip->GetName() + "'");
    return false;
  }
  voice.relative = sources[0];
  voice.positioned = sources[1];
  const auto buffer = static_cast<ALint>(clip->MixerBuffer());
  alSourcei(voice.relative, AL_BUFFER, buffer);
  alSourcei(voice.positioned, AL_BUFFER, buffer);
  // The listener-relative half: straight ahead, never attenuated.
  alSourcei(voice.relative, AL_SOURCE_RELATIVE, AL_TRUE);
  const ALfloat ahead[3] = {0.0f, 0.0f, -1.0f};
  alSourcefv(voice.relative, AL_POSITION, ahead);
  alSourcef(voice.relative, AL_ROLLOFF_FACTOR, 0.0f);
  ApplyParams(voice, params);
  // Both halves start in the same call, so they stay sample-aligned.
  alSourcePlayv(2, sources);
  m.voices.push_back(std::move(voice));
  ++m.started;
  return true;
}

void AudioSystem::StopVoices(const void* owner, bool mainOnly) {
  Mixer& m = TheMixer();
  if (!m.context) return;
  for (size_t i = 0; i < m.voices.size();) {
    Voice& voice = m.voices[i];
    if (voice.owner == owner && (!mainOnly || voice.main)) {
      DeleteVoice(voice);
      m.voices.erase(m.voices.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void AudioSystem::UpdateVoices(const void* owner, const VoiceParams& params) {
  Mixer& m = TheMixer();
  if (!m.context) return;
  for (const Voice& voice : m.voices)
    if (voice.owner == owner) ApplyParams(voice, params);
}

bool AudioSystem::IsPlaying(const void* owner) {
  Mixer& m = TheMixer();
  if (!m.context) return false;
  for (const Voice& voice : m.voices)
    if (voice.owner == owner && !VoiceDone(voice)) return true;
  return false;
}

void AudioSystem::ReleaseClipBuffer(AudioClip& clip) {
  Mixer& m = TheMixer();
  if (clip.MixerBuffer() == 0) return;
  if (m.context && clip.MixerBufferGeneration() == m.generation) {
    // Voices hold their clip, so no voice plays this buffer any more.
    const ALuint buffer = clip.MixerBuffer();
    alDeleteBuffers(1, &buffer);
  }
  clip.SetMixerBuffer(0, 0);
}

}  // namespace engine
