// Events on the synthetic clips (real root motion): the "touch" event begun by name while the hero
// walks, toward a mark off its own contact, and how close the contact root comes to its target for
// each warp type, with the states and callbacks on the way.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

using Zuv::EEventState;
using Zuv::EEventWarpType;

constexpr float kDt = 1.0f / 60.0f;

struct TouchRun {
  std::vector<std::string> calls;
  glm::vec3 miss{0.0f};       // desired contact root less the root when the contact was reached
  float unwarpedMiss = 0.0f;  // metres from the unwarped contact root to the target at the start
  unsigned endState = 0;
};

// `delay` > 0: begun from a definition that also times the contact to come after `delay` seconds.
TouchRun TouchTheMark(EEventWarpType warp, EEventWarpType rotWarp, float delay = 0.0f) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}, .events = true});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter c = factory.Build(world, db.data.get());
  c.engineAnimator->SetApplyRootMotion(true);
  c.goal->SetStraightGoal(1.2f);
  TouchRun run;
  c.zuv->m_onEventStateChanged.AddListener(
      [&](EEventState s) { run.calls.push_back("state " + std::to_string(static_cast<int>(s))); });
  c.zuv->m_onEventContactReached.AddListener([&](int k) {
    run.calls.push_back("contact " + std::to_string(k));
    run.miss = c.zuv->LastContactArrivalOffset();
  });
  c.zuv->m_onEventComplete.AddListener([&] { run.calls.push_back("complete"); });
  for (int i = 0; i < 120; ++i) world.Tick(kDt);  // walking
  engine::Transform& root = c.object->GetTransform();
  const float yaw = engine::math::Yaw(root.GetRotation());
  glm::vec3 mark = root.GetPosition() + root.GetRotation() * glm::vec3(0.25f, 0.0f, 0.85f);
  Zuv::ZuvEventDefinition def;
  def.Id = 0;
  def.ExitWithMotion = false;
  def.MatchPosition = true;
  def.PositionWeight = 1.0f;
  def.MotionWarpType = warp;
  def.RotationWarpType = rotWarp;
  def.TimingWarpType = EEventWarpType::Linear;
  def.SetDesiredDelay(delay);
  def.AddEventContact(mark, yaw + 10.0f);
  const bool started = delay > 0.0f ? c.zuv->BeginEvent(&def)
                                    : c.zuv->BeginEvent(std::string("touch"), Zuv::EventContact(mark, yaw + 10.0f),
                                                        1.0f, -1, warp, rotWarp);
  if (delay > 0.0f) {
    EXPECT_GT(c.zuv->EventSpeedMod(), 1.2f);
  }
  EXPECT_TRUE(started);
  if (!started) return run;
  const glm::vec3 unwarped = c.zuv->NextEventContactRoot_Actual_World().Position;
  run.unwarpedMiss = glm::distance(glm::vec2(unwarped.x, unwarped.z),
                                   glm::vec2(c.zuv->NextEventContactRoot_Desired_World().Position.x,
                                             c.zuv->NextEventContactRoot_Desired_World().Position.z));
  c.goal->movementInput = false;
  for (int i = 0; i < 200 && c.zuv->IsEventPlaying(); ++i) world.Tick(kDt);
  run.endState = c.zuv->CurrentStateId();
  return run;
}

TEST(AnimatorEventContactTest, ContactRootReachesTheMarkByWarpType) {
  struct Case {
    EEventWarpType warp, rotWarp;
    float bound;  // metres on the ground plane
  };
  // Snap places the contact root once, at the start (the cross-fade from the walk then carries it off
  // by a few millimetres); Linear and Dynamic steer it in. Measured: Snap 2.3 mm, Linear 0.02 mm,
  // Dynamic 0.1 mm, from 0.41 m unwarped.
  const Case cases[] = {{EEventWarpType::Snap, EEventWarpType::Snap, 0.02f},
                        {EEventWarpType::Linear, EEventWarpType::Linear, 0.02f},
                        {EEventWarpType::Dynamic, EEventWarpType::Dynamic, 0.02f},
                        {EEventWarpType::Linear, EEventWarpType::None, 0.02f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.warp)) + "/" + std::to_string(static_cast<int>(k.rotWarp)));
    const TouchRun run = TouchTheMark(k.warp, k.rotWarp);
    if (k.warp != EEventWarpType::Snap) {
      EXPECT_GT(run.unwarpedMiss, 0.15f);  // the event's own contact would miss the mark
    }
    EXPECT_LT(glm::length(glm::vec2(run.miss.x, run.miss.z)), k.bound);
    EXPECT_LT(std::fabs(run.miss.y), 0.01f);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"state 1", "contact 0", "state 2", "state 3", "complete"}));
    EXPECT_EQ(run.endState, static_cast<unsigned>(Zuv::EZuvStates::Matching));  // no idle set here
  }
  // A time-warped event (here about 1.5 times faster) still arrives: the warp spreads over the real
  // time left.
  const TouchRun timed = TouchTheMark(EEventWarpType::Linear, EEventWarpType::Linear, 0.6f);
  EXPECT_LT(glm::length(glm::vec2(timed.miss.x, timed.miss.z)), 0.02f);
  EXPECT_EQ(timed.calls, (std::vector<std::string>{"state 1", "contact 0", "state 2", "state 3", "complete"}));
  // Without warping the contact root lands where the animation puts it.
  const TouchRun none = TouchTheMark(EEventWarpType::None, EEventWarpType::None);
  EXPECT_GT(glm::length(glm::vec2(none.miss.x, none.miss.z)), 0.15f);
}

}  // namespace
