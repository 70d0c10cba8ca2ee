/*
 * Makes a world visible: it gives objects renderers and a camera, and draws mesh colliders and
 * character trajectories as debug lines. DressForRendering looks up objects that already exist, so
 * it has to run after the scene is built. The shapes it attaches read their collider whenever they
 * are asked for a shape, so they follow later changes. The two drawing functions only read the
 * world and add lines to the DebugDraw they are given.
 */
#include "tools/zuv/scene_view.h"

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/render/shapes.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace zuv_tool {

namespace {

// Green marks the desired goal, blue the current interpolated pose and orange the chosen pose.
constexpr glm::vec4 kGoalColor{0.20f, 0.85f, 0.30f, 1.0f};
constexpr glm::vec4 kCurrentColor{0.25f, 0.55f, 1.00f, 1.0f};
constexpr glm::vec4 kChosenColor{1.00f, 0.55f, 0.15f, 1.0f};
constexpr float kLift = 0.03f;  // metres above the ground, so lines are not hidden in it

glm::vec3 FacingTick(float degrees) {
  const float r = degrees * 0.017453292f;
  return glm::vec3(std::sin(r), 0.0f, std::cos(r)) * 0.18f;
}

// Points in character space (relative to the root, facing relative to the character) to world.
template <class Points>
void DrawCharacterSpace(engine::DebugDraw& debug, const Points& points, const glm::vec3& origin,
                        const glm::quat& rotation, float yaw, const glm::vec4& color) {
  // Starting at the character's own position joins it to the first point of the trajectory.
  glm::vec3 last = origin + glm::vec3(0, kLift, 0);
  for (const auto& point : points) {
    // The offset turns with the character: a point at (0, 0, 1) lands one metre along +X when the
    // yaw is 90 degrees.
    const glm::vec3 at = origin + rotation * point.Position + glm::vec3(0, kLift, 0);
    debug.AddSegment(last, at, 0.018f, color);
    debug.AddPoint(at, 0.035f, color);
    // The stored facing is relative, so the yaw is added: a yaw of 90 and a facing of 30 draw a
    // tick at 120 degrees.
    debug.AddLine(at, at + FacingTick(yaw + point.FacingAngle), color);
    last = at;
  }
}

constexpr glm::vec4 kColliderColor{0.62f, 0.60f, 0.55f, 1.0f};
constexpr float kGroundSlab = 20.0f;  // metres: boxes wider than this both ways are ground
constexpr glm::vec4 kMeshEdgeColor{0.85f, 0.80f, 0.55f, 1.0f};

// Draws one box, sphere or capsule collider of its object as a shaded shape (the collider keeps its
// own size and centre; this reads them every frame).
class ColliderShape final : public engine::ClonableComponent<ColliderShape>, public engine::IRenderShape {
 public:
  ColliderShape() = default;
  explicit ColliderShape(engine::Collider* collider) : m_collider(collider) {}

  // False means there is nothing to draw. This covers a collider that is gone or disabled, ground
  // slabs, capsules that do not stand along Y, and collider types not handled here.
  bool GetRenderShape(engine::RenderShape& out) const override {
    const engine::Collider* collider = m_collider.Get();
    if (!collider || !collider->GetEnabled()) return false;
    out.transform = GetTransform()->GetLocalToWorldMatrix();
    out.center = collider->GetCenter();
    out.color = kColliderColor;
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(collider)) {
      // Ground slabs are shown by the renderer's ground grid, which they would hide.
      if (box->GetSize().x > kGroundSlab && box->GetSize().z > kGroundSlab) return false;
      out.kind = engine::ShapeKind::Box;
      out.size = box->GetSize();
    } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(collider)) {
      out.kind = engine::ShapeKind::Sphere;
      // The size of a sphere is its radius on all three axes, not its diameter.
      out.size = glm::vec3(sphere->GetRadius());
    } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(collider)) {
      if (capsule->GetDirection() != engine::ECapsuleDirection::Y) return false;
      out.kind = engine::ShapeKind::Capsule;
      // X and Z carry the radius and Y the height, which is why only upright capsules can be
      // expressed.
      out.size = glm::vec3(capsule->GetRadius(), capsule->GetHeight(), capsule->GetRadius());
    } else {
      return false;
    }
    return true;
  }

 private:
  engine::Handle<engine::Collider> m_collider;
};

}  // namespace

