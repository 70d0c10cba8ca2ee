#pragma once
// Audio components: AudioSource plays clips at its object's position, AudioListener hears them (the
// most recently enabled listener is the one in use). Every frame, at the world's end of frame, the
// voices follow their sources and the listener its object, and offline mixing renders the frame.

#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;

class AudioSource final : public ClonableComponent<AudioSource> {
 public:
  AudioSource() = default;

  void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
  const std::shared_ptr<AudioClip>& GetClip() const { return m_clip; }
  // 0: heard as is wherever the source is; 1: fully positioned. Clamped to [0, 1].
  void SetSpatialBlend(float blend);
  float GetSpatialBlend() const { return m_spatialBlend; }
  // Attenuation runs linearly from full gain at the minimum distance to silence at the maximum
  // distance (metres). The minimum is at least 0; the maximum at least the minimum.
  void SetMinDistance(float distance);
  float GetMinDistance() const { return m_minDistance; }
  void SetMaxDistance(float distance);
  float GetMaxDistance() const { return m_maxDistance; }
  void SetVolume(float volume);
  float GetVolume() const { return m_volume; }
  // Plays the clip when the component is enabled (default off).
  void SetPlayOnAwake(bool play) { m_playOnAwake = play; }
  bool GetPlayOnAwake() const { return m_playOnAwake; }

  // Plays the clip from its start (restarting an earlier Play; one-shots continue).
  void Play();
  // Plays clip once at volume × volumeScale, overlapping whatever plays already.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  // Stops everything this source plays, one-shots included.
  void Stop();
  bool IsPlaying() const;
  // Sounds started by Play and PlayOneShot over the component's life.
  long PlayCount() const { return m_playCount; }

  void OnEnable() override;
  void OnDisable() override;

  // The world's end-of-frame step (the audio layer calls it).
  void SyncVoices();

 private:
  bool Start(const std::shared_ptr<AudioClip>& clip, float volumeScale, bool main);

  std::shared_ptr<AudioClip> m_clip;
  float m_spatialBlend = 0.0f;
  float m_minDistance = 1.0f;
  float m_maxDistance = 500.0f;
  float m_volume = 1.0f;
  bool m_playOnAwake = false;
  long m_playCount = 0;
};

class AudioListener final : public ClonableComponent<AudioListener> {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Registers "AudioSource" and "AudioListener" with the component registry.
void RegisterAudioComponents();

}  // namespace engine
