// Blend-space layers: the weighting job, positions scaled by the magnitude, the change thresholds,
// the smoothing modes, time normalisation, playing and cross-fading blend spaces on the layer, the
// lookups by name and the refusals.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "locomotion/overlays/zuv_blend_space_layers.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::CalculateBlendSpaceWeightingsJob;
using Zuv::EBlendSpaceSmoothing;
using Zuv::ZuvBlendSpace;
using Zuv::ZuvBlendSpaceLayers;
using Zuv::ZuvBlendSpaceState;

// Checks how a 2D position becomes clip weights and how those weights reach the playing layer. The
// weighting job is first run by itself; the fixture then builds a character whose component holds
// a state per blend space, with its position, weights and mixer. Spaces must be listed before the
// first tick, which initialises the component, while later ones come in through SetBlendSpace. A
// space's mixer is made when it is added, but it reaches the layer when the space is played, and
// much of the checking follows that handle. Positions go in scaled by the magnitude, and may then
// be smoothed toward a target over several updates.
constexpr float kDt = 1.0f / 60.0f;

// Runs the job directly, without a world. The job holds pointers to these local arrays, so it has
// to finish and its result be copied out before they go. `clipCount` is separate from the number
// of positions so that a test can ask for more clips than there are positions.
std::vector<float> Weights(const std::vector<glm::vec2>& positions, glm::vec2 at, int clipCount) {
  engine::NativeArray<glm::vec2> clipPositions(static_cast<int>(positions.size()));
  for (size_t i = 0; i < positions.size(); ++i) clipPositions[static_cast<int>(i)] = positions[i];
  engine::NativeArray<float> weights(clipCount);
  CalculateBlendSpaceWeightingsJob{at, &clipPositions, &weights}.Execute();
  return std::vector<float>(weights.begin(), weights.end());
}

