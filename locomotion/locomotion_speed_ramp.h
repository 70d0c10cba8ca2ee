#pragma once
// LocomotionSpeedRamp: switches the animator's run and sprint favour tags from the strength of the
// player's input (the generator's InputVector, compared as |input|^2 against 0.49, i.e. 0.7).
//   state 0: neither tag; strong input -> state 1 (run tag on)
//   state 1 (running): weak input accumulates a timer; past m_speedDowngradeTime the run tag goes
//     and the state is 0 again. The timer is not reset by strong input, so short dips add up.
//   state 2 (sprinting): input is ignored until ResetFromSprint.
// Gameplay code calls UpdateSpeedRamp each frame and BeginSprint / ResetFromSprint on its sprint key.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Zuv {
class ZuvAnimator;
class ZuvTrajectoryGenerator;
}  // namespace Zuv

class LocomotionSpeedRamp : public engine::Component {
 public:
  static constexpr float k_strongInputSqr = 0.49f;

  int m_currentSpeed = 0;                               // 0 neither tag, 1 running, 2 sprinting
  float m_speedDowngradeTime = 0.3f;                    // seconds of weak input before leaving the run state
  engine::Handle<engine::Transform> m_playerTransform;  // the character
  float m_favourMultiplier = 0.6f;                      // favour multiplier set on the animator
  std::string m_runSpeedTagName = "Run";
  std::string m_sprintSpeedTagName = "Sprint";
  float m_speedTimer = -1.0f;  // seconds of weak input, -1 when not timing

  // Finds the animator and the generator below the player, the two favour-tag bits in the
  // animator's current data, and sets the favour multiplier. Without a player, an animator or a
  // generator the ramp has nothing to drive: an error line, and it disables itself.
  void Start() override;

  void UpdateSpeedRamp();
  void BeginSprint();
  void ResetFromSprint();

  int RunTagHandle() const { return m_runTagHandle; }
  int SprintTagHandle() const { return m_sprintTagHandle; }
  float SpeedTimer() const { return m_speedTimer; }

 private:
  float InputStrengthSqr() const;
  void AddFavourTag(int bits);
  void RemoveFavourTag(int bits);
  void SetFavourMultiplier();

  engine::Handle<Zuv::ZuvAnimator> m_zuvAnimator;
  engine::Handle<Zuv::ZuvTrajectoryGenerator> m_trajectoryGenerator;
  int m_runTagHandle = 0;
  int m_sprintTagHandle = 0;
};
