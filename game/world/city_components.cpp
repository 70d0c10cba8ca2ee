/*
 * Gives a city scene its behaviour through small components that run from engine callbacks or from
 * calls to their public methods. Scene objects are reached through handles, and an empty handle
 * makes the step that needs it do nothing. Teleporting goes through one function, which moves the
 * object first and then informs the listeners in its hierarchy. The followers act in LateUpdate,
 * while the floater pushes its body for as long as a water trigger reports contact.
 */
#include "game/world/city_components.h"

#include <algorithm>

#include "engine/app/render/render_target.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace game {

// The old position is read before the move because listeners receive both ends of the jump; they
// run once the transform already holds the new position.
void TeleportCharacter(engine::GameObject& character, const glm::vec3& position) {
  const glm::vec3 from = character.GetTransform().GetPosition();
  character.GetTransform().SetPosition(position);
  for (ITeleportListener* listener : character.GetComponentsInChildren<ITeleportListener>(true))
    listener->OnTeleported(from, position);
}

// --- EnterExitMG -------------------------------------------------------------------------------

void EnterExitMG::Start() {
  // An index outside the list is skipped, not clamped, so no camera is switched on here in that
  // case.
  if (arraypos >= 0 && arraypos < static_cast<int>(cams.size()))
    if (engine::GameObject* cam = cams[static_cast<size_t>(arraypos)].Get()) cam->SetActive(true);
}

void EnterExitMG::ChangeCam() {
  if (cams.empty()) return;
  // With three cameras, index 2 becomes 3 % 3 = 0. A C++ remainder keeps the dividend's sign, so
  // -5 gives -4 % 3 = -1, which the next line turns into 0.
  arraypos = (arraypos + 1) % static_cast<int>(cams.size());
  if (arraypos < 0) arraypos = 0;
  // Switching off comes first, so an object listed twice still ends up on.
  for (auto& cam : cams)
    if (cam) cam->SetActive(false);
  if (engine::GameObject* cam = cams[static_cast<size_t>(arraypos)].Get()) cam->SetActive(true);
}

void EnterExitMG::NextCamera() {
  if (canvas.empty()) return;
  int next = m_CurrentActiveObject + 1;
  if (next >= static_cast<int>(canvas.size()) || next < 0) next = 0;
  // An empty slot still takes its turn: landing on it leaves the other canvases off.
  for (size_t i = 0; i < canvas.size(); ++i)
    if (canvas[i]) canvas[i]->SetActive(static_cast<int>(i) == next);
  m_CurrentActiveObject = next;
}

void EnterExitMG::showhidepanel() {
  // The count advances even when the handle is empty, so it tracks calls and not the object's
  // actual state.
  ++counter;
  if (engine::GameObject* object = Character.Get()) object->SetActive(counter % 2 == 0);
}

// Uses `character`, a separate handle from the `Character` that showhidepanel() toggles.
void EnterExitMG::MoveCharacterTo(const engine::Handle<engine::GameObject>& point) {
  engine::GameObject* moved = character.Get();
  engine::GameObject* target = point.Get();
  if (moved && target) TeleportCharacter(*moved, target->GetTransform().GetPosition());
}

void EnterExitMG::City1() { MoveCharacterTo(ExitPoint); }
void EnterExitMG::City2() { MoveCharacterTo(Teleport); }
void EnterExitMG::City3() { MoveCharacterTo(VehicleSwamp); }

// --- EnterexitPoint ----------------------------------------------------------------------------

void EnterexitPoint::OnTriggerEnter(engine::Collider& other) {
  if (other.GetGameObject() && other.GetGameObject()->CompareTag(kPlayerTag))
    if (engine::Image* prompt = Enterpoint.Get()) prompt->SetEnabled(true);
}

void EnterexitPoint::OnTriggerExit(engine::Collider& other) {
  if (other.GetGameObject() && other.GetGameObject()->CompareTag(kPlayerTag))
    if (engine::Image* prompt = Enterpoint.Get()) prompt->SetEnabled(false);
}

