#include "locomotion/locomotion_registration.h"

#include "engine/assets/asset_registration.h"
#include "engine/core/component_registry.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/settings/trajectory_generator_module.h"
#include "locomotion/settings/warp_module.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/trajectory/zuv_trajectory_generator_template.h"

namespace Zuv {

ENGINE_REGISTER_ASSET(Zuv::TrajectoryGeneratorModule);
ENGINE_REGISTER_ASSET(Zuv::ZuvInputProfile);
ENGINE_REGISTER_ASSET(Zuv::WarpModule);

void RegisterLocomotionAssetTypes() {
  engine::RegisterAssetType<TrajectoryGeneratorModule>();
  engine::RegisterAssetType<ZuvInputProfile>();
  engine::RegisterAssetType<WarpModule>();
}

void RegisterLocomotionComponents() {
  engine::ComponentRegistry::Register<ZuvTrajectoryGenerator>("ZuvTrajectoryGenerator");
  engine::ComponentRegistry::Register<ZuvTrajectoryGeneratorTemplate>("ZuvTrajectoryGeneratorTemplate");
  engine::ComponentRegistry::Register<LocomotionSpeedRamp>("LocomotionSpeedRamp");
}

}  // namespace Zuv
