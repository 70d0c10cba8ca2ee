#pragma once
// A character controller: an upright capsule moved by Move(delta) with collision resolution
// instead of by forces. Each move sweeps the capsule through the world (Bullet convex sweeps),
// stops a skin width short of what it hits and slides along it (a few iterations), climbs steps up
// to the step offset, refuses to climb slopes steeper than the slope limit, and never ends inside
// geometry it started outside of. With overlap recovery on, a move first pushes the capsule out of
// whatever it overlaps. The capsule does not rotate with the object; its centre is the object's
// position plus the centre offset (in the object's axes).
//
// Static and kinematic shapes block it, and so do other controllers; triggers do not (they report
// the controller). For rigid bodies it is a kinematic body: it pushes them, they do not push it.
// A transform change between moves is honoured by the next Move. Disabling the component takes the
// capsule out of the world (it no longer blocks others or queries); Move then translates the
// object without collision and reports no contact.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace engine {

enum class ECollisionFlags : uint32_t {
  None = 0,
  Sides = 1u << 0,  // touched something while moving sideways
  Above = 1u << 1,  // touched something above (a ceiling)
  Below = 1u << 2,  // stands on something
};
constexpr ECollisionFlags operator|(ECollisionFlags a, ECollisionFlags b) {
  return static_cast<ECollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr ECollisionFlags operator&(ECollisionFlags a, ECollisionFlags b) {
  return static_cast<ECollisionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool Any(ECollisionFlags flags) { return flags != ECollisionFlags::None; }

class CharacterController final : public ClonableComponent<CharacterController, Collider> {
 public:
  CharacterController() : ClonableComponent(EColliderShape::Controller) {}
  CharacterController(const CharacterController&) = default;

  // Moves by delta metres (world space) and returns the contacts of this move. Non-finite deltas
  // are refused with a warning line (nothing moves, the last move's state stays).
  ECollisionFlags Move(const glm::vec3& delta);

  // From the last move.
  bool IsGrounded() const { return Any(m_flags & ECollisionFlags::Below); }
  ECollisionFlags GetCollisionFlags() const { return m_flags; }
  // The last move's displacement divided by the frame time it ran in (zero when that was 0).
  const glm::vec3& GetVelocity() const { return m_velocity; }

  // Shape and behaviour; setters refuse non-finite or negative values with a warning line.
  float GetHeight() const { return m_height; }
  void SetHeight(float height);  // metres, full capsule length (default 2); at least 2 * radius
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);  // metres (default 0.5)
  float GetStepOffset() const { return m_stepOffset; }
  void SetStepOffset(float stepOffset);  // metres (default 0.3); ledges up to this are climbed
  float GetSlopeLimit() const { return m_slopeLimit; }
  void SetSlopeLimit(float degrees);  // 0..180 degrees from the up axis (default 45)
  float GetSkinWidth() const { return m_skinWidth; }
  void SetSkinWidth(float skinWidth);  // metres kept between the capsule and surfaces (default 0.02)
  float GetMinMoveDistance() const { return m_minMoveDistance; }
  void SetMinMoveDistance(float distance);  // metres; shorter moves do nothing (default 0)
  bool GetEnableOverlapRecovery() const { return m_enableOverlapRecovery; }
  void SetEnableOverlapRecovery(bool enable) { m_enableOverlapRecovery = enable; }

  // The capsule's centre in world space.
  glm::vec3 GetWorldCenter() const;

 private:
  friend class PhysicsWorld;

  float m_height = 2.0f;
  float m_radius = 0.5f;
  float m_stepOffset = 0.3f;
  float m_slopeLimit = 45.0f;
  float m_skinWidth = 0.02f;
  float m_minMoveDistance = 0.0f;
  bool m_enableOverlapRecovery = true;
  ECollisionFlags m_flags = ECollisionFlags::None;
  glm::vec3 m_velocity{0.0f};
};

}  // namespace engine
