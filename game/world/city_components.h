#pragma once
// Components of the city scene: a manager that cycles cameras and interface canvases, hides and
// shows the character and teleports it to three points; trigger zones that show an enter prompt
// while the player stands in them; a top-down camera and a minimap camera that follow the player;
// floating objects on water; and two collision props.
//
// The scene tags the player's collider "Player" and puts water volumes (trigger colliders) on
// physics layer 11.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/ui/widgets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class RenderTarget;
class Rigidbody;
}  // namespace engine

namespace game {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr int kWaterLayer = 11;

// A component that keeps world-space state of its character (a recorded past trajectory, planted
// feet) and must forget it when the character jumps to another place.
class ITeleportListener {
 public:
  virtual ~ITeleportListener() = default;
  virtual void OnTeleported(const glm::vec3& from, const glm::vec3& to) = 0;
};

// Moves `character` to `position` (rotation unchanged), then tells every ITeleportListener component
// on it and below it.
void TeleportCharacter(engine::GameObject& character, const glm::vec3& position);

class EnterExitMG : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> cams;
  int arraypos = 0;
  engine::Handle<engine::GameObject> Character;
  int counter = 0;
  engine::Handle<engine::GameObject> character;
  engine::Handle<engine::GameObject> ExitPoint;
  engine::Handle<engine::GameObject> Teleport;
  engine::Handle<engine::GameObject> VehicleSwamp;
  std::vector<engine::Handle<engine::GameObject>> canvas;
  int m_CurrentActiveObject = 0;

  // Switches on the camera at arraypos (the others keep their state).
  void Start() override;
  // Next camera (wrapping): all off, then that one on. Nothing without cameras.
  void ChangeCam();
  // Next canvas (wrapping): only that one on. Nothing without canvases.
  void NextCamera();
  // Character shown on an even count, hidden on an odd one (the first call hides).
  void showhidepanel();
  void City1();
  void City2();
  void City3();

 private:
  void MoveCharacterTo(const engine::Handle<engine::GameObject>& point);
};

class EnterexitPoint : public engine::Component {
 public:
  engine::Handle<engine::GameObject> exitpoint;
  int counter = 0;
  engine::Handle<engine::Image> Enterpoint;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void showhidepanel();
};

// Top-down camera: after each frame, above the player at its own height.
class Nsever : public engine::Component {
 public:
  engine::Handle<engine::Transform> PlayerTransf;
  void LateUpdate() override;
};

// Minimap camera: like Nsever, and turned to Euler (90, player yaw, 0): looking straight down with
// the player's heading up.
class minimap : public engine::Component {
 public:
  engine::Handle<engine::Transform> PlayerTransf;
  void LateUpdate() override;
};

class MyFloater : public engine::Component {
 public:
  engine::Handle<engine::Rigidbody> rigidbody;
  float floatUpSpeedLimit = 1.15f;
  float floatUpSpeed = 1.0f;

  void Start() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // The upward acceleration (m/s^2) for a floater at ownY in water whose object is at waterY, under
  // gravity g (m/s^2, > 0).
  float UpwardAcceleration(float waterY, float ownY, float g) const;

  static constexpr float kWaterDrag = 0.99f;
  static constexpr float kWaterAngularDrag = 0.8f;
};

// On a collision with its own object, gives `stolb` a rigid body of mass 1 (it starts to fall). An
// object holds one rigid body: when `stolb` has one already, nothing more happens.
class physics : public engine::Component {
 public:
  engine::Handle<engine::GameObject> stolb;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// On a collision with its own object, switches `targetObject` off.
class DeactiveonColision : public engine::Component {
 public:
  engine::Handle<engine::GameObject> targetObject;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Owns an off-screen target (the minimap camera's) for as long as its object lives.
class RenderTargetHolder : public engine::Component {
 public:
  RenderTargetHolder(int width, int height);
  ~RenderTargetHolder() override;
  engine::RenderTarget& Target() { return *m_target; }

 private:
  std::unique_ptr<engine::RenderTarget> m_target;
};

}  // namespace game
