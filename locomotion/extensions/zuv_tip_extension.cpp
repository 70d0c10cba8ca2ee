#include "locomotion/extensions/zuv_tip_extension.h"

#include <cmath>
#include <limits>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

namespace Zuv {

ZuvTIPExtension::ZuvTIPExtension() = default;
ZuvTIPExtension::~ZuvTIPExtension() = default;

float ZuvTIPExtension::TurnAngle(float desiredFacing, float currentYaw) {
  // The difference as a yaw in [0, 360), then past 180 to the left: (-180, 180].
  float e = std::fmod(desiredFacing - currentYaw, 360.0f);
  if (e < 0.0f) e += 360.0f;
  if (e >= 360.0f) e -= 360.0f;  // a tiny negative remainder rounds up to 360
  if (e > 180.0f) e -= 360.0f;
  return e;
}

void ZuvTIPExtension::Initialize() {
  m_currentTurnProfileId = -1;
  engine::GameObject* object = GetGameObject();
  m_zuvAnimator.Reset(object ? object->GetComponent<ZuvAnimator>() : nullptr);
  if (!m_zuvAnimator) {
    engine::Log::Error("Could not find ZuvAnimator component, Zuv TIP Extensioncomponent disabled.");
    SetEnabled(false);
    return;
  }
  m_zuvBlendTime = m_zuvAnimator->MatchBlendTime();
  m_trajectoryGenerator.Reset(object->GetComponent<ZuvTrajectoryGenerator>());
  if (!m_trajectoryGenerator) {
    engine::Log::Error("Could not find ZuvTrajectoryGeneratorBase component, Zuv TIP Extension component disabled");
    SetEnabled(false);
    return;
  }
  if (m_turnInPlaceProfiles.empty()) {
    engine::Log::Error("There are no turn in place profiles specified in the Zuv TIP Extension. Component Disabled");
    SetEnabled(false);
    return;
  }

  m_eventDef = std::make_unique<ZuvEventDefinition>();
  ZuvEventDefinition& def = *m_eventDef;
  def.Priority = -1;
  def.ContactCountToMatch = 0;
  def.ContactCountToWarp = 1;
  def.EventType = EZuvEventType::Standard;
  def.ExitWithMotion = true;
  def.MatchPose = true;
  def.MatchTrajectory = false;
  def.PostEventTrajectoryMode = EPostEventTrajectoryMode::Reset;
  def.MatchPosition = false;
  def.MatchTiming = false;
  def.MatchRotation = false;
  def.RotationWarpType = EEventWarpType::Linear;
  def.RotationWeight = 10.0f;

  m_minAngleToTriggerTIP = std::numeric_limits<float>::max();
  // By reference: the handles are written into the list's own records.
  for (TurnInPlaceProfile& profile : m_turnInPlaceProfiles) {
    m_minAngleToTriggerTIP = std::min(m_minAngleToTriggerTIP, profile.TriggerRange.x);
    profile.FetchEventHandles(m_zuvAnimator.Get());
  }
}

void ZuvTIPExtension::EndTurn() {
  m_currentTurnProfileId = -1;
  if (ZuvAnimator* animator = m_zuvAnimator.Get()) animator->SetMatchBlendTime(m_zuvBlendTime);
}

void ZuvTIPExtension::UpdatePhase1() {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get();
  if (!animator || !generator || !m_eventDef) return;
  generator->ExtractGoal();
  if (m_currentTurnProfileId >= 0) {
    // Stick drift inside the generator's dead zone is no movement: cancelling on it would only let the
    // idle state start the same turn again from its wind-up in the same update, every frame.
    if (engine::math::SqrMagnitude(generator->InputVector()) > k_cancelInputSqr && generator->HasMovementInput()) {
      animator->ForceExitEvent();
      EndTurn();
      return;
    }
    if (!animator->CheckEventPlaying(m_currentTurnEventHandle)) EndTurn();
    if (animator->CurrentEventState() != EEventState::FollowThrough) return;
  } else if (!animator->IsIdle()) {
    return;
  }
  TryBeginTurn(generator->DesiredOrientation(), engine::math::Yaw(GetTransform()->GetRotation()));
}

bool ZuvTIPExtension::TryBeginTurn(float desiredFacing, float currentYaw) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!animator || !m_eventDef) return false;
  const float e = TurnAngle(desiredFacing, currentYaw);
  const float a = std::fabs(e);
  if (a < m_minAngleToTriggerTIP) return false;
  for (size_t i = 0; i < m_turnInPlaceProfiles.size(); ++i) {
    const TurnInPlaceProfile& profile = m_turnInPlaceProfiles[i];
    if (!(profile.TriggerRange.x < a && a < profile.TriggerRange.y)) continue;
    const int handle = e < 0.0f ? profile.LeftEventHandle : profile.RightEventHandle;
    // The data lacks this turn (reported when the handles were resolved): nothing to play, and no
    // turn state left behind to retry or restore every frame.
    if (handle < 0) return false;
    const int previousProfile = m_currentTurnProfileId;
    const int previousHandle = m_currentTurnEventHandle;
    m_currentTurnProfileId = static_cast<int>(i);
    m_currentTurnEventHandle = handle;
    m_eventDef->Id = handle;
    m_eventDef->RotationWarpType = profile.Warp ? EEventWarpType::Linear : EEventWarpType::None;
    animator->SetMatchBlendTime(m_blendTime);
    m_eventDef->ClearContacts();
    m_eventDef->AddEventContact(GetTransform()->GetPosition(), e + currentYaw);
    if (!animator->BeginEvent(m_eventDef.get(), ETags::DoNotUse)) {
      // Refused (no start pose, or the animator cannot play events yet). A turn being chained from
      // plays on; otherwise there is no turn.
      if (previousProfile >= 0 && animator->CheckEventPlaying(previousHandle)) {
        m_currentTurnProfileId = previousProfile;
        m_currentTurnEventHandle = previousHandle;
      } else {
        EndTurn();
      }
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace Zuv
