#include "samples/demo/demo_feet.h"

#include <cmath>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "footik/effects_player.h"
#include "footik/foot_ik.h"
#include "samples/demo/demo_scene.h"
#include "samples/demo/footstep_sounds.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace ZuvSamples {

namespace {

// A foot counts as planted while its sole is within this of the height the feet stand at on level
// ground, or below it.
constexpr float kPlantedHeight = 0.02f;
// A planted foot is settled on the ground while it moved slower than this (m/s) in this frame and
// the one before: a foot lifting a little passes through a standstill at the top of its lift.
constexpr float kSettledSpeed = 0.15f;

using Brinkwell::EffectsPlayer;

// One player per foot: a sound for each surface tag, at the foot result's surface point.
EffectsPlayer* AddFootPlayer(engine::GameObject& hero, EffectsPlayer::PlayAtTarget target,
                             const FootstepSounds& sounds) {
  auto player = std::make_unique<EffectsPlayer>();
  const std::pair<const char*, std::shared_ptr<engine::AudioClip>> tags[] = {
      {"Untagged", sounds.floor}, {"Wood", sounds.wood}, {"Stone", sounds.stone}};
  for (const auto& [tag, clip] : tags) {
    auto fx = std::make_shared<EffectsPlayer::EffectsAudio>();
    fx->m_playAtTarget = target;
    fx->m_optionalTriggerTag = tag;
    fx->m_audioClips = {clip};
    fx->m_playDirection = EffectsPlayer::PlayDirection::FORWARD;
    player->m_playAudioClipEvents.push_back(std::move(fx));
  }
  return static_cast<EffectsPlayer*>(hero.AddComponent(std::move(player)));
}

}  // namespace

void DemoFeet::AddSurfaces(engine::World& world) {
  auto& ramp = world.CreateGameObject("Ramp");
  ramp.SetTag("Stone");
  const std::vector<glm::vec3> vertices{{-1.0f, 0.0f, 0.6f}, {1.0f, 0.0f, 0.6f},  {1.0f, 0.1f, 1.4f},
                                        {-1.0f, 0.1f, 1.4f}, {-1.0f, 0.0f, 1.4f}, {1.0f, 0.0f, 1.4f}};
  const std::vector<int> triangles{0, 3, 2, 0, 2, 1, 4, 3, 0, 1, 2, 5, 3, 4, 5, 3, 5, 2};
  ramp.AddComponent<engine::MeshCollider>()->SetMesh(vertices, triangles);
  auto& steps = world.CreateGameObject("Steps");
  steps.SetTag("Wood");
  auto addBox = [&steps](const glm::vec3& centre, const glm::vec3& size) {
    auto* box = steps.AddComponent<engine::BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
  };
  addBox({0.0f, 0.05f, 1.8f}, {2.0f, 0.1f, 0.8f});  // top 0.1 m, z 1.4 .. 2.2
  addBox({0.5f, 0.1f, 3.1f}, {4.0f, 0.2f, 1.8f});   // top 0.2 m, z 2.2 .. 4.0, x -1.5 .. 2.5
}

DemoFeet::DemoFeet(engine::World& world, engine::GameObject& hero, engine::Animator& animator, bool footIK,
                   bool recordAudio)
    : m_world(world), m_hero(hero), m_animator(animator), m_recordAudio(recordAudio) {
  if (!footIK) {
    if (const auto* controller = hero.GetComponentInParent<engine::CharacterController>())
      m_contactHeight = controller->GetSkinWidth();
    return;
  }
  if (!engine::AudioSystem::IsOpen()) engine::AudioSystem::Open({.output = engine::EAudioOutput::Offline});
  if (recordAudio) engine::AudioSystem::StartRecording();
  auto ik = std::make_unique<Brinkwell::FootIK>();
  ik->m_ikFootHeight = engine::GetSyntheticHumanoidDimensions().ankleHeight;
  // Twice the default rate: a foot touching down on a step 0.1 m higher than it left then settles
  // within 1 cm at once (at 8 per second it stays up to 2 cm in the step for a few frames).
  ik->m_ikPlacementStiffness = 16.0f;
  m_footIK = static_cast<Brinkwell::FootIK*>(hero.AddComponent(std::move(ik)));
  hero.AddComponent<engine::AudioListener>();
  const FootstepSounds sounds = MakeFootstepSounds();
  EffectsPlayer* left = AddFootPlayer(hero, EffectsPlayer::PlayAtTarget::LEFT_FOOT_RESULT, sounds);
  EffectsPlayer* right = AddFootPlayer(hero, EffectsPlayer::PlayAtTarget::RIGHT_FOOT_RESULT, sounds);
  for (EffectsPlayer* player : {left, right})
    for (const auto& fx : player->m_playAudioClipEvents) m_sources.push_back(fx->audioSource());
  auto count = [this](char side, const Brinkwell::IKResult& result) {
    const engine::Transform* surface = result.primaryHitTransform.Get();
    ++m_footstepsByTag[surface ? surface->GetGameObject().GetTag() : std::string("none")];
    if (m_stoodStill && !m_sides.empty()) m_sides += '.';
    m_stoodStill = false;
    m_sides += side;
  };
  m_footIK->m_onFootstepLeftStart.AddListener([left, count](const Brinkwell::IKResult& result) {
    count('L', result);
    left->play(result);
  });
  m_footIK->m_onFootstepRightStart.AddListener([right, count](const Brinkwell::IKResult& result) {
    count('R', result);
    right->play(result);
  });
}

