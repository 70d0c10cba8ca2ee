#pragma once
// ZuvTIPExtension: turns an idle character on the spot. In the animator's phase 1 it compares the
// player generator's desired facing with the character's yaw; a difference inside the trigger range
// of one of its profiles starts that profile's left or right turn event, with one contact at the
// character's position facing the desired yaw, so that the event's rotation warping ends the turn
// exactly there. New input cancels a turn; during a turn's follow-through a further turn may chain.
//
// Lives on the animator's object next to a ZuvTrajectoryGenerator; without either, or without
// profiles, it logs an error at initialisation and disables itself.

#include <memory>
#include <vector>

#include "animator/interfaces/i_zuv_extension.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "locomotion/settings/turn_in_place_profile.h"

namespace Zuv {

class ZuvAnimator;
class ZuvEventDefinition;
class ZuvTrajectoryGenerator;

class ZuvTIPExtension : public engine::Component, public IZuvExtension {
 public:
  // Input whose squared length exceeds this cancels a turn in progress, provided the generator also
  // counts it as movement (its dead zone is wider).
  static constexpr float k_cancelInputSqr = 0.0001f;

  ZuvTIPExtension();
  ~ZuvTIPExtension() override;

  // ---- Settings (editor fields) -----------------------------------------------------------------
  float m_blendTime = 0.5f;  // seconds: the animator's blend time while a turn plays
  std::vector<TurnInPlaceProfile> m_turnInPlaceProfiles;

  // ---- IZuvExtension ----------------------------------------------------------------------------
  bool IsEnabled() const override { return GetEnabled(); }
  bool DoUpdatePhase1() const override { return true; }
  bool DoUpdatePhase2() const override { return false; }
  bool DoUpdatePost() const override { return false; }
  // Finds the collaborators, builds the turn event definition, takes the smallest trigger minimum
  // and resolves every profile's event handles (in the list itself).
  void Initialize() override;
  void UpdatePhase1() override;
  void UpdatePhase2() override {}
  void UpdatePost() override {}
  void Terminate() override {}

  // ---- Operations -------------------------------------------------------------------------------
  // Detection and start for a desired facing and a current yaw (world degrees): the first profile
  // whose trigger range strictly contains the turn's size starts its event. True when a turn began.
  // A profile whose event for that side is missing from the data (handle -1) starts nothing.
  bool TryBeginTurn(float desiredFacing, float currentYaw);
  // Ends the turn in progress: no profile, and the animator's own blend time back.
  void EndTurn();

  // The signed turn from `currentYaw` to `desiredFacing` in (-180, 180] degrees, negative to the
  // left.
  static float TurnAngle(float desiredFacing, float currentYaw);

  // ---- Queries ----------------------------------------------------------------------------------
  int CurrentTurnProfileId() const { return m_currentTurnProfileId; }
  int CurrentTurnEventHandle() const { return m_currentTurnEventHandle; }
  float MinAngleToTrigger() const { return m_minAngleToTriggerTIP; }
  // The animator's blend time outside turns, as read at initialisation.
  float AnimatorBlendTime() const { return m_zuvBlendTime; }
  const ZuvEventDefinition* TurnEventDefinition() const { return m_eventDef.get(); }

 private:
  float m_minAngleToTriggerTIP = 0.0f;  // degrees
  engine::Handle<ZuvAnimator> m_zuvAnimator;
  engine::Handle<ZuvTrajectoryGenerator> m_trajectoryGenerator;
  std::unique_ptr<ZuvEventDefinition> m_eventDef;
  float m_zuvBlendTime = 0.25f;
  int m_currentTurnProfileId = -1;
  int m_currentTurnEventHandle = -1;
};

}  // namespace Zuv
