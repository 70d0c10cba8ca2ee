#pragma once
// The movement logic of a decoupled character: the controller follows the player generator's
// predicted motion 0.3 s ahead, blended with the animation's root motion by the decoupler, and falls
// under the decoupler's gravity while airborne. Wired to the decoupler's movement-logic callback.
// The yaw the decoupler hands back is not applied: the decoupler turns the model itself.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Zuv {
class ZuvAnimationDecoupler;
class ZuvTrajectoryGenerator;
}  // namespace Zuv

namespace ZuvExamples {

class ExampleDecoupleMovementControl : public engine::Component {
 public:
  engine::Handle<Zuv::ZuvTrajectoryGenerator> m_trajectoryGenerator;
  engine::Handle<Zuv::ZuvAnimationDecoupler> m_animDecoupler;
  engine::Handle<engine::Component> m_charController;  // the GenericControllerWrapper

  void Awake() override;
  void OnDestroy() override;
  void UpdateMovementLogic(float a_dt);

 private:
  engine::ListenerId m_listener = 0;
};

}  // namespace ZuvExamples
