// The surface-slope add-on (SIMPLE and COMPLEX alignment, the force flag) and the effects player
// (play directions, delays, tag filtering, instantiate modes, disabled player, routines that end
// with their owner).

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "footik/addon_adapt_to_surface_slope.h"
#include "footik/effects_player.h"
#include "tests/footik/footik_fixture.h"

namespace footik_test {
namespace {

using Brinkwell::AddonAdaptToSurfaceSlope;
using Brinkwell::EffectsPlayer;
using Brinkwell::FootIK;
using Brinkwell::IKResult;
using glm::vec3;

// Drives the slope add-on and the effects player on the shared foot IK character pass by pass, and
// compares angles, play counts and object counts after known numbers of passes. SlopeAddon tests
// build the ground and the character first and then attach the add-on, because it works together
// with the character's foot IK. The Effects fixture also opens an offline audio system, which has
// to outlive the world that holds the audio sources. Components are configured before they are
// handed to the character, and the tests keep plain pointers or shared handles to inspect them
// afterwards.
class SlopeAddon : public FootIKRig {
 protected:
  // Call after Build, since it needs the character. Ownership goes to the character, and the
  // returned pointer is valid as long as the component exists there.
  AddonAdaptToSurfaceSlope* AddAddon(AddonAdaptToSurfaceSlope::AlignmentAlgorithm algorithm) {
    auto addon = std::make_unique<AddonAdaptToSurfaceSlope>();
    addon->m_alignmentAlgorithm = algorithm;
    auto* added = static_cast<AddonAdaptToSurfaceSlope*>(character->AddComponent(std::move(addon)));
    return added;
  }
  // Size of the add-on's rotation in degrees, measured against the identity. The axis and sign of
  // the turn are lost, so this tells how far the body leans but not which way.
  float Tilt(const AddonAdaptToSurfaceSlope& addon) const {
    return engine::math::Angle(addon.surfaceDeltaRotation(), glm::quat(1, 0, 0, 0));
  }
};

TEST_F(SlopeAddon, SimpleAndComplexAlignmentOnA20DegreeRamp) {
  struct Case {
    const char* name;
    float slope;      // degrees, rising along +z (0: flat)
    float facingYaw;  // character yaw, degrees
    AddonAdaptToSurfaceSlope::AlignmentAlgorithm algorithm;
    // Each pass closes a sixth of the remaining gap, so after n passes the angle is 20 * (1 -
    // (5/6)^n): 3.33 after one, 16.77 after ten and 19.92 after thirty.
    float after1, after10, after30;  // delta rotation angle, degrees
  };
  using A = AddonAdaptToSurfaceSlope::AlignmentAlgorithm;
  // The two algorithms part when the character looks across the slope (yaw 90): SIMPLE still takes
  // on the full 20 degrees, while COMPLEX stays upright. Facing uphill they agree, and flat ground
  // turns neither.
  const Case cases[] = {
      {"simple, facing uphill", 20.0f, 0.0f, A::SIMPLE_SURFACE_NORMAL, 3.33f, 16.77f, 19.92f},
      {"complex, facing uphill", 20.0f, 0.0f, A::COMPLEX_SURFACE_NORMAL, 3.33f, 16.77f, 19.92f},
      {"simple, across the slope", 20.0f, 90.0f, A::SIMPLE_SURFACE_NORMAL, 3.33f, 16.77f, 19.92f},
      {"complex, across the slope", 20.0f, 90.0f, A::COMPLEX_SURFACE_NORMAL, 0.0f, 0.0f, 0.0f},
      {"simple, flat", 0.0f, 0.0f, A::SIMPLE_SURFACE_NORMAL, 0.0f, 0.0f, 0.0f},
      {"complex, flat", 0.0f, 0.0f, A::COMPLEX_SURFACE_NORMAL, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a fresh scene, so the easing of the row before does not count towards the pass
    // numbers of this one.
    Reset();
    if (c.slope == 0.0f)
      Ground(0.0f);
    else
      Slope(engine::math::AngleAxis(-c.slope, vec3(1, 0, 0)));
    Build(vec3(0.0f), {}, engine::math::AngleAxis(c.facingYaw, vec3(0, 1, 0)));
    AddonAdaptToSurfaceSlope* addon = AddAddon(c.algorithm);
    addon->forceAdaptRotationToSurfaceSlope(true);
    Passes(1);
    EXPECT_NEAR(Tilt(*addon), c.after1, 0.3f);
    // Passes add up: 1, then 9 more for ten, then 20 more for thirty.
    Passes(9);
    EXPECT_NEAR(Tilt(*addon), c.after10, 0.3f);
    Passes(20);
    EXPECT_NEAR(Tilt(*addon), c.after30, 0.3f);
    // Foot placement is off while the body adapts.
    EXPECT_FALSE(ik->getGroundedResult().isValid);
  }
}

TEST_F(SlopeAddon, TheForceFlagSwitchesFootIKOnceAndClearingItEasesBack) {
  Slope(engine::math::AngleAxis(-20.0f, vec3(1, 0, 0)));
  Build();
  AddonAdaptToSurfaceSlope* addon = AddAddon(AddonAdaptToSurfaceSlope::AlignmentAlgorithm::SIMPLE_SURFACE_NORMAL);
  Passes(30);
  EXPECT_TRUE(ik->getGroundedResult().isValid);
  // The reference value for foot placement at work. After the switch to invalid it must fall below
  // a tenth of this.
  const float placed = ik->feetResetLerp();
  addon->forceAdaptRotationToSurfaceSlope(true);
  // Setting the flag to the value it already has must do nothing, as the check after the
  // FORCE_VALID call shows.
  addon->forceAdaptRotationToSurfaceSlope(true);
  Passes(1);
  // Gameplay code setting foot IK's mode in between is not overwritten by a second, equal flag.
  ik->setIsValidAndShouldCheckForGrounded(FootIK::ValidationType::FORCE_VALID);
  Passes(1);
  EXPECT_TRUE(ik->getGroundedResult().isValid);
  // Put back by hand, because the add-on changes the mode when its flag changes and will not do it
  // again by itself.
  ik->setIsValidAndShouldCheckForGrounded(FootIK::ValidationType::FORCE_INVALID);
  // With the two single passes above, this makes thirty passes under the flag, enough for about
  // 19.92 of the 20 degrees.
  Passes(28);
  EXPECT_LT(ik->feetResetLerp(), placed * 0.1f);
  EXPECT_GT(Tilt(*addon), 19.0f);
  addon->forceAdaptRotationToSurfaceSlope(false);
  Passes(1);  // foot IK runs before the add-on: valid again from the next pass
  // One pass of easing back removes a sixth of the tilt: 19.92 * 5/6 = 16.6 degrees.
  EXPECT_NEAR(Tilt(*addon), 19.92f * 5.0f / 6.0f, 0.3f);
  Passes(1);
  EXPECT_TRUE(ik->getGroundedResult().isValid);
  // After 61 passes in total, a factor of (5/6)^61 leaves about 0.0002 degrees.
  Passes(60);
  EXPECT_LT(Tilt(*addon), 0.01f);
}

TEST_F(SlopeAddon, ListedStatesRegisterWithFootIKAndUnknownLayersAreIgnored) {
  Ground(0.0f);
  Build();
  auto addon = std::make_unique<AddonAdaptToSurfaceSlope>();
  // The character has no animator controller, so neither layer 0 nor layer 7 exists at run time.
  // Both entries must still be copied to foot IK, and looking them up must not fail.
  addon->m_forceAdaptRotationToSurfaceSlopeAnimStates = {{0, "Slide"}, {7, "Crawl"}};
  auto* added = static_cast<AddonAdaptToSurfaceSlope*>(character->AddComponent(std::move(addon)));
  Passes(1);  // Start
  ASSERT_EQ(ik->m_forceInvalidOnAnimatorStates.size(), 2u);
  EXPECT_EQ(ik->m_forceInvalidOnAnimatorStates[0].animatorState, "Slide");
  // No controller: no layers, so no listed state applies.
  EXPECT_FALSE(added->isValidForAdaptingRotationToSurfaceSlope());
  EXPECT_TRUE(ik->getGroundedResult().isValid);
}

// --- effects -----------------------------------------------------------------------------------------------

std::shared_ptr<engine::AudioClip> Click(float hz) {
  // 2400 samples at 48000 per second make a mono clip of 0.05 s.
  std::vector<float> samples(2400);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / 48000.0f);
  return engine::AudioClip::FromSamples("click", std::move(samples), 1, 48000);
}

class Effects : public FootIKRig {
 protected:
  // Offline output lets the tests run without a sound device. The system must be open before a
  // player creates its audio sources.
  void SetUp() override { ASSERT_TRUE(engine::AudioSystem::Open({.output = engine::EAudioOutput::Offline})); }
  // The order matters: the world goes before the audio system closes, so that no audio source in
  // it is left alive without its system.
  void TearDown() override {
    FootIKRig::TearDown();
    worldOwner.reset();
    engine::AudioSystem::Close();
  }

