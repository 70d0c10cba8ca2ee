/*
 * Checks how animation layers hold, cross-fade, weight and release their clips, first on one layer
 * over a hand-built mixer, then through the animator that hands out layer ids. The first group
 * passes time by calling UpdateTransition itself, so sub-weights can be compared step by step. The
 * second group builds a character in a world and lets World::Tick move fades and cross-fades on.
 * Log output counts as behaviour here: captured messages are compared by text, level or number.
 * Handles are often saved before an operation, to see afterwards whether the node they refer to
 * still lives.
 */
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/avatar_mask.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ZuvLayer;
using ZuvSamples::AnimatorCharacter;

// Builds a clip at 30 frames per second. A clip of n intervals needs n + 1 frames, hence the final
// + 1: 2 seconds gives int(60.5) + 1 = 61 frames, whose 60 intervals last exactly 2 seconds. The
// 0.5 rounds the product to the nearest whole number before the cast cuts it off.
std::unique_ptr<engine::AnimationClip> MakeClip(const std::string& name, float seconds, bool loop) {
  auto clip = std::make_unique<engine::AnimationClip>(name);
  clip->SetFrames(static_cast<int>(seconds * 30.0f + 0.5f) + 1, 30.0f);
  clip->SetLooping(loop);
  return clip;
}

// A bare graph with a three-input layer mixer, for the layer's own mechanics.
struct BareGraph {
  // The initialiser for layerMixer uses graph, so graph has to stay declared first; members are
  // initialised in declaration order.
  BareGraph() : graph(engine::PlayableGraph::Create("Layers")), layerMixer(graph.CreateLayerMixer(3)) {}
  // The destructor body runs before the members are released, so the graph is gone before the
  // clips its nodes play are freed. A layer declared after the BareGraph in a test is destroyed
  // before either.
  ~BareGraph() { graph.Destroy(); }
  engine::PlayableGraph graph;
  engine::PlayableHandle layerMixer;
  std::unique_ptr<engine::AnimationClip> wave = MakeClip("wave", 2.0f, false);
  std::unique_ptr<engine::AnimationClip> walk = MakeClip("walk", 1.0f, true);
};