TEST(BlendSpaceWeightingsJob, GradientBandWeightsSumToOne) {
  const std::vector<glm::vec2> corners = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  struct Case {
    std::string what;
    std::vector<glm::vec2> positions;
    glm::vec2 at;
    int clips;
    std::vector<float> expected;
  };
  // At the centre the gradient band gives each corner 0.5, and dividing by the sum of 2 leaves
  // 0.25. Beyond a corner the weights are clamped rather than extrapolated, so (3, 3) gives the
  // same as (1, 1). In "coincident clips between" the three clips get 0.5 each, and dividing by
  // 1.5 gives a third, so two clips at one point together outweigh the single one.
  const std::vector<Case> cases = {
      {"centre of the corners", corners, {0, 0}, 4, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"on a corner", corners, {1, 1}, 4, {0, 0, 0, 1}},
      {"half-way along an edge", corners, {0, 1}, 4, {0, 0, 0.5f, 0.5f}},
      {"beyond a corner", corners, {3, 3}, 4, {0, 0, 0, 1}},
      {"one clip", {{0.3f, 0.2f}}, {-5, 4}, 1, {1}},
      // Two clips at one point share what that point gets; no division by zero.
      {"coincident clips", {{0, 0}, {0, 0}, {1, 0}}, {0, 0}, 3, {0.5f, 0.5f, 0}},
      {"coincident clips between", {{0, 0}, {0, 0}, {1, 0}}, {0.5f, 0}, 3, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
      // A clip without a position gets nothing.
      {"more clips than positions", {{0, 0}, {1, 0}}, {0.25f, 0}, 3, {0.75f, 0.25f, 0}},
  };
  for (const Case& k : cases) {
    const std::vector<float> w = Weights(k.positions, k.at, k.clips);
    // Has to be an ASSERT: the loop below indexes the expected values by the size of the result.
    ASSERT_EQ(w.size(), k.expected.size()) << k.what;
    float sum = 0.0f;
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_NEAR(w[i], k.expected[i], 1e-6f) << k.what << " clip " << i;
      sum += w[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f) << k.what;
  }
}

class BlendSpaceLayersTest : public ::testing::Test {
 protected:
  // A blend space of track-less clips at `positions` (lengths in seconds, 1 s when not given).
  ZuvBlendSpace& Space(const std::string& name, const std::vector<glm::vec2>& positions,
                       const std::vector<float>& lengths = {}) {
    auto space = std::make_unique<ZuvBlendSpace>(name);
    space->SetBlendSpaceName(name);
    // Normalisation is off unless a test asks for it, so clip times can be compared with the times
    // passed in.
    space->SetNormalizeTime(false);
    for (size_t i = 0; i < positions.size(); ++i) {
      const float length = i < lengths.size() ? lengths[i] : 1.0f;
      auto clip = std::make_unique<engine::AnimationClip>(name + std::to_string(i));
      // A clip of n intervals needs n + 1 frames: 1 s at 30 per second gives 31 and 2 s gives 61.
      // Adding 0.5 rounds to nearest before the cast, which would otherwise cut a product just
      // below a whole number.
      clip->SetFrames(static_cast<int>(length * 30.0f + 0.5f) + 1, 30.0f);
      clip->SetLooping(true);
      // The space gets a plain pointer, and the fixture's `clips` takes ownership two lines down.
      // Moving the unique_ptr does not move the clip, so the pointer stays good.
      space->Clips().emplace_back(clip.get());
      space->Positions().push_back(positions[i]);
      clips.push_back(std::move(clip));
    }
    spaces.push_back(std::move(space));
    // Callers keep this reference while adding more spaces. That works because the vector holds
    // pointers, so growing it does not move the spaces themselves.
    return *spaces.back();
  }
  // The order fixes the indices used in the weight checks: 1 is lower right, 2 upper left and 3
  // upper right.
  ZuvBlendSpace& Corners(const std::string& name = "aim") { return Space(name, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}); }

  // The spaces are listed between adding the component and the tick, because initialisation reads
  // the list then. Entries may be null. Call this before LayerWeight, which uses the character and
  // `layers`.
  ZuvBlendSpaceLayers& Build(const std::vector<ZuvBlendSpace*>& listed) {
    db = ZuvTest::MakeAnimatorTestDatabase();
    character = factory.Build(world, db.data.get());
    layers = character.object->AddComponent<ZuvBlendSpaceLayers>();
    for (ZuvBlendSpace* space : listed) layers->m_blendSpaces.emplace_back(space);
    world.Tick(kDt);
    return *layers;
  }
  float LayerWeight() const { return character.zuv->LayerMixerPlayable().GetInputWeight(layers->LayerId()); }

  // Members are destroyed in reverse order, so the world and its components go before the
  // database, the spaces and the clips they point to. Keep the world below those when adding
  // members.
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  std::vector<std::unique_ptr<ZuvBlendSpace>> spaces;
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter character;
  ZuvBlendSpaceLayers* layers = nullptr;
};

TEST_F(BlendSpaceLayersTest, InitialisationAddsTheListedSpacesAndTheFirstMakesTheLayer) {
  ZuvBlendSpace& aim = Corners("aim");
  ZuvBlendSpace& lean = Corners("lean");
  // The null in the middle must be skipped without ending the loop, so `lean` after it still gets
  // its state.
  ZuvBlendSpaceLayers& l = Build({&aim, nullptr, &lean});
  EXPECT_EQ(l.CurrentBlendSpace(), &aim);
  EXPECT_EQ(l.LayerId(), 2);
  ASSERT_NE(l.Layer(), nullptr);
  // The layer exists after initialisation but adds nothing to the pose yet. Playing a space raises
  // its weight, as the SetBlendSpace test shows.
  EXPECT_FLOAT_EQ(LayerWeight(), 0.0f);
  for (ZuvBlendSpace* space : {&aim, &lean}) {
    const ZuvBlendSpaceState* state = l.GetBlendSpaceState(space);
    ASSERT_NE(state, nullptr) << space->BlendSpaceName();
    EXPECT_EQ(state->Position(), glm::vec2(0.0f));
    ASSERT_EQ(state->Weightings().Length(), 4);
    for (float w : state->Weightings()) EXPECT_FLOAT_EQ(w, 0.25f);
    ASSERT_TRUE(state->Mixer.IsValid());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(state->Mixer.GetInputWeight(i), 0.25f);
  }
  // The first listed space has its mixer on the layer's input 0. The one for `lean` is made as
  // well but waits unplayed.
  EXPECT_EQ(l.GetBlendSpaceState(&aim)->Mixer, l.Layer()->Mixer().GetInput(0));
}

