#pragma once
// ZuvEventDefinition: a request to play an event, handed to ZuvAnimator::BeginEvent. It names the
// event (id or name, resolved against m_targetAnimData), its priority and type, the criteria that
// choose its start pose with their weights, how its contacts are warped, and where in the world
// (EventContacts, in contact order) they should land. Designers author it as an asset; scripts may
// create one at run time, typically clearing its contacts and adding fresh ones before each request.
// The animator reads it at the moment of the request and never changes it.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "animator/zuv_animator_enums.h"
#include "database/records/event_contact.h"
#include "database/search/search_enums.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
class Transform;
}

namespace Zuv {

class ZuvAnimData;

class ZuvEventDefinition : public engine::Asset {
  ENGINE_ASSET_TYPE(ZuvEventDefinition, "ZuvEventDefinition")

  int Id = 0;  // index in the target data's event names; -1 when unresolved
  std::string EventName;
  EZuvEventType EventType = EZuvEventType::Standard;
  // 0 or more: ignored while an event of equal or higher priority plays; negative: always interrupts.
  int Priority = -1;
  int ContactCountToMatch = 1;  // requested contacts that enter the position and rotation costs
  int ContactCountToWarp = 1;   // warping stops once the contact index reaches this count
  bool ExitWithMotion = true;   // movement input ends the event during its recovery
  bool MatchPose = true;
  bool MatchTrajectory = true;
  bool MatchRequireTags = false;  // only start poses whose required tags equal the animator's
  EFavourTagMethod FavourTagMethod = EFavourTagMethod::Exclusive;
  EPostEventTrajectoryMode PostEventTrajectoryMode = EPostEventTrajectoryMode::Maintain;
  bool MatchTiming = false;  // cost of the start pose's time to contact against DesiredDelay
  float TimingWeight = 0.0f;
  // Any value but None plays the event at the speed that brings the first contact after DesiredDelay.
  EEventWarpType TimingWarpType = EEventWarpType::None;
  bool MatchPosition = false;
  float PositionWeight = 0.0f;
  EEventWarpType MotionWarpType = EEventWarpType::None;
  // Playback speed scaled by the ratio of the unwarped to the desired forward distance to the contact
  // root, within [MinWarpTimeScale, MaxWarpTimeScale], for contacts below ContactCountToTimeScale.
  bool WarpTimeScaling = false;
  int ContactCountToTimeScale = 1;
  float MinWarpTimeScale = 0.9f;
  float MaxWarpTimeScale = 1.2f;
  bool MatchRotation = false;
  float RotationWeight = 0.0f;
  EEventWarpType RotationWarpType = EEventWarpType::None;
  engine::AssetRef<ZuvAnimData> m_targetAnimData;

  ZuvEventDefinition() = default;

  // Creates the contact list's storage (it always exists here) and validates the id.
  void OnEnable() override;

  const std::vector<EventContact>& EventContacts() const { return m_eventContacts; }
  std::vector<EventContact> EventContactsArray() const { return m_eventContacts; }
  float DesiredDelay() const { return m_desiredDelay; }  // seconds from the request to the first contact
  void SetDesiredDelay(float seconds) { m_desiredDelay = seconds; }
  void ClearContacts() { m_eventContacts.clear(); }
  void AddEventContact(const EventContact& a_contact) { m_eventContacts.push_back(a_contact); }
  void AddEventContact(const glm::vec3& a_position, float a_rotationY) {
    m_eventContacts.emplace_back(a_position, a_rotationY);
  }
  // Only the rotation's yaw (Euler angle about the up axis, degrees) is kept.
  void AddEventContact(const glm::vec3& a_position, const glm::quat& a_rotation);
  // The transform's world position and the yaw of its world rotation.
  void AddEventContact(const engine::Transform& a_contactTransform);
  void AddEventContacts(const std::vector<const engine::Transform*>& a_contactTransforms);
  // Placeholder contacts at the origin with yaw 0, for scripts to overwrite later.
  void AddDummyContacts(int a_dummyContactCount);

  // Without a target data asset nothing changes. An empty name takes the table's name at Id (an Id
  // outside the table becomes -1); a set name wins and gives the index of its first exact match, -1
  // when the table has none.
  void ValidateEventId();

  // "<name> (id <Id>, <type>)", the form the animator's warnings print.
  std::string ToString() const;

  template <class V> void Fields(V& v) {
    v("Id", Id);
    v("EventName", EventName);
    v("EventType", EventType);
    v("Priority", Priority);
    v("ContactCountToMatch", ContactCountToMatch);
    v("ContactCountToWarp", ContactCountToWarp);
    v("ExitWithMotion", ExitWithMotion);
    v("MatchPose", MatchPose);
    v("MatchTrajectory", MatchTrajectory);
    v("MatchRequireTags", MatchRequireTags);
    v("FavourTagMethod", FavourTagMethod);
    v("PostEventTrajectoryMode", PostEventTrajectoryMode);
    v("MatchTiming", MatchTiming);
    v("TimingWeight", TimingWeight);
    v("TimingWarpType", TimingWarpType);
    v("MatchPosition", MatchPosition);
    v("PositionWeight", PositionWeight);
    v("MotionWarpType", MotionWarpType);
    v("WarpTimeScaling", WarpTimeScaling);
    v("ContactCountToTimeScale", ContactCountToTimeScale);
    v("MinWarpTimeScale", MinWarpTimeScale);
    v("MaxWarpTimeScale", MaxWarpTimeScale);
    v("MatchRotation", MatchRotation);
    v("RotationWeight", RotationWeight);
    v("RotationWarpType", RotationWarpType);
    v("m_targetAnimData", m_targetAnimData);
    v("EventContacts", m_eventContacts);
    v("DesiredDelay", m_desiredDelay);
  }

 private:
  std::vector<EventContact> m_eventContacts;
  float m_desiredDelay = 0.0f;
};

}  // namespace Zuv