// Each step adds rate times dt, here 4 * 0.0625 = 0.25, so the new input reaches full weight on
// the fourth step. The call that reaches it still returns false; the fifth call reports the end.
TEST(ZuvLayer, CrossFadeAtRateFourTakesAQuarterSecondAndFinishesOneStepLater) {
  BareGraph g;
  ZuvLayer layer(1, 2, g.layerMixer, g.walk.get(), nullptr, 1.0f, false, false, 1.0f);
  // Saved before the fade, because input 0 is empty afterwards and could no longer show that the
  // old node itself was destroyed.
  engine::PlayableHandle old = layer.Mixer().GetInput(0);
  layer.TransitionToClip(g.wave.get(), 4.0f, 0.0f);
  ASSERT_EQ(layer.PrimaryInputId(), 1);
  EXPECT_EQ(layer.PrimaryClip(), g.wave.get());
  // 0.0625 s frames are exact in binary, so four of them are exactly a quarter second.
  const float expectedNew[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (float w : expectedNew) {
    EXPECT_FALSE(layer.UpdateTransition(0.0625f));
    EXPECT_FLOAT_EQ(layer.SubLayerWeights()[1], w);
    // The mixer's weights are the normalised ones: they add up to 1 on each step, whatever the raw
    // sub-weights add up to.
    EXPECT_FLOAT_EQ(layer.Mixer().GetInputWeight(1) + layer.Mixer().GetInputWeight(0), 1.0f);
  }
  EXPECT_FLOAT_EQ(layer.SubLayerWeights()[0], 0.0f);
  EXPECT_FALSE(old.IsValid());  // destroyed when it reached 0
  EXPECT_FALSE(layer.Mixer().GetInput(0).IsValid());
  EXPECT_TRUE(layer.UpdateTransition(0.0625f));
  EXPECT_FLOAT_EQ(layer.Mixer().GetInputWeight(1), 1.0f);
}

// No UpdateTransition runs between the two cross-fades, so the first one's input still has weight
// 0 when the second looks for a place. The walk clip on input 0 carries all the weight and has to
// survive, or the pose would jump.
TEST(ZuvLayer, ASecondCrossFadeInTheSameFrameReplacesTheInputTheFirstStarted) {
  BareGraph g;
  auto run = MakeClip("run", 1.0f, true);
  ZuvLayer layer(1, 2, g.layerMixer, g.walk.get(), nullptr, 1.0f, false, false, 1.0f);
  engine::PlayableHandle first = layer.Mixer().GetInput(0);
  layer.TransitionToClip(g.wave.get(), 4.0f, 0.0f);
  engine::PlayableHandle second = layer.Mixer().GetInput(1);
  layer.TransitionToClip(run.get(), 4.0f, 0.5f);
  EXPECT_EQ(layer.PrimaryInputId(), 1);  // both taken, input 1 has the least weight (0)
  EXPECT_FALSE(second.IsValid());
  EXPECT_TRUE(first.IsValid());
  EXPECT_EQ(layer.Mixer().GetInput(1).GetClip(), run.get());
  // The last argument of TransitionToClip is the start time within the new clip, so the node
  // already stands at 0.5 s before any update.
  EXPECT_DOUBLE_EQ(layer.Mixer().GetInput(1).GetTime(), 0.5);
}

TEST(ZuvLayer, DoneRemainingAndDurationForOneShotLoopingAndNodeLayers) {
  BareGraph g;
  struct Case {
    const char* what;
    bool loop, node;
    float speed, time;
    bool done;
    float remaining, duration;
  };
  // A looping clip never counts as done, even at 5 s into a 2 s clip, and reports FLT_MAX as its
  // remaining time. A layer holding a caller's node has no clip to measure: it is done from the
  // start, with -1 remaining and duration 0.
  const Case cases[] = {
      {"one-shot before its end", false, false, 1.0f, 1.9f, false, 0.1f, 2.0f},
      {"one-shot past its end", false, false, 1.0f, 2.1f, true, 0.0f, 2.0f},
      {"one-shot at speed 2", false, false, 2.0f, 1.5f, false, 1.0f, 4.0f},
      {"looping", true, false, 1.0f, 5.0f, false, FLT_MAX, 2.0f},
      {"caller node, no clip", false, true, 1.0f, 0.0f, true, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = MakeClip("c", 2.0f, c.loop);
    // Declared after clip, so the layer is destroyed first and does not outlive the clip it was
    // given.
    std::unique_ptr<ZuvLayer> layer;
    if (c.node)
      layer =
          std::make_unique<ZuvLayer>(1, 1, g.layerMixer, g.graph.CreateMixer(1), nullptr, 1.0f, false, false, c.speed);
    else
      layer = std::make_unique<ZuvLayer>(1, 1, g.layerMixer, clip.get(), nullptr, 1.0f, false, false, c.speed);
    layer->SetPrimaryClipTime(c.time);
    EXPECT_EQ(layer->IsDone(), c.done);
    // FLT_MAX is a marker and not a computed time, so it must match exactly; computed times get a
    // small tolerance for float rounding.
    EXPECT_NEAR(layer->TimeRemaining(), c.remaining, c.remaining == FLT_MAX ? 0.0f : 1e-5f);
    EXPECT_FLOAT_EQ(layer->Duration(), c.duration);
    // All the cases use input 1 of the same mixer, so the layer is cleared before the next case
    // connects there.
    layer->ClearLayer();
  }
}

TEST(ZuvLayer, BadInputIsReportedAndLeavesTheLayerWorking) {
  BareGraph g;
  // Opened before the first bad construction, because the list at the end of the test is compared
  // whole and in order. One message too many, missing or out of place fails it, which also shows
  // that correcting MaxClips and clamping the weight are silent.
  engine::LogCapture log;
  // No layer mixer: reported, nothing connected.
  ZuvLayer orphan(1, 1, engine::PlayableHandle(), g.walk.get(), nullptr, 1.0f, false, false, 1.0f);
  EXPECT_FALSE(orphan.IsValid());
  ZuvLayer invalidNode(1, 1, g.layerMixer, engine::PlayableHandle(), nullptr, 1.0f, false, false, 1.0f);
  EXPECT_FALSE(invalidNode.IsValid());
  // The refused construction must leave input 1 empty, since the next layer is built on that same
  // input.
  EXPECT_FALSE(g.layerMixer.GetInput(1).IsValid());
  // MaxClips below 1 would leave no input for the clip: one input is kept.
  ZuvLayer layer(1, 0, g.layerMixer, g.walk.get(), nullptr, 2.0f, false, false, 1.0f);
  EXPECT_EQ(layer.MaxClips(), 1);
  EXPECT_EQ(layer.SubLayerWeights().size(), 1u);
  EXPECT_FLOAT_EQ(layer.Weight(), 1.0f);  // the construction weight is clamped
  layer.SetWeight(1.5f);
  EXPECT_FLOAT_EQ(layer.Weight(), 1.5f);  // the setter is not
  // Each of these four calls gets a null clip or an invalid node. They have to be refused before
  // the current clip is let go, so walk is still the primary clip afterwards.
  layer.SetLayerClip(nullptr, 0.0f);
  layer.SetLayerPlayable(engine::PlayableHandle());
  layer.TransitionToClip(nullptr, 1.0f, 0.0f);
  layer.TransitionToPlayable(engine::PlayableHandle(), 1.0f, 0.0f);
  EXPECT_EQ(layer.PrimaryClip(), g.walk.get());
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{
                "Error: Attempting to create an ZuvLayer with an invalid layerMixer.",
                "Error: Attempting to create an ZuvLayer with an invalid playable",
                "Attempting to set an ZuvLayer clip with a null clip... action aborted",
                "Attempting to set an ZuvLayer playable with an invalid playable... action aborded",
                "Trying to transition ZuvLayer to a new clip, but the clip is null. Aborting operation.",
                "Trying to transition ZuvLayer to a new playable, but the playable is invalid. Aborting operation.",
            }));
}

