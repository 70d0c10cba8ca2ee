#pragma once
// VaultDetector: lets a walking character step up onto, step over or step off obstacles without a
// button. Each frame while the character walks forward on the ground it probes ahead with physics
// casts, measures the obstacle's profile (rise, depth, drop) with a row of downward rays, picks the
// first VaultDefinition that accepts the profile, places that definition's event contacts on the
// obstacle and begins the event on the ZuvAnimator, whose contact warping lands the vault
// animation on them. While the event plays, gravity (root-motion applicator) is off while the
// playing pose carries user tag 1 and collision (controller wrapper) is off while it carries user
// tag 2 (tags never switch on what was off before); when the event completes both return to what
// they were before the vault. A vault is under way only once the animator has begun its event: a
// request it refuses changes nothing. Before each request the definition's event gets fresh contacts
// and the post-event trajectory mode Pause, so that the trajectory generator pauses for the vault
// and resumes after it.
//
// Collaborators are looked up on this object and below it when it wakes. Missing configurations,
// definitions, animator, player trajectory generator or controller wrapper are each logged as an
// error and the component destroys itself; a shape-analysis spacing that is not above 0 (or not
// finite) likewise. The root-motion applicator is optional (without it gravity is left alone).
//
// The probe extremes (rise, depth, drop) are folded over the definitions: step-up and step-over
// definitions give the rise range, step-up, step-over and step-off definitions the smallest depth,
// step-over definitions the largest depth, step-over and step-off definitions the drop range. An
// extreme no definition gives is 0.
//
// Casts use m_layerMask and never report triggers. The approach cast starts inside the character's
// own capsule: keep the character on a layer outside the mask (a cast that has to pass over a shape
// it starts in costs several times a plain one). All positions are world metres; the character's
// position and axes are this component's transform.

#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "locomotion/vault/vault_definition.h"

namespace Zuv {
class ZuvAnimator;
class ZuvRootMotionApplicator;
class ZuvTrajectoryGenerator;
}  // namespace Zuv

namespace ZuvGameplay {

class GenericControllerWrapper;

class VaultDetector : public engine::Component {
 public:
  // The largest number of shape samples a frame may cast (the configured count is capped to it).
  static constexpr int kMaxAnalysisIterations = 256;

  std::vector<engine::AssetRef<VaultDefinition>> m_vaultDefinitions;          // tried in order
  std::vector<engine::AssetRef<VaultDetectionConfig>> m_vaultConfigurations;  // the first is used
  float m_minStepUpDepth = 1.0f;                                              // metres
  uint32_t m_layerMask = engine::PhysicsLayers::kDefaultRaycastLayers;
  float m_minAdvance = 0.1f;         // metres: smallest probe distance at which detection runs
  float m_advanceSmoothing = 10.0f;  // the probe distance moves 1 - e^(-this) of the way each frame
  float m_maxApproachAngle = 60.0f;  // degrees between the heading and the obstacle's face normal
  // The input may point at most this far (degrees) from the character's forward.
  static constexpr float kMaxInputAngle = 45.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // The can-vault test of one frame (grounded, forward input, probe distance); it updates Advance.
  bool CanVault();
  // What one probe ahead found: an obstacle or an edge profile (kind Invalid when nothing fits),
  // and the signed approach angle (degrees about up from the heading to the face, 0 without one).
  struct Probe {
    VaultableProfile profile;
    float approachAngle = 0.0f;
    bool edge = false;  // the profile came from the step-off analysis
  };
  // Casts from the character's position along its forward, up to Advance (which an obstacle in the
  // way shortens).
  Probe ProbeAhead();
  // Probes ahead and begins a vault when a definition accepts what it finds; true when one began.
  bool DetectVault();
  // While vaulting: gravity and collision by the playing pose's user tags, and the end of the vault.
  void HandleVault();

