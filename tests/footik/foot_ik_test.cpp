// FootIK: the grounded check, the foot search against hand computations, knee hints, the body
// offset rules, leaning signs, the fade-out, footstep alternation, and a pause that must not poison
// the pose.

#include <cmath>
#include <string>
#include <vector>

#include "tests/footik/footik_fixture.h"

namespace footik_test {
namespace {

using Brinkwell::FootIK;
using Brinkwell::GroundedResult;
using Brinkwell::IKResult;
using glm::vec3;

// Runs foot IK over ground of known height and tilt and compares grounding, goals and weights with
// values worked out by hand. A test lays the ground first, then calls Build to get the character
// and its `ik`, and then advances it with Passes; `before` and `after` give the pose going into
// foot IK and the one coming out. Smoothed values close a fixed share of their gap per pass, so
// the number of passes is part of the expected result. Tests that change the ground or the
// settings from row to row call Reset at the start of the row.
TEST_F(FootIKRig, GroundedCheckByDistanceSpeedAndValidation) {
  struct Case {
    const char* name;
    float groundTop;     // y of the ground's top face (the character stands at y = 0)
    float autoUnground;  // m_autoUngroundUpwardsVelocity
    // A pass is 1/60 s, so 0.05 per pass is 3 m/s and 0.01 is 0.6 m/s.
    float risePerPass;   // metres the character rises every pass
    FootIK::ValidationType validation;
    bool grounded, valid;
    int exited = 0;  // a rising character is grounded in its first pass, then leaves the ground
  };
  // The limit of reach lies between the rows at 0.65 and 0.75 m. A negative speed limit turns the
  // speed test off. FORCE_VALID reports grounded even with the ground 5 m below, while
  // FORCE_INVALID still reports the contact and clears just the valid flag.
  const Case cases[] = {
      {"flat", 0.0f, -1.0f, 0.0f, FootIK::ValidationType::CHECK_IS_GROUNDED, true, true},
      {"ground 0.65 m below, within reach", -0.65f, -1.0f, 0.0f, FootIK::ValidationType::CHECK_IS_GROUNDED, true, true},
      {"ground 0.75 m below, out of reach", -0.75f, -1.0f, 0.0f, FootIK::ValidationType::CHECK_IS_GROUNDED, false,
       true},
      {"rising 3 m/s, limit 2 m/s", 0.0f, 2.0f, 0.05f, FootIK::ValidationType::CHECK_IS_GROUNDED, false, true, 1},
      {"rising 3 m/s, speed test off", 0.0f, -1.0f, 0.05f, FootIK::ValidationType::CHECK_IS_GROUNDED, true, true},
      {"rising 0.6 m/s, limit 2 m/s", 0.0f, 2.0f, 0.01f, FootIK::ValidationType::CHECK_IS_GROUNDED, true, true},
      {"forced valid in the air", -5.0f, -1.0f, 0.0f, FootIK::ValidationType::FORCE_VALID, true, true},
      {"forced invalid on the ground", 0.0f, -1.0f, 0.0f, FootIK::ValidationType::FORCE_INVALID, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Ground(c.groundTop);
    Build(vec3(0.0f), [&](FootIK& f) { f.m_autoUngroundUpwardsVelocity = c.autoUnground; });
    ik->setIsValidAndShouldCheckForGrounded(c.validation);
    int entered = 0, exited = 0;
    GroundedResult enteredWith;
    // Added before the first pass, because that pass already reports entering the ground.
    ik->m_onGroundedEntered.AddListener([&](const GroundedResult& g) {
      ++entered;
      enteredWith = g;
    });
    ik->m_onGroundedExited.AddListener([&] { ++exited; });
    // Five passes at 0.05 lift the character by 0.25 m, still within reach of the ground. What
    // ends the grounding in the 3 m/s row is therefore speed and not distance.
    for (int i = 0; i < 5; ++i) {
      character->GetTransform().SetPosition(character->GetTransform().GetPosition() + vec3(0, c.risePerPass, 0));
      Passes(1);
    }
    const GroundedResult& g = ik->getGroundedResult();
    EXPECT_EQ(g.isGrounded, c.grounded);
    EXPECT_EQ(g.isValid, c.valid);
    // The condition reads as ((grounded && valid) || exited) ? 1 : 0. The fast rising character
    // ends up ungrounded but did enter once in its first pass. The forced invalid one touches the
    // ground yet must not report entering.
    EXPECT_EQ(entered, (c.grounded && c.valid) || c.exited ? 1 : 0);
    EXPECT_EQ(exited, c.exited);
    if (c.grounded && c.valid && c.risePerPass == 0.0f) {
      EXPECT_NEAR(enteredWith.groundedNormal.y, 1.0f, 1e-4f);
      // With FORCE_VALID the position comes from the character's own height of 0, not from the
      // ground at -5.
      EXPECT_NEAR(enteredWith.groundedPosition.y,
                  c.validation == FootIK::ValidationType::FORCE_VALID ? 0.0f : c.groundTop, 1e-3f);
    }
  }
}

TEST_F(FootIKRig, FlatGroundKeepsTheAnimationAndFadesInAtThePlacementRate) {
  Ground(0.0f);
  Build();
  // Pairs of additional passes and expected weight. The gap to 1 shrinks by 8/60 per pass, so the
  // weight is 1 - (52/60)^n with n = 1, 10 and 30 in total: 0.1333, 0.7609, 0.9863.
  const std::vector<std::pair<int, float>> weights{{1, 0.1333f}, {9, 0.7609f}, {20, 0.9863f}};
  for (const auto& [n, expected] : weights) {
    Passes(n);
    SCOPED_TRACE(after->passes);
    EXPECT_NEAR(after->leftWeight, expected, 2e-4f);
    EXPECT_NEAR(after->leftRotationWeight, expected, 2e-4f);
    EXPECT_NEAR(after->kneeWeight, expected, 2e-4f);
    // Whatever the weight has reached, the goals must match the animation, since on flat ground at
    // the character's height there is nothing to correct.
    EXPECT_NEAR(glm::distance(after->left, before->left), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(after->right, before->right), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(after->body, before->body), 0.0f, 1e-4f);
    EXPECT_LT(engine::math::Angle(after->leftRotation, before->leftRotation), 0.01f);
  }
  EXPECT_TRUE(ik->resultLeft().isGlued);
}

// findNewIKPos against hand computations: ankle P 0.09 above the feet-zero point B at the origin.
TEST_F(FootIKRig, FootSearchOnFlatRaisedLoweredSlopedAndSteepGround) {
  struct Case {
    const char* name;
    float top;          // flat ground top, when no tilt
    float tiltDegrees;  // a slab through the origin tilted about x (negative: rising along +z)
    float maxFoot;
    bool hit, glued;
    // `ikPos` is the goal that is used, and `gluedIKPos` is where the ankle would be if the foot
    // were pulled onto the surface. They differ when the ground is lower than the animated foot.
    vec3 ikPos, gluedIKPos, bottom, surface;
    float normalAngle;
    float tolerance = 1e-3f;  // metres; a degree is a thousand times it (the sweep's contact normal on a slope is a few
                              // tenths of a degree off)
  };
  const float h = kAnkle;
  // On a slope the ankle keeps its 0.09 measured at right angles to the surface. Straight up that
  // is 0.09 / cos(30), about 0.104, and the surplus of 0.014 shows up as the height of the surface
  // point.
  const float k30 = h / std::cos(glm::radians(30.0f));
  // Raised ground lifts the goal: 0.15 + 0.09 = 0.24. Lowered ground leaves it at the animated
  // 0.09, not glued, and just the glued position drops, to 0.09 - 0.2 = -0.11. The 85 degree wall
  // is too steep to stand on and counts as no hit, so the inputs come back unchanged with an
  // upright normal.
  const Case cases[] = {
      {"flat", 0.0f, 0.0f, 0.665f, true, true, {0, h, 0}, {0, h, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},
      {"raised 0.15",
       0.15f,
       0.0f,
       0.665f,
       true,
       true,
       {0, 0.15f + h, 0},
       {0, 0.15f + h, 0},
       {0, 0.15f, 0},
       {0, 0.15f, 0},
       0.0f},
      {"lowered 0.2",
       -0.2f,
       0.0f,
       0.665f,
       true,
       false,
       {0, h, 0},
       {0, h - 0.2f, 0},
       {0, -0.2f, 0},
       {0, -0.2f, 0},
       0.0f},
      // 0.6 m below the ankle, 0.3 allowed: bottom and surface rise by the 0.3 excess.
      {"lowered 0.6, limit 0.3",
       -0.6f,
       0.0f,
       0.3f,
       true,
       false,
       {0, h, 0},
       {0, h - 0.6f, 0},
       {0, -0.3f, 0},
       {0, -0.3f, 0},
       0.0f},
      {"30 degree ramp",
       0.0f,
       -30.0f,
       0.665f,
       true,
       true,
       {0, k30, 0},
       {0, k30, 0},
       {0, 0, 0},
       {0, k30 - h, 0},
       30.0f,
       3e-3f},
      {"85 degree wall", 0.0f, -85.0f, 0.665f, false, false, {0, h, 0}, {0, h, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.tiltDegrees == 0.0f)
      Ground(c.top);
    else
      Slope(engine::math::AngleAxis(c.tiltDegrees, vec3(1, 0, 0)));
    Build(vec3(0.0f, 0.0f, 0.0f));
    // Called directly with no pass in between, so the result is the bare search without smoothing.
    // The ankle is 0.09 above the origin, the search goes straight down, and the final 1u limits
    // it to layer 0.
    const IKResult r = ik->findNewIKPos(vec3(0, h, 0), vec3(0.0f), h, 0.065f, vec3(0, 0, 1), glm::quat(1, 0, 0, 0),
                                        vec3(0.0f), vec3(0, -1, 0), 0.5f, c.maxFoot, 0.7f, 0.24f, 0.085f, 1u);
    EXPECT_EQ(r.primaryHitTransform.Get() != nullptr, c.hit);
    EXPECT_EQ(r.isGlued, c.glued);
    EXPECT_NEAR(glm::distance(r.ikPos, c.ikPos), 0.0f, c.tolerance) << r.ikPos.y;
    EXPECT_NEAR(glm::distance(r.gluedIKPos, c.gluedIKPos), 0.0f, c.tolerance) << r.gluedIKPos.y;
    EXPECT_NEAR(glm::distance(r.bottomPoint, c.bottom), 0.0f, c.tolerance) << r.bottomPoint.y;
    EXPECT_NEAR(glm::distance(r.surfacePoint, c.surface), 0.0f, c.tolerance) << r.surfacePoint.y;
    // Compares the steepness of the normal and not the direction it leans in.
    EXPECT_NEAR(engine::math::Angle(vec3(0, 1, 0), r.normal), c.normalAngle, 1000.0f * c.tolerance);
  }
}

TEST_F(FootIKRig, StandingOnARampTurnsTheFeetOntoItAndAStillFootIsNotSearchedAgain) {
  Slope(engine::math::AngleAxis(-30.0f, vec3(1, 0, 0)));
  Build();
  // Long enough for the smoothed foot rotations to settle. The casts are also counted from here
  // on, when the feet have come to rest.
  Passes(120);
  // Tilting the up vector by -30 degrees about x gives (0, cos 30, -0.5), the normal of the ramp.
  const glm::quat expected = engine::math::FromToRotation(vec3(0, 1, 0), vec3(0, std::cos(glm::radians(30.0f)), -0.5f));
  EXPECT_LT(engine::math::Angle(ik->ikLeftDeltaRotation(), expected), 1.0f);
  EXPECT_LT(engine::math::Angle(ik->ikRightDeltaRotation(), expected), 1.0f);
  // The animated feet do not move: one grounded sphere per pass, no foot casts.
  const long casts = ik->castCount();
  Passes(10);
  EXPECT_EQ(ik->castCount() - casts, 10);
  // Moving the character 2 mm is below the 3 mm threshold; 5 mm searches both feet again.
  character->GetTransform().SetPosition(vec3(0.0f, 0.0f, 0.002f));
  Passes(1);
  // Just the grounded sphere of this pass was added, so the small move did not trigger a foot
  // search.
  EXPECT_EQ(ik->castCount() - casts, 11);
  character->GetTransform().SetPosition(vec3(0.0f, 0.0f, 0.007f));
  Passes(1);
  // Twelve grounded checks so far, plus four casts for the new search: two for each foot.
  EXPECT_EQ(ik->castCount() - casts, 12 + 4);
}

TEST_F(FootIKRig, BodyOffsetFollowsTheLowerFootAndRisesOnlyWhenAllowed) {
  struct Case {
    const char* name;
    float left, right;  // ground top under each foot
    bool canRise;
    float bodyPlacementWeight;
    float raw;                  // wanted body offset (y)
    float leftGoal, rightGoal;  // goal heights after settling
  };
  const float h = kAnkle;
  // The body goes to the lower of the two feet, so that the leg on that side can reach: -0.2 and
  // -0.35 give -0.35. With one foot raised, the other still at 0 keeps the body at 0. When rising
  // is not allowed the body stays down, but the feet still go up to their ground.
  const Case cases[] = {
      {"both lower", -0.2f, -0.35f, true, 1.0f, -0.35f, h - 0.2f, h - 0.35f},
      {"both raised, may rise", 0.15f, 0.15f, true, 1.0f, 0.15f, h + 0.15f, h + 0.15f},
      {"both raised, may not rise", 0.15f, 0.15f, false, 1.0f, 0.0f, h + 0.15f, h + 0.15f},
      {"one raised", 0.15f, 0.0f, true, 1.0f, 0.0f, h + 0.15f, h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The left foot stands at +x on this rig? Find out from the animated pose below.
    Ground(c.left, -5.0f, 0.0f, {10.0f, 1.0f, 20.0f});
    // The two slabs are 10 wide and centred at x = -5 and 5, so they meet at x = 0 and each foot
    // has its own height.
    Ground(c.right, 5.0f, 0.0f, {10.0f, 1.0f, 20.0f});
    Build(vec3(0.0f), [&](FootIK& f) {
      f.m_canBodyPositionMoveHigherThanGroundedPosition = c.canRise;
      f.m_bodyPlacementWeight = c.bodyPlacementWeight;
    });
    Passes(120);
    // The expected goals rest on this: if the left foot were on the +x side, the two heights of a
    // row would be swapped.
    ASSERT_LT(before->left.x, 0.0f);  // the left foot is on the -x side
    EXPECT_NEAR(ik->rawBodyOffset().y, c.raw, 2e-3f);
    EXPECT_NEAR(after->left.y, c.leftGoal, 2e-3f);
    EXPECT_NEAR(after->right.y, c.rightGoal, 2e-3f);
    // The whole wanted offset reaches the body because the placement weight is 1 in each row.
    EXPECT_NEAR(after->body.y - before->body.y, c.raw, 2e-3f);
  }
}

TEST_F(FootIKRig, KneeHintsFromTwoBoneGeometryWithAFallbackThatIsNeverNaN) {
  Ground(0.0f);
  Build();
  struct Case {
    const char* name;
    vec3 body;
    float lower, upper;
    vec3 expected;
  };
  const float a = 0.43f;
  // A leg is treated as at most 95% stretched: 0.95 * 0.86 = 0.817. This leaves a little bend, so
  // the knee still has a side to point to.
  const float reach = 0.95f * 2.0f * a;
  // In the bent row half the leg distance is 0.4, which puts the knee sqrt(0.43^2 - 0.4^2), about
  // 0.158, forward of the line. A body 2 m away is first pulled in to 0.817. The lengths 0.1 and
  // 0.5 cannot span 0.2, so that row expects a fixed point half a unit up and half a unit forward;
  // with the body on the foot the upward part vanishes.
  const Case cases[] = {
      {"bent", {0, 0.8f, 0}, a, a, {0, 0.4f, a * std::sin(std::acos(0.4f / a))}},
      {"stretched beyond reach", {0, 2.0f, 0}, a, a, {0, reach / 2, std::sqrt(a * a - reach * reach / 4)}},
      {"no triangle", {0, 0.2f, 0}, 0.1f, 0.5f, {0, 0.5f, 0.5f}},
      {"zero leg length", {0, 0.8f, 0}, 0.0f, 0.0f, {0, 0.5f, 0.5f}},
      {"body on the foot", {0, 0, 0}, a, a, {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vec3 hint = ik->calculateHintPos(c.body, vec3(0.0f), c.lower, c.upper, vec3(0, 1, 0), vec3(0, 0, 0.1f));
    // Checked on its own because impossible leg lengths push the cosine outside -1 to 1 or divide
    // by zero, and either could end in NaN.
    EXPECT_TRUE(Finite(hint));
    EXPECT_NEAR(glm::distance(hint, c.expected), 0.0f, 1e-4f) << hint.x << " " << hint.y << " " << hint.z;
  }
}

TEST_F(FootIKRig, MovementLeansForwardAndToTheSideOfTravel) {
  struct Case {
    const char* name;
    vec3 velocity;
    bool flipForward;
    // Zero means that the axis is not checked, not that the shift along it has to be zero.
    float forwardSign, rightSign;  // expected sign of the body's shift along forward and right
  };
  const Case cases[] = {
      {"forward run leans forward", {0, 0, 2}, false, 1, 0},
      {"backwards leans back", {0, 0, -2}, false, -1, 0},
      {"flipped forward lean", {0, 0, 2}, true, -1, 0},
      {"moving right", {2, 0, 0}, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Ground(0.0f);
    Build(vec3(0.0f), [&](FootIK& f) {
      f.m_moveLeaningStrength = 3.0f;
      f.m_flipForwardMoveLean = c.flipForward;
      // Leaves the lean from movement as the one effect that the signs below can come from.
      f.m_slopeLeaningType = FootIK::SlopeLeaningType::DISABLED;
    });
    // One second of travel at 2 m/s, moved before each pass so that foot IK sees a steady speed
    // while the lean builds up.
    for (int i = 0; i < 60; ++i) {
      character->GetTransform().SetPosition(character->GetTransform().GetPosition() + c.velocity * kDt);
      Passes(1);
    }
    const vec3 shift = after->body - before->body;
    // The turn that foot IK added to the animated body rotation.
    const glm::quat lean = after->bodyRotation * glm::inverse(before->bodyRotation);
    if (c.forwardSign != 0) {
      EXPECT_GT(shift.z * c.forwardSign, 0.01f);
    }
    if (c.rightSign != 0) {
      EXPECT_GT(shift.x * c.rightSign, 0.01f);
      // A negative angle about forward.
      EXPECT_LT(engine::math::SignedAngle(vec3(0, 1, 0), lean * vec3(0, 1, 0), vec3(0, 0, 1)), -1.0f);
    }
  }
}

TEST_F(FootIKRig, LeavingTheGroundFadesOutAndComingBackFadesIn) {
  Ground(-0.2f);
  Build();
  int entered = 0, exited = 0;
  ik->m_onGroundedEntered.AddListener([&](const GroundedResult&) { ++entered; });
  ik->m_onGroundedExited.AddListener([&] { ++exited; });
  Passes(120);
  const float lowered = after->left.y;
  // The feet have followed the lower ground: 0.09 - 0.2 = -0.11.
  EXPECT_NEAR(lowered, kAnkle - 0.2f, 2e-3f);
  const float w0 = after->leftWeight;
  character->GetTransform().SetPosition(vec3(0, 2, 0));
  Passes(10);
  EXPECT_EQ(exited, 1);
  // Leaving the ground fades at the same rate as arriving: ten passes at 8/60 leave (52/60)^10,
  // about 0.239, of the weight.
  EXPECT_NEAR(after->leftWeight, w0 * std::pow(1.0f - 8.0f / 60.0f, 10.0f), 1e-3f);
  Passes(110);
  // After 120 passes in the air about 3.5e-8 of the weight is left.
  EXPECT_LT(after->leftWeight, 1e-6f);
  // The lowered goals must not linger: without ground the feet return to the animation.
  EXPECT_NEAR(glm::distance(after->left, before->left), 0.0f, 1e-3f);
  character->GetTransform().SetPosition(vec3(0.0f));
  Passes(1);
  // The first entry came from the start of the test and the second from the return. One pass is
  // enough to be grounded again.
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(exited, 1);
}

TEST_F(FootIKRig, FootstepsAlternateEveryStepLengthAndNoneFiresOnTheFirstPass) {
  Ground(0.0f);
  // Starts away from the origin on purpose. If the first pass measured travel from (0, 0, 0), it
  // would see about 7 m and fire a step at once.
  Build(vec3(5.0f, 0.0f, 5.0f));
  std::string steps;
  int leftStops = 0, rightStops = 0;
  ik->m_onFootstepLeftStart.AddListener([&](const IKResult& r) {
    steps += 'L';
    // A footstep must carry the surface it landed on, because listeners may need it to choose an
    // effect.
    EXPECT_NE(r.primaryHitTransform.Get(), nullptr);
  });
  ik->m_onFootstepRightStart.AddListener([&](const IKResult&) { steps += 'R'; });
  ik->m_onFootstepLeftStop.AddListener([&] { ++leftStops; });
  ik->m_onFootstepRightStop.AddListener([&] { ++rightStops; });
  Passes(1);
  EXPECT_EQ(steps, "");
  // Walking at 1.4 m/s along +z for 3 m: a step every 0.7 m, alternating.
  for (int i = 0; i < 129; ++i) {
    character->GetTransform().SetPosition(character->GetTransform().GetPosition() + vec3(0, 0, 1.4f) * kDt);
    Passes(1);
  }
  // 129 passes at 1.4/60 m cover 3.01 m, so steps fall at 0.7, 1.4, 2.1 and 2.8 m. A fifth would
  // need 3.5 m.
  EXPECT_EQ(steps, "LRLR");
  EXPECT_EQ(rightStops, 2);  // with each left start
  // The mirror case: the left foot's step ends when the right one starts.
  EXPECT_EQ(leftStops, 2);
  // Standing still re-arms the choice: the left foot (checked first) may fire again.
  Passes(2);
  steps.clear();
  for (int i = 0; i < 40; ++i) {
    character->GetTransform().SetPosition(character->GetTransform().GetPosition() + vec3(0, 0, 1.4f) * kDt);
    Passes(1);
  }
  // 40 passes cover 0.93 m, more than one step length and less than two.
  EXPECT_EQ(steps, "L");
}

TEST_F(FootIKRig, APausedGameLeavesEveryGoalAndBoneFinite) {
  Slope(engine::math::AngleAxis(-20.0f, vec3(1, 0, 0)));
  Build(vec3(0.0f), [](FootIK& f) { f.m_moveLeaningStrength = 2.0f; });
  Passes(30);
  // With no time passing, a speed taken as distance over time becomes 0/0. A single NaN in a value
  // that is smoothed from pass to pass would stay there for good.
  world().SetTimeScale(0.0f);
  // Ticks the world directly, so frames still run during the pause although game time stands
  // still.
  for (int i = 0; i < 10; ++i) world().Tick(kDt);
  world().SetTimeScale(1.0f);
  // The check comes after the game resumes, to catch a bad value that was stored during the pause
  // and spreads later.
  Passes(5);
  EXPECT_TRUE(std::isfinite(ik->currentSlopeLeaning()));
  EXPECT_TRUE(Finite(after->left));
  EXPECT_TRUE(Finite(after->body));
  EXPECT_TRUE(Finite(after->leftRotation));
  EXPECT_TRUE(Finite(after->leftKnee));
  // Goes through the whole skeleton, since one bad goal can spoil any bone that the solver turns.
  // Bones without a transform are skipped.
  for (int bone = 0; bone < avatar.GetSkeleton().BoneCount(); ++bone)
    if (engine::Transform* t = animator->GetBoneTransformByIndex(bone)) {
      EXPECT_TRUE(Finite(t->GetLocalRotation()));
    }
}

TEST_F(FootIKRig, ForcedInvalidStatesAreAddedOncePerName) {
  Ground(0.0f);
  Build();
  ik->tryAddToForceInvalidOnAnimatorState({0, "Vault"});
  ik->tryAddToForceInvalidOnAnimatorState({0, "Vault"});
  // The same name on another layer is not added either: the name alone decides.
  ik->tryAddToForceInvalidOnAnimatorState({1, "Vault"});
  EXPECT_EQ(ik->m_forceInvalidOnAnimatorStates.size(), 1u);
  // Not attached to an object, which is enough for a setter that writes plain fields.
  FootIK extrapolation;
  extrapolation.setIKExtrapolation(2.0f);
  EXPECT_EQ(extrapolation.m_ikUpwardsExtrapolation, 2.0f);
  // The setter changes the upward distance alone, and the downward one keeps its default of 5.
  EXPECT_EQ(extrapolation.m_ikDownwardsExtrapolation, 5.0f);
}

}  // namespace
}  // namespace footik_test
