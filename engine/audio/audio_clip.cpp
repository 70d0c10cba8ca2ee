#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_channels(channels), m_sampleRate(sampleRate) {}

AudioClip::~AudioClip() { AudioSystem::ReleaseClipBuffer(*this); }

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int sampleRate) {
  if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 192000 || samples.empty() ||
      samples.size() % static_cast<size_t>(channels) != 0) {
    return nullptr;
  }
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  auto fail = [&path](const std::string& reason) -> std::shared_ptr<AudioClip> {
    Log::Error("AudioClip: cannot read '" + path + "': " + reason);
    return nullptr;
  };
  if (!file) return fail(sf_strerror(nullptr));
  std::vector<float> samples;
  std::string reason;
  if (info.frames <= 0 || info.channels < 1) {
    reason = "no samples";
  } else if (info.channels > 2) {
    reason = "more than two channels";
  } else if (info.frames > static_cast<sf_count_t>(info.samplerate) * 600) {
    reason = "longer than ten minutes";
  } else {
    samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    if (read <= 0) reason = "no samples";
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
  }
  sf_close(file);
  if (!reason.empty()) return fail(reason);
  const size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  auto clip = FromSamples(std::move(name), std::move(samples), info.channels, info.samplerate);
  if (!clip) return fail("unsupported sample rate");
  return clip;
}

namespace {
bool EndsWith(const std::string& text, const char* suffix) {
  const std::string s(suffix);
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    int format) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    Log::Error("Audio: cannot write '" + path + "': " + sf_strerror(nullptr));
    return false;
  }
  // Clip rather than wrap values beyond full scale.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  const sf_count_t written = frames > 0 ? sf_writef_float(file, samples.data(), frames) : 0;
  sf_close(file);
  if (written != frames) {
    Log::Error("Audio: cannot write '" + path + "': short write");
    return false;
  }
  return true;
}
}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
  return WriteSoundFile(path, samples, channels, sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

bool AudioClip::Save(const std::string& path) const {
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".flac")) format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".ogg")) format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return WriteSoundFile(path, m_samples, m_channels, m_sampleRate, format);
}

}  // namespace engine
