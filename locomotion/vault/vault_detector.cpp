/*
 * Probes ahead of a grounded character with movement input, measures the obstacle or edge found
 * and starts the matching vault event. Awake gathers the components and sizes the casts. Update
 * then either searches (CanVault, ProbeAhead, BestDefinition, BeginVault) or, while a vault runs,
 * lets HandleVault watch for its end. The look-ahead m_advance is shared along that path: CanVault
 * eases it toward speed times time, ProbeAhead cuts it at an approach hit and the step-off
 * analysis measures from it. BeginVault saves the gravity and collision states that HandleVault
 * puts back.
 */
#include "locomotion/vault/vault_detector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_world.h"
#include "locomotion/motion/generic_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

namespace ZuvGameplay {

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kDown(0.0f, -1.0f, 0.0f);
constexpr float kLargest = std::numeric_limits<float>::max();
// A step-off is kept only when the ground it lands on runs on for more than this (metres).
constexpr float kMinStepOffRunOut = 1.0f;

// (int)(x) truncating toward zero and saturating; NaN gives 0.
int SaturatingInt(float x) {
  // NaN would fail both comparisons below and reach the cast, which is undefined for NaN and for
  // values outside int. The int maximum becomes 2147483648 as a float, so >= must stop that value
  // too.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (x <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

float Horizontal(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

bool VaultDetector::Fail(const char* message) {
  engine::Log::Error(message);
  m_isVaulting = false;
  m_failed = true;  // destruction waits for the end of the frame; until then it does nothing
  if (engine::World* world = GetWorld()) world->Destroy(this);
  return false;
}

void VaultDetector::Awake() {
  const bool noConfig =
      m_vaultConfigurations.empty() ||
      std::none_of(m_vaultConfigurations.begin(), m_vaultConfigurations.end(), [](const auto& c) { return c.Get(); });
  if (noConfig) {
    Fail(
        "VaultDetector: Trying to Awake Vault Detector with null or empty vault configurations "
        "(m_vaultConfiguration)");
    return;
  }
  if (m_vaultDefinitions.empty()) {
    Fail("VaultDetector: Trying to Awake Vault Detector with null or empty vault definitions (m_vaultDefinitions)");
    return;
  }
  m_zuvAnimator.Reset(GetComponentInChildren<Zuv::ZuvAnimator>());
  if (!m_zuvAnimator) {
    Fail("VaultDetector: Trying to Awake Vault Detector but the ZuvAnimator component cannot be found");
    return;
  }
  m_trajectoryGenerator.Reset(GetComponentInChildren<Zuv::ZuvTrajectoryGenerator>());
  if (!m_trajectoryGenerator) {
    Fail(
        "VaultDetector: Trying to Awake Vault Detector but there is no Trajectory component found that implements "
        "IZuvTrajectory.");
    return;
  }
  m_rootMotionApplicator.Reset(GetComponentInChildren<Zuv::ZuvRootMotionApplicator>());
  m_controllerWrapper.Reset(GetComponentInChildren<GenericControllerWrapper>());
  // Grounding, the body's radius and height and the collision switch all come from the wrapper.
  if (!m_controllerWrapper) {
    Fail(
        "VaultDetector: Trying to Awake Vault Detector but no GenericControllerWrapper component can be found "
        "(it tells whether the character is grounded and how large it is)");
    return;
  }
  // The first configuration that exists.
  for (const auto& config : m_vaultConfigurations)
    if (config.Get()) {
      m_curConfig = config;
      break;
    }
  const float spacing = m_curConfig->ShapeAnalysisSpacing;
  // The negated test also rejects NaN. The spacing is a divisor below and in FoldExtremes, and the
  // step of both sample rows.
  if (!(spacing > 0.0f) || !std::isfinite(spacing)) {
    Fail("VaultDetector: the vault configuration's ShapeAnalysisSpacing must be a finite distance above 0");
    return;
  }
  // Needs m_curConfig for the spacing, and must run before the count below, which reads
  // m_maxVaultDepth.
  FoldExtremes();
  m_advance = m_desiredAdvance = 0.0f;
  // The analyses cast at most one ray fewer than this count. A largest depth of 2 m and a spacing
  // of 0.25 m give n = 8 and a count of 9, so samples at 0.25 to 2 m. Capping before the + 1 keeps
  // a saturated n from overflowing.
  const int n = SaturatingInt(m_maxVaultDepth / spacing);
  m_vaultAnalysisIterations = std::min(n, kMaxAnalysisIterations - 1) + 1;
}

// Merges the limits of the non-null definitions, so that one set of casts covers them all.
// Step-ups, step-overs and step-offs each widen the measures BestDefinition compares for their
// kind; other kinds add nothing.
void VaultDetector::FoldExtremes() {
  m_minVaultRise = m_minVaultDepth = m_minVaultDrop = kLargest;
  m_maxVaultRise = m_maxVaultDepth = m_maxVaultDrop = -kLargest;
  const float spacing = m_curConfig ? m_curConfig->ShapeAnalysisSpacing : 0.0f;
  for (const auto& ref : m_vaultDefinitions) {
    const VaultDefinition* d = ref.Get();
    if (!d) continue;
    const bool riseAndDepth = d->VaultType == EVaultType::StepUp || d->VaultType == EVaultType::StepOver;
    const bool drop = d->VaultType == EVaultType::StepOver || d->VaultType == EVaultType::StepOff;
    if (riseAndDepth) {
      m_minVaultRise = std::min(m_minVaultRise, d->MinRise);
      m_maxVaultRise = std::max(m_maxVaultRise, d->MaxRise);
    }
    if (riseAndDepth || d->VaultType == EVaultType::StepOff) m_minVaultDepth = std::min(m_minVaultDepth, d->MinDepth);
    if (d->VaultType == EVaultType::StepOver) m_maxVaultDepth = std::max(m_maxVaultDepth, d->MaxDepth);
    if (d->VaultType == EVaultType::StepUp && spacing > 0.0f) {
      // A step-up is told from a step-over by a row of samples finding no drop: the row must reach
      // the depth the definition (and m_minStepUpDepth) asks for, the last sample one spacing on.
      const float needed = std::max(d->MinDepth, m_minStepUpDepth);
      // With 1 m needed and 0.25 m spacing, ceil(3.9999) + 1 gives 5 samples. Awake truncates
      // 5.001 back to 5, and the last sample reports 4 * 0.25 = 1 m. The 1e-4 keeps rounding noise
      // from adding a sample, the 1e-3 keeps the truncation from losing one.
      const float samples = std::ceil(needed / spacing - 1e-4f) + 1.0f;
      m_maxVaultDepth = std::max(m_maxVaultDepth, (samples + 1e-3f) * spacing);
    }
    if (drop) {
      m_minVaultDrop = std::min(m_minVaultDrop, d->MinDrop);
      m_maxVaultDrop = std::max(m_maxVaultDrop, d->MaxDrop);
    }
  }
  // An extreme no definition gave would make the casts absurd (a negative length hits nothing).
  for (float* extreme :
       {&m_minVaultRise, &m_minVaultDepth, &m_minVaultDrop, &m_maxVaultRise, &m_maxVaultDepth, &m_maxVaultDrop})
    if (std::fabs(*extreme) == kLargest) *extreme = 0.0f;
}

void VaultDetector::OnEnable() { m_isVaulting = false; }

void VaultDetector::Update() {
  m_casts = 0;
  if (m_failed || !m_zuvAnimator || !m_controllerWrapper || !m_trajectoryGenerator || !m_curConfig) {
    m_castsLastFrame = 0;
    return;
  }
  if (m_isVaulting)
    HandleVault();
  else if (CanVault())
    DetectVault();
  m_castsLastFrame = m_casts;
}

bool VaultDetector::CanVault() {
  GenericControllerWrapper* wrapper = m_controllerWrapper.Get();
  Zuv::ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get();
  Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  const VaultDetectionConfig* config = m_curConfig.Get();
  if (!wrapper || !generator || !animator || !config) return false;
  if (!wrapper->IsGrounded() || !generator->HasMovementInput()) return false;
  const glm::vec3 forward = GetTransform()->Forward();
  if (engine::math::Angle(forward, generator->LinearInputVector()) > kMaxInputAngle) return false;
  // Only the speed counts, not its direction: 4 m/s with an advance time of 0.25 s asks for 1 m.
  m_desiredAdvance = engine::math::Magnitude(animator->BodyVelocity() * config->DetectProbeAdvanceTime);
  // A fixed share of the way each frame (0.99995 with the default smoothing).
  m_advance += (m_desiredAdvance - m_advance) * (1.0f - std::exp(-m_advanceSmoothing));
  return m_advance >= m_minAdvance;
}

bool VaultDetector::Ray(const glm::vec3& origin, const glm::vec3& direction, float distance,
                        engine::RaycastHit& hit) const {
  ++m_casts;
  return engine::Physics::Raycast(origin, direction, hit, distance, m_layerMask,
                                  engine::EQueryTriggerInteraction::Ignore);
}

bool VaultDetector::Sphere(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance,
                           engine::RaycastHit& hit) const {
  ++m_casts;
  return engine::Physics::SphereCast(origin, radius, direction, hit, distance, m_layerMask,
                                     engine::EQueryTriggerInteraction::Ignore);
}

// Each early exit returns a profile of kind Invalid, which DetectVault reads as nothing to vault.
VaultDetector::Probe VaultDetector::ProbeAhead() {
  Probe probe;
  const VaultDetectionConfig* config = m_curConfig.Get();
  GenericControllerWrapper* wrapper = m_controllerWrapper.Get();
  if (!config || !wrapper) return probe;
  const engine::Transform& transform = *GetTransform();
  const glm::vec3 P = transform.GetPosition();
  const glm::vec3 F = engine::math::Normalize(engine::math::ProjectOnPlane(transform.Forward(), kUp));
  if (engine::math::SqrMagnitude(F) == 0.0f) return probe;
  const float r = config->DetectProbeRadius;

  // 1. Approach: anything in the way ahead, above the smallest rise.
  engine::RaycastHit hit;
  // Adding r puts the sphere's underside at the smallest rise: with r 0.2 m and a rise of 0.3 m
  // the centre is 0.5 m up, and lower things pass beneath.
  if (Sphere(glm::vec3(P.x, P.y + r + m_minVaultRise, P.z), r, F, m_advance, hit)) {
    m_advance = std::min(m_advance, hit.distance);
    // The reversed normal, laid flat, points into the obstacle. Its angle from the heading is 0
    // when met head-on, and BeginVault adds it to the contacts' yaw when lining up.
    const glm::vec3 face = engine::math::ProjectOnPlane(-hit.normal, kUp);
    probe.approachAngle = engine::math::SignedAngle(F, face, kUp);
    if (std::fabs(probe.approachAngle) > m_maxApproachAngle) return probe;
  }
  // 2-3. The ground at the probe point.
  const glm::vec3 Q = P + F * m_advance;
  if (!Sphere(glm::vec3(Q.x, Q.y + m_maxVaultRise, Q.z), r, kDown, m_maxVaultRise + m_maxVaultDrop, hit)) return probe;
  if (hit.distance < engine::math::kEpsilon) return probe;  // the cast started inside geometry

  if (hit.distance < m_maxVaultRise - m_minVaultRise) {
    // 4-6. An obstacle at least the smallest rise high. The character must fit above it.
    const float radius = wrapper->Radius();
    // Looks for a ceiling past the contact: with a radius of 0.3 m the ray starts 0.6 m ahead and
    // 0.33 m up, and runs for the character's height.
    engine::RaycastHit above;
    if (Ray(hit.point + F * (2.0f * radius) + kUp * (1.1f * radius), kUp, wrapper->Height(), above)) return probe;
    const VaultableProfile profile = AnalyseObstacle(P, F, hit);
    if (profile.VaultType == EVaultType::StepUp && profile.Depth < m_minStepUpDepth) return probe;
    probe.profile = profile;
    return probe;
  }
  // 10-11. Maybe an edge: the sphere came to rest on it rather than under the probe point.
  const float h = Horizontal(Q, hit.point);
  // On level ground a sphere touches straight below its centre and h is near 0; on an edge it
  // touches to the side. With r 0.2 m the contact must lie more than 0.1 m away.
  if (!(h * h > r * r * 0.25f)) return probe;
  probe.profile = AnalyseStepOff(P, F, hit, h);
  probe.edge = true;
  return probe;
}

// An edge vault keeps the heading, uses one contact and leaves gravity and collision on as they
// were. Otherwise the second contact goes along only for a step-over, the one kind whose analysis
// fills Contact2.
bool VaultDetector::DetectVault() {
  const Probe probe = ProbeAhead();
  if (probe.profile.VaultType == EVaultType::Invalid) return false;
  VaultDefinition* definition = BestDefinition(probe.profile);
  if (!definition) return false;
  if (probe.edge) return BeginVault(*definition, probe.profile, probe.approachAngle, false, false, false);
  return BeginVault(*definition, probe.profile, probe.approachAngle, definition->LineUpWithObstacle,
                    probe.profile.VaultType == EVaultType::StepOver, true);
}

// Walks a row of downward rays along the heading from the front contact. A ray that finds nothing
// gives StepOverFall, a fall between neighbours of more than the smallest drop gives StepOver, and
// a row without either gives StepUp.
VaultableProfile VaultDetector::AnalyseObstacle(const glm::vec3& position, const glm::vec3& forward,
                                                const engine::RaycastHit& H) const {
  VaultableProfile profile;
  profile.Contact1 = H.point;
  profile.Rise = H.point.y - position.y;
  const int N = m_vaultAnalysisIterations;
  if (N < 2) return profile;
  const float s = m_curConfig ? m_curConfig->ShapeAnalysisSpacing : 0.0f;
  const float length = m_maxVaultRise + m_maxVaultDrop;
  float prev = H.point.y;
  for (int k = 0; k <= N - 2; ++k) {
    const glm::vec3 sample = H.point + forward * (static_cast<float>(k + 1) * s);
    engine::RaycastHit hit;
    // Depth is the distance of the previous sample, the last one still on top. With 0.25 m spacing
    // and a top 0.6 m deep, the sample at 0.75 m is the first to fall, so k is 2 and the depth 0.5
    // m.
    const float depth = static_cast<float>(k) * s;
    if (!Ray(glm::vec3(sample.x, position.y + m_maxVaultRise, sample.z), kDown, length, hit)) {
      profile.Depth = depth;
      profile.Drop = m_maxVaultDrop;
      profile.VaultType = EVaultType::StepOverFall;
      return profile;
    }
    const float y = hit.point.y;
    if (y - prev < -m_minVaultDrop) {
      profile.Depth = depth;
      // The test compares neighbours, but the drop counts from the front contact: heights of 1 m
      // there, 0.9 m at the previous sample and 0.2 m here give 0.8 m.
      profile.Drop = H.point.y - y;
      profile.Contact2 = hit.point;
      profile.VaultType = EVaultType::StepOver;
      return profile;
    }
    // The row ended while still on top, so this depth is a lower bound, and BestDefinition
    // compares it with MinDepth only.
    if (k == N - 2) {
      profile.Depth = depth;
      profile.Drop = 0.0f;
      profile.VaultType = EVaultType::StepUp;
    }
    prev = y;
  }
  return profile;
}

// Looks past the edge for a landing, then for how far the way runs on before something rises or
// the ground ends. The row starts m_advance + offset along the heading, so depths count from the
// edge.
VaultableProfile VaultDetector::AnalyseStepOff(const glm::vec3& position, const glm::vec3& forward,
                                               const engine::RaycastHit& H, float offset) const {
  VaultableProfile profile;
  const int N = m_vaultAnalysisIterations;
  if (N < 2) return profile;
  const float s = m_curConfig ? m_curConfig->ShapeAnalysisSpacing : 0.0f;
  const float length = m_maxVaultRise + m_maxVaultDrop;
  float prev = H.point.y;
  bool dropped = false;
  for (int k = 0; k <= N - 2; ++k) {
    const glm::vec3 sample = position + forward * (m_advance + offset + static_cast<float>(k + 1) * s);
    engine::RaycastHit hit;
    const float depth = static_cast<float>(k) * s;
    if (!Ray(glm::vec3(sample.x, H.point.y + m_maxVaultRise, sample.z), kDown, length, hit)) {
      // Nothing within reach. Before any landing was found there is nowhere to step to (and no
      // contact to warp toward); after one, the landing must run on far enough.
      profile.Depth = depth;
      profile.Rise = 0.0f;
      // With 0.25 m spacing, a miss at k = 5 gives a depth of 1.25 m and passes; at k = 4 the
      // depth is exactly 1 m and does not.
      profile.VaultType = dropped && depth > kMinStepOffRunOut ? EVaultType::StepOff : EVaultType::Invalid;
      return profile;
    }
    const float d = hit.point.y - prev;
    // Only the first deep enough fall sets the landing; later falls change neither Drop nor
    // Contact1.
    if (!dropped && d < -m_minVaultDrop) {
      profile.Drop = std::fabs(d);
      profile.Contact1 = hit.point;
      dropped = true;
    } else if (dropped && d > m_minVaultRise) {
      profile.Depth = depth;
      profile.Rise = d;
      profile.VaultType = depth > kMinStepOffRunOut ? EVaultType::StepOff : EVaultType::Invalid;
      return profile;
    }
    if (dropped && k == N - 2) {
      profile.Depth = depth;
      profile.Rise = 0.0f;
      profile.VaultType = EVaultType::StepOff;
      return profile;
    }
    prev = hit.point.y;
  }
  return profile;
}

// The first fitting definition in list order wins, so the order sets the priority. Limits are
// inclusive and null entries are skipped.
VaultDefinition* VaultDetector::BestDefinition(const VaultableProfile& p) const {
  for (const auto& ref : m_vaultDefinitions) {
    VaultDefinition* d = ref.Get();
    if (!d || d->VaultType != p.VaultType) continue;
    const bool rise = d->MinRise <= p.Rise && p.Rise <= d->MaxRise;
    const bool drop = d->MinDrop <= p.Drop && p.Drop <= d->MaxDrop;
    switch (p.VaultType) {
      case EVaultType::StepUp:
        if (p.Depth >= d->MinDepth && rise) return d;
        break;
      case EVaultType::StepOver:
        if (d->MinDepth <= p.Depth && p.Depth <= d->MaxDepth && rise && drop) return d;
        break;
      case EVaultType::StepOff:
        if (p.Depth >= d->MinDepth && drop) return d;
        break;
      default:
        // Reached for StepOverFall: the kind alone decides, and no range is compared.
        return d;
    }
  }
  return nullptr;
}

glm::vec3 VaultDetector::ShiftedContact(const glm::vec3& contact, EVaultContactOffsetMethod method,
                                        const glm::vec3& offset, float depth) const {
  const glm::quat rotation = GetTransform()->GetRotation();
  switch (method) {
    case EVaultContactOffsetMethod::Offset:
      return contact + rotation * offset;
    // Scales with the obstacle: an offset of 0.5 on the local z axis and a depth of 0.8 m shift
    // the contact by 0.4 m.
    case EVaultContactOffsetMethod::DepthProportion:
      return contact + rotation * (offset * depth);
    default:
      return contact;
  }
}

bool VaultDetector::BeginVault(VaultDefinition& definition, const VaultableProfile& profile, float approachAngle,
                               bool lineUp, bool withContact2, bool switchBody) {
  Zuv::ZuvEventDefinition* event = definition.EventDefinition.Get();
  Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!event || !animator) return false;
  // The definition's event is reused, so contacts of an earlier request must go first.
  event->ClearContacts();
  const float yaw = engine::math::Yaw(GetTransform()->GetRotation()) + (lineUp ? approachAngle : 0.0f);
  event->AddEventContact(
      ShiftedContact(profile.Contact1, definition.OffsetMethod_Contact1, definition.Offset_Contact1, profile.Depth),
      yaw);
  if (withContact2)
    event->AddEventContact(
        ShiftedContact(profile.Contact2, definition.OffsetMethod_Contact2, definition.Offset_Contact2, profile.Depth),
        yaw);
  // The generator pauses for the vault: the mode must be in place before the event's state is
  // entered, or the generator would be resumed at the end without having been paused.
  event->PostEventTrajectoryMode = Zuv::EPostEventTrajectoryMode::Pause;
  // A refused request leaves gravity, collision and m_isVaulting untouched, so a later update can
  // try again.
  if (!animator->BeginEvent(event, Zuv::ETags::DoNotUse)) return false;

  Zuv::ZuvRootMotionApplicator* applicator = m_rootMotionApplicator.Get();
  GenericControllerWrapper* wrapper = m_controllerWrapper.Get();
  // Saved before the switches below change them, and even without switchBody, because HandleVault
  // writes both back in either case. A missing applicator reads as gravity off, a missing wrapper
  // as collision on.
  m_gravityBefore = applicator && applicator->EnableGravity();
  m_collisionBefore = !wrapper || wrapper->CollisionEnabled();
  if (switchBody) {
    if (applicator) applicator->SetEnableGravity(false);
    if (wrapper && definition.DisableCollision) wrapper->SetCollisionEnabled(false);
  }
  m_isVaulting = true;
  m_lastProfile = profile;
  m_lastDefinition.Set(&definition);
  ++m_vaultsBegun;
  return true;
}

// First runs in the update after BeginVault. From then on the user tags decide each frame: tag 1
// holds gravity off, tag 2 collision, and a state that was on before returns when its tag clears.
void VaultDetector::HandleVault() {
  Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  Zuv::ZuvRootMotionApplicator* applicator = m_rootMotionApplicator.Get();
  GenericControllerWrapper* wrapper = m_controllerWrapper.Get();
  if (!animator) return;
  if (animator->IsEventComplete()) {
    m_isVaulting = false;
    if (applicator) applicator->SetEnableGravity(m_gravityBefore);
    if (wrapper) wrapper->SetCollisionEnabled(m_collisionBefore);
    m_advance = 0.0f;
    return;
  }
  // Tags switch off what was on before the vault; they never switch on what was off.
  if (applicator) applicator->SetEnableGravity(m_gravityBefore && !animator->QueryUserTag(1));
  if (wrapper) wrapper->SetCollisionEnabled(m_collisionBefore && !animator->QueryUserTag(2));
}

}  // namespace ZuvGameplay
