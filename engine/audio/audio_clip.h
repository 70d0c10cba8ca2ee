#pragma once
// A sound clip: 32-bit float samples, interleaved by channel, at a sample rate. Clips are shared
// (std::shared_ptr) between the audio sources that play them; the mixer uploads a clip once, the
// first time it plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Reads a WAV, FLAC or OGG file (anything libsndfile reads). A missing, unreadable or empty file
  // gives one error line "AudioClip: cannot read '<path>': <reason>" and null.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // A mono or stereo clip from samples (values in [-1, 1]); null for 0 or more than 2 channels, a
  // sample rate outside 8000..192000 or a sample count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                int sampleRate);

  // Writes the clip by the path's extension: ".flac" FLAC, ".ogg" Ogg Vorbis, anything else 16-bit
  // PCM WAV; false with one error line when it cannot.
  bool Save(const std::string& path) const;

  const std::string& GetName() const { return m_name; }
  int GetChannels() const { return m_channels; }
  int GetFrequency() const { return m_sampleRate; }
  int64_t GetFrameCount() const { return static_cast<int64_t>(m_samples.size()) / m_channels; }
  float GetLength() const { return static_cast<float>(GetFrameCount()) / static_cast<float>(m_sampleRate); }
  const std::vector<float>& GetSamples() const { return m_samples; }

  // The mixer's buffer id for this clip (0 until uploaded). Used by the audio layer only.
  unsigned MixerBuffer() const { return m_buffer; }
  void SetMixerBuffer(unsigned buffer, uint64_t generation) {
    m_buffer = buffer;
    m_bufferGeneration = generation;
  }
  uint64_t MixerBufferGeneration() const { return m_bufferGeneration; }

 private:
  std::string m_name;
  std::vector<float> m_samples;
  int m_channels = 1;
  int m_sampleRate = 48000;
  unsigned m_buffer = 0;
  uint64_t m_bufferGeneration = 0;  // the mixer session the buffer belongs to
};

// Writes interleaved float samples as a 16-bit PCM WAV file (values clipped to [-1, 1]); false with
// one error line when it cannot.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate);

}  // namespace engine
