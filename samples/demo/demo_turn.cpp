#include "samples/demo/demo_turn.h"

#include <cmath>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "locomotion/extensions/zuv_tip_extension.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/synthetic/synthetic_turns.h"

namespace ZuvSamples {

namespace {

Zuv::TurnInPlaceProfile TurnProfile(const char* eventName, float from, float to) {
  Zuv::TurnInPlaceProfile profile;
  profile.EventName = eventName;
  profile.TriggerRange = {from, to};
  profile.Warp = true;
  return profile;
}

}  // namespace

TurnDemoSummary RunTurnDemo(const TurnDemoOptions& options) {
  TurnDemoSummary summary;
  engine::World world;
  // The turn events come from their authored markers through the pre-processor.
  PreprocessedSyntheticDatabase database = MakePreprocessedSyntheticDatabase(StretchesDatabaseDesc());
  summary.dataSeconds = database.seconds;
  if (!database.data) {
    summary.dataProblem = database.problems.empty() ? "refused" : database.problems.front();
    return summary;
  }
  summary.dataPoses = database.data->Poses.size();
  summary.dataEvents = database.data->Events.size();
  AnimatorCharacterFactory factory;
  AnimatorCharacter turner = factory.Build(world, database.data.get(),
                                           {.name = "Turner", .addGoalSource = false, .addTrajectoryGenerator = true});
  turner.engineAnimator->SetApplyRootMotion(true);
  Zuv::ZuvTrajectoryGenerator& generator = *turner.generator;
  // The stick is read from SetInputVector, and letting it go keeps the last facing asked for.
  generator.m_customInput = true;
  generator.m_resetDirectionOnOnInput = false;
  auto* tip = turner.object->AddComponent<Zuv::ZuvTIPExtension>();
  // Quarter turns up to 135 degrees, half turns beyond (181: a turn of exactly 180 is inside).
  tip->m_turnInPlaceProfiles = {TurnProfile(engine::kSyntheticTurn90, 30.0f, 135.0f),
                                TurnProfile(engine::kSyntheticTurn180, 135.0f, 181.0f)};
  const Zuv::ZuvAnimData& data = *database.data;
  engine::Transform& transform = turner.object->GetTransform();
  const float dt = options.frameSeconds;
  auto frames = [&](float seconds, glm::vec3 input = glm::vec3(0.0f)) {
    const long count = std::lround(seconds / dt);
    for (long i = 0; i < count; ++i) {
      generator.SetInputVector(input);
      world.Tick(dt);
    }
  };
  auto yaw = [&] { return engine::math::Yaw(transform.GetRotation()); };
  auto facingError = [&](float desired) { return std::fabs(engine::math::DeltaAngle(yaw(), desired)); };

  frames(options.settleSeconds);
  const struct {
    const char* label;
    float degrees;
  } requests[] = {{"left 90", -90.0f}, {"right 90", 90.0f}, {"left 180", -179.9f}, {"right 180", 179.9f}};
  for (const auto& request : requests) {
    TurnDemoResult result;
    result.label = request.label;
    result.asked = request.degrees;
    // The half turns ask for a hair less than 180, which names the side: exactly 180 counts as a right
    // turn, and float noise in the yaw would make it either.
    result.desiredFacing = yaw() + request.degrees;
    // One frame of half stick toward the facing (no camera: the stick is in world axes), then let go.
    const float r = glm::radians(result.desiredFacing);
    frames(dt, 0.5f * glm::vec3(std::sin(r), 0.0f, std::cos(r)));
    long turnFrames = 1;
    if (tip->CurrentTurnProfileId() >= 0) {
      const auto handle = static_cast<size_t>(tip->CurrentTurnEventHandle());
      if (handle < data.EventNames.size()) result.event = data.EventNames[handle];
      const long limit = std::lround(options.timeout / dt);
      while (tip->CurrentTurnProfileId() >= 0 && turnFrames < limit) {
        frames(dt);
        ++turnFrames;
      }
      result.ended = tip->CurrentTurnProfileId() < 0;
    }
    result.seconds = static_cast<double>(turnFrames) * dt;
    result.facingErrorAtEnd = facingError(result.desiredFacing);
    frames(options.settleSeconds);
    result.facingError = facingError(result.desiredFacing);
    result.idleAfter = turner.zuv->IsIdle();
    summary.turns.push_back(result);
  }
  return summary;
}

}  // namespace ZuvSamples
