/*
 * Plays sounds and spawns prefab copies at a character's feet, hands, a custom target or a ground
 * contact. Awake gives each effect a source object; play starts one routine per effect, which
 * waits out the delay and then asks the effect to play. The effect checks its own conditions,
 * places its source through the shared base code and only then runs its audio or instance part.
 * LateUpdate keeps following sources aligned between plays.
 */
#include "footik/effects_player.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace Brinkwell {

using engine::GameObject;
using engine::Transform;

namespace {
bool HasPrimaryHit(const IKResult& result) { return result.primaryHitTransform.Get() != nullptr; }

// Makes `child` a child of `parent` at local position zero and identity local rotation.
void Attach(GameObject& child, Transform& parent) {
  child.GetTransform().SetParent(&parent, false);
  child.GetTransform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
}  // namespace

// --- EffectsBase -------------------------------------------------------------------------------------------

void EffectsPlayer::EffectsBase::clearRuntime() {
  // Copying an effect also copies its handles to the original's objects. They are reset here, or
  // the copy would move the original's source object.
  m_sourceGO = nullptr;
  m_sourceTrans = nullptr;
  m_leftFootTrans = m_rightFootTrans = m_leftHandTrans = m_rightHandTrans = nullptr;
  m_defaultSourceParent = nullptr;
  m_defaultName.clear();
  m_hasIkResult = false;
}

// Name and parent are stored before anything can return early, because playBehaviourBase passes
// them in again when it needs a new source object.
void EffectsPlayer::EffectsBase::initBehaviourBase(const std::string& name, Transform* parent) {
  m_defaultName = name;
  m_defaultSourceParent = parent;
  if (!parent) return;
  GameObject& source = parent->GetGameObject().GetWorld().CreateGameObject(name);
  source.GetTransform().SetPositionAndRotation(parent->GetPosition(), parent->GetRotation());
  // Only an UPDATE_ALIGNMENT source rides along with the parent. Others stay outside its
  // hierarchy, so they remain behind when the character moves on.
  if (m_instantiateState == InstantiateState::UPDATE_ALIGNMENT) source.GetTransform().SetParent(parent, true);
  m_sourceGO = &source;
  m_sourceTrans = &source.GetTransform();
  // Without a humanoid animator in the branch the bone targets stay unset and such an effect plays
  // where its source object was created.
  if (const engine::Animator* animator = getComponentInBranch<engine::Animator>(parent)) {
    m_leftFootTrans = animator->GetBoneTransform(engine::HumanBodyBones::LeftFoot);
    m_rightFootTrans = animator->GetBoneTransform(engine::HumanBodyBones::RightFoot);
    m_leftHandTrans = animator->GetBoneTransform(engine::HumanBodyBones::LeftHand);
    m_rightHandTrans = animator->GetBoneTransform(engine::HumanBodyBones::RightHand);
  }
  // Forced, because an INSTANTIATE_AND_FORGET source is otherwise skipped by the update and would
  // never reach its target.
  updateBehaviourBase(true);
}

// Places the source at the chosen target. Without force, INSTANTIATE_AND_FORGET sources are left
// alone, so the per-frame update does not drag an effect that has already been played.
void EffectsPlayer::EffectsBase::updateBehaviourBase(bool force) {
  if (!force && m_instantiateState == InstantiateState::INSTANTIATE_AND_FORGET) return;
  Transform* source = m_sourceTrans.Get();
  if (!source) return;
  const glm::quat E = engine::math::Euler(m_relativePlayAtRotationOffset);
  auto follow = [&](Transform* target) {
    if (!target) return;
    // The rotation offset is applied in the target's own frame, and the position offset in the
    // resulting one. A target at (2,0,0) turned 90 degrees about y, with no rotation offset and a
    // position offset of (0,0,1), puts the source at (3,0,0).
    const glm::quat rotation = target->GetRotation() * E;
    source->SetPositionAndRotation(target->GetPosition() + rotation * m_relativePlayAtPositionOffset, rotation);
  };
  auto followResult = [&](Transform* footBone) {
    // Until a play with a result has been accepted there is no contact point, so the source stays
    // where it is.
    if (!m_hasIkResult) return;
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (HasPrimaryHit(m_ikResult)) {
      // The source faces along the surface normal, and the foot's forward settles the remaining
      // spin around it. The point and normal come from the last accepted result, while the foot
      // direction is read anew on each update.
      rotation = engine::math::LookRotation(m_ikResult.normal, footBone ? footBone->Forward() : glm::vec3(0, 0, 1));
    } else if (footBone) {
      rotation = footBone->GetRotation();
    }
    rotation = rotation * E;
    source->SetPositionAndRotation(m_ikResult.surfacePoint + rotation * m_relativePlayAtPositionOffset, rotation);
  };
  switch (m_playAtTarget) {
    case PlayAtTarget::LEFT_FOOT:
      follow(m_leftFootTrans.Get());
      break;
    case PlayAtTarget::RIGHT_FOOT:
      follow(m_rightFootTrans.Get());
      break;
    case PlayAtTarget::LEFT_HAND:
      follow(m_leftHandTrans.Get());
      break;
    case PlayAtTarget::RIGHT_HAND:
      follow(m_rightHandTrans.Get());
      break;
    case PlayAtTarget::CUSTOM_TRANSFORM_TARGET:
      follow(m_optionalCustomPlayAtTarget.Get());
      break;
    case PlayAtTarget::LEFT_FOOT_RESULT:
      followResult(m_leftFootTrans.Get());
      break;
    case PlayAtTarget::RIGHT_FOOT_RESULT:
      followResult(m_rightFootTrans.Get());
      break;
    // The source is not moved here: it keeps the parent's pose from its creation and follows the
    // parent only if it was attached to it.
    case PlayAtTarget::THIS_TRANSFORM_TARGET:
      break;
  }
}

void EffectsPlayer::EffectsBase::playBehaviourBase() {
  // Letting go of the handles leaves the earlier source to itself and makes the code below create
  // a fresh one, so successive plays do not disturb each other.
  if (m_instantiateState == InstantiateState::INSTANTIATE_AND_FORGET) {
    m_sourceGO = nullptr;
    m_sourceTrans = nullptr;
  }
  if (!m_sourceGO)
    initBehaviourBase(m_defaultName, m_defaultSourceParent.Get());
  else
    updateBehaviourBase(true);
}

void EffectsPlayer::EffectsBase::init(const std::string& name, Transform* parent) { initBehaviourBase(name, parent); }
void EffectsPlayer::EffectsBase::update() { updateBehaviourBase(false); }
void EffectsPlayer::EffectsBase::stop() {}

bool EffectsPlayer::EffectsBase::play() {
  if (!m_isActiveForPlay) return false;
  playBehaviourBase();
  return true;
}

// Plays only for a hit on an object with the trigger tag. Both checks come before the result is
// stored, so a rejected hit leaves the previous contact in use.
bool EffectsPlayer::EffectsBase::play(const IKResult& result) {
  if (!m_isActiveForPlay || !HasPrimaryHit(result)) return false;
  if (!result.primaryHitTransform->GetGameObject().CompareTag(m_optionalTriggerTag)) return false;
  m_ikResult = result;
  m_hasIkResult = true;
  playBehaviourBase();
  return true;
}

// --- EffectsAudio ------------------------------------------------------------------------------------------

void EffectsPlayer::EffectsAudio::init(const std::string& name, Transform* parent) {
  // The AudioSource is added once, to the source object made here. In INSTANTIATE_AND_FORGET mode
  // each play would swap that object for one without an AudioSource, so the mode is forced here
  // and again before each play.
  m_instantiateState = InstantiateState::UPDATE_ALIGNMENT;
  initBehaviourBase(name, parent);
  if (GameObject* source = m_sourceGO.Get()) {
    auto* audio = source->AddComponent<engine::AudioSource>();
    // The source must stay silent until playBehaviour gives it a clip.
    audio->SetPlayOnAwake(false);
    m_audioSource = audio;
  }
}

engine::AudioSource* EffectsPlayer::EffectsAudio::audioSource() const { return m_audioSource.Get(); }

bool EffectsPlayer::EffectsAudio::play() {
  m_instantiateState = InstantiateState::UPDATE_ALIGNMENT;
  if (!EffectsBase::play()) return false;
  playBehaviour();
  return true;
}

bool EffectsPlayer::EffectsAudio::play(const IKResult& result) {
  m_instantiateState = InstantiateState::UPDATE_ALIGNMENT;
  if (!EffectsBase::play(result)) return false;
  playBehaviour();
  return true;
}

// Moves the index first and then plays, so going FORWARD from index 0 plays clip 1. With three
// clips, FORWARD wraps from 2 to 0 and BACKWARD from 0 to 2. An empty list plays nothing.
void EffectsPlayer::EffectsAudio::playBehaviour() {
  const int count = static_cast<int>(m_audioClips.size());
  if (count == 0) return;
  // The list may have shrunk since the last play: step from an index inside it.
  m_currentPlayIdx = std::clamp(m_currentPlayIdx, 0, count - 1);
  switch (m_playDirection) {
    case PlayDirection::FORWARD:
      m_currentPlayIdx = m_currentPlayIdx + 1 >= count ? 0 : m_currentPlayIdx + 1;
      break;
    case PlayDirection::BACKWARD:
      m_currentPlayIdx = m_currentPlayIdx - 1 < 0 ? count - 1 : m_currentPlayIdx - 1;
      break;
    case PlayDirection::RANDOM:
      m_currentPlayIdx = engine::math::Random::Global().Range(0, count);
      break;
  }
  engine::AudioSource* audio = m_audioSource.Get();
  const std::shared_ptr<engine::AudioClip>& clip = m_audioClips[static_cast<size_t>(m_currentPlayIdx)];
  // The index has already moved, so an empty slot costs one silent play and the next play goes on
  // from there.
  if (!audio || !clip) return;
  // The blend and distances are written on every play, so changed settings take effect with the
  // next sound.
  audio->SetSpatialBlend(m_2D_3D_Sound_Blend);
  audio->SetMinDistance(m_optional3DBlendStart);
  audio->SetMaxDistance(m_optional3DBlendEnd);
  audio->SetClip(clip);
  audio->PlayOneShot(clip, 1.0f);
}

void EffectsPlayer::EffectsAudio::stop() { stopBehaviour(); }

void EffectsPlayer::EffectsAudio::stopBehaviour() {
  if (engine::AudioSource* audio = m_audioSource.Get()) audio->Stop();
}

// --- EffectsInstance --------------------------------------------------------------------------------------

void EffectsPlayer::EffectsInstance::init(const std::string& name, Transform* parent) {
  initBehaviourBase(name, parent);
  // In this mode each play makes its own source, so the one just created is removed again. What
  // remains of the base call is the stored name and parent, which later plays need.
  if (m_instantiateState == InstantiateState::INSTANTIATE_AND_FORGET) {
    if (GameObject* source = m_sourceGO.Get()) source->GetWorld().Destroy(source);
    m_sourceGO = nullptr;
    m_sourceTrans = nullptr;
    return;
  }
  if (!m_doCacheWithEnableDisableBehaviour) return;
  GameObject* source = m_sourceGO.Get();
  if (!source) return;
  if (GameObject* old = m_instance.Get()) old->GetWorld().Destroy(old);
  m_instance = nullptr;
  // With caching, the copy is made ahead of time and kept switched off, so the first play only has
  // to show it.
  if (const GameObject* prefab = m_prefab.Get()) {
    GameObject& copy = source->GetWorld().Instantiate(*prefab, &source->GetTransform());
    Attach(copy, source->GetTransform());
    copy.SetActive(false);
    m_instance = &copy;
  }
}

bool EffectsPlayer::EffectsInstance::play() {
  if (!EffectsBase::play()) return false;
  playBehaviour();
  return true;
}

bool EffectsPlayer::EffectsInstance::play(const IKResult& result) {
  if (!EffectsBase::play(result)) return false;
  playBehaviour();
  return true;
}

// Runs after EffectsBase::play has placed the source. The instance is either a cached copy that is
// switched on again or a new one that replaces the last.
void EffectsPlayer::EffectsInstance::playBehaviour() {
  GameObject* source = m_sourceGO.Get();
  if (!source) return;
  engine::World& world = source->GetWorld();
  const bool forget = m_instantiateState == InstantiateState::INSTANTIATE_AND_FORGET;
  if (forget) {
    // Clearing the handle keeps the code below from reusing or destroying the copy of the previous
    // play, which belongs to an older source.
    m_instance = nullptr;
    // The source object (and what is spawned under it) is left to itself; it goes after its
    // lifetime instead of piling up one per play.
    if (m_forgottenLifetime > 0.0f) world.Destroy(source, m_forgottenLifetime);
  }
  const GameObject* prefab = m_prefab.Get();
  auto spawn = [&]() {
    if (!prefab) return;
    GameObject& copy = world.Instantiate(*prefab, &source->GetTransform());
    Attach(copy, source->GetTransform());
    // Templates wait switched off in the scene; a played copy shows.
    copy.SetActive(true);
    m_instance = &copy;
  };
  if (m_doCacheWithEnableDisableBehaviour) {
    // A copy is made here when init prepared none, and also for every INSTANTIATE_AND_FORGET play,
    // whose handle was cleared above.
    if (!m_instance) spawn();
    if (GameObject* instanceObject = m_instance.Get()) {
      Attach(*instanceObject, source->GetTransform());
      instanceObject->SetActive(true);
    }
  } else {
    // Without caching, the copy of the last play is removed before the next one appears, so copies
    // do not pile up under one source.
    if (GameObject* old = m_instance.Get()) world.Destroy(old);
    // spawn returns early without a prefab; the handle is cleared first so that it does not keep
    // naming the destroyed copy.
    m_instance = nullptr;
    spawn();
  }
}

void EffectsPlayer::EffectsInstance::stop() { stopBehaviour(); }

// A cached copy is only hidden, ready for the next play; any other is destroyed. After several
// INSTANTIATE_AND_FORGET plays, m_instance names only the latest copy, so earlier ones are not
// touched.
void EffectsPlayer::EffectsInstance::stopBehaviour() {
  GameObject* instanceObject = m_instance.Get();
  if (!instanceObject) return;
  if (m_doCacheWithEnableDisableBehaviour) {
    instanceObject->SetActive(false);
  } else {
    instanceObject->GetWorld().Destroy(instanceObject);
    m_instance = nullptr;
  }
}

// --- EffectsPlayer ----------------------------------------------------------------------------------------

EffectsPlayer::EffectsPlayer(const EffectsPlayer& other)
    : engine::ClonableComponent<EffectsPlayer>(other),
      m_audioClipEventsCount(other.m_audioClipEventsCount),
      m_instanceEventsCount(other.m_instanceEventsCount) {
  // A copy owns effects of its own, with the same settings and no run-time objects yet.
  for (const auto& fx : other.m_playAudioClipEvents) {
    // Copying the pointer instead would leave two players driving the same effect and the same
    // source object.
    auto copy = std::make_shared<EffectsAudio>(*fx);
    copy->clearRuntime();
    m_playAudioClipEvents.push_back(std::move(copy));
  }
  for (const auto& fx : other.m_playInstanceEvents) {
    auto copy = std::make_shared<EffectsInstance>(*fx);
    copy->clearRuntime();
    m_playInstanceEvents.push_back(std::move(copy));
  }
}

void EffectsPlayer::Awake() {
  m_gameObject = GetGameObject();
  for (const auto& fx : m_playAudioClipEvents)
    if (fx) fx->init("EffectsAudio", GetTransform());
  for (const auto& fx : m_playInstanceEvents)
    if (fx) fx->init("EffectsInstance", GetTransform());
}

// m_gameObject is set in Awake, so before that this is false and play, stop and LateUpdate do
// nothing.
bool EffectsPlayer::canRun() const {
  const GameObject* self = m_gameObject.Get();
  return self && self->ActiveInHierarchy() && GetEnabled();
}

void EffectsPlayer::LateUpdate() {
  if (!canRun()) return;
  for (const auto& fx : m_playAudioClipEvents)
    if (fx) fx->update();
  for (const auto& fx : m_playInstanceEvents)
    if (fx) fx->update();
}

// Each effect gets its own routine, so delays run side by side: with delays of 0 and 0.5 seconds,
// the second effect does not hold up the first.
void EffectsPlayer::play() {
  if (!canRun()) return;
  for (const auto& fx : m_playAudioClipEvents)
    if (fx) StartRoutine(playDelayedEffects(fx));
  for (const auto& fx : m_playInstanceEvents)
    if (fx) StartRoutine(playDelayedEffects(fx));
}

void EffectsPlayer::play(const IKResult& result) {
  // Without a hit no routine is started. EffectsBase::play tests the hit again, because the object
  // may have gone during the delay.
  if (!canRun() || !HasPrimaryHit(result)) return;
  for (const auto& fx : m_playAudioClipEvents)
    if (fx) StartRoutine(playDelayedEffects(fx, result));
  for (const auto& fx : m_playInstanceEvents)
    if (fx) StartRoutine(playDelayedEffects(fx, result));
}

void EffectsPlayer::stop() {
  if (!canRun()) return;
  for (const auto& fx : m_playAudioClipEvents)
    if (fx) fx->stop();
  for (const auto& fx : m_playInstanceEvents)
    if (fx) fx->stop();
}

// The shared pointer is taken by value so that the routine keeps the effect alive across the wait,
// even if it leaves the player's list.
engine::Routine EffectsPlayer::playDelayedEffects(std::shared_ptr<EffectsAudio> fx) {
  // Delays up to 0.01 seconds are skipped; 0.25 waits. The effect's own conditions are checked
  // after the wait, so switching it off meanwhile prevents the play.
  if (fx->playDelay() > 0.01f) co_await engine::WaitForSeconds{fx->playDelay()};
  fx->play();
}

engine::Routine EffectsPlayer::playDelayedEffects(std::shared_ptr<EffectsInstance> fx) {
  if (fx->playDelay() > 0.01f) co_await engine::WaitForSeconds{fx->playDelay()};
  fx->play();
}

// The result is copied into the routine as well: a reference could outlive the caller's object
// during the wait. The effect therefore uses the contact as it was when play was called.
engine::Routine EffectsPlayer::playDelayedEffects(std::shared_ptr<EffectsAudio> fx, IKResult result) {
  if (fx->playDelay() > 0.01f) co_await engine::WaitForSeconds{fx->playDelay()};
  fx->play(result);
}

engine::Routine EffectsPlayer::playDelayedEffects(std::shared_ptr<EffectsInstance> fx, IKResult result) {
  if (fx->playDelay() > 0.01f) co_await engine::WaitForSeconds{fx->playDelay()};
  fx->play(result);
}

}  // namespace Brinkwell