TEST(ZuvLayer, CrossFadesSurviveNodesDestroyedByCallersAndRatesThatCannotArrive) {
  BareGraph g;
  ZuvLayer layer(1, 2, g.layerMixer, g.walk.get(), nullptr, 1.0f, false, false, 1.0f);
  // A rate of 0 would never arrive: the new input cuts in at the first step.
  layer.TransitionToClip(g.wave.get(), 0.0f, 0.0f);
  // The first step brings the new input to full weight; as with other rates, the step after it
  // reports the end.
  layer.UpdateTransition(0.1f);
  EXPECT_TRUE(layer.UpdateTransition(0.1f));
  EXPECT_FLOAT_EQ(layer.Mixer().GetInputWeight(1), 1.0f);
  // The caller destroys the node the layer is fading to: the weights stay numbers.
  engine::PlayableHandle node = g.graph.CreateMixer(1);
  layer.TransitionToPlayable(node, 2.0f, 0.0f);
  node.Destroy();
  // At rate 2 a step of 0.1 s adds 0.2, so a fade would need five steps. Ten steps run well past
  // that point with the target node already gone.
  for (int i = 0; i < 10; ++i) layer.UpdateTransition(0.1f);
  // Normalising weights whose sum is 0 would divide 0 by 0 and give NaN, so each input is tested
  // for it.
  for (int i = 0; i < layer.Mixer().GetInputCount(); ++i) EXPECT_FALSE(std::isnan(layer.Mixer().GetInputWeight(i)));
  // The freed input is the next one used, with a fresh sub-weight.
  layer.TransitionToClip(g.walk.get(), 4.0f, 0.0f);
  EXPECT_EQ(layer.Mixer().GetInput(layer.PrimaryInputId()).GetClip(), g.walk.get());
  // The input was used before, so a leftover sub-weight would let the new clip start partly or
  // fully visible.
  EXPECT_FLOAT_EQ(layer.SubLayerWeights()[static_cast<size_t>(layer.PrimaryInputId())], 0.0f);
}

TEST(ZuvLayer, SettingAClipAfterACrossFadeStartsFromInputZeroAgain) {
  BareGraph g;
  ZuvLayer layer(1, 2, g.layerMixer, g.walk.get(), nullptr, 1.0f, false, false, 1.0f);
  layer.TransitionToClip(g.wave.get(), 10.0f, 0.0f);
  // Rate 10 times 0.1 s is 1, so the first step reaches full weight and the loop goes on until a
  // later call reports the end. The loop has no step limit and relies on UpdateTransition
  // returning true at some point.
  while (!layer.UpdateTransition(0.1f)) {}
  ASSERT_EQ(layer.PrimaryInputId(), 1);
  layer.SetLayerClip(g.walk.get(), 0.0f);
  EXPECT_EQ(layer.PrimaryInputId(), 0);
  // Setting a clip directly drops the cross-fade state: input 0 holds everything and input 1 is
  // back at 0, although it was the primary input a moment ago.
  EXPECT_EQ(layer.SubLayerWeights(), (std::vector<float>{1.0f, 0.0f}));
  // The next cross-fade fades (no cut from a stale sub-weight of 1).
  layer.TransitionToClip(g.wave.get(), 4.0f, 0.0f);
  layer.UpdateTransition(0.0625f);
  EXPECT_FLOAT_EQ(layer.SubLayerWeights()[1], 0.25f);
}

