/*
 * Turns a model template and a set of authoring assets into a motion-matched character in one
 * pass, then leaves the component disabled. The pre-process asset gathers overrides, avatar and
 * modules; its result lands in m_animData, which the animator setup reads later, so pre-processing
 * has to finish before the character is set up. Character setup creates the instance and hands its
 * animated object to the virtual setup methods, whose order matters because later ones look up or
 * depend on earlier components. Blank assets, avatars and databases made along the way stay owned
 * by this component, while the other objects receive plain pointers to them.
 */
#include "locomotion/construction/runtime_zuv_constructor.h"

#include <chrono>

#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

RuntimeZuvConstructor::~RuntimeZuvConstructor() = default;

void RuntimeZuvConstructor::OnEnable() {
  // The model is placed by the controller's height: without a controller there is nothing to build
  // on, so nothing is touched.
  if (!GetComponent<engine::CharacterController>()) {
    engine::Log::Error(
        "RuntimeZuvConstructor [OnEnable] - Failed to setup character. There is no CharacterController on the "
        "constructor's object '" +
        GetGameObject()->GetName() + "'");
    SetEnabled(false);
    return;
  }

  // 1. The model.
  if (!GenerateCharacterModel())
    engine::Log::Error("RuntimeZuvConstructor [OnEnable] - Failed to setup character correctly");

  // 2. The pre-process asset.
  if (!m_preProcessData) {
    // An object named "Hero" gets an asset named "Hero_PreProcess". The unique_ptr owns it and the
    // reference only points at it, so a later enable finds the reference set and uses the same
    // asset again.
    m_ownPreProcessData = std::make_unique<ZuvEditor::ZuvPreProcessData>(GetGameObject()->GetName() + "_PreProcess");
    m_preProcessData.Set(m_ownPreProcessData.get());
  }
  ZuvEditor::ZuvPreProcessData& preProcess = *m_preProcessData.Get();

  // 3. Overrides.
  if (m_configModule) preProcess.SetOverrideConfigModule(m_configModule.Get());
  if (m_tagNamingModule) preProcess.SetOverrideTagModule(m_tagNamingModule.Get());
  if (m_eventNamingModule) preProcess.SetOverrideEventModule(m_eventNamingModule.Get());

  // 4. The target model.
  if (m_characterModel) {
    // A null avatar leaves both target models as they were; construction still goes on.
    if (engine::AvatarAsset* avatar = ModelAvatar()) {
      preProcess.SetPrefab(avatar);
      if (ZuvEditor::MotionMatchConfigModule* config = m_configModule.Get()) config->SetPrefab(avatar);
    }
  }

  // 5. Animation modules.
  if (!m_animationModules.empty()) {
    std::vector<ZuvEditor::AnimationModule*> modules;
    modules.reserve(m_animationModules.size());
    for (const auto& module : m_animationModules) modules.push_back(module.Get());
    preProcess.AddAnimationModules(&modules);
  }

  // 6. Pre-processing at start-up.
  m_preProcessProblems.clear();
  // Time and problems are reset even when pre-processing is off, so the accessors do not report an
  // earlier run.
  m_preProcessSeconds = 0.0;
  if (m_runtimePreProcess) {
    // A steady clock is used so that changes to the system time cannot distort the measured
    // duration.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Zuv::ZuvAnimData> data = preProcess.PreProcessAnimationDataRuntime(&m_preProcessProblems);
    m_preProcessSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!data) {
      for (const std::string& problem : m_preProcessProblems)
        engine::Log::Warning("RuntimeZuvConstructor [OnEnable] - " + problem);
      // Drops any database given or produced earlier, so a failed run does not leave the reference
      // on old data. Databases already in m_producedData stay alive for the characters built from
      // them.
      m_animData.Set(nullptr);
      engine::Log::Error("RuntimeZuvConstructor [OnEnable] - Failed to pre-process MM animation data.");
      SetEnabled(false);
      return;
    }
    // The pointer is taken before the move, which empties `data`. The database itself stays at its
    // address, so the pointer remains valid when the vector grows.
    m_animData.Set(data.get());
    m_producedData.push_back(std::move(data));
  }

  // 7. The character.
  if (!SetupCharacter()) engine::Log::Error("RuntimeZuvConstructor [OnEnable] - Failed to setup character correctly.");

  // 8. One shot.
  SetEnabled(false);
}

// Creates nothing by default and only reports whether a template is set. An override that fills
// m_characterModel takes effect in the same pass, because the avatar and instantiation steps read
// the handle afterwards.
bool RuntimeZuvConstructor::GenerateCharacterModel() { return static_cast<bool>(m_characterModel); }