void DemoFeet::AfterFrame(float dt) {
  const glm::vec3 hero = m_hero.GetTransform().GetPosition();
  if (!m_first && std::hypot(hero.x - m_prevHero.x, hero.z - m_prevHero.z) < 0.01f * dt) m_stoodStill = true;
  m_prevHero = hero;
  const float ankle = engine::GetSyntheticHumanoidDimensions().ankleHeight;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(m_world);
  const engine::HumanBodyBones bones[2] = {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot};
  for (int i = 0; i < 2; ++i) {
    const engine::Transform* bone = m_animator.GetBoneTransform(bones[i]);
    if (!bone) continue;
    const glm::vec3 foot = bone->GetPosition();
    // The sole: a line h below the ankle in the foot's own frame, from the heel to the toes. Its
    // clearance is the least height of heel, mid-foot and toes above the ground under each (rays from
    // knee height: a ray starting inside the hero's own collider does not report it); negative when
    // it reaches into the ground.
    const glm::quat rotation = bone->GetRotation();
    bool found = false;
    float clearance = 0.0f;
    std::string tag;
    for (float along : {-0.04f, 0.05f, engine::GetSyntheticHumanoidDimensions().footToToes}) {
      const glm::vec3 sole = foot + rotation * glm::vec3(0.0f, -ankle, along);
      engine::RaycastHit hit;
      if (!physics.Raycast(sole + glm::vec3(0.0f, 0.4f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), hit, 2.0f)) continue;
      const float gap = sole.y - hit.point.y;
      if (!found || gap < clearance) {
        clearance = gap;
        tag = hit.collider ? hit.GetTransform()->GetGameObject().GetTag() : std::string();
      }
      found = true;
    }
    bool planted = false;
    if (found) {
      const float gap = clearance;
      planted = gap < m_contactHeight + kPlantedHeight;
      if (gap < 0.0f) m_penetration = std::max(m_penetration, static_cast<double>(-gap));
      // Settled: planted and (nearly) still, not lifting off or touching down.
      const bool slow =
          !m_first && dt > 0.0f && glm::length(foot - m_prevFoot[static_cast<size_t>(i)]) / dt < kSettledSpeed;
      const bool settled = slow && m_prevSlow[static_cast<size_t>(i)];
      m_prevSlow[static_cast<size_t>(i)] = slow;
      if (planted && settled && (tag == "Wood" || tag == "Stone")) {
        m_gapOnSteps = std::max(m_gapOnSteps, static_cast<double>(std::abs(gap)));
        ++m_samplesOnSteps;
      }
    }
    if (!m_first && planted && m_prevPlanted[i] && dt > 0.0f) {
      const glm::vec3 move = foot - m_prevFoot[static_cast<size_t>(i)];
      m_skateSum += std::sqrt(move.x * move.x + move.z * move.z) / dt;
      ++m_skateSamples;
    }
    m_prevFoot[static_cast<size_t>(i)] = foot;
    m_prevPlanted[static_cast<size_t>(i)] = planted;
  }
  m_first = false;
}

void DemoFeet::Finish(DemoSummary& summary, const std::string& audioPath) {
  summary.footIK = m_footIK != nullptr;
  summary.footSkate = m_skateSamples > 0 ? 100.0 * m_skateSum / static_cast<double>(m_skateSamples) : 0.0;
  summary.footPlantedSamples = m_skateSamples;
  summary.footPenetrationMax = 100.0 * m_penetration;
  summary.plantedGapMaxOnSteps = 100.0 * m_gapOnSteps;
  summary.plantedSamplesOnSteps = m_samplesOnSteps;
  summary.footstepsByTag = m_footstepsByTag;
  summary.footstepSides = m_sides;
  summary.soundsPlayed = 0;
  for (const engine::AudioSource* source : m_sources) summary.soundsPlayed += source->PlayCount();
  if (m_recordAudio) {
    engine::AudioSystem::StopRecording();
    if (!audioPath.empty()) summary.audioWritten = engine::AudioSystem::WriteRecording(audioPath);
    summary.audioSeconds = static_cast<double>(engine::AudioSystem::Recording().size()) /
                           engine::AudioSystem::kChannels / engine::AudioSystem::SampleRate();
  }
}

}  // namespace ZuvSamples