// Meant to run once per world: only the skeleton renderer is checked for being there already, so a
// second call would add more shapes and another camera. The returned camera object belongs to the
// world, and callers can fetch its CameraRig.
engine::GameObject& DressForRendering(engine::World& world, engine::Transform* hero) {
  for (Zuv::ZuvAnimator* animator : world.FindObjectsOfType<Zuv::ZuvAnimator>())
    if (!animator->GetGameObject()->GetComponent<engine::SkeletonRenderer>())
      animator->GetGameObject()->AddComponent<engine::SkeletonRenderer>();
  if (engine::GameObject* walker = world.Find("Walker"))
    walker->AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Capsule, glm::vec3(0.25f, 1.6f, 0.25f),
                                                glm::vec4(0.35f, 0.55f, 0.80f, 1.0f), glm::vec3(0, 0.8f, 0));
  if (engine::GameObject* prop = world.Find("Turntable/Prop"))
    prop->AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Box, glm::vec3(0.6f),
                                              glm::vec4(0.80f, 0.30f, 0.25f, 1.0f), glm::vec3(0, 0.3f, 0));
  // Static and dynamic colliders that no character owns (the character controller is drawn as its
  // skeleton).
  for (engine::Collider* collider : world.FindObjectsOfType<engine::Collider>()) {
    if (collider->GetGameObject()->GetComponent<Zuv::ZuvAnimator>()) continue;
    // Mesh colliders have no matching shape kind; DrawMeshColliders shows them as edges instead.
    if (!dynamic_cast<engine::MeshCollider*>(collider))
      collider->GetGameObject()->AddComponent<ColliderShape>(collider);
  }
  engine::GameObject& cameraObject = world.CreateGameObject("Main Camera");
  cameraObject.AddComponent<engine::Camera>();
  auto* rig = cameraObject.AddComponent<engine::CameraRig>();
  rig->m_yaw = 35.0f;
  rig->m_pitch = 28.0f;
  rig->m_distance = 4.2f;
  rig->m_pivotHeight = 0.9f;
  rig->SetFollowTarget(hero);
  // Comes last so that it works with the angles, distance and target set above.
  rig->Snap();
  return cameraObject;
}

// Draws the three edges of every triangle in world space, for enabled colliders that have a mesh.
// An edge shared by two triangles is drawn twice.
void DrawMeshColliders(engine::DebugDraw& debug, const engine::World& world) {
  for (const engine::MeshCollider* mesh : world.FindObjectsOfType<engine::MeshCollider>()) {
    if (!mesh->GetEnabled() || !mesh->HasMesh()) continue;
    const engine::Transform& transform = *mesh->GetTransform();
    const std::vector<glm::vec3>& vertices = mesh->GetVertices();
    const std::vector<int>& indices = mesh->GetIndices();
    // Writing the bound as t + 2 avoids the wrap-around that size() - 2 would give on an empty
    // list; one or two leftover indices are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
      for (size_t e = 0; e < 3; ++e) {
        const glm::vec3 a = transform.TransformPoint(vertices[static_cast<size_t>(indices[t + e])]);
        // The remainder closes the triangle, pairing corners 0-1, 1-2 and 2-0.
        const glm::vec3 b = transform.TransformPoint(vertices[static_cast<size_t>(indices[t + (e + 1) % 3])]);
        debug.AddLine(a, b, kMeshEdgeColor);
      }
  }
}

// Overlays three trajectories starting at the same root, in two different spaces: the goal is
// drawn with world axes, the two poses relative to the character.
void DrawAnimatorTrajectories(engine::DebugDraw& debug, const Zuv::ZuvAnimator& animator) {
  const engine::Transform& transform = *animator.GetTransform();
  const glm::vec3 origin = transform.GetPosition();
  const glm::quat rotation = transform.GetRotation();
  const float yaw = engine::math::Yaw(rotation);

  // The goal: world-axis offsets from the character, world facings.
  glm::vec3 last = origin + glm::vec3(0, kLift, 0);
  for (const Zuv::TrajectoryPoint& point : animator.DesiredGoal()) {
    // No rotation here, unlike in DrawCharacterSpace: a goal offset of (0, 0, 2) lies two metres
    // along world +Z whichever way the character faces. For the same reason the tick below uses
    // the facing without the yaw.
    const glm::vec3 at = origin + point.Position + glm::vec3(0, kLift, 0);
    debug.AddSegment(last, at, 0.022f, kGoalColor);
    debug.AddPoint(at, 0.045f, kGoalColor);
    debug.AddLine(at, at + FacingTick(point.FacingAngle), kGoalColor);
    last = at;
  }
  DrawCharacterSpace(debug, animator.CurrentInterpolatedPose().Trajectory, origin, rotation, yaw, kCurrentColor);
  DrawCharacterSpace(debug, animator.ChosenPose().Trajectory, origin, rotation, yaw, kChosenColor);
  // A white dot marks the root itself, slightly lower than the lifted lines that start above it.
  debug.AddPoint(origin + glm::vec3(0, 0.01f, 0), 0.05f, glm::vec4(1.0f));
}

}  // namespace zuv_tool