bool RuntimeZuvConstructor::SetupCharacter() {
  // Matters when this method is called outside OnEnable. The result is ignored because the null
  // check below decides.
  if (!m_characterModel) GenerateCharacterModel();
  const engine::GameObject* model = m_characterModel.Get();
  if (!model) {
    engine::Log::Error("RuntimeZuvConstructor [SetupCharacter] - Failed to setup character. Character Modelis null");
    return false;
  }
  engine::GameObject& self = *GetGameObject();
  engine::Transform& transform = self.GetTransform();
  engine::GameObject& instance =
      self.GetWorld().Instantiate(*model, &transform, transform.GetPosition(), transform.GetRotation());
  // Recorded before the animator lookup, so LastCharacter() returns this instance even if that
  // lookup fails.
  m_lastCharacter.Reset(&instance);
  const engine::CharacterController* controller = GetComponent<engine::CharacterController>();
  const float height = controller ? controller->GetHeight() : 0.0f;
  // Replaces the world pose used for instantiation: a controller height of 2 puts the model at
  // local y -1. Without a controller the height is 0 and the model sits at this object's origin.
  instance.GetTransform().SetLocalPosition(glm::vec3(0.0f, -0.5f * height, 0.0f));
  instance.GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  engine::Animator* animator = instance.GetComponentInChildren<engine::Animator>();
  if (!animator) {
    engine::Log::Error(
        "RuntimeZuvConstructor [SetupCharacter] - Failed to setup character. Could not find animator component on "
        "character");
    return false;
  }
  // The animator may sit below the instance's root, and the motion components go on its object,
  // not on the root.
  engine::GameObject* animated = animator->GetGameObject();
  // The wrapper goes first because the applicator setup searches this object for it.
  SetupControllerWrapper(&self);
  SetupRootMotionApplicator(animated, &self);
  // The generator goes before the animator: components update in the order they were added, and
  // the animator reads the goal in its update, so a generator after it would hand it every goal a
  // frame late (predicted before this frame's input and past record).
  SetupTrajectoryGenerator(animated);
  SetupZuvAnimator(animated);
  return true;
}

void RuntimeZuvConstructor::SetupControllerWrapper(engine::GameObject* a_object) {
  if (!a_object) {
    engine::Log::Error(
        "RuntimeZuvConstructor [SetupControllerWrapper] - failed to setup the controller wrapper, the specified game "
        "objects are null.");
    return;
  }
  a_object->AddComponent<ZuvGameplay::EngineControllerWrapper>();
}

void RuntimeZuvConstructor::SetupRootMotionApplicator(engine::GameObject* a_model, engine::GameObject* a_control) {
  if (!GetGameObject() || !a_control || !a_model) {
    engine::Log::Error(
        "RuntimeZuvConstructor [SetupRootMotionApplicator] - failed to setup the root motion applicatorthe specified "
        "game object is null.");
    return;
  }
  auto* applicator = a_model->AddComponent<Zuv::ZuvRootMotionApplicator>();
  applicator->SetEnableGravity(true);
  applicator->SetControllerWrapper(a_control->GetComponentInChildren<ZuvGameplay::EngineControllerWrapper>());
  // The root is this object's transform, the parent of the model, not the model's own.
  applicator->SetRootTransform(GetTransform());
}

void RuntimeZuvConstructor::SetupZuvAnimator(engine::GameObject* a_object) {
  if (!GetGameObject() || !a_object) {
    engine::Log::Error(
        "RuntimeZuvConstructor [SetupZuvAnimator] - failed to setup the ZuvAnimatorthe specified game object is "
        "null.");
    return;
  }
  auto* animator = a_object->AddComponent<Zuv::ZuvAnimator>();
  // Cleared first so that the list ends up with exactly one entry, the database chosen in
  // m_animData.
  animator->m_animData.clear();
  animator->m_animData.emplace_back(m_animData.Get());
  animator->m_calibrationOverride.Set(m_calibrationModule.Get());
  animator->m_animationRoot.Reset(GetTransform());
}

void RuntimeZuvConstructor::SetupTrajectoryGenerator(engine::GameObject* a_object) {
  if (!GetGameObject() || !a_object) {
    engine::Log::Error(
        "RuntimeZuvConstructor [SetupTrajectoryGenerator] - failed to setup the trajectory generatorthe specified "
        "game object is null.");
    return;
  }
  auto* generator = a_object->AddComponent<Zuv::ZuvTrajectoryGenerator>();
  // Without a module the generator keeps the settings it was created with.
  if (const Zuv::TrajectoryGeneratorModule* module = m_trajGenModule.Get()) generator->SetTrajectoryModule(module);
}

engine::AvatarAsset* RuntimeZuvConstructor::ModelAvatar() {
  const engine::GameObject* model = m_characterModel.Get();
  if (!model) return nullptr;
  // The cached avatar is reused only while the template is the same object it was made from.
  if (m_modelAvatar && m_modelAvatarSource.Get() == model) return m_modelAvatar.get();
  // Both halves of the cache are cleared before the early return below, so a template without an
  // avatar cannot leave an old pair behind.
  m_modelAvatar.reset();
  m_modelAvatarSource.Reset();
  const engine::Animator* animator = model->GetComponentInChildren<engine::Animator>(true);
  if (!animator || !animator->GetAvatar()) return nullptr;
  m_modelAvatar = std::make_unique<engine::AvatarAsset>(model->GetName());
  m_modelAvatar->SetAvatar(*animator->GetAvatar());
  // The cast is needed because the handle holds a non-const type; the handle serves only for the
  // identity check above.
  m_modelAvatarSource.Reset(const_cast<engine::GameObject*>(model));
  return m_modelAvatar.get();
}