void EnterexitPoint::showhidepanel() {
  ++counter;
  if (engine::GameObject* object = exitpoint.Get()) object->SetActive(counter % 2 == 0);
}

// --- Nsever, minimap ---------------------------------------------------------------------------

namespace {

// Copies only x and z: a follower at y 40 over a player at (3, 1, 7) goes to (3, 40, 7).
void FollowFromAbove(engine::Transform& self, const engine::Transform& player) {
  const glm::vec3 at = player.GetPosition();
  self.SetPosition({at.x, self.GetPosition().y, at.z});
}

}  // namespace

void Nsever::LateUpdate() {
  if (engine::Transform* player = PlayerTransf.Get()) FollowFromAbove(*GetTransform(), *player);
}

void minimap::LateUpdate() {
  engine::Transform* player = PlayerTransf.Get();
  if (!player) return;
  FollowFromAbove(*GetTransform(), *player);
  // Only the yaw is taken, so a player's pitch or roll does not tilt the map.
  GetTransform()->SetRotation(engine::math::Euler(90.0f, engine::math::Yaw(player->GetRotation()), 0.0f));
}

// --- MyFloater ---------------------------------------------------------------------------------

namespace {

// Solid colliders on the water layer do not count; the volume must be a trigger.
bool IsWater(const engine::Collider& other) {
  return other.GetIsTrigger() && other.GetGameObject() && other.GetGameObject()->GetLayer() == kWaterLayer;
}

}  // namespace

void MyFloater::Start() { rigidbody.Reset(GetComponent<engine::Rigidbody>()); }

float MyFloater::UpwardAcceleration(float waterY, float ownY, float g) const {
  // The push grows with depth and is capped. With the defaults and g = 9.81, a depth of 0.5 gives
  // 4.905, a depth of 1 equals g, and beyond 1.15 it stays near 11.28. Above the water object's
  // height the lower bound gives 0, so the floater is not pulled down.
  return std::clamp((waterY - ownY) * floatUpSpeed * g, 0.0f, g * floatUpSpeedLimit);
}

void MyFloater::OnTriggerStay(engine::Collider& other) {
  engine::Rigidbody* body = rigidbody.Get();
  if (!body || !IsWater(other) || !GetWorld()) return;
  const float g = std::abs(engine::PhysicsWorld::Of(*GetWorld()).GetGravity().y);
  const float waterY = other.GetGameObject()->GetTransform().GetPosition().y;
  const float up = UpwardAcceleration(waterY, GetTransform()->GetPosition().y, g);
  body->SetDrag(kWaterDrag);
  body->SetAngularDrag(kWaterAngularDrag);
  // Applied as an acceleration, so the body's mass does not enter the formula.
  body->AddForce({0.0f, up, 0.0f}, engine::EForceMode::Acceleration);
}

void MyFloater::OnTriggerExit(engine::Collider& other) {
  engine::Rigidbody* body = rigidbody.Get();
  if (!body || !IsWater(other)) return;
  // Both drags go to zero, not to values remembered from before entry.
  body->SetDrag(0.0f);
  body->SetAngularDrag(0.0f);
}

// --- props -------------------------------------------------------------------------------------

void physics::OnCollisionEnter(const engine::Collision&) {
  engine::GameObject* target = stolb.Get();
  // An existing rigid body ends the work here, so repeated collisions neither add another nor
  // reset its mass.
  if (!target || target->GetComponent<engine::Rigidbody>()) return;
  if (engine::Rigidbody* body = target->AddComponent<engine::Rigidbody>()) body->SetMass(1.0f);
}

void DeactiveonColision::OnCollisionEnter(const engine::Collision&) {
  if (engine::GameObject* target = targetObject.Get()) target->SetActive(false);
}

RenderTargetHolder::RenderTargetHolder(int width, int height)
    : m_target(std::make_unique<engine::RenderTarget>(width, height)) {}
// Defined here because the header only forward-declares RenderTarget, and unique_ptr needs the
// complete type to delete it.
RenderTargetHolder::~RenderTargetHolder() = default;

}  // namespace game
