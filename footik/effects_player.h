#pragma once
// EffectsPlayer: plays a configured set of effects, sounds (EffectsAudio) and spawned objects
// (EffectsInstance), each on a source object of its own that follows a target: a foot or hand bone
// of the character, the player's own transform, a custom transform, or the surface point of a
// FootIK foot result. play() plays every effect, after its delay; play(result) only the effects
// whose trigger tag is the tag of the surface the foot landed on, so that footstep sounds and dust
// differ by surface. play(result) takes FootIK's footstep-start events.
//
// A delayed play is a routine of this component: it ends with the component. A play with a result
// keeps a copy of the result, so the effect stays where the step landed.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "footik/ik_results.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace Brinkwell {

class EffectsPlayer : public engine::ClonableComponent<EffectsPlayer> {
 public:
  enum class PlayDirection { RANDOM = 0, FORWARD = 1, BACKWARD = 2 };
  enum class PlayAtTarget {
    LEFT_FOOT = 0,
    RIGHT_FOOT = 1,
    LEFT_HAND = 2,
    RIGHT_HAND = 3,
    THIS_TRANSFORM_TARGET = 4,
    CUSTOM_TRANSFORM_TARGET = 5,
    LEFT_FOOT_RESULT = 6,
    RIGHT_FOOT_RESULT = 7,
  };

  class EffectsBase {
   public:
    enum class InstantiateState { UPDATE_ALIGNMENT = 0, INSTANTIATE_AND_FORGET = 1 };
    virtual ~EffectsBase() = default;

    bool m_isActiveForPlay = true;
    PlayAtTarget m_playAtTarget = PlayAtTarget::THIS_TRANSFORM_TARGET;
    engine::Handle<engine::Transform> m_optionalCustomPlayAtTarget;
    glm::vec3 m_relativePlayAtPositionOffset{0.0f};
    glm::vec3 m_relativePlayAtRotationOffset{0.0f};  // Euler degrees
    float m_playDelay = 0.0f;                        // seconds
    InstantiateState m_instantiateState = InstantiateState::UPDATE_ALIGNMENT;
    std::string m_optionalTriggerTag = "Untagged";

    float playDelay() const { return m_playDelay; }

    virtual void init(const std::string& name, engine::Transform* parent);
    virtual void update();
    virtual bool play();
    virtual void stop();
    virtual bool play(const IKResult& result);

    void initBehaviourBase(const std::string& name, engine::Transform* parent);
    void updateBehaviourBase(bool force);
    void playBehaviourBase();
    // The first T in the branch of target: the nearest ancestor of target (target itself first)
    // whose subtree holds one, searched depth first.
    template <class T> static T* getComponentInBranch(engine::Transform* target);

    engine::GameObject* sourceObject() const { return m_sourceGO.Get(); }
    // Forgets every run-time object (a copied effect starts afresh).
    void clearRuntime();

   protected:
    engine::Handle<engine::GameObject> m_sourceGO;
    engine::Handle<engine::Transform> m_sourceTrans;
    engine::Handle<engine::Transform> m_leftFootTrans, m_rightFootTrans, m_leftHandTrans, m_rightHandTrans;
    engine::Handle<engine::Transform> m_defaultSourceParent;
    std::string m_defaultName;
    IKResult m_ikResult;
    bool m_hasIkResult = false;
  };

  class EffectsAudio : public EffectsBase {
   public:
    PlayDirection m_playDirection = PlayDirection::RANDOM;
    float m_2D_3D_Sound_Blend = 1.0f;
    float m_optional3DBlendStart = 1.0f;
    float m_optional3DBlendEnd = 100.0f;
    std::vector<std::shared_ptr<engine::AudioClip>> m_audioClips;

    void init(const std::string& name, engine::Transform* parent) override;
    bool play() override;
    void stop() override;
    bool play(const IKResult& result) override;
    virtual void playBehaviour();
    virtual void stopBehaviour();

    int currentPlayIndex() const { return m_currentPlayIdx; }
    engine::AudioSource* audioSource() const;

   protected:
    int m_currentPlayIdx = 0;
    engine::Handle<engine::AudioSource> m_audioSource;
  };

  class EffectsInstance : public EffectsBase {
   public:
    bool m_doCacheWithEnableDisableBehaviour = true;
    engine::Handle<engine::GameObject> m_prefab;
    // Under INSTANTIATE_AND_FORGET, seconds after which a forgotten source object and its spawned
    // copy are destroyed; 0 or less keeps them for good.
    float m_forgottenLifetime = 10.0f;

    void init(const std::string& name, engine::Transform* parent) override;
    bool play() override;
    void stop() override;
    bool play(const IKResult& result) override;
    virtual void playBehaviour();
    virtual void stopBehaviour();

    engine::GameObject* instance() const { return m_instance.Get(); }

   protected:
    engine::Handle<engine::GameObject> m_instance;
  };

  EffectsPlayer() = default;
  EffectsPlayer(const EffectsPlayer& other);

  std::vector<std::shared_ptr<EffectsAudio>> m_playAudioClipEvents;
  std::vector<std::shared_ptr<EffectsInstance>> m_playInstanceEvents;
  int m_audioClipEventsCount = 0;
  int m_instanceEventsCount = 0;

  void Awake() override;
  void Start() override {}
  void LateUpdate() override;

  virtual void play();
  virtual engine::Routine playDelayedEffects(std::shared_ptr<EffectsAudio> fx);
  virtual engine::Routine playDelayedEffects(std::shared_ptr<EffectsInstance> fx);
  virtual void stop();
  virtual void play(const IKResult& result);
  virtual engine::Routine playDelayedEffects(std::shared_ptr<EffectsAudio> fx, IKResult result);
  virtual engine::Routine playDelayedEffects(std::shared_ptr<EffectsInstance> fx, IKResult result);

 private:
  bool canRun() const;
  engine::Handle<engine::GameObject> m_gameObject;
};

template <class T> T* EffectsPlayer::EffectsBase::getComponentInBranch(engine::Transform* target) {
  for (engine::Transform* level = target; level; level = level->GetParent())
    if (T* found = level->GetGameObject().template GetComponentInChildren<T>()) return found;
  return nullptr;
}

}  // namespace Brinkwell
