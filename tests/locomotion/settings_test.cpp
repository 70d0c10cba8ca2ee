// Settings assets and records, and the speed ramp.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/warp_module.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/assets/asset_file.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "locomotion/locomotion_registration.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/settings/trajectory_generator_module.h"
#include "locomotion/settings/turn_in_place_profile.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

using Zuv::ZuvInputProfile;

// The bands overlap between 0.5 and 0.9, so the order of the list decides which one answers there.
TEST(InputProfile, FirstBandAboveItsMinimumUpToItsMaximumWins) {
  ZuvInputProfile profile;
  // Each band holds minimum, maximum, viable input, then the position and direction multipliers.
  // The expected scale is the viable input divided by the magnitude: 0.4 / 0.8 = 0.5 in the first
  // band, 0.2 / 0.5 = 0.4 in the second.
  profile.m_viableInputs = {
      {0.5f, 1.0f, 0.4f, 2.0f, 3.0f}, {0.0f, 0.9f, 0.2f, 5.0f, 6.0f}, {-1.0f, 0.0f, 0.3f, 7.0f, 8.0f}};
  struct Case {
    float magnitude;
    ZuvInputProfile::InputScale expected;
  };
  const Case cases[] = {
      {0.8f, {0.5f, 2.0f, 3.0f}},  // first band, although the second covers 0.8 too
      {1.0f, {0.4f, 2.0f, 3.0f}},  // the maximum is included
      {0.5f, {0.4f, 5.0f, 6.0f}},  // the minimum is not: the second band
      {1.2f, {1.0f, 1.0f, 1.0f}},  // no band
      {0.0f, {1.0f, 7.0f, 8.0f}},  // a band below 0 takes zero input, which has nothing to rescale
  };
  for (const Case& c : cases) {
    const ZuvInputProfile::InputScale scale = profile.GetInputScale(glm::vec3(0.0f, 0.0f, c.magnitude));
    // The scale is a quotient and needs float tolerance; the multipliers must come through from
    // the band unchanged, so they are compared exactly.
    EXPECT_FLOAT_EQ(scale.scale, c.expected.scale) << c.magnitude;
    EXPECT_EQ(scale.posBiasMultiplier, c.expected.posBiasMultiplier) << c.magnitude;
    EXPECT_EQ(scale.dirBiasMultiplier, c.expected.dirBiasMultiplier) << c.magnitude;
  }
  // A profile without bands gives the neutral result for any input.
  EXPECT_EQ(ZuvInputProfile().GetInputScale(glm::vec3(1, 0, 0)), (ZuvInputProfile::InputScale{1.0f, 1.0f, 1.0f}));
}