// ---- The animator's layer operations --------------------------------------------------------------

class AnimatorLayersTest : public ::testing::Test {
 protected:
  void SetUp() override { db = ZuvTest::MakeAnimatorTestDatabase(); }
  // The controller and its layer index are set before Initialize, so that initialisation finds
  // them in place. Without a controller the same index is still set, but no layer stands there.
  AnimatorCharacter Build(int controllerLayer = 1, bool withController = true) {
    AnimatorCharacter c = factory.Build(world, db.data.get());
    if (withController) c.engineAnimator->SetController(&controller);
    c.zuv->m_animControllerLayer = controllerLayer;
    c.zuv->Initialize();
    return c;
  }
  // The database keeps ownership; callers get a plain pointer that is valid as long as the
  // fixture.
  engine::AnimationClip* Clip(int i) const { return db.clips[static_cast<size_t>(i)].get(); }
  void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world.Tick(dt);
  }

  // Declared before world, so it is destroyed after it: the clips and data stay alive while the
  // world takes its characters down.
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  engine::AnimatorController controller{"Controller"};
};

TEST_F(AnimatorLayersTest, SlotsAreFoundAroundTheControllerAndGrowAfterIt) {
  struct Case {
    // The controller's own mixer input. The list before holds one flag per AddLayer call, ids the
    // result expected from each call with -1 for a refusal, and inputs the mixer's size after the
    // last call.
    int controllerLayer;
    std::vector<bool> before;
    std::vector<int> ids;
    int inputs;
  };
  // Layer ids start at 1. With the controller on 1 there is no room before it, so two layers after
  // it get 2 and 3 and the third call is refused. With the controller on 3, the places before it
  // are 1 and 2. Adding after it extends the mixer instead: ids 4 and 5 need six inputs, 0 to 5.
  const Case cases[] = {
      {1, {false, false, true}, {2, 3, -1}, 4},
      {3, {true, true, true}, {1, 2, -1}, 4},
      {3, {false, false}, {4, 5}, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.controllerLayer);
    AnimatorCharacter c = Build(k.controllerLayer);
    // Opened after Build, so that messages from start-up do not enter the warning count.
    engine::LogCapture log;
    std::vector<int> ids;
    for (bool before : k.before) ids.push_back(c.zuv->AddLayer(Clip(1), 1.0f, false, nullptr, false, before, 1));
    EXPECT_EQ(ids, k.ids);
    EXPECT_EQ(c.zuv->LayerMixerPlayable().GetInputCount(), k.inputs);
    // In these cases a refusal can come only as the last call, so looking at the last id is enough
    // to know whether one warning is due.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), k.ids.back() == -1 ? 1 : 0);
    if (k.ids.back() == -1) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                               "ZuvAnimator: Trying to add a layer before the Animator Controller but there are no "
                               "slots available. Consider increasing the Animator Controller starting layer. "
                               "Aborting."));
    }
    // The world is shared by the cases, so the character is removed before the next one is built
    // with another controller index.
    world.DestroyImmediate(c.object);
  }
}

