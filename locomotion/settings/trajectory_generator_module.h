#pragma once
// TrajectoryGeneratorModule: the player generator's settings, shared by several characters. The
// generator copies it field by field (ZuvTrajectoryGenerator::SetTrajectoryModule); it has no
// behaviour of its own. Defaults are the module's, which differ from the generator's own.

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "locomotion/trajectory/trajectory_enums.h"

namespace Zuv {

class TrajectoryGeneratorModule : public engine::Asset {
  ENGINE_ASSET_TYPE(TrajectoryGeneratorModule, "TrajectoryGeneratorModule")

  float MaxSpeed = 4.3f;  // metres per second at full input
  float PosBias = 9.0f;
  float DirBias = 9.0f;
  ETrajectoryControlMode ControlMode = ETrajectoryControlMode::UserInput;
  ETrajectoryMoveMode TrajectoryMode = ETrajectoryMoveMode::Normal;
  bool FlattenTrajectory = false;
  bool CustomInput = false;
  bool ResetDirectionOnNoInput = false;  // the generator's own default is true
  float StoppingDistance = 1.0f;         // metres
  bool ApplyRootSpeedToNavAgent = true;
  bool FaceDirectionOnIdle = false;
  float ScaleAdjustment = 1.0f;
  // A scene object: an asset file cannot name one, so it is set at run time and not stored.
  engine::Handle<engine::Transform> CamTransform;
  engine::AssetRef<ZuvInputProfile> InputProfile;

  TrajectoryGeneratorModule() = default;

  template <class V> void Fields(V& v) {
    v("MaxSpeed", MaxSpeed);
    v("PosBias", PosBias);
    v("DirBias", DirBias);
    v("ControlMode", ControlMode);
    v("TrajectoryMode", TrajectoryMode);
    v("FlattenTrajectory", FlattenTrajectory);
    v("CustomInput", CustomInput);
    v("ResetDirectionOnNoInput", ResetDirectionOnNoInput);
    v("StoppingDistance", StoppingDistance);
    v("ApplyRootSpeedToNavAgent", ApplyRootSpeedToNavAgent);
    v("FaceDirectionOnIdle", FaceDirectionOnIdle);
    v("ScaleAdjustment", ScaleAdjustment);
    v("InputProfile", InputProfile);
  }
};

}  // namespace Zuv