TEST(SettingsAssets, DefaultsAndFileRoundTrip) {
  // ReadAssetBytes is given no target type and returns a base Asset, so the asset types are
  // registered before the first read.
  Zuv::RegisterLocomotionAssetTypes();
  Zuv::WarpModule warp;
  EXPECT_EQ(warp.AngularErrorWarpType, Zuv::EAngularErrorWarp::On);
  EXPECT_EQ(warp.AngularErrorWarpMethod, Zuv::EAngularErrorWarpMethod::CurrentHeading);
  EXPECT_FLOAT_EQ(warp.WarpRate, 60.0f);
  EXPECT_FLOAT_EQ(warp.DistanceThreshold, 1.0f);
  EXPECT_EQ(warp.AngleRange, glm::vec2(0.5f, 90.0f));
  EXPECT_EQ(warp.LongErrorWarpType, Zuv::ELongitudinalErrorWarp::None);
  EXPECT_EQ(warp.LongWarpSpeedRange, glm::vec2(0.9f, 1.2f));

  for (engine::EAssetFormat format : {engine::EAssetFormat::Json, engine::EAssetFormat::Cbor}) {
    Zuv::TrajectoryGeneratorModule module;
    module.MaxSpeed = 3.5f;
    module.TrajectoryMode = Zuv::ETrajectoryMoveMode::Climb;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(engine::WriteAssetBytes(module, format, bytes, error)) << error;
    std::unique_ptr<engine::Asset> read = engine::ReadAssetBytes(bytes, format, error);
    // A failed read gives null here just as a wrong type does, so one assertion covers both. The
    // pointer is only borrowed: read keeps ownership.
    auto* copy = dynamic_cast<Zuv::TrajectoryGeneratorModule*>(read.get());
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_FLOAT_EQ(copy->MaxSpeed, 3.5f);
    EXPECT_EQ(copy->TrajectoryMode, Zuv::ETrajectoryMoveMode::Climb);
    // PosBias was not assigned above, so this checks a field left at its default.
    EXPECT_FLOAT_EQ(copy->PosBias, 9.0f);

    ZuvInputProfile profile;
    profile.m_viableInputs = {{0.5f, 1.0f, 0.4f, 2.0f, 3.0f}};
    ASSERT_TRUE(engine::WriteAssetBytes(profile, format, bytes, error)) << error;
    // Assigning to read destroys the module it held, so copy must not be used from here on.
    read = engine::ReadAssetBytes(bytes, format, error);
    auto* profileCopy = dynamic_cast<ZuvInputProfile*>(read.get());
    ASSERT_NE(profileCopy, nullptr) << error;
    ASSERT_EQ(profileCopy->m_viableInputs.size(), 1u);
    EXPECT_FLOAT_EQ(profileCopy->m_viableInputs[0].viableInput, 0.4f);
  }
  Zuv::RegisterLocomotionComponents();
  EXPECT_TRUE(engine::ComponentRegistry::Has("ZuvTrajectoryGenerator"));
  EXPECT_TRUE(engine::ComponentRegistry::Has("LocomotionSpeedRamp"));
}

// A character whose data names the favour tags "Run" and "Sprint" and the events of a turn.
class SpeedRampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Position matters: the tests expect handle 1 and Tag1 for "Run", handle 2 and Tag2 for
    // "Sprint".
    db.data->FavourTagNames = {"Run", "Sprint"};
    db.data->EventNames = {"Turn_Left", "Turn_Right"};
    hero = factory.Build(world, db.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
    hero.generator->m_customInput = true;
    world.Tick(1.0f / 60.0f);
    // A fatal failure here leaves SetUp early with ramp still null; GoogleTest then skips the test
    // body.
    ASSERT_NE(hero.zuv->CurrentAnimData(), nullptr);
    ramp = world.CreateGameObject("Ramp").AddComponent<LocomotionSpeedRamp>();
    // The player must be set before the next tick, since a ramp that finds no player on its first
    // tick disables itself.
    ramp->m_playerTransform.Reset(&hero.object->GetTransform());
    // Starting from 1 shows that the 0.6 expected later was written during the ramp's first tick.
    hero.zuv->SetFavourMultiplier(1.0f);
    world.Tick(1.0f / 60.0f);
  }
  // One frame of gameplay: input strength, then the ramp's update.
  void Frame(float strength) {
    hero.generator->SetInputVector(glm::vec3(0.0f, 0.0f, strength));
    world.Tick(1.0f / 60.0f);
    ramp->UpdateSpeedRamp();
  }
  bool Running() const { return Any(hero.zuv->FavourTags() & Zuv::ETags::Tag1); }
  bool Sprinting() const { return Any(hero.zuv->FavourTags() & Zuv::ETags::Tag2); }

  // Members are destroyed in reverse order, so db outlives the world and the hero, which was built
  // on a raw pointer to its data.
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero;
  LocomotionSpeedRamp* ramp = nullptr;
};