  // Obstacle profile from the ground-cast hit H in front of a character standing at `position`
  // and facing `forward` (unit, on the ground plane).
  VaultableProfile AnalyseObstacle(const glm::vec3& position, const glm::vec3& forward,
                                   const engine::RaycastHit& hit) const;
  // Edge profile: samples from advance + offset + (k + 1) spacing ahead of the character. The rays
  // start the largest rise above the edge (H), so that every drop up to the largest accepted one,
  // measured from the edge as the profile measures it, is within their reach whatever height the
  // character itself stands at (a controller stands a skin width above the ground).
  VaultableProfile AnalyseStepOff(const glm::vec3& position, const glm::vec3& forward, const engine::RaycastHit& hit,
                                  float offset) const;
  // The first definition, in array order, of the profile's kind whose ranges hold (inclusive).
  VaultDefinition* BestDefinition(const VaultableProfile& profile) const;

  bool IsVaulting() const { return m_isVaulting; }
  float Advance() const { return m_advance; }
  void SetAdvance(float advance) { m_advance = advance; }
  float DesiredAdvance() const { return m_desiredAdvance; }
  int VaultAnalysisIterations() const { return m_vaultAnalysisIterations; }
  const VaultDetectionConfig* CurrentConfig() const { return m_curConfig.Get(); }
  float MinVaultRise() const { return m_minVaultRise; }
  float MaxVaultRise() const { return m_maxVaultRise; }
  float MinVaultDepth() const { return m_minVaultDepth; }
  float MaxVaultDepth() const { return m_maxVaultDepth; }
  float MinVaultDrop() const { return m_minVaultDrop; }
  float MaxVaultDrop() const { return m_maxVaultDrop; }
  // What the last vault begun was: its kind, profile and definition (Invalid / null before one).
  const VaultableProfile& LastProfile() const { return m_lastProfile; }
  const VaultDefinition* LastDefinition() const { return m_lastDefinition.Get(); }
  int VaultsBegun() const { return m_vaultsBegun; }
  // Physics casts (rays and sphere casts) made by the last Update, and those made since the last
  // Update began (direct calls included).
  int CastsLastFrame() const { return m_castsLastFrame; }
  int CastsThisFrame() const { return m_casts; }

  Zuv::ZuvAnimator* Animator() const { return m_zuvAnimator.Get(); }
  Zuv::ZuvRootMotionApplicator* RootMotionApplicator() const { return m_rootMotionApplicator.Get(); }
  GenericControllerWrapper* ControllerWrapper() const { return m_controllerWrapper.Get(); }
  Zuv::ZuvTrajectoryGenerator* TrajectoryGenerator() const { return m_trajectoryGenerator.Get(); }

 private:
  bool Fail(const char* message);
  void FoldExtremes();
  // Places the definition's contacts and begins its event; true when the animator began it.
  bool BeginVault(VaultDefinition& definition, const VaultableProfile& profile, float approachAngle, bool lineUp,
                  bool withContact2, bool switchBody);
  glm::vec3 ShiftedContact(const glm::vec3& contact, EVaultContactOffsetMethod method, const glm::vec3& offset,
                           float depth) const;
  bool Ray(const glm::vec3& origin, const glm::vec3& direction, float distance, engine::RaycastHit& hit) const;
  bool Sphere(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance,
              engine::RaycastHit& hit) const;

  engine::Handle<Zuv::ZuvAnimator> m_zuvAnimator;
  engine::Handle<Zuv::ZuvRootMotionApplicator> m_rootMotionApplicator;
  engine::Handle<GenericControllerWrapper> m_controllerWrapper;
  engine::Handle<Zuv::ZuvTrajectoryGenerator> m_trajectoryGenerator;
  int m_vaultAnalysisIterations = 0;
  engine::AssetRef<VaultDetectionConfig> m_curConfig;
  float m_minVaultRise = 0.0f, m_maxVaultRise = 0.0f;
  float m_minVaultDepth = 0.0f, m_maxVaultDepth = 0.0f;
  float m_minVaultDrop = 0.0f, m_maxVaultDrop = 0.0f;
  bool m_isVaulting = false;
  bool m_failed = false;  // set up wrongly: destroyed at the end of the frame
  float m_advance = 0.0f;
  float m_desiredAdvance = 0.0f;
  // Gravity and collision as they were when the vault began, given back when it ends.
  bool m_gravityBefore = false;
  bool m_collisionBefore = true;
  VaultableProfile m_lastProfile;
  engine::AssetRef<VaultDefinition> m_lastDefinition;
  int m_vaultsBegun = 0;
  mutable int m_casts = 0;
  int m_castsLastFrame = 0;
};

}  // namespace ZuvGameplay