TEST_F(BlendSpaceLayersTest, PositionsAreScaledByTheMagnitude) {
  ZuvBlendSpace& aim = Corners();
  aim.SetMagnitude(glm::vec2(2.0f, 1.0f));
  ZuvBlendSpaceLayers& l = Build({&aim});
  // The state stores the position divided by the magnitude, 2 / 2 = 1 on x, and the getters
  // multiply it back to 2. At (1, 0) the position is half-way between the two right-hand corners,
  // hence 0.5 for clips 1 and 3.
  l.SetBlendSpacePosition(glm::vec2(2.0f, 0.0f));
  EXPECT_EQ(l.GetBlendSpaceState(&aim)->Position(), glm::vec2(1.0f, 0.0f));
  EXPECT_EQ(l.GetPosition(), glm::vec2(2.0f, 0.0f));
  EXPECT_FLOAT_EQ(l.GetPositionX(&aim), 2.0f);
  const float expected[] = {0.0f, 0.5f, 0.0f, 0.5f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(l.GetBlendSpaceState(&aim)->Weightings()[i], expected[i], 1e-6f);
  l.SetBlendSpacePositionY(-0.5f);
  EXPECT_EQ(l.GetPosition(), glm::vec2(2.0f, -0.5f));
  // An axis of no extent counts as one unit wide rather than putting the position at infinity.
  aim.SetMagnitude(glm::vec2(0.0f, 1.0f));
  // Dividing by zero is avoided by using 1 for that axis: 0.5 / 1 = 0.5. The y set earlier stays
  // as it was.
  l.SetBlendSpacePositionX(0.5f);
  EXPECT_EQ(l.GetBlendSpaceState(&aim)->Position(), glm::vec2(0.5f, -0.5f));
  // Without a state: nothing happens and the position reads (0, 0).
  ZuvBlendSpace& other = Corners("other");
  // Setting a position does not add the space, unlike SetBlendSpace, which does.
  l.SetBlendSpacePosition(glm::vec2(1.0f), &other);
  EXPECT_EQ(l.GetPosition(&other), glm::vec2(0.0f));
  EXPECT_EQ(l.GetBlendSpaceState(&other), nullptr);
}

TEST_F(BlendSpaceLayersTest, SmallPositionChangesDoNotRecalculate) {
  ZuvBlendSpace& aim = Corners();
  ZuvBlendSpaceLayers& l = Build({&aim});
  ZuvBlendSpaceState& state = *l.GetBlendSpaceState(&aim);
  state.SetPosition(glm::vec2(0.5f, 0.0f));
  const float before = state.Weightings()[1];
  struct Case {
    std::string what;
    std::function<void()> change;
    glm::vec2 expected;
  };
  // The cases run in order on one state, each starting where the last left off. The whole-position
  // setter ignores a step of 0.005 and takes one of 0.02; the single-axis setters ignore 0.00005
  // and take 0.001. The last step would thus be too small for SetPosition, yet SetPositionX
  // applies it.
  const std::vector<Case> cases = {
      {"0.005 in length", [&] { state.SetPosition(glm::vec2(0.5035f, 0.0035f)); }, {0.5f, 0.0f}},
      {"0.00005 on x", [&] { state.SetPositionX(0.50005f); }, {0.5f, 0.0f}},
      {"0.00005 on y", [&] { state.SetPositionY(0.00005f); }, {0.5f, 0.0f}},
      {"0.02 in length", [&] { state.SetPosition(glm::vec2(0.52f, 0.0f)); }, {0.52f, 0.0f}},
      {"0.001 on x", [&] { state.SetPositionX(0.521f); }, {0.521f, 0.0f}},
  };
  for (const Case& k : cases) {
    k.change();
    EXPECT_EQ(state.Position(), k.expected) << k.what;
    // An ignored change must not linger as a target either, or smoothing would creep toward it
    // later.
    EXPECT_EQ(state.DesiredPosition, k.expected) << k.what;
  }
  EXPECT_GT(state.Weightings()[1], before);  // the applied changes moved the weights
}

TEST_F(BlendSpaceLayersTest, SmoothingModesMoveTowardTheDesiredPositionAtTheirRates) {
  ZuvBlendSpace& aim = Corners();
  // These rates belong to the blend space and are used by the Unique modes. The Lerp modes use the
  // state's own SmoothRate set in the loop, and the two pairs differ so that a mix-up shows.
  aim.SetSmoothing(glm::vec2(0.3f, 0.4f));
  ZuvBlendSpaceLayers& l = Build({&aim});
  ZuvBlendSpaceState& state = *l.GetBlendSpaceState(&aim);
  struct Case {
    EBlendSpaceSmoothing mode;
    float playRate, speed;
    glm::vec2 first, second;  // position after one and two 1/60 s steps from (0, 0) toward (1, 1)
  };
  // Each step covers a share of the distance still left: at 0.1 the first step reaches 0.1 and the
  // second 0.1 + 0.9 x 0.1 = 0.19. Lerp and Unique use the x rate on both axes, while the 2D modes
  // use one rate per axis. Play rate and speed both scale the share, so at speed 0.5 it is 0.05,
  // giving 0.05 + 0.95 x 0.05 = 0.0975.
  const Case cases[] = {
      {EBlendSpaceSmoothing::None, 1.0f, 1.0f, {0, 0}, {0, 0}},
      {EBlendSpaceSmoothing::Lerp, 1.0f, 1.0f, {0.1f, 0.1f}, {0.19f, 0.19f}},
      {EBlendSpaceSmoothing::Lerp2D, 1.0f, 1.0f, {0.1f, 0.2f}, {0.19f, 0.36f}},
      {EBlendSpaceSmoothing::Lerp2D, 2.0f, 1.0f, {0.2f, 0.4f}, {0.36f, 0.64f}},
      {EBlendSpaceSmoothing::Lerp2D, 1.0f, 0.5f, {0.05f, 0.1f}, {0.0975f, 0.19f}},
      {EBlendSpaceSmoothing::Unique, 1.0f, 1.0f, {0.3f, 0.3f}, {0.51f, 0.51f}},
      {EBlendSpaceSmoothing::Unique2D, 1.0f, 1.0f, {0.3f, 0.4f}, {0.51f, 0.64f}},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(state.Position(), glm::vec2(0.0f));
    // The target is written directly because SetPosition would move the position itself, leaving
    // nothing to smooth.
    state.DesiredPosition = glm::vec2(1.0f, 1.0f);
    state.Smoothing = k.mode;
    state.SmoothRate = glm::vec2(0.1f, 0.2f);
    state.PlayRate = k.playRate;
    state.Update(kDt, k.speed);
    EXPECT_NEAR(state.Position().x, k.first.x, 1e-5f) << static_cast<int>(k.mode) << " x1";
    EXPECT_NEAR(state.Position().y, k.first.y, 1e-5f) << static_cast<int>(k.mode) << " y1";
    state.Update(kDt, k.speed);
    EXPECT_NEAR(state.Position().x, k.second.x, 1e-5f) << static_cast<int>(k.mode) << " x2";
    EXPECT_NEAR(state.Position().y, k.second.y, 1e-5f) << static_cast<int>(k.mode) << " y2";
    // Back to the origin for the next mode.
    state.Smoothing = EBlendSpaceSmoothing::None;
    state.SetPosition(glm::vec2(0.0f));
  }
  // The animator's phase 1 runs the step on the current blend space: one frame, 10 % and 20 %.
  state.PlayRate = 1.0f;
  state.Smoothing = EBlendSpaceSmoothing::Lerp2D;
  state.DesiredPosition = glm::vec2(1.0f, -1.0f);
  world.Tick(kDt);
  EXPECT_NEAR(state.Position().x, 0.1f, 1e-4f);
  EXPECT_NEAR(state.Position().y, -0.2f, 1e-4f);
  // Compares with a fresh run of the job at the smoothed position, so a step that moved the
  // position without recalculating the weights would fail here.
  EXPECT_NEAR(state.Weightings()[1], Weights({{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, state.Position(), 4)[1], 1e-6f);
}

TEST_F(BlendSpaceLayersTest, TimeNormalisationRunsEveryClipThroughItsCycleTogether) {
  ZuvBlendSpace& pace = Space("pace", {{0, 0}, {1, 0}}, {1.0f, 2.0f});
  pace.SetNormalizeTime(true);
  ZuvBlendSpaceLayers& l = Build({&pace});
  l.SetBlendSpace(&pace, 0.0f);
  ZuvBlendSpaceState& state = *l.GetBlendSpaceState(&pace);
  // Half-way between the clips both weigh 0.5, so the shared cycle lasts 0.5 x 1 + 0.5 x 2 = 1.5
  // s. Each clip then plays at its own length divided by 1.5, which lets both finish a cycle
  // together.
  state.SetPosition(glm::vec2(0.5f, 0.0f));
  EXPECT_NEAR(state.NormalizedLength, 1.5f, 1e-6f);
  EXPECT_NEAR(state.Mixer.GetInput(0).GetSpeed(), 1.0 / 1.5, 1e-6);
  EXPECT_NEAR(state.Mixer.GetInput(1).GetSpeed(), 2.0 / 1.5, 1e-6);
  // 0.75 s is half of the 1.5 s cycle, so each clip is put at half its own length: 0.5 s and 1 s.
  state.SetTime(0.75f);
  EXPECT_NEAR(state.Mixer.GetInput(0).GetTime(), 0.5, 1e-6);
  EXPECT_NEAR(state.Mixer.GetInput(1).GetTime(), 1.0, 1e-6);
  // Without normalisation every clip keeps its own pace.
  pace.SetNormalizeTime(false);
  state.SetTime(0.75f);
  EXPECT_NEAR(state.Mixer.GetInput(1).GetTime(), 0.75, 1e-6);
}

TEST_F(BlendSpaceLayersTest, SetBlendSpaceAddsANewSpaceAndPlaysItOnTheLayer) {
  // With nothing listed there is no layer at all, so the first space played has to create it.
  ZuvBlendSpaceLayers& l = Build({});
  EXPECT_EQ(l.Layer(), nullptr);
  ZuvBlendSpace& aim = Corners();
  l.SetBlendSpace(&aim, 0.25f);
  ASSERT_NE(l.GetBlendSpaceState(&aim), nullptr);
  EXPECT_EQ(l.CurrentBlendSpace(), &aim);
  ASSERT_NE(l.Layer(), nullptr);
  EXPECT_FLOAT_EQ(LayerWeight(), 1.0f);
  const ZuvBlendSpaceState& state = *l.GetBlendSpaceState(&aim);
  EXPECT_EQ(l.Layer()->Mixer().GetInput(0), state.Mixer);
  // The start time goes to the clips under the mixer; clip 2 stands for them here, although its
  // weight plays no part.
  EXPECT_NEAR(state.Mixer.GetInput(2).GetTime(), 0.25, 1e-6);
  // Added later, it is found by name too.
  EXPECT_EQ(l.GetBlendSpaceFromName("aim"), &aim);
  l.SetBlendSpace(std::string("aim"), 0.0f);
  EXPECT_EQ(l.CurrentBlendSpace(), &aim);
}

TEST_F(BlendSpaceLayersTest, PlayingASpaceAddedEarlierReleasesItsUnplayedMixer) {
  ZuvBlendSpace& aim = Corners("aim");
  ZuvBlendSpace& lean = Corners("lean");
  ZuvBlendSpaceLayers& l = Build({&aim, &lean});
  // Keeps a copy of the handle made at initialisation. Starting the cross-fade builds a new mixer
  // for `lean`, and the old one must be destroyed, since nothing would play or release it
  // afterwards.
  const engine::PlayableHandle unplayed = l.GetBlendSpaceState(&lean)->Mixer;
  ASSERT_TRUE(unplayed.IsValid());
  l.TransitionToBlendSpace("lean", 4.0f, 0.0f);
  EXPECT_FALSE(unplayed.IsValid());
  EXPECT_EQ(l.CurrentBlendSpace(), &lean);
  EXPECT_TRUE(character.zuv->IsLayerTransitioning(l.LayerId()));
  // The new mixer sits on the next input, because input 0 was taken by `aim` when the layer was
  // made.
  EXPECT_EQ(l.Layer()->Mixer().GetInput(1), l.GetBlendSpaceState(&lean)->Mixer);
}

TEST_F(BlendSpaceLayersTest, RefusalsWarnAndChangeNothing) {
  ZuvBlendSpace& aim = Corners();
  ZuvBlendSpaceLayers& l = Build({&aim});
  const engine::PlayableHandle mixer = l.GetBlendSpaceState(&aim)->Mixer;
  struct Case {
    std::string what;
    std::function<void()> call;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"unknown name", [&] { l.SetBlendSpace(std::string("lean"), 0.0f); },
       "ZuvBlendSpaceLayers: Trying to get blend space by name but the name does not match any listed blend spaces. "
       "Returning null."},
      {"unknown name, cross-fade", [&] { l.TransitionToBlendSpace(std::string("lean"), 1.0f, 0.0f); },
       "ZuvBlendSpaceLayers: Trying to get blend space by name but the name does not match any listed blend spaces. "
       "Returning null."},
      {"null name", [&] { EXPECT_EQ(l.GetBlendSpaceFromName(static_cast<const char*>(nullptr)), nullptr); },
       "ZuvBlendSpaceLayers: Trying to get blendspace by name but the passed name is null. Returning null."},
      {"added twice", [&] { l.AddBlendSpace(&aim); },
       "ZuvBlendSpaceLayers: Trying to add a blend space that has already been added. It will not be added again."},
  };
  for (const Case& k : cases) {
    // A new capture per case, so the comparison below also proves that the call logged this one
    // line and nothing else at whatever level.
    engine::LogCapture log;
    k.call();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{k.line}) << k.what;
    EXPECT_EQ(l.CurrentBlendSpace(), &aim) << k.what;
    EXPECT_EQ(l.GetBlendSpaceState(&aim)->Mixer, mixer) << k.what;
    EXPECT_TRUE(mixer.IsValid()) << k.what;
  }
  // The refused second add did not grow the public list either.
  EXPECT_EQ(l.m_blendSpaces.size(), 1u);
  // The cast picks the overload that takes a blend space, since a bare nullptr could also mean a
  // name.
  l.SetBlendSpace(static_cast<ZuvBlendSpace*>(nullptr), 0.0f);  // ignored
  l.AddBlendSpace(nullptr);
  EXPECT_EQ(l.CurrentBlendSpace(), &aim);
}

TEST(BlendSpaceLayersSetUp, WithoutAnAnimatorTheComponentDisablesItself) {
  engine::World world;
  auto* layers = world.CreateGameObject("Lonely").AddComponent<ZuvBlendSpaceLayers>();
  engine::LogCapture log;
  // Initialize is called directly, without a tick, and capture starts after the component was
  // added, so the error is known to come from this call.
  layers->Initialize();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Could not find ZuvAnimator component, ZuvBlendSpaceLayers component disabled"));
  EXPECT_FALSE(layers->GetEnabled());
  // A state without a blend space still has usable defaults: four weights, no clip positions and a
  // smoothing rate of 5 on both axes.
  ZuvBlendSpaceState empty;
  EXPECT_EQ(empty.Weightings().Length(), 4);
  EXPECT_EQ(empty.ClipPositions().Length(), 0);
  EXPECT_EQ(empty.SmoothRate, glm::vec2(5.0f));
  empty.SetPosition(glm::vec2(1.0f));  // no blend space: nothing
  EXPECT_EQ(empty.Position(), glm::vec2(0.0f));
}

}  // namespace
