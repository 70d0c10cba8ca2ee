#pragma once
// RuntimeZuvConstructor: assembles a motion-matched character while the game runs. When enabled it
// runs once, in this order:
//   1. GenerateCharacterModel() (by default: a model template is set); false logs an error and the
//      construction goes on;
//   2. without a pre-process asset, a blank one is created (owned by this component);
//   3. each naming or configuration module that is set becomes the pre-process asset's override;
//   4. the model becomes the pre-process asset's target model (and the configuration module's);
//   5. a non-empty module list is added to the pre-process asset (modules it already holds are
//      skipped, so enabling again does not duplicate them);
//   6. with m_runtimePreProcess, the pre-processor builds a new pose database from the asset (owned
//      by this component); when it yields none, an error is logged, the component disables itself
//      and nothing is built;
//   7. SetupCharacter(): the model is instantiated under this object at local (0, -height / 2, 0)
//      of the character controller (so its feet stand at the capsule's bottom when the capsule is
//      centred on this object), and an EngineControllerWrapper (this object), a
//      ZuvRootMotionApplicator (the engine animator's object; gravity on), a ZuvTrajectoryGenerator
//      (with m_trajGenModule when set) and a ZuvAnimator (data [m_animData], calibration override,
//      animation root = this object) are added, in that order: the generator before the animator,
//      so that its update (this frame's prediction) runs before the animator reads the goal;
//   8. the component disables itself. Enabling it again builds a second character.
//
// The object must carry the engine's character controller (its height places the model): without
// one the component logs an error and disables itself before it changes anything.
//
// The model is an object template: an object hierarchy with the engine animator on it or below it,
// usually kept inactive in the hierarchy (for instance as an active child of an inactive holder) so
// that only its copies run. The pre-processor samples an avatar asset; step 4 hands it one made from
// the template's animator avatar (owned by this component).
//
// The shared assets it is given (pre-process asset, configuration module) are written to, as an
// editor would: the overrides and the target model stay set after the construction.

#include <memory>
#include <string>
#include <vector>

#include "authoring/modules/animation_module.h"
#include "authoring/modules/motion_match_config_module.h"
#include "authoring/modules/naming_modules.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "database/calibration_module.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "locomotion/settings/trajectory_generator_module.h"

namespace engine {
class GameObject;
}

class RuntimeZuvConstructor : public engine::Component {
 public:
  engine::AssetRef<ZuvEditor::ZuvPreProcessData> m_preProcessData;      // created when not set
  engine::AssetRef<ZuvEditor::MotionMatchConfigModule> m_configModule;  // configuration override
  engine::AssetRef<ZuvEditor::TagNamingModule> m_tagNamingModule;       // tag-name override
  engine::AssetRef<ZuvEditor::EventNamingModule> m_eventNamingModule;   // event-name override
  engine::AssetRef<Zuv::CalibrationModule> m_calibrationModule;         // handed to the animator
  std::vector<engine::AssetRef<ZuvEditor::AnimationModule>> m_animationModules;
  engine::AssetRef<Zuv::TrajectoryGeneratorModule> m_trajGenModule;  // generator settings
  engine::AssetRef<Zuv::ZuvAnimData> m_animData;                     // the data used: given, or produced at run time
  engine::Handle<engine::GameObject> m_characterModel;               // the model template
  bool m_runtimePreProcess = false;                                  // run the pre-processor when enabled

  RuntimeZuvConstructor() = default;
  ~RuntimeZuvConstructor() override;

  void OnEnable() override;

  // Overridable steps. The Setup* operations add their component to the given object.
  virtual bool SetupCharacter();
  virtual bool GenerateCharacterModel();
  virtual void SetupZuvAnimator(engine::GameObject* a_object);
  virtual void SetupTrajectoryGenerator(engine::GameObject* a_object);
  virtual void SetupControllerWrapper(engine::GameObject* a_object);
  virtual void SetupRootMotionApplicator(engine::GameObject* a_model, engine::GameObject* a_control);

  // The model instance of the last construction (null before one, or when it failed before it).
  engine::GameObject* LastCharacter() const { return m_lastCharacter.Get(); }
  // Why the last run-time pre-process yielded nothing (empty when it succeeded or did not run).
  const std::vector<std::string>& PreProcessProblems() const { return m_preProcessProblems; }
  // The pose databases the pre-processor produced here, oldest first (they live as long as this
  // component: the characters built from them use them).
  size_t ProducedDataCount() const { return m_producedData.size(); }
  // Wall time of the last run-time pre-process, seconds (0 when it did not run).
  double LastPreProcessSeconds() const { return m_preProcessSeconds; }

 private:
  // The avatar asset the pre-processor samples for the current model template (rebuilt when the
  // template changes); null when the template carries no animator with an avatar.
  engine::AvatarAsset* ModelAvatar();

  std::unique_ptr<ZuvEditor::ZuvPreProcessData> m_ownPreProcessData;
  std::vector<std::unique_ptr<Zuv::ZuvAnimData>> m_producedData;
  std::unique_ptr<engine::AvatarAsset> m_modelAvatar;
  engine::Handle<engine::GameObject> m_modelAvatarSource;  // the template m_modelAvatar was made from
  engine::Handle<engine::GameObject> m_lastCharacter;
  std::vector<std::string> m_preProcessProblems;
  double m_preProcessSeconds = 0.0;
};
