#pragma once
// The player script of the demonstration scene: sprint, strafe, dance, slide, jump and blend-space
// keys over a motion-matching character with a player trajectory generator.
//
// Keys, as a player expects them: K, L, left Control and Space act once when they go down; left
// Shift and the right mouse button act when they go down and again when they come up (sprint and
// strafe last while held); J and H move the desired blend-space X by 0.1 every frame while held
// (and while L is not held). While the dance plays only K is read.

#include <string>

#include <glm/vec3.hpp>

#include "animator/zuv_animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Zuv {
class ZuvEventDefinition;
class ZuvInputProfile;
class ZuvRootMotionApplicator;
class ZuvTrajectoryGenerator;
}  // namespace Zuv

class LocomotionSpeedRamp;

namespace ZuvGameplay {

class GenericControllerWrapper;
class VaultDetector;

// The jump's contact: a ray from a_contact + 3.5 m up, 10 m down; a hit between 1.5 and 5 m away
// (both exclusive), so a surface from 2 m above to 1.5 m below the contact, moves the contact onto
// the hit point; otherwise the animation's own contact stays.
glm::vec3 JumpContactFromRay(const glm::vec3& a_contact, bool a_hit, float a_hitDistance, const glm::vec3& a_hitPoint);
inline constexpr float kJumpRayRise = 3.5f;     // metres above the contact the ray starts
inline constexpr float kJumpRayLength = 10.0f;  // metres

class ExampleDemoInput : public engine::Component {
 public:
  enum class EState : int { General = 0, Sliding = 1, Jumping = 2 };

  engine::Handle<Zuv::ZuvAnimator> m_zuvAnimator;
  engine::Handle<Zuv::ZuvTrajectoryGenerator> m_trajectoryGenerator;
  engine::Handle<Zuv::ZuvRootMotionApplicator> m_rootMotionAplicator;
  engine::Handle<LocomotionSpeedRamp> m_locomotionSpeedRamp;
  engine::Handle<VaultDetector> m_vaultDetector;  // off while sliding
  engine::Handle<GenericControllerWrapper> m_controller;
  Zuv::ZuvEventDefinition* m_slideDefinition = nullptr;  // not owned: scene data
  Zuv::ZuvEventDefinition* m_jumpDefinition = nullptr;
  Zuv::ZuvEventDefinition* m_danceDefinition = nullptr;
  Zuv::ZuvInputProfile* m_generalLocomotion = nullptr;
  Zuv::ZuvInputProfile* m_strafeLocomotion = nullptr;
  Zuv::ZuvInputProfile* m_sprintLocomotion = nullptr;
  EState m_curState = EState::General;
  glm::vec3 m_lastPosition{0.0f};
  glm::vec3 m_curVelocity{0.0f};  // horizontal, metres per second
  bool m_controllerOn = false;    // not used
  float m_defaultControllerHeight = 0.0f;
  float m_defaultControllerCenter = 0.0f;
  bool bIsDancing = false;

  void Start() override;
  void Update() override;

  // The listener for the animator's pose-changed callback: one info line per change.
  void TestOnPoseChange(const Zuv::ZuvAnimator::PoseChangeData& a_data);

 private:
  void UpdateGeneral();
  void UpdateSliding();
  void UpdateJumping();
  void BeginSlide();
  void BeginJump();
};

}  // namespace ZuvGameplay