TEST_F(SpeedRampTest, RunTagFollowsInputAndTheDowngradeTimerCarriesAcrossDips) {
  EXPECT_EQ(ramp->RunTagHandle(), 1);
  EXPECT_EQ(ramp->SprintTagHandle(), 2);
  EXPECT_FLOAT_EQ(hero.zuv->FavourMultiplier(), 0.6f);
  Frame(0.8f);
  EXPECT_EQ(ramp->m_currentSpeed, 1);
  EXPECT_TRUE(Running());
  // Twelve weak frames at 1/60 s add up to 0.2 s on the timer, which shows that the ramp advances
  // once per Frame call.
  for (int i = 0; i < 12; ++i) Frame(0.6f);  // 0.2 s weak
  EXPECT_NEAR(ramp->SpeedTimer(), 0.2f, 1e-4f);
  for (int i = 0; i < 6; ++i) Frame(0.8f);  // strong again: the timer stays
  EXPECT_NEAR(ramp->SpeedTimer(), 0.2f, 1e-4f);
  EXPECT_TRUE(Running());
  int frames = 0;
  // The cap ends the loop if the run tag is never dropped; the frame count check then fails.
  while (Running() && frames < 60) {
    Frame(0.6f);
    ++frames;
  }
  // 12 + 6 weak frames make 0.3 s in total. Had the strong frames cleared the timer, the second
  // dip would need about 18 frames. One frame of slack absorbs float rounding.
  EXPECT_NEAR(frames, 6, 1);  // 0.1 s into the second dip
  EXPECT_EQ(ramp->m_currentSpeed, 0);
  EXPECT_EQ(ramp->SpeedTimer(), -1.0f);
}

TEST_F(SpeedRampTest, SprintIgnoresInputUntilReset) {
  Frame(0.8f);
  ramp->BeginSprint();
  EXPECT_EQ(ramp->m_currentSpeed, 2);
  EXPECT_TRUE(Sprinting());
  EXPECT_FALSE(Running());
  // One second without input is well past the 0.3 s that ends a run.
  for (int i = 0; i < 60; ++i) Frame(0.0f);
  EXPECT_EQ(ramp->m_currentSpeed, 2);
  Frame(0.8f);
  ramp->ResetFromSprint();
  EXPECT_EQ(ramp->m_currentSpeed, 1);
  EXPECT_TRUE(Running());
  EXPECT_FALSE(Sprinting());
  // Leaving a sprint sets the timer to 0, unlike the drop out of running, which leaves it at -1.
  EXPECT_EQ(ramp->SpeedTimer(), 0.0f);
  ramp->ResetFromSprint();  // only from sprinting
  EXPECT_EQ(ramp->m_currentSpeed, 1);
}

TEST_F(SpeedRampTest, TurnProfileResolvesItsEvents) {
  std::vector<Zuv::TurnInPlaceProfile> profiles(2);
  profiles[0].EventName = "Turn";
  profiles[1].EventName = "Spin";
  engine::LogCapture log;
  // Iterating by reference matters: the handles are written into the profiles themselves, and
  // copies would lose them.
  for (Zuv::TurnInPlaceProfile& profile : profiles) profile.FetchEventHandles(hero.zuv);
  // The profile's name is a stem: "Turn" resolves to "Turn_Left" and "Turn_Right", at indices 0
  // and 1 of the event names.
  EXPECT_EQ(profiles[0].LeftEventHandle, 0);
  EXPECT_EQ(profiles[0].RightEventHandle, 1);
  EXPECT_EQ(profiles[1].LeftEventHandle, -1);
  EXPECT_EQ(profiles[1].RightEventHandle, -1);
  // Both warnings come from "Spin", one for each missing side.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  profiles[0].FetchEventHandles(nullptr);  // nothing
  // A null animator leaves handles resolved earlier untouched instead of resetting them to -1.
  EXPECT_EQ(profiles[0].LeftEventHandle, 0);
}

TEST(SpeedRamp, WithoutAPlayerItDisablesItself) {
  engine::LogCapture log;
  engine::World world;
  LocomotionSpeedRamp& ramp = *world.CreateGameObject("Ramp").AddComponent<LocomotionSpeedRamp>();
  world.Tick(1.0f / 60.0f);
  EXPECT_FALSE(ramp.GetEnabled());
  // Comparing the whole list also proves that the error is logged exactly once.
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"LocomotionSpeedRamp: Cannot find a ZuvAnimator and a ZuvTrajectoryGenerator "
                                     "below the player transform. Component disabled."});
}

}  // namespace