TEST_F(AnimatorLayersTest, ARemovedLayersInputIsReusedAndItsCrossFadeAndFadeStop) {
  AnimatorCharacter c = Build();
  const int id = c.zuv->AddLayer(Clip(1), 0.0f, false, nullptr, false, false, 2);
  ASSERT_EQ(id, 2);
  c.zuv->TransitionLayerClip(id, Clip(0), 1.0f, 0.0f);
  // A cross-fade inside the layer and a fade of the layer's own weight now run together. Removing
  // the layer has to stop both, as the id is about to be given to another layer.
  c.zuv->BlendInLayer(id, 1.0f, 1.0f);
  ASSERT_TRUE(c.zuv->IsLayerTransitioning(id));
  EXPECT_TRUE(c.zuv->RemoveLayer(id, false));
  EXPECT_FALSE(c.zuv->IsLayerTransitioning(id));
  EXPECT_FALSE(c.zuv->LayerMixerPlayable().GetInput(id).IsValid());
  const int again = c.zuv->AddLayer(Clip(2), 0.0f, false, nullptr, false, false, 1);
  EXPECT_EQ(again, id);
  // Five frames of 0.1 s at rate 1 would bring the weight to 0.5 if the old fade were still
  // running for this id.
  Frames(5, 0.1f);  // the removed layer's fade must not raise the new layer's weight
  EXPECT_FLOAT_EQ(c.zuv->LayerMixerPlayable().GetInputWeight(again), 0.0f);
}

