/*
 * Reduces contacts given in several forms to position-and-yaw entries appended to one list, and
 * reconciles the event's name with its index in the target data. Additions append after existing
 * contacts. Enabling resolves the id once; a later change of name or target data leaves Id stale
 * until ValidateEventId runs again.
 */
#include "animator/events/zuv_event_definition.h"

#include "database/zuv_anim_data.h"
#include "engine/assets/asset_registration.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

ENGINE_REGISTER_ASSET(Zuv::ZuvEventDefinition);

namespace Zuv {

namespace {
const char* TypeName(EZuvEventType type) {
  switch (type) {
    case EZuvEventType::Standard:
      return "Standard";
    case EZuvEventType::Loop:
      return "Loop";
    case EZuvEventType::Sequence:
      return "Sequence";
  }
  return "Standard";
}
}  // namespace

void ZuvEventDefinition::OnEnable() { ValidateEventId(); }

void ZuvEventDefinition::AddEventContact(const glm::vec3& a_position, const glm::quat& a_rotation) {
  m_eventContacts.emplace_back(a_position, engine::math::Yaw(a_rotation));
}

void ZuvEventDefinition::AddEventContact(const engine::Transform& a_contactTransform) {
  m_eventContacts.emplace_back(a_contactTransform.GetPosition(), engine::math::Yaw(a_contactTransform.GetRotation()));
}

void ZuvEventDefinition::AddEventContacts(const std::vector<const engine::Transform*>& a_contactTransforms) {
  // Null entries are skipped without a placeholder, so later contacts move down an index.
  for (const engine::Transform* transform : a_contactTransforms)
    if (transform) AddEventContact(*transform);
}

void ZuvEventDefinition::AddDummyContacts(int a_dummyContactCount) {
  // A zero or negative count adds nothing.
  for (int i = 0; i < a_dummyContactCount; ++i) m_eventContacts.emplace_back(glm::vec3(0.0f), 0.0f);
}

void ZuvEventDefinition::ValidateEventId() {
  const ZuvAnimData* data = m_targetAnimData.Get();
  if (!data) return;
  const int count = static_cast<int>(data->EventNames.size());
  if (EventName.empty()) {
    if (Id >= 0 && Id < count)
      EventName = data->EventNames[static_cast<size_t>(Id)];
    else
      Id = -1;
    return;
  }
  // Cleared first so a failed search cannot keep the old index: with names {Jump, Vault}, "Vault"
  // turns Id 0 into 1, "Roll" into -1.
  Id = -1;
  for (int i = 0; i < count; ++i) {
    if (data->EventNames[static_cast<size_t>(i)] == EventName) {
      Id = i;
      break;
    }
  }
}

std::string ZuvEventDefinition::ToString() const {
  return (EventName.empty() ? std::string("(unnamed)") : EventName) + " (id " + std::to_string(Id) + ", " +
         TypeName(EventType) + ")";
}

}  // namespace Zuv