  // A player on the character with the given effects.
  EffectsPlayer* AddPlayer(std::vector<std::shared_ptr<EffectsPlayer::EffectsAudio>> audio,
                           std::vector<std::shared_ptr<EffectsPlayer::EffectsInstance>> instances = {}) {
    // The effects are shared pointers, so a test keeps its own handle and can read play counts and
    // indices after the lists have moved into the player.
    auto player = std::make_unique<EffectsPlayer>();
    player->m_playAudioClipEvents = std::move(audio);
    player->m_playInstanceEvents = std::move(instances);
    return static_cast<EffectsPlayer*>(character->AddComponent(std::move(player)));
  }

  // A foot result on a surface tagged `tag` at `point`.
  IKResult ResultOn(const std::string& tag, const vec3& point = vec3(1, 0, 2)) {
    // The surface is there for its tag. It sits out at x = 50, z = 50, away from the character,
    // and does not have to lie under `point`, because the result is put together by hand instead
    // of coming from a foot search.
    surfaces.push_back(&Ground(-1.0f, 50.0f, 50.0f, {1, 1, 1}, tag));
    return IKResult(point, point, true, point, point, vec3(0, 1, 0), &surfaces.back()->GetTransform(), nullptr);
  }

  // Not owned: the world holds these objects, and results made by ResultOn refer to their
  // transforms.
  std::vector<engine::GameObject*> surfaces;
};

TEST_F(Effects, ClipOrderByPlayDirection) {
  Build();
  struct Case {
    EffectsPlayer::PlayDirection direction;
    int clips;
    std::vector<int> sequence;
  };
  // The index starts at 0 and moves before the clip is played, so FORWARD with three clips begins
  // at 1 and BACKWARD wraps round to 2. With one clip each direction must stay on 0.
  const Case cases[] = {
      {EffectsPlayer::PlayDirection::FORWARD, 3, {1, 2, 0, 1, 2}},
      {EffectsPlayer::PlayDirection::BACKWARD, 3, {2, 1, 0, 2, 1}},
      {EffectsPlayer::PlayDirection::RANDOM, 1, {0, 0, 0}},
      {EffectsPlayer::PlayDirection::FORWARD, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    auto fx = std::make_shared<EffectsPlayer::EffectsAudio>();
    fx->m_playDirection = c.direction;
    for (int i = 0; i < c.clips; ++i) fx->m_audioClips.push_back(Click(300.0f + 100.0f * static_cast<float>(i)));
    // Players of earlier rows stay on the character, but every row has its own effect and calls
    // play on its own player, so the counts do not mix.
    EffectsPlayer* player = AddPlayer({fx});
    std::vector<int> played;
    for (size_t i = 0; i < c.sequence.size(); ++i) {
      player->play();
      played.push_back(fx->currentPlayIndex());
    }
    EXPECT_EQ(played, c.sequence);
    EXPECT_EQ(fx->audioSource()->PlayCount(), static_cast<long>(c.sequence.size()));
    EXPECT_EQ(fx->sourceObject()->GetName(), "EffectsAudio");
  }
}

TEST_F(Effects, EmptyOrShrunkenClipListsAndNullClipsPlayNothingAndNeverReadOutside) {
  Build();
  auto fx = std::make_shared<EffectsPlayer::EffectsAudio>();
  fx->m_playDirection = EffectsPlayer::PlayDirection::BACKWARD;
  EffectsPlayer* player = AddPlayer({fx});
  player->play();
  // The source exists even though there is no clip, and an empty list leaves its count at 0.
  EXPECT_EQ(fx->audioSource()->PlayCount(), 0);
  fx->m_audioClips = {Click(300), Click(400), Click(500)};
  player->play();  // 2
  // The last index was 2, so stepping backward would give 1, which is now outside the list of one.
  // The index has to be brought back to 0 before a clip is read.
  fx->m_audioClips.resize(1);
  player->play();
  EXPECT_EQ(fx->currentPlayIndex(), 0);
  // A null clip is skipped without being counted: the total of 2 comes from the two successful
  // plays above.
  fx->m_audioClips = {nullptr};
  player->play();
  EXPECT_EQ(fx->audioSource()->PlayCount(), 2);
}

TEST_F(Effects, DelaysAtMostOneHundredthPlayInsidePlayLongerOnesAfterThemInGameTime) {
  Build();
  auto now = std::make_shared<EffectsPlayer::EffectsAudio>();
  // Exactly on the limit, which still counts as immediate: the clip has started by the time play()
  // returns.
  now->m_playDelay = 0.01f;
  now->m_audioClips = {Click(300)};
  auto later = std::make_shared<EffectsPlayer::EffectsAudio>();
  later->m_playDelay = 0.5f;
  later->m_audioClips = {Click(400)};
  EffectsPlayer* player = AddPlayer({now, later});
  player->play();
  EXPECT_EQ(now->audioSource()->PlayCount(), 1);
  EXPECT_EQ(later->audioSource()->PlayCount(), 0);
  Passes(29);  // 0.483 s
  EXPECT_EQ(later->audioSource()->PlayCount(), 0);
  Passes(2);  // 0.517 s
  EXPECT_EQ(later->audioSource()->PlayCount(), 1);
  // A pending delayed play ends with its player.
  player->play();
  world().DestroyImmediate(player);
  // 40 passes are about 0.67 s, well past the delay of 0.5 s, so a surviving routine would have
  // raised the count to 2.
  Passes(40);
  EXPECT_EQ(later->audioSource()->PlayCount(), 1);
}

TEST_F(Effects, FootResultsPlayOnlyOnTheirSurfaceTagAndPlaceTheSourceThere) {
  Build();
  auto untagged = std::make_shared<EffectsPlayer::EffectsAudio>();
  untagged->m_audioClips = {Click(300)};
  untagged->m_playAtTarget = EffectsPlayer::PlayAtTarget::LEFT_FOOT_RESULT;
  // The offset is in the turned frame of the source. On flat ground forward becomes straight up,
  // so 0.1 along z lifts the point (1, 0.2, 2) to (1, 0.3, 2).
  untagged->m_relativePlayAtPositionOffset = vec3(0, 0, 0.1f);
  auto grass = std::make_shared<EffectsPlayer::EffectsAudio>();
  grass->m_audioClips = {Click(400)};
  grass->m_optionalTriggerTag = "Grass";
  EffectsPlayer* player = AddPlayer({untagged, grass});

  // The effect whose tag was left at its default stays silent on grass; it is not a match for
  // every surface. On the "Untagged" surface below the roles are reversed.
  player->play(ResultOn("Grass"));
  EXPECT_EQ(untagged->audioSource()->PlayCount(), 0);
  EXPECT_EQ(grass->audioSource()->PlayCount(), 1);
  player->play(ResultOn("Untagged", vec3(1, 0.2f, 2)));
  EXPECT_EQ(untagged->audioSource()->PlayCount(), 1);
  EXPECT_EQ(grass->audioSource()->PlayCount(), 1);
  // At the surface point, turned so that its forward is the surface normal (the offset along it).
  Passes(1);
  EXPECT_NEAR(glm::distance(untagged->sourceObject()->GetTransform().GetPosition(), vec3(1, 0.3f, 2)), 0.0f, 1e-4f);
  // No hit surface: nothing plays.
  IKResult none = ResultOn("Untagged");
  // The surface object is still there, but the result no longer points to it. Without a hit
  // transform there is no tag to compare, so the play is dropped.
  none.primaryHitTransform = nullptr;
  player->play(none);
  EXPECT_EQ(untagged->audioSource()->PlayCount(), 1);
}

TEST_F(Effects, ADisabledPlayerNeitherPlaysStopsNorAligns) {
  Build();
  auto fx = std::make_shared<EffectsPlayer::EffectsAudio>();
  fx->m_audioClips = {Click(300)};
  fx->m_playAtTarget = EffectsPlayer::PlayAtTarget::LEFT_FOOT;
  EffectsPlayer* player = AddPlayer({fx});
  Passes(1);
  const vec3 foot = animator->GetBoneTransform(engine::HumanBodyBones::LeftFoot)->GetPosition();
  // While the player is enabled, one pass is enough to put the source on the foot bone.
  EXPECT_NEAR(glm::distance(fx->sourceObject()->GetTransform().GetPosition(), foot), 0.0f, 1e-4f);
  player->SetEnabled(false);
  character->GetTransform().SetPosition(vec3(3, 0, 0));
  Passes(1);
  // Both forms of play are tried, the plain one and the one with a foot result, since each has to
  // respect the disabled state.
  player->play();
  player->play(ResultOn("Untagged"));
  EXPECT_EQ(fx->audioSource()->PlayCount(), 0);
  // The earlier foot position plus the 3 units the character was moved: the source keeps its place
  // relative to the character.
  EXPECT_NEAR(glm::distance(fx->sourceObject()->GetTransform().GetPosition(), foot + vec3(3, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(Effects, BonesComeFromTheNearestAnimatorInTheBranchNotTheFirstOfACrowd) {
  auto& crowd = world().CreateGameObject("Crowd");
  // Created before the character and under the same parent, with the same avatar. A search from
  // the top of the branch that took the first animator would find this one and put the source near
  // x = -4 instead of 2.
  auto& other = world().CreateGameObject("Other", &crowd.GetTransform());
  other.GetTransform().SetPosition(vec3(-4, 0, 0));
  engine::BuildSkeletonHierarchy(world(), avatar.GetSkeleton(), &other.GetTransform());
  other.AddComponent<engine::Animator>()->SetAvatar(&avatar);
  Build(vec3(2, 0, 0));
  // Done before the player is added, so the player looks for its animator inside the crowd.
  character->GetTransform().SetParent(&crowd.GetTransform(), true);
  auto fx = std::make_shared<EffectsPlayer::EffectsAudio>();
  fx->m_playAtTarget = EffectsPlayer::PlayAtTarget::LEFT_FOOT;
  AddPlayer({fx});
  Passes(1);
  const vec3 foot = animator->GetBoneTransform(engine::HumanBodyBones::LeftFoot)->GetPosition();
  EXPECT_NEAR(glm::distance(fx->sourceObject()->GetTransform().GetPosition(), foot), 0.0f, 1e-4f);
}

TEST_F(Effects, InstanceModesCacheRespawnOrForgetWithABoundedLifetime) {
  Build();
  auto& prefab = world().CreateGameObject("Dust");
  // The template is inactive, so a copy would be inactive as well unless play switches it on,
  // which is checked below.
  prefab.SetActive(false);
  struct Case {
    const char* name;
    bool cache;
    EffectsPlayer::EffectsBase::InstantiateState state;
  };
  using S = EffectsPlayer::EffectsBase::InstantiateState;
  const Case cases[] = {{"cached", true, S::UPDATE_ALIGNMENT},
                        {"respawned", false, S::UPDATE_ALIGNMENT},
                        {"forgotten", true, S::INSTANTIATE_AND_FORGET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = std::make_shared<EffectsPlayer::EffectsInstance>();
    fx->m_prefab = &prefab;
    fx->m_doCacheWithEnableDisableBehaviour = c.cache;
    fx->m_instantiateState = c.state;
    fx->m_forgottenLifetime = 0.5f;
    // Counted again for each row, because source objects from earlier rows may still be in the
    // world.
    const int objects = world().ObjectCount();
    EffectsPlayer* player = AddPlayer({}, {fx});
    player->play();
    engine::GameObject* first = fx->instance();
    ASSERT_NE(first, nullptr);
    // Keeps the id, not the pointer: in two of the rows the first copy may be gone, or be another
    // object, by the time the comparison is made.
    const auto firstId = first->GetInstanceID();
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().GetParent(), &fx->sourceObject()->GetTransform());
    player->stop();
    Passes(1);
    player->play();
    Passes(1);
    engine::GameObject* second = fx->instance();
    ASSERT_NE(second, nullptr);
    const bool same = second->GetInstanceID() == firstId;
    if (c.state == S::INSTANTIATE_AND_FORGET) {
      EXPECT_FALSE(same);
      EXPECT_EQ(fx->sourceObject()->GetName(), "EffectsInstance");
      EXPECT_EQ(fx->sourceObject()->GetTransform().GetParent(), nullptr);
      // Two source objects with a copy each, then gone after their lifetime.
      EXPECT_EQ(world().ObjectCount(), objects + 4);
      Passes(40);
      // Back to the starting count: the 40 passes, about 0.67 s, outlast the lifetime of 0.5 s,
      // and sources are removed along with their copies.
      EXPECT_EQ(world().ObjectCount(), objects);
    } else if (c.cache) {
      EXPECT_TRUE(same);  // switched off by stop, on again by play
      EXPECT_TRUE(second->ActiveSelf());
      player->stop();
      EXPECT_FALSE(second->ActiveSelf());
    } else {
      EXPECT_FALSE(same);
      player->stop();
      Passes(1);
      // Without the cache, stop destroys the copy, and by the next pass the effect must report
      // null, not a dangling pointer.
      EXPECT_EQ(fx->instance(), nullptr);
    }
    world().DestroyImmediate(player);
  }
}

}  // namespace
}  // namespace footik_test
