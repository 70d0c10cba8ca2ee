/*
 * Plays two kinds of overlay on an animated character and measures their effect. RunWalk simulates
 * one walk, with or without the wave, and appends each frame's lower-body joints to a flat list;
 * RunOverlayDemo runs it both ways and compares the lists entry by entry, which works only while
 * both hold the same joints in the same order. RunAimSweep then moves a blend space over its range
 * and records how far the clip weights stray from a sum of one.
 */
#include "samples/demo/demo_overlays.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "animator/zuv_animator.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "locomotion/overlays/zuv_blend_space_layers.h"
#include "locomotion/overlays/zuv_event_layers.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/demo/synthetic_wave_event.h"

namespace ZuvSamples {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kWalkSpeed = 1.2f;  // metres per second at full stick (the walk clips)
constexpr const char* kWaveEventName = "wave";

// Hips has to stay first: RunOverlayDemo takes the first entry of a frame's group of nine as the
// hips when it works out how far the character walked.
constexpr engine::HumanBodyBones kLowerBody[] = {
    engine::HumanBodyBones::Hips,          engine::HumanBodyBones::LeftUpperLeg, engine::HumanBodyBones::LeftLowerLeg,
    engine::HumanBodyBones::LeftFoot,      engine::HumanBodyBones::LeftToes,     engine::HumanBodyBones::RightUpperLeg,
    engine::HumanBodyBones::RightLowerLeg, engine::HumanBodyBones::RightFoot,    engine::HumanBodyBones::RightToes};

// One walk straight ahead (stick forward) with the layered-events extension on the character; the
// wave starts at options.waveStart when `wave` is set. Appends the lower body's world joint
// positions of every frame to `lowerBody`.
void RunWalk(const OverlayDemoOptions& options, bool wave, OverlayDemoSummary& summary,
             std::vector<glm::vec3>& lowerBody) {
  // The hero's sources plus the stretches' (the wave event among them), pre-processed.
  PreprocessedSyntheticDatabase database = MakePreprocessedSyntheticDatabase(StretchesDatabaseDesc());
  // Nothing is appended here; with both lists empty the deviation and the distance walked stay 0.
  if (!database.data) return;
  engine::AvatarMask upperBody = SyntheticWaveMask();
  engine::World world;
  engine::ScriptedInput stick;
  world.SetInputSource(&stick);
  stick.SetAxis("Vertical", 1.0f);
  AnimatorCharacterFactory factory;
  AnimatorCharacter hero =
      factory.Build(world, database.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
  hero.engineAnimator->SetApplyRootMotion(true);
  auto* layers = hero.object->AddComponent<Zuv::ZuvEventLayers>();

  std::vector<const engine::Transform*> bones;
  for (engine::HumanBodyBones bone : kLowerBody) bones.push_back(hero.engineAnimator->GetBoneTransform(bone));
  const engine::Transform* hand = hero.engineAnimator->GetBoneTransform(engine::HumanBodyBones::RightHand);
  const engine::Transform* hips = hero.engineAnimator->GetBoneTransform(engine::HumanBodyBones::Hips);

  // Rounded, not cut off, so 5 s at 1/60 s gives 300 frames even if the float quotient falls just
  // short of it.
  const long frames = std::lround(options.walkSeconds / options.frameSeconds);
  bool started = false;
  for (long frame = 0; frame < frames; ++frame) {
    const float time = static_cast<float>(frame) * options.frameSeconds;
    // With the defaults this is frame 60. started is set whatever BeginEvent returns, so the wave
    // is asked for just once.
    if (wave && !started && time >= options.waveStart) {
      started = true;
      summary.waveEvent = kWaveEventName;
      summary.waveStarted =
          layers->BeginEvent(std::string(kWaveEventName), &upperBody, options.waveBlend, true, false, 1.0f);
    }
    hero.generator->m_maxSpeed = kWalkSpeed;  // (the generator's start takes its module's speed)
    world.Tick(options.frameSeconds);
    // A missing bone still adds an entry, which keeps nine to a frame in both walks.
    for (const engine::Transform* bone : bones) lowerBody.push_back(bone ? bone->GetPosition() : glm::vec3(0.0f));
    if (!wave) continue;
    ++summary.waveFrames;
    const float layerWeight = hero.zuv->LayerMixerPlayable().GetInputWeight(layers->LayerId());
    summary.layerWeightMin = std::min(summary.layerWeightMin, layerWeight);
    summary.layerWeightMax = std::max(summary.layerWeightMax, layerWeight);
    if (layerWeight > 0.0f) summary.waveSeconds += options.frameSeconds;
    bool anyLive = false;
    for (const Zuv::EventLayerData& slot : layers->EventLayers()) {
      summary.slotWeightMin = std::min(summary.slotWeightMin, slot.Weight);
      summary.slotWeightMax = std::max(summary.slotWeightMax, slot.Weight);
      anyLive = anyLive || slot.LayerStatus != Zuv::EEventLayerStatus::Inactive;
    }
    // Before the start no slot need be live either, hence the test of waveStarted. Once set,
    // waveEnded isn't cleared.
    if (summary.waveStarted && !anyLive) summary.waveEnded = true;
    // Limited to frames with a live slot, so the arm swing of the plain walk doesn't count.
    if (hand && hips && anyLive)
      summary.handAboveHipsMax =
          std::max(summary.handAboveHipsMax, static_cast<double>(hand->GetPosition().y - hips->GetPosition().y));
  }
}

// The authored aim blend space (five aim clips) on the upper body of a character standing still,
// its position swept along x, then y, then round the rim of the range.
void RunAimSweep(const OverlayDemoOptions& options, OverlayDemoSummary& summary) {
  PreprocessedSyntheticDatabase database = MakePreprocessedSyntheticDatabase(StretchesDatabaseDesc());
  if (!database.data || !database.aimBlendSpace) return;
  engine::AvatarMask upperBody = SyntheticWaveMask();
  Zuv::ZuvBlendSpace& aim = *database.aimBlendSpace;
  summary.aimClips = static_cast<int>(aim.Clips().size());

  engine::World world;
  AnimatorCharacterFactory factory;
  AnimatorCharacter hero = factory.Build(world, database.data.get());
  hero.goal->movementInput = false;
  auto* layers = hero.object->AddComponent<Zuv::ZuvBlendSpaceLayers>();
  layers->m_mask.Set(&upperBody);
  layers->m_blendSpaces.emplace_back(&aim);
  // The mask and the blend space are in place before this first tick; SetBlendSpace comes after
  // it.
  world.Tick(options.frameSeconds);
  layers->SetBlendSpace(&aim, 0.0f);
  summary.aimPlayed = layers->CurrentBlendSpace() == &aim;

  const Zuv::ZuvBlendSpaceState* state = layers->GetBlendSpaceState(&aim);
  const long frames = std::lround(options.aimSeconds / options.frameSeconds);
  const glm::vec2 extent = aim.Magnitude();
  // Start values far outside the range, so the first frame replaces them; if state is null the
  // loop doesn't run and they remain.
  summary.aimMin = glm::vec2(1e9f);
  summary.aimMax = glm::vec2(-1e9f);
  for (long frame = 0; frame < frames && state; ++frame) {
    // A third of the time along x (left to right and back), a third along y, a third round the rim.
    const float u = static_cast<float>(frame) / static_cast<float>(std::max(frames - 1, 1L));
    // A fraction of the range on each axis. Each third of the sweep makes one full turn: along x,
    // u = 1/12 gives sin(90 degrees) = 1, one extreme, and u = 1/4 gives -1, the other. The last
    // third starts at (1, 0), so the position jumps from the middle to the rim there.
    glm::vec2 at(0.0f);
    if (u < 1.0f / 3.0f)
      at.x = std::sin(2.0f * kPi * 3.0f * u);
    else if (u < 2.0f / 3.0f)
      at.y = std::sin(2.0f * kPi * 3.0f * (u - 1.0f / 3.0f));
    else
      at = glm::vec2(std::cos(2.0f * kPi * 3.0f * (u - 2.0f / 3.0f)), std::sin(2.0f * kPi * 3.0f * (u - 2.0f / 3.0f)));
    layers->SetBlendSpacePosition(at * extent);
    world.Tick(options.frameSeconds);
    ++summary.aimFrames;
    const glm::vec2 position = layers->GetPosition();
    summary.aimMin = glm::min(summary.aimMin, position);
    summary.aimMax = glm::max(summary.aimMax, position);
    // One sum is of the state's own weights, the other of those on the mixer's inputs. An invalid
    // mixer adds 0, which shows as an error of 1.
    double sum = 0.0, mixerSum = 0.0;
    for (int i = 0; i < state->Weightings().Length(); ++i) {
      const float w = state->Weightings()[i];
      sum += w;
      mixerSum += state->Mixer.IsValid() ? state->Mixer.GetInputWeight(i) : 0.0f;
      summary.aimWeightMin = std::min(summary.aimWeightMin, w);
      summary.aimWeightMax = std::max(summary.aimWeightMax, w);
    }
    summary.aimWeightSumErrorMax = std::max(summary.aimWeightSumErrorMax, std::fabs(sum - 1.0));
    summary.aimMixerSumErrorMax = std::max(summary.aimMixerSumErrorMax, std::fabs(mixerSum - 1.0));
  }
}

}  // namespace

OverlayDemoSummary RunOverlayDemo(const OverlayDemoOptions& options) {
  OverlayDemoSummary summary;
  std::vector<glm::vec3> withWave, without;
  RunWalk(options, true, summary, withWave);
  RunWalk(options, false, summary, without);
  const size_t joints = std::size(kLowerBody);
  if (withWave.size() >= joints) {
    // 300 frames of nine joints make 2700 entries, so the last frame's hips are at 2691. The
    // result is the straight line between the ends, not the length of the path.
    const glm::vec3 from = withWave.front(), to = withWave[withWave.size() - joints];
    summary.walked = std::hypot(to.x - from.x, to.z - from.z);
  }
  const size_t n = std::min(withWave.size(), without.size());
  for (size_t i = 0; i < n; ++i)
    summary.lowerBodyDeviationMax =
        std::max(summary.lowerBodyDeviationMax, static_cast<double>(glm::distance(withWave[i], without[i])));
  // Lists of unequal length can't be matched frame for frame, so the deviation is made too large
  // to pass for a good result.
  if (withWave.size() != without.size()) summary.lowerBodyDeviationMax = 1e9;
  RunAimSweep(options, summary);
  return summary;
}

}  // namespace ZuvSamples