TEST_F(AnimatorLayersTest, ALayerLeavesTheTransitioningListOnceItsCrossFadeHasFinished) {
  AnimatorCharacter c = Build();
  const int id = c.zuv->AddLayer(Clip(1), 1.0f, false, nullptr, false, false, 2);
  c.zuv->TransitionLayerClip(id, Clip(0), 4.0f, 0.0f);
  int frames = 0;
  // The limit of 20 frames turns a layer that stays in the list into a failed count below, instead
  // of a test that hangs.
  while (c.zuv->IsLayerTransitioning(id) && frames < 20) {
    world.Tick(0.0625f);
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // four to full weight, one more to see the old input gone
  EXPECT_FLOAT_EQ(c.zuv->GetLayer(id)->Mixer().GetInputWeight(1), 1.0f);
}

// Covers weight fades of a whole layer: rate 2 over 0.1 s frames adds 0.2 each time, and the
// target 1.5 is cut to 1.
TEST_F(AnimatorLayersTest, FadesClampTheirTargetAndASecondFadeStopsTheFirst) {
  AnimatorCharacter c = Build();
  const int id = c.zuv->AddLayer(Clip(1), 0.0f, false, nullptr, false, false, 1);
  world.Tick(0.1f);
  c.zuv->BlendInLayer(id, 2.0f, 1.5f);
  std::vector<float> weights;
  for (int i = 0; i < 7; ++i) {
    // The weight is read before each tick, so the seven samples run 0, 0.2, 0.4, 0.6, 0.8, 1, 1.
    // The last one shows that the fade holds at its target.
    weights.push_back(c.zuv->GetLayer(id)->Weight());
    world.Tick(0.1f);
  }
  // 0.2 per frame, ending at the clamped target 1.
  for (size_t i = 0; i + 1 < weights.size(); ++i) EXPECT_LE(weights[i], weights[i + 1] + 1e-6f);
  EXPECT_NEAR(weights[1] - weights[0], 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(weights.back(), 1.0f);

  c.zuv->BlendOutLayer(id, 1.0f, 0.0f);
  world.Tick(0.1f);
  c.zuv->BlendOutLayer(id, 1.0f, 0.6f);  // stops the fade to 0
  // Two seconds at rate 1 is enough for either fade to arrive. If the one toward 0 were still
  // active, the weight would not rest at 0.6.
  Frames(20, 0.1f);
  EXPECT_NEAR(c.zuv->GetLayer(id)->Weight(), 0.6f, 1e-5f);
  // A blend time of 0 sets the weight at once.
  c.zuv->BlendInLayerWithTime(id, 0.0f, 0.9f);
  // No tick lies between the call and this check, so the weight has to change inside the call
  // itself.
  EXPECT_FLOAT_EQ(c.zuv->GetLayer(id)->Weight(), 0.9f);
}

TEST_F(AnimatorLayersTest, TheControllerIsADirectLayerItsMaskAndFadesReachIt) {
  AnimatorCharacter c = Build(1);
  engine::AvatarMask mask("UpperBody");
  engine::LogCapture log;
  c.zuv->SetControllerMask(&mask);
  // No warning is expected because a controller layer exists; the same call on an animator without
  // one logs a warning.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  ASSERT_NE(c.zuv->GetLayer(1), nullptr);
  EXPECT_EQ(c.zuv->GetLayer(1)->Mask(), &mask);
  c.zuv->SetControllerLayerWeight(3.0f);
  // The animator cuts the controller's weight to 1, unlike ZuvLayer::SetWeight, which keeps a
  // value such as 1.5 as given.
  EXPECT_FLOAT_EQ(c.zuv->LayerMixerPlayable().GetInputWeight(1), 1.0f);
  c.zuv->BlendOutControllerWithTime(0.5f);
  // Eight frames make 0.8 s, more than the 0.5 s blend time, so the fade has ended before the
  // weight is read.
  Frames(8, 0.1f);
  EXPECT_FLOAT_EQ(c.zuv->LayerMixerPlayable().GetInputWeight(1), 0.0f);
  // Removing every layer leaves the controller where it is.
  c.zuv->RemoveAllLayers(true);
  EXPECT_TRUE(c.zuv->LayerMixerPlayable().GetInput(1).IsValid());
  // The controller's input cannot be removed as a layer: the call returns false even though id 1
  // is in use.
  EXPECT_FALSE(c.zuv->RemoveLayer(1, true));
}

TEST_F(AnimatorLayersTest, EveryOperationOnAnUnknownLayerLogsItsLineAndChangesNothing) {
  AnimatorCharacter c = Build(1, false);  // no controller
  engine::AvatarMask mask("m");
  using L = engine::LogLevel;
  struct Case {
    // Runs one operation. Calls that return something check their result in here, while the loop
    // below checks the log.
    std::function<void()> call;
    L level;
    std::string text;
  };
  Zuv::ZuvAnimator& z = *c.zuv;
  // This test adds no layer, so 9 is an id that belongs to none.
  const int none = 9;
  const engine::PlayableHandle invalid;
  // A valid node, so that the calls that combine it with the unknown id are refused because of the
  // id and not because of the node.
  const engine::PlayableHandle node = z.ZuvPlayableGraph().CreateMixer(1);
  const Case cases[] = {
      {[&] {
         // The cast selects the clip overload of AddLayer. The case after it uses the playable
         // overload, which logs the same text as a warning instead of an error, so only the level
         // tells the two apart.
         EXPECT_EQ(z.AddLayer(static_cast<engine::AnimationClip*>(nullptr), 1, false, nullptr, false, false, 1), -1);
       },
       L::Error, "ZuvAnimator: Trying to add a layer but the passed Animation Clip is null. Aborting."},
      {[&] { EXPECT_EQ(z.AddLayer(invalid, 1, false, nullptr, false, false, 1), -1); }, L::Warning,
       "ZuvAnimator: Trying to add a layer but the passed Animation Clip is null. Aborting."},
      {[&] { EXPECT_EQ(z.GetLayer(none), nullptr); }, L::Warning,
       "ZuvAnimator: Trying to get layer but the passed layerId is not valid. Returned layer will be null."},
      {[&] { EXPECT_EQ(z.SetLayer(2, static_cast<engine::AnimationClip*>(nullptr), 1, false, nullptr, false, 1), -1); },
       L::Error, "ZuvAnimator: Trying to set a layer with a null AnimationClip. Aborting."},
      {[&] { EXPECT_EQ(z.SetLayer(none, Clip(0), 1, false, nullptr, false, 1), -1); }, L::Error,
       "ZuvAnimator: Trying to set a layer clip and data but the layerId is invalid. Aborting."},
      {[&] { EXPECT_EQ(z.SetLayer(2, invalid, 1, false, nullptr, false, 1), -1); }, L::Error,
       "ZuvAnimator: Trying to set a layer with a invalid playable. Aborting."},
      {[&] { EXPECT_EQ(z.SetLayer(none, node, 1, false, nullptr, false, 1), -1); }, L::Error,
       "ZuvAnimator: Trying to set a layer playable and data but the layerId is invalid. Aborting."},
      {[&] { z.SetLayerClip(none, Clip(0)); }, L::Warning,
       "ZuvAnimator: Trying to set a layer clip on an invalid layer. Layer is out of range and does not exist. "
       "Aborting"},
      {[&] { z.SetLayerClip(none, Clip(0), nullptr, 0, 1, false, 1); }, L::Warning,
       "ZuvAnimator: Trying to set a layer clip on an invalid layer. Layer is out of range and does not exist. "
       "Aborting"},
      {[&] { z.SetLayerPlayable(none, node, nullptr, 1, false, 1); }, L::Warning,
       "ZuvAnimator: Trying to set a layer playableon an invalid layer. Layer is out of range and does not exist. "
       "Aborting"},
      {[&] { z.SetLayerMask(none, &mask); }, L::Warning,
       "ZuvAnimator: Trying to set a layer mask before on an invalid layer id (out of range) or before the the "
       "playable graph is created. Aborting"},
      {[&] { z.TransitionLayerClip(none, Clip(0), 1, 0); }, L::Warning,
       "ZuvAnimator: Trying to transition layer clip on an invalid layer Id. Out of range. Aborting"},
      {[&] { z.TransitionLayerPlayable(none, node, 1, 0); }, L::Warning,
       "ZuvAnimator: Trying to transition layer clip on an invalid layer Id. Out of range. Aborting"},
      {[&] { z.BlendInLayer(none, 1, 1); }, L::Warning,
       "ZuvAnimator: Trying to blend in an invalid layer. Out of range. Aborting"},
      {[&] { z.BlendOutLayerWithTime(none, 1, 0); }, L::Warning,
       "ZuvAnimator: Trying to blend out an invalid layer. Out of range. Aborting"},
      {[&] { z.BlendInController(1); }, L::Warning,
       "ZuvAnimator: Trying to blend in animator controller layer but the layer is not valid."},
      {[&] { z.BlendOutControllerWithTime(1); }, L::Warning,
       "ZuvAnimator: Trying to blend out animator controller layer but the layer is not valid. Aborting"},
      {[&] { z.SetControllerMask(nullptr); }, L::Warning,
       "ZuvAnimator: Cannot set animator controller mask on ZuvAnimator with a null mask"},
      {[&] { z.SetControllerMask(&mask); }, L::Warning,
       "ZuvAnimator: Trying to set the animator controller mask but the layer is not valid."},
      {[&] { z.SetControllerLayerWeight(1); }, L::Warning,
       "ZuvAnimator: Trying to set the layer weight of the animator controller but the controller layer is invalid. "
       "Aborting."},
      {[&] { z.SetLayerSpeed(none, 2); }, L::Warning,
       "ZuvAnimator: Trying to set a layer playback speed by the layerId is invalid. Aborting."},
      {[&] { z.SetLayerWeight(none, 1); }, L::Warning,
       "ZuvAnimator: Trying to set a layer weight by the layerId is invalid. Aborting."},
      {[&] { z.SetLayerAdditive(none, true); }, L::Warning,
       "ZuvAnimator: Trying to set layer additive but the layerId is invalid. Aborting."},
      {[&] { EXPECT_FALSE(z.RemoveLayer(none, true)); }, L::Warning,
       "ZuvAnimator: Trying to remove a layer but the layerId is invalid. Aborting"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // A new capture for each case, so that the count below covers this one call.
    engine::LogCapture log;
    k.call();
    // This has to be an ASSERT, because the next two lines read element 0 and must not run on an
    // empty list.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, k.level);
    EXPECT_EQ(log.Texts()[0], k.text);
  }
  EXPECT_EQ(z.LayerCount(), 0);
  // Starts at 1 because input 0 is not handed out as a layer. With no controller, input 1 has to
  // be empty as well.
  for (int i = 1; i < z.LayerMixerPlayable().GetInputCount(); ++i)
    EXPECT_FALSE(z.LayerMixerPlayable().GetInput(i).IsValid()) << i;
}

// The graph is reset in the middle of a cross-fade, so the layer and its entry among the
// transitioning layers both have to go.
TEST_F(AnimatorLayersTest, ResettingTheGraphForgetsTheLayersItStrips) {
  AnimatorCharacter c = Build();
  const int id = c.zuv->AddLayer(Clip(1), 1.0f, false, nullptr, false, false, 2);
  c.zuv->TransitionLayerClip(id, Clip(0), 1.0f, 0.0f);
  c.zuv->ResetPlayableGraph();
  EXPECT_EQ(c.zuv->LayerCount(), 0);
  EXPECT_FALSE(c.zuv->IsLayerTransitioning(id));
  // These ticks would step a cross-fade left over from before the reset, whose layer no longer
  // exists.
  Frames(3, 0.1f);
  // Getting the same id again shows that the reset freed the input and did not leave it marked as
  // taken.
  EXPECT_EQ(c.zuv->AddLayer(Clip(1), 1.0f, false, nullptr, false, false, 1), id);
}

}  // namespace
