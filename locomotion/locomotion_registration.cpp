/*
 * Makes the locomotion types known to the engine along two paths. The asset types pass through
 * ENGINE_REGISTER_ASSET at namespace scope and again through a start-up function, while a second
 * function ties the component types to name strings. Neither function calls the other, so start-up
 * code has to call both. Nothing here creates a component or loads an asset.
 */
#include "locomotion/locomotion_registration.h"

#include "animator/warp_module.h"
#include "engine/assets/asset_registration.h"
#include "engine/core/component_registry.h"
#include "locomotion/extensions/zuv_animator_playback_sync.h"
#include "locomotion/extensions/zuv_tip_extension.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/root_motion_applicator_template.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/motion/zuv_decouple_motion_applicator.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/settings/trajectory_generator_module.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"
#include "locomotion/trajectory/zuv_trajectory_generator_template.h"
#include "locomotion/vault/vault_definition.h"
#include "locomotion/vault/vault_detector.h"

namespace ZuvGameplay {
ENGINE_REGISTER_ASSET(ZuvGameplay::VaultDefinition);
ENGINE_REGISTER_ASSET(ZuvGameplay::VaultDetectionConfig);
}  // namespace ZuvGameplay

namespace Zuv {

ENGINE_REGISTER_ASSET(Zuv::TrajectoryGeneratorModule);
ENGINE_REGISTER_ASSET(Zuv::ZuvInputProfile);
ENGINE_REGISTER_ASSET(Zuv::WarpModule);

// These are the same five types that ENGINE_REGISTER_ASSET lists above; an added asset type
// belongs in both lists to be treated like the others.
void RegisterLocomotionAssetTypes() {
  engine::RegisterAssetType<TrajectoryGeneratorModule>();
  engine::RegisterAssetType<ZuvInputProfile>();
  engine::RegisterAssetType<WarpModule>();
  engine::RegisterAssetType<ZuvGameplay::VaultDefinition>();
  engine::RegisterAssetType<ZuvGameplay::VaultDetectionConfig>();
}

// Each string is the key by which scenes and layers ask for a component, so it must stay as they
// spell it. A class can be renamed in code while its string is kept; changing the string breaks
// lookups under the old name.
void RegisterLocomotionComponents() {
  engine::ComponentRegistry::Register<ZuvTrajectoryGenerator>("ZuvTrajectoryGenerator");
  engine::ComponentRegistry::Register<ZuvTrajectoryGeneratorTemplate>("ZuvTrajectoryGeneratorTemplate");
  engine::ComponentRegistry::Register<ZuvTrajectoryGenerator_BasicAI>("ZuvTrajectoryGenerator_BasicAI");
  engine::ComponentRegistry::Register<ZuvTrajectoryGenerator_AI>("ZuvTrajectoryGenerator_AI");
  engine::ComponentRegistry::Register<LocomotionSpeedRamp>("LocomotionSpeedRamp");
  // The animator adds this one by name when its root-motion mode needs a handler and has none.
  engine::ComponentRegistry::Register<ZuvRootMotionApplicator>("ZuvRootMotionApplicator");
  engine::ComponentRegistry::Register<ZuvDecoupleMotionApplicator>("ZuvDecoupleMotionApplicator");
  engine::ComponentRegistry::Register<ZuvAnimationDecoupler>("ZuvAnimationDecoupler");
  engine::ComponentRegistry::Register<RootMotionApplicatorTemplate>("RootMotionApplicatorTemplate");
  // The key leaves out the ZuvGameplay namespace, as the one for VaultDetector does, so a class of
  // the same name in another namespace would need a different key.
  engine::ComponentRegistry::Register<ZuvGameplay::EngineControllerWrapper>("EngineControllerWrapper");
  engine::ComponentRegistry::Register<ZuvTIPExtension>("ZuvTIPExtension");
  engine::ComponentRegistry::Register<ZuvAnimatorPlaybackSync>("ZuvAnimatorPlaybackSync");
  engine::ComponentRegistry::Register<ZuvGameplay::VaultDetector>("VaultDetector");
}

}  // namespace Zuv
