#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// The audio state of one world: its enabled sources and listeners, stepped at the end of each frame.
class AudioWorld final : public WorldExtension {
 public:
  explicit AudioWorld(World& world) : m_world(world) {
    m_listener = world.Stages().endOfFrame.AddListener([this](float) { EndOfFrame(); });
  }
  ~AudioWorld() override { m_world.Stages().endOfFrame.RemoveListener(m_listener); }

  static AudioWorld& Of(World& world) { return world.GetExtension<AudioWorld>(); }

  void Add(AudioSource* source) { m_sources.push_back(source); }
  void Remove(AudioSource* source) { std::erase(m_sources, source); }
  void Add(AudioListener* listener) { m_listeners.push_back(listener); }
  void Remove(AudioListener* listener) { std::erase(m_listeners, listener); }

 private:
  void EndOfFrame() {
    if (!AudioSystem::IsOpen()) return;
    if (!m_listeners.empty()) {
      const Transform& t = *m_listeners.back()->GetTransform();
      AudioSystem::SetListener(t.GetPosition(), t.Forward(), t.Up());
    }
    for (AudioSource* source : m_sources) source->SyncVoices();
    // Offline mixing follows the frame's real time (sound keeps its pace while the game is paused).
    AudioSystem::Render(m_world.GetTime().unscaledDeltaTime);
  }

  World& m_world;
  uint64_t m_listener = 0;
  std::vector<AudioSource*> m_sources;
  std::vector<AudioListener*> m_listeners;  // enabled, oldest first: the last one hears
};

}  // namespace

void AudioSource::SetSpatialBlend(float blend) {
  m_spatialBlend = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetMinDistance(float distance) {
  m_minDistance = std::isfinite(distance) ? std::max(distance, 0.0f) : 1.0f;
  m_maxDistance = std::max(m_maxDistance, m_minDistance);
}

void AudioSource::SetMaxDistance(float distance) {
  m_maxDistance = std::isfinite(distance) ? std::max(distance, m_minDistance) : m_minDistance;
}

void AudioSource::SetVolume(float volume) { m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

bool AudioSource::Start(const std::shared_ptr<AudioClip>& clip, float volumeScale, bool main) {
  if (!clip || !IsActiveAndEnabled()) return false;
  AudioSystem::VoiceParams params;
  params.volume = m_volume * (std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f);
  params.spatialBlend = m_spatialBlend;
  params.minDistance = m_minDistance;
  params.maxDistance = m_maxDistance;
  params.position = GetTransform()->GetPosition();
  if (!AudioSystem::StartVoice(this, clip, params, main)) return false;
  ++m_playCount;
  return true;
}

void AudioSource::Play() { Start(m_clip, 1.0f, true); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  Start(clip, volumeScale, false);
}

void AudioSource::Stop() { AudioSystem::StopVoices(this); }

bool AudioSource::IsPlaying() const { return AudioSystem::IsPlaying(this); }

void AudioSource::SyncVoices() {
  AudioSystem::VoiceParams params;
  params.volume = m_volume;
  params.spatialBlend = m_spatialBlend;
  params.minDistance = m_minDistance;
  params.maxDistance = m_maxDistance;
  params.position = GetTransform()->GetPosition();
  AudioSystem::UpdateVoices(this, params);
}

void AudioSource::OnEnable() {
  AudioWorld::Of(*GetWorld()).Add(this);
  if (m_playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* audio = GetWorld()->FindExtension<AudioWorld>()) audio->Remove(this);
}

void AudioListener::OnEnable() { AudioWorld::Of(*GetWorld()).Add(this); }
void AudioListener::OnDisable() {
  if (auto* audio = GetWorld()->FindExtension<AudioWorld>()) audio->Remove(this);
}

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>("AudioSource");
  ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace engine
