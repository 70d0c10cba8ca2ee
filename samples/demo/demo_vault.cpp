/*
 * Walks a character along a raised walkway, over a box and off the ledge, and records how each
 * vault went. The clips first get event records in the database; the vault definitions then look
 * up their event ids by name, so that order matters. The detector is given pointers to those
 * definitions, which the setup object owns and must keep alive while the world ticks. After each
 * tick the loop polls the detector, the applicator and the controller wrapper, while a contact
 * listener adds arrival errors to the latest vault.
 */
#include "samples/demo/demo_vault.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/pose.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/vault/vault_detector.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/demo_stick.h"
#include "samples/demo/synthetic_clip_database.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "samples/synthetic/synthetic_vault_clips.h"

namespace ZuvSamples {

namespace {

using ZuvGameplay::EVaultContactOffsetMethod;
using ZuvGameplay::EVaultType;

// The ground point under `foot` at clip time t, in the clip's root frame at t.
glm::vec3 GroundUnderFoot(const SyntheticClipDatabase& db, const engine::AnimationClip& clip, int foot, float t) {
  const engine::Skeleton& skeleton = db.avatar.GetSkeleton();
  engine::Pose pose;
  clip.SampleLocal(skeleton, clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(skeleton, pose, model);
  const int bone =
      db.avatar.GetBoneIndex(foot == 0 ? engine::HumanBodyBones::LeftFoot : engine::HumanBodyBones::RightFoot);
  // A missing foot bone falls back to the root's origin, which still has the ankle height taken
  // off below.
  glm::vec3 p =
      bone >= 0 && bone < static_cast<int>(model.size()) ? model[static_cast<size_t>(bone)].position : glm::vec3(0.0f);
  p.y -= engine::GetSyntheticHumanoidDimensions().ankleHeight;
  return p;
}

const char* TypeName(EVaultType type) {
  switch (type) {
    case EVaultType::StepUp:
      return "StepUp";
    case EVaultType::StepOver:
      return "StepOver";
    case EVaultType::StepOff:
      return "StepOff";
    case EVaultType::StepOverGap:
      return "StepOverGap";
    case EVaultType::StepOverFall:
      return "StepOverFall";
    default:
      return "Invalid";
  }
}

// Used both for the body's layer and for the bit cleared from the detector's mask, so the two stay
// in step.
constexpr int kHeroLayer = 8;
constexpr float kHeroHeight = 1.8f;
constexpr float kHeroRadius = 0.3f;
constexpr float kWalkwayTop = 1.0f;  // metres above the floor
constexpr float kBoxHeight = 0.4f;

void AddBox(engine::GameObject& object, const glm::vec3& centre, const glm::vec3& size) {
  auto* box = object.AddComponent<engine::BoxCollider>();
  box->SetCenter(centre);
  box->SetSize(size);
}

}  // namespace

SyntheticVaultSetup::SyntheticVaultSetup(const Zuv::ZuvAnimData& data) {
  config.ConfigName = "Walk";
  config.DetectProbeRadius = 0.2f;
  config.DetectProbeAdvanceTime = 0.5f;
  config.ShapeAnalysisSpacing = 0.25f;
  const float half = engine::GetSyntheticHumanoidDimensions().hipHalfWidth;
  // Builds one definition with its event and keeps both in the setup's vectors. The objects are
  // held by unique_ptr, so the raw pointers handed out here stay valid when the vectors grow.
  auto add = [&](EVaultType type, const char* event, int contacts) {
    auto definition = std::make_unique<ZuvGameplay::VaultDefinition>();
    definition->VaultType = type;
    auto e = std::make_unique<Zuv::ZuvEventDefinition>();
    e->EventName = event;
    e->Id = -1;
    // The id is the name's index in the database, so the events must have been added before this
    // runs; an unknown name leaves it at -1.
    for (size_t i = 0; i < data.EventNames.size(); ++i)
      if (data.EventNames[i] == event) e->Id = static_cast<int>(i);
    e->Priority = 0;
    e->MatchPose = true;
    e->MatchTrajectory = true;
    e->MatchPosition = true;
    e->PositionWeight = 2.0f;
    e->MotionWarpType = Zuv::EEventWarpType::Linear;
    e->RotationWarpType = Zuv::EEventWarpType::Linear;
    e->ContactCountToMatch = 1;
    // Matching uses just the first contact, while warping covers all the contacts the caller
    // names, two for step_over and one for the others.
    e->ContactCountToWarp = contacts;
    definition->EventDefinition.Set(e.get());
    events.push_back(std::move(e));
    definitions.push_back(std::move(definition));
    return definitions.back().get();
  };
  ZuvGameplay::VaultDefinition* over = add(EVaultType::StepOver, "step_over", 2);
  over->MinRise = 0.3f;
  over->MaxRise = 0.6f;
  over->MinDepth = 0.0f;
  // The depth of 0.75 m divides stepping over from stepping up. It appears here, in the step-up
  // minimum and in the detector's m_minStepUpDepth, and the three should change together.
  over->MaxDepth = 0.75f;
  over->MinDrop = 0.3f;
  over->MaxDrop = 1.2f;
  over->OffsetMethod_Contact1 = EVaultContactOffsetMethod::Offset;
  // The sideways offset is half the hip width, negative for the left side and positive for the
  // right, so the two contacts land a stride apart instead of on one line.
  over->Offset_Contact1 = glm::vec3(-half, 0.0f, 0.15f);
  over->OffsetMethod_Contact2 = EVaultContactOffsetMethod::Offset;
  over->Offset_Contact2 = glm::vec3(half, 0.0f, 0.25f);
  ZuvGameplay::VaultDefinition* up = add(EVaultType::StepUp, "step_up", 1);
  up->MinRise = 0.3f;
  up->MaxRise = 0.6f;
  up->MinDepth = 0.75f;
  up->OffsetMethod_Contact1 = EVaultContactOffsetMethod::Offset;
  up->Offset_Contact1 = glm::vec3(-half, 0.0f, 0.15f);
  ZuvGameplay::VaultDefinition* off = add(EVaultType::StepOff, "step_off", 1);
  off->MinDepth = 0.5f;
  off->MinDrop = 0.6f;
  off->MaxDrop = 1.2f;
  off->OffsetMethod_Contact1 = EVaultContactOffsetMethod::Offset;
  off->Offset_Contact1 = glm::vec3(half, 0.0f, 0.08f);
}

// Returns how many clips got an event record, which can be fewer than the clips listed: those
// absent from the database or without one contact foot per action are passed over.
int AddSyntheticVaultEvents(SyntheticClipDatabase& db) {
  if (!db.data) return 0;
  Zuv::ZuvAnimData& data = *db.data;
  int added = 0;
  for (const engine::SyntheticVaultClip& vault : engine::SyntheticVaultClips()) {
    const int clipId = db.ClipId(vault.name);
    if (clipId < 0 || vault.actions.empty() || vault.contactFeet.size() != vault.actions.size()) continue;
    const engine::AnimationClip& clip = *db.clips[static_cast<size_t>(clipId)];
    for (Zuv::PoseData& pose : data.Poses) {
      if (pose.PrimaryClipId != clipId || pose.AnimType != Zuv::EZuvAnimtype::Clip) continue;
      // Every pose of the vault clip gets DoNotUse, whatever its time; the airborne window below
      // only decides the user tags.
      pose.Tags |= Zuv::ETags::DoNotUse;
      // The small tolerance keeps a pose on the edge of the window inside it despite float
      // rounding.
      if (pose.Time >= vault.airborneStart - 1e-4f && pose.Time <= vault.airborneEnd + 1e-4f)
        pose.UserTags |= static_cast<Zuv::EUserTags>(0x3u);  // user tags 1 and 2
    }
    std::vector<glm::vec3> contactLocal;
    float time = vault.windup;
    for (size_t i = 0; i < vault.actions.size(); ++i) {
      // Contacts fall at the end of each action, so the durations add up: a windup of 0.4 s with
      // actions of 0.3 s and 0.5 s puts them at 0.7 s and 1.2 s.
      time += vault.actions[i];
      contactLocal.push_back(GroundUnderFoot(db, clip, vault.contactFeet[i], time));
    }
    int eventId = -1;
    for (size_t i = 0; i < data.EventNames.size(); ++i)
      if (data.EventNames[i] == vault.name) eventId = static_cast<int>(i);
    // An existing name keeps its id and a new one is appended. Ids are positions in this list, so
    // reordering it later would break the records that refer to them.
    if (eventId < 0) {
      eventId = static_cast<int>(data.EventNames.size());
      data.EventNames.push_back(vault.name);
    }
    if (!AddSyntheticEventRecord(db, eventId, clipId, vault.windup, vault.actions, vault.followThrough, vault.recovery,
                                 contactLocal, true))
      continue;
    ++added;
  }
  return added;
}

VaultDemoSummary RunVaultDemo(const VaultDemoOptions& options) {
  VaultDemoSummary summary;
  engine::World world;
  SyntheticClipDatabase database = MakeSyntheticClipDatabase(
      {.clipNames = {"idle", "walk_forward", "walk_start", "walk_stop", "step_up", "step_over", "step_off"}});
  AddSyntheticVaultEvents(database);
  ExcludeClipEnds(*database.data);
  SyntheticVaultSetup assets(*database.data);

  // The floor, the walkway up to the ledge and the box on it (3 m wide, along +z).
  engine::GameObject& level = world.CreateGameObject("Level");
  // Centred half a metre down and one metre thick, so the floor's top is at y = 0.
  AddBox(level, {0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
  const float walkwayStart = -6.0f;
  // The centre is midway between the two ends: with the ledge at z = 10 the walkway is 16 m long,
  // centred on z = 2.
  AddBox(level, {0.0f, kWalkwayTop * 0.5f, 0.5f * (walkwayStart + options.ledgeAt)},
         {3.0f, kWalkwayTop, options.ledgeAt - walkwayStart});
  const float boxTop = kWalkwayTop + kBoxHeight;
  AddBox(level, {0.0f, kWalkwayTop + kBoxHeight * 0.5f, options.boxAt + options.boxDepth * 0.5f},
         {3.0f, kBoxHeight, options.boxDepth});

  AnimatorCharacterFactory factory;
  AnimatorCharacter hero =
      factory.Build(world, database.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
  engine::GameObject& body = *hero.object;
  body.GetTransform().SetPosition(glm::vec3(0.0f, kWalkwayTop, 0.0f));
  hero.engineAnimator->SetApplyRootMotion(true);
  // The body stays inactive while its components are added and configured, and is switched on only
  // once the detector has its mask, configuration and definitions.
  body.SetActive(false);
  auto* controller = body.AddComponent<engine::CharacterController>();
  controller->SetHeight(kHeroHeight);
  controller->SetRadius(kHeroRadius);
  // Half the height as centre puts the capsule's base at the body's origin, level with the feet.
  controller->SetCenter(glm::vec3(0.0f, kHeroHeight * 0.5f, 0.0f));
  auto* wrapper = body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
  auto* applicator = body.AddComponent<Zuv::ZuvRootMotionApplicator>();
  applicator->SetEnableGravity(true);
  hero.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  hero.generator->m_customInput = true;
  hero.generator->m_maxSpeed = kDemoWalkSpeed;
  auto* detector = body.AddComponent<ZuvGameplay::VaultDetector>();
  // The hero's own capsule is on a layer of its own that the probes leave out: they start inside it.
  body.SetLayer(kHeroLayer);
  detector->m_layerMask = engine::PhysicsLayers::kDefaultRaycastLayers & ~(1u << kHeroLayer);
  detector->m_vaultConfigurations.emplace_back(&assets.config);
  for (auto& d : assets.definitions) detector->m_vaultDefinitions.emplace_back(d.get());
  detector->m_minStepUpDepth = 0.75f;
  body.SetActive(true);
  engine::Handle<ZuvGameplay::VaultDetector> alive(detector);

  Zuv::ZuvAnimator& zuv = *hero.zuv;
  VaultDemoVault* current = nullptr;
  // The capture is by reference, so a contact counts toward whichever vault was noticed last;
  // contacts before the first vault are ignored.
  zuv.m_onEventContactReached.AddListener([&](int) {
    if (!current) return;
    ++current->contacts;
    current->contactErrorMax =
        std::max(current->contactErrorMax, static_cast<double>(glm::length(zuv.LastContactArrivalOffset())));
  });

  const float dt = options.frameSeconds;
  const long frames = static_cast<long>(options.seconds / dt);
  const engine::HumanBodyBones feet[2] = {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot};
  const float ankle = engine::GetSyntheticHumanoidDimensions().ankleHeight;
  const float toes = engine::GetSyntheticHumanoidDimensions().footToToes;
  int vaultsSeen = 0;
  for (long frame = 0; frame < frames && alive; ++frame) {
    hero.generator->SetInput(0.0f, 1.0f);
    world.Tick(dt);
    // The time at the end of the tick just run, so the first frame reads dt and not zero.
    const double now = static_cast<double>(frame + 1) * dt;
    // Vaults are noticed by a change in the running count. Only the latest profile can be read, so
    // this yields at most one entry per tick.
    if (detector->VaultsBegun() != vaultsSeen) {
      vaultsSeen = detector->VaultsBegun();
      VaultDemoVault vault;
      const ZuvGameplay::VaultableProfile& p = detector->LastProfile();
      vault.type = TypeName(p.VaultType);
      const ZuvGameplay::VaultDefinition* definition = detector->LastDefinition();
      const Zuv::ZuvEventDefinition* event = definition ? definition->EventDefinition.Get() : nullptr;
      vault.event = event ? event->EventName : std::string();
      vault.rise = p.Rise;
      vault.depth = p.Depth;
      vault.drop = p.Drop;
      vault.startedAt = now;
      if (event && !event->EventContacts().empty()) vault.target = event->EventContacts()[0].Position;
      summary.vaults.push_back(vault);
      // Growing the vector may move its elements, so the pointer is taken again after each
      // push_back.
      current = &summary.vaults.back();
    }
    // The "went off" flags latch if gravity or collision is off after any tick of the vault. The
    // "restored" flags are read once, on the first tick that finds the detector no longer
    // vaulting.
    if (current && !current->completed) {
      if (!applicator->EnableGravity()) current->gravityWentOff = true;
      if (!wrapper->CollisionEnabled()) current->collisionWentOff = true;
      if (!detector->IsVaulting()) {
        current->completed = true;
        current->seconds = now - current->startedAt;
        current->gravityRestored = applicator->EnableGravity();
        current->collisionRestored = wrapper->CollisionEnabled();
      }
    }
    // Heel, mid-foot and toes of each sole against the box's top while over its footprint.
    for (engine::HumanBodyBones b : feet) {
      const engine::Transform* bone = hero.engineAnimator->GetBoneTransform(b);
      if (!bone) continue;
      for (float along : {-0.04f, 0.05f, toes}) {
        // The offset is turned by the foot bone's rotation, so a pitched foot lowers its toes or
        // heel as it should.
        const glm::vec3 sole = bone->GetPosition() + bone->GetRotation() * glm::vec3(0.0f, -ankle, along);
        // The 1.5 m limit is half the box's 3 m width and has to follow it.
        if (std::fabs(sole.x) > 1.5f || sole.z < options.boxAt || sole.z > options.boxAt + options.boxDepth) continue;
        // A negative minimum means a sole sank into the box: a point at y = 1.38 above a top at
        // 1.4 gives -0.02.
        summary.feetOverBoxMin = std::min(summary.feetOverBoxMin, static_cast<double>(sole.y - boxTop));
        ++summary.feetOverBoxSamples;
      }
    }
    // Standing on the floor after the ledge is y = 0, so the 5 cm margin tolerates small dips;
    // once set, the flag stays set.
    if (body.GetTransform().GetPosition().y < -0.05f) summary.fellThrough = true;
  }
  summary.heroAt = body.GetTransform().GetPosition();
  summary.groundedAtEnd = wrapper->IsGrounded();
  return summary;
}

}  // namespace ZuvSamples
