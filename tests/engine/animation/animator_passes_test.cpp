// The Animator component: the world stage, the root-motion pass, bones written, the controller, the
// IK pass.

#include <memory>

#include "engine/animation/animator.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/engine/animation/graph_fixture.h"

namespace graph_test {
namespace {

using engine::Animator;
using engine::PlayableHandle;

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    character = &world.CreateGameObject("Character");
    bones = engine::BuildSkeletonHierarchy(world, avatar.GetSkeleton(), &character->GetTransform());
    animator = character->AddComponent<Animator>();
    animator->SetAvatar(&avatar);
  }
  void TearDown() override {
    if (graph.IsValid()) graph.Destroy();
  }

  // A game-time graph: output "Animation" -> clip node, played on the animator.
  PlayableHandle PlayClip(const ClipDesc& desc) {
    clips.push_back(MakeClip(desc));
    graph = engine::PlayableGraph::Create("Character_Test");
    PlayableHandle clip = graph.CreateClip(clips.back().get());
    engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", animator);
    output.SetSourcePlayable(clip);
    graph.Play();
    return clip;
  }

  engine::World world;
  engine::Avatar avatar = MakeAvatar();
  engine::GameObject* character = nullptr;
  std::vector<engine::GameObject*> bones;
  Animator* animator = nullptr;
  engine::PlayableGraph graph;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
};

ClipDesc Walk() {
  ClipDesc desc;
  desc.loop = true;
  desc.rootTo = {0.0f, 0.0f, 1.0f};  // 1 m/s forward
  desc.hipsFrom = {0.0f, 1.0f, 0.0f};
  desc.hipsTo = {0.0f, 2.0f, 0.0f};
  return desc;
}

TEST_F(AnimatorTest, WorldStageEvaluatesPlayedGameTimeGraphs) {
  PlayableHandle clip = PlayClip(Walk());
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.1, 1e-6);
  // The bones were written: Hips y = 1.1 at t = 0.1.
  EXPECT_NEAR(bones[0]->GetTransform().GetLocalPosition().y, 1.1f, 1e-5f);

  // Time scale 0 freezes game-time graphs; unscaled mode keeps going.
  world.SetTimeScale(0.0f);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.1, 1e-6);
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::UnscaledGameTime);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.2, 1e-6);
  world.SetTimeScale(1.0f);

  // Manual graphs and stopped graphs are left alone.
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.2, 1e-6);
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::GameTime);
  graph.Stop();
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.2, 1e-6);
  graph.Play();

  // Animator speed scales the step; a disabled animator does not evaluate.
  animator->SetSpeed(2.0f);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.4, 1e-6);
  // The character covers 0.2 m of the 1 m/s walk in this 0.1 s frame: 2 m/s in world time, and the
  // frame time (not the graph's step) is what the passes see.
  EXPECT_VEC3_NEAR(animator->GetDeltaPosition(), glm::vec3(0.0f, 0.0f, 0.2f), 1e-5f);
  EXPECT_VEC3_NEAR(animator->GetVelocity(), glm::vec3(0.0f, 0.0f, 2.0f), 1e-4f);
  EXPECT_NEAR(animator->GetDeltaTime(), 0.1f, 1e-6f);
  animator->SetEnabled(false);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.4, 1e-6);
}

// The speed scales the graphs that follow it (the default, and the animator's own controller graph);
// a graph whose creator keeps its own time is stepped by the frame time alone, root motion included.
TEST_F(AnimatorTest, SpeedScalesOnlyGraphsThatFollowIt) {
  EXPECT_TRUE(engine::PlayableGraph().GetFollowsAnimatorSpeed());  // invalid graph: the default
  PlayableHandle clip = PlayClip(Walk());
  EXPECT_TRUE(graph.GetFollowsAnimatorSpeed());
  struct Case {
    bool follows;
    float speed;
    float step;  // clip seconds in a 0.1 s frame
  };
  const Case cases[] = {{true, 2.0f, 0.2f}, {true, 0.5f, 0.05f}, {false, 2.0f, 0.1f}, {false, 0.0f, 0.1f}};
  for (const Case& c : cases) {
    graph.SetFollowsAnimatorSpeed(c.follows);
    animator->SetSpeed(c.speed);
    const double before = clip.GetTime();
    world.Tick(0.1f);
    EXPECT_NEAR(clip.GetTime() - before, c.step, 1e-6) << c.follows << " " << c.speed;
    EXPECT_VEC3_NEAR(animator->GetDeltaPosition(), glm::vec3(0.0f, 0.0f, c.step), 1e-5f);
    EXPECT_NEAR(animator->GetDeltaTime(), 0.1f, 1e-6f);
  }
  graph.Destroy();

  // The animator's own controller graph keeps following its speed.
  ClipDesc idle;
  idle.length = 2.0f;
  idle.loop = true;
  clips.push_back(MakeClip(idle));
  engine::AnimatorController controller("Controller");
  engine::AnimatorControllerLayer layer;
  layer.states = {{"Idle", clips.back().get(), 1.0f}};
  controller.AddLayer(layer);
  animator->SetController(&controller);
  ASSERT_TRUE(animator->GetPlayableGraph().GetFollowsAnimatorSpeed());
  animator->SetSpeed(2.0f);
  world.Tick(0.5f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, PhysicsModeStepsWithTheFixedStep) {
  PlayableHandle clip = PlayClip(Walk());
  animator->SetUpdateMode(engine::EAnimatorUpdateMode::AnimatePhysics);
  world.Tick(0.05f);  // two fixed steps of 0.02 s, 0.01 s carried over
  EXPECT_NEAR(clip.GetTime(), 0.04, 1e-5);
  EXPECT_NEAR(animator->GetDeltaTime(), 0.02f, 1e-6f);
}

// Overrides the root-motion pass: the animator must then move nothing.
class MoveHandler : public engine::Component {
 public:
  int calls = 0;
  glm::vec3 seen{0.0f};
  void OnAnimatorMove() override {
    ++calls;
    seen = GetComponent<Animator>()->GetDeltaPosition();
  }
};

TEST_F(AnimatorTest, RootMotionPassRules) {
  PlayClip(Walk());
  character->GetTransform().SetRotation(Yaw(90.0f));  // facing +x

  struct Step {
    bool apply;
    bool handler;
    glm::vec3 moved;  // world displacement of the character over the step
  } steps[] = {
      {false, false, {0.0f, 0.0f, 0.0f}},
      {true, false, {0.1f, 0.0f, 0.0f}},  // forward in world is +x
      {true, true, {0.0f, 0.0f, 0.0f}},   // the handler owns the move
  };
  MoveHandler* handler = nullptr;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "apply " << s.apply << " handler " << s.handler);
    animator->SetApplyRootMotion(s.apply);
    if (s.handler && !handler) handler = character->AddComponent<MoveHandler>();
    const glm::vec3 before = character->GetTransform().GetPosition();
    world.Tick(0.1f);
    EXPECT_VEC3_NEAR(character->GetTransform().GetPosition() - before, s.moved, 1e-5f);
    // The results are there whoever moves.
    EXPECT_VEC3_NEAR(animator->GetDeltaPosition(), glm::vec3(0.1f, 0.0f, 0.0f), 1e-5f);
    EXPECT_VEC3_NEAR(animator->GetVelocity(), glm::vec3(1.0f, 0.0f, 0.0f), 1e-4f);
    EXPECT_NEAR(YawOf(animator->GetRootRotation()), 90.0f, 1e-3f);
  }
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->calls, 1);
  EXPECT_VEC3_NEAR(handler->seen, glm::vec3(0.1f, 0.0f, 0.0f), 1e-5f);
}

TEST_F(AnimatorTest, ManualEvaluationWritesBonesAndMovesTheRootBeforeReturning) {
  PlayableHandle clip = PlayClip(Walk());
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  animator->SetApplyRootMotion(true);
  clip.SetTime(0.5);
  clip.SetTime(0.5);
  graph.Evaluate(0.0f);  // poses at 0.5 and moves nothing
  EXPECT_NEAR(bones[0]->GetTransform().GetLocalPosition().y, 1.5f, 1e-5f);
  EXPECT_VEC3_NEAR(character->GetTransform().GetPosition(), glm::vec3(0.0f), 1e-7f);
  graph.Evaluate(0.25f);
  EXPECT_NEAR(bones[0]->GetTransform().GetLocalPosition().y, 1.75f, 1e-5f);
  EXPECT_VEC3_NEAR(character->GetTransform().GetPosition(), glm::vec3(0.0f, 0.0f, 0.25f), 1e-5f);
  // Bones are found by path below the animator.
  EXPECT_EQ(animator->GetBoneTransform(engine::HumanBodyBones::Head), &bones[2]->GetTransform());
  EXPECT_EQ(animator->GetBoneTransform(engine::HumanBodyBones::LeftFoot), nullptr);
}

TEST_F(AnimatorTest, RegistersWithTheComponentRegistryAndClonesSettings) {
  engine::RegisterAnimationComponents();
  EXPECT_TRUE(engine::ComponentRegistry::Has("Animator"));
  animator->SetApplyRootMotion(true);
  animator->SetUpdateMode(engine::EAnimatorUpdateMode::AnimatePhysics);
  animator->SetSpeed(1.5f);
  engine::GameObject& copy = world.Instantiate(*character);
  Animator* copied = copy.GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->GetApplyRootMotion());
  EXPECT_EQ(copied->GetUpdateMode(), engine::EAnimatorUpdateMode::AnimatePhysics);
  EXPECT_FLOAT_EQ(copied->GetSpeed(), 1.5f);
  EXPECT_EQ(copied->GetAvatar(), &avatar);
  // The copy finds its own bones.
  EXPECT_TRUE(copied->GetBoneTransform(engine::HumanBodyBones::Head)->IsChildOf(copy.GetTransform()));
}

// Compares the head's stream position with its scene position (last frame's written bone).
struct SceneProbeJob {
  engine::TransformSceneHandle scene;
  engine::TransformStreamHandle stream{2};
  glm::vec3 scenePosition{0.0f};
  glm::vec3 streamPosition{0.0f};
  void ProcessRootMotion(engine::AnimationStream&) {}
  void ProcessAnimation(engine::AnimationStream& s) {
    scenePosition = scene.GetPosition(s);
    streamPosition = stream.GetPosition(s);
  }
};

TEST_F(AnimatorTest, StreamAndSceneHandlesShareCharacterSpace) {
  character->GetTransform().SetPositionAndRotation({2.0f, 0.0f, 3.0f}, Yaw(45.0f));
  graph = engine::PlayableGraph::Create("job");
  SceneProbeJob job;
  job.scene = animator->BindSceneTransform(bones[2]->GetTransform());
  job.stream = animator->BindStreamTransform(bones[2]->GetTransform());
  EXPECT_EQ(job.stream.bone, 2);
  // Only the animator's own bones bind as stream handles.
  EXPECT_EQ(animator->BindStreamTransform(character->GetTransform()).bone, -1);
  PlayableHandle node = graph.CreateAnimationJob(job, 0);
  graph.CreateAnimationOutput("Animation", animator).SetSourcePlayable(node);
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  graph.Evaluate(0.0f);
  graph.Evaluate(0.0f);
  const SceneProbeJob* data = node.GetJobData<SceneProbeJob>();
  EXPECT_VEC3_NEAR(data->streamPosition, glm::vec3(0.0f, 1.7f, 0.0f), 1e-5f);
  EXPECT_VEC3_NEAR(data->scenePosition, data->streamPosition, 1e-5f);
}

TEST(StringToHash, IsStableAcrossRuns) {
  struct Case {
    const char* name;
    int hash;
  } cases[] = {
      {"", -2128831035},          {"Idle", 1168775091}, {"Walk", 583849776}, {"Base Layer.Idle", -853148385},
      {"Locomotion", 1989750836},
  };
  for (const Case& c : cases) EXPECT_EQ(Animator::StringToHash(c.name), c.hash) << c.name;
}

TEST_F(AnimatorTest, ControllerPlaysAndCrossFadesStates) {
  ClipDesc idle;  // 2 s, spine at 0
  idle.length = 2.0f;
  idle.loop = true;
  ClipDesc walk = Walk();  // 1 s
  walk.spineYawFrom = walk.spineYawTo = 90.0f;
  clips.push_back(MakeClip(idle));
  clips.push_back(MakeClip(walk));
  engine::AnimatorController controller("Controller");
  engine::AnimatorControllerLayer layer;
  layer.states = {{"Idle", clips[0].get(), 1.0f}, {"Walk", clips[1].get(), 2.0f}};
  controller.AddLayer(layer);
  animator->SetController(&controller);
  ASSERT_TRUE(animator->GetPlayableGraph().IsValid());
  EXPECT_EQ(animator->GetPlayableGraph().GetName(), "Character");
  EXPECT_EQ(animator->GetLayerCount(), 1);

  world.Tick(0.5f);
  engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(current.shortNameHash, Animator::StringToHash("Idle"));
  EXPECT_EQ(current.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
  EXPECT_TRUE(current.IsName("Idle"));
  EXPECT_NEAR(current.normalizedTime, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(current.length, 2.0f);
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  EXPECT_FALSE(animator->IsInTransition(0));

  ASSERT_TRUE(animator->CrossFade("Walk", 0.2f));
  EXPECT_FALSE(animator->CrossFade("Run", 0.2f));  // no such state
  world.Tick(0.1f);
  const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
  EXPECT_EQ(next.shortNameHash, Animator::StringToHash("Walk"));
  EXPECT_NEAR(next.normalizedTime, 0.2f, 1e-5f);  // speed 2
  EXPECT_TRUE(animator->IsInTransition(0));
  // Half way: the spine is half way between 0 and 90 degrees.
  EXPECT_NEAR(YawOf(bones[1]->GetTransform().GetLocalRotation()), 45.0f, 1e-2f);

  world.Tick(0.1f);
  current = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(current.shortNameHash, Animator::StringToHash("Walk"));
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  EXPECT_NEAR(YawOf(bones[1]->GetTransform().GetLocalRotation()), 90.0f, 1e-2f);

  ASSERT_TRUE(animator->Play("Idle", 0, 0.5f));
  world.Tick(0.0f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);

  // A graph bound to the animator takes over; destroying it hands back to the controller graph.
  PlayableHandle clip = PlayClip(Walk());
  EXPECT_EQ(animator->GetPlayableGraph(), graph);
  EXPECT_EQ(animator->GetLayerCount(), 0);
  world.Tick(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.1, 1e-6);
  graph.Destroy();
  EXPECT_EQ(animator->GetLayerCount(), 1);
}

// ---- IK pass on the synthetic humanoid --------------------------------------------------------------

class IKProbe : public engine::Component {
 public:
  glm::vec3 footOffset{0.0f};
  float footWeight = 0.0f;
  glm::vec3 readKnee{0.0f};
  glm::vec3 readFoot{0.0f};
  glm::vec3 readBody{0.0f};
  glm::vec3 goal{0.0f};
  bool spineOverride = false;
  bool spineOffset = false;  // "offset x current local rotation", read from the bone transform
  glm::vec3 readFootBone{0.0f};
  int calls = 0;
  static inline int s_allCalls = 0;  // outlives probes destroyed with their character
  int lastLayer = -1;
  void OnAnimatorIK(int layer) override {
    ++calls;
    ++s_allCalls;
    lastLayer = layer;
    Animator* a = GetComponent<Animator>();
    readKnee = a->GetIKHintPosition(engine::AvatarIKHint::LeftKnee);
    readFoot = a->GetIKPosition(engine::AvatarIKGoal::LeftFoot);
    readBody = a->GetBodyPosition();
    // Read, offset, write back: must not accumulate from frame to frame.
    a->SetIKHintPosition(engine::AvatarIKHint::LeftKnee, readKnee + glm::vec3(0.0f, 0.1f, 0.0f));
    a->SetBodyPosition(readBody + glm::vec3(0.0f, -0.05f, 0.0f));
    goal = readFoot + footOffset;
    a->SetIKPosition(engine::AvatarIKGoal::LeftFoot, goal);
    a->SetIKPositionWeight(engine::AvatarIKGoal::LeftFoot, footWeight);
    if (spineOverride) a->SetBoneLocalRotation(engine::HumanBodyBones::Spine, Yaw(30.0f));
    readFootBone = a->GetBoneTransform(engine::HumanBodyBones::LeftFoot)->GetPosition();
    if (spineOffset) {
      const engine::Transform* spine = a->GetBoneTransform(engine::HumanBodyBones::Spine);
      a->SetBoneLocalRotation(engine::HumanBodyBones::Spine, Yaw(30.0f) * spine->GetLocalRotation());
    }
  }
};

class HumanoidIKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    character = &world.CreateGameObject("Character");
    character->GetTransform().SetPosition({2.0f, 0.0f, 1.0f});
    bones = engine::BuildSkeletonHierarchy(world, avatar.GetSkeleton(), &character->GetTransform());
    animator = character->AddComponent<Animator>();
    animator->SetAvatar(&avatar);
    probe = character->AddComponent<IKProbe>();
    graph = engine::PlayableGraph::Create("ik");
    // No clip: the graph plays the bind pose.
    engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", animator);
    output.SetSourcePlayable(graph.CreateMixer(0));
    graph.Play();
  }
  void TearDown() override { graph.Destroy(); }
  glm::vec3 BoneWorld(engine::HumanBodyBones bone) { return animator->GetBoneTransform(bone)->GetPosition(); }

  engine::World world;
  engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  engine::GameObject* character = nullptr;
  std::vector<engine::GameObject*> bones;
  Animator* animator = nullptr;
  IKProbe* probe = nullptr;
  engine::PlayableGraph graph;
};

TEST_F(HumanoidIKTest, GettersReturnTheAnimatedPoseEveryPass) {
  world.Tick(0.02f);
  const glm::vec3 knee = probe->readKnee;
  const glm::vec3 body = probe->readBody;
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_EQ(probe->calls, 3);
  EXPECT_EQ(probe->lastLayer, 0);
  EXPECT_VEC3_NEAR(probe->readKnee, knee, 1e-6f);
  EXPECT_VEC3_NEAR(probe->readBody, body, 1e-6f);
  // The body write moved the hips (and everything below) for this frame's output.
  EXPECT_NEAR(BoneWorld(engine::HumanBodyBones::Hips).y, body.y - 0.05f, 1e-5f);
  // Hints are world positions of the animated knees.
  EXPECT_NEAR(
      knee.x,
      2.0f + avatar.GetSkeleton().GetBone(avatar.GetBoneIndex(engine::HumanBodyBones::LeftUpperLeg)).localPosition.x,
      1e-5f);
}

TEST_F(HumanoidIKTest, FootReachesItsGoalByWeight) {
  probe->footOffset = {0.05f, 0.2f, 0.15f};  // reachable: lift and step forward
  probe->footWeight = 1.0f;
  world.Tick(0.02f);
  EXPECT_VEC3_NEAR(BoneWorld(engine::HumanBodyBones::LeftFoot), probe->goal, 1e-4f);
  // The knee bends forward (the legs are straight in the bind pose).
  const glm::vec3 knee = BoneWorld(engine::HumanBodyBones::LeftLowerLeg);
  const glm::vec3 hip = BoneWorld(engine::HumanBodyBones::LeftUpperLeg);
  EXPECT_GT(knee.z - (hip.z + probe->goal.z) * 0.5f, 0.0f);

  // Half weight: half way from the foot as the lowered body left it to the goal.
  probe->footWeight = 0.5f;
  world.Tick(0.02f);
  const glm::vec3 lowered = probe->readFoot - glm::vec3(0.0f, 0.05f, 0.0f);
  EXPECT_VEC3_NEAR(BoneWorld(engine::HumanBodyBones::LeftFoot), glm::mix(lowered, probe->goal, 0.5f), 1e-4f);
  // The right foot has no goal and stays where it was animated (with the lowered body).
  EXPECT_NEAR(BoneWorld(engine::HumanBodyBones::RightFoot).y, probe->readFoot.y - 0.05f, 1e-4f);
}

TEST_F(HumanoidIKTest, ScaledCharacterGoalsAreTheBonesWorldPositions) {
  character->GetTransform().SetLocalScale(glm::vec3(2.0f));
  probe->footOffset = {0.1f, 0.4f, 0.3f};  // the reachable step above, at twice the size
  probe->footWeight = 1.0f;
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_VEC3_NEAR(probe->readFoot, probe->readFootBone, 1e-5f);
  EXPECT_VEC3_NEAR(BoneWorld(engine::HumanBodyBones::LeftFoot), probe->goal, 1e-4f);
}

TEST_F(HumanoidIKTest, UnreachableGoalStretchesTheLegTowardIt) {
  probe->footOffset = {0.0f, -1.0f, 0.0f};
  probe->footWeight = 1.0f;
  world.Tick(0.02f);
  const auto& d = engine::GetSyntheticHumanoidDimensions();
  const glm::vec3 hip = BoneWorld(engine::HumanBodyBones::LeftUpperLeg);
  const glm::vec3 foot = BoneWorld(engine::HumanBodyBones::LeftFoot);
  EXPECT_NEAR(glm::length(foot - hip), d.upperLeg + d.lowerLeg, 1e-4f);
  EXPECT_NEAR(foot.x, hip.x, 1e-4f);
  EXPECT_NEAR(foot.z, hip.z, 1e-4f);
}

TEST_F(HumanoidIKTest, BoneTransformsShowTheAnimatedPoseDuringThePass) {
  // Each pass lowers the body and turns the spine from what the bones show: with last frame's
  // result still on the bones, both would pile up frame after frame.
  probe->spineOffset = true;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    world.Tick(0.02f);
    EXPECT_VEC3_NEAR(probe->readFootBone, probe->readFoot, 1e-5f);
    EXPECT_NEAR(YawOf(animator->GetBoneTransform(engine::HumanBodyBones::Spine)->GetLocalRotation()), 30.0f, 1e-3f);
    // After the pass the bones carry its result.
    EXPECT_NEAR(BoneWorld(engine::HumanBodyBones::Hips).y, probe->readBody.y - 0.05f, 1e-5f);
  }
}

// Destroys the character from inside the root-motion pass.
class DestroyingMoveHandler : public engine::Component {
 public:
  void OnAnimatorMove() override { GetWorld()->DestroyImmediate(GetGameObject()); }
};

TEST_F(HumanoidIKTest, CharacterDestroyedInOnAnimatorMoveEndsThePassSafely) {
  character->AddComponent<DestroyingMoveHandler>();
  engine::Handle<Animator> handle(animator);
  const int ikCallsBefore = IKProbe::s_allCalls;
  world.Tick(0.02f);
  EXPECT_TRUE(handle.IsNull());
  EXPECT_EQ(IKProbe::s_allCalls, ikCallsBefore);  // no IK pass on a destroyed character
  world.Tick(0.02f);
  EXPECT_TRUE(graph.IsValid());
  EXPECT_EQ(graph.GetOutput(0).GetTarget(), nullptr);
}

TEST_F(HumanoidIKTest, IKLayersAreThoseOfThePlayedControllerNode) {
  // The animator has no controller of its own; the graph it plays runs one whose second layer has
  // the IK pass on: OnAnimatorIK(1) once per pass, and no call for layer 0.
  engine::AnimatorController controller("Controller");
  controller.AddLayer(engine::AnimatorControllerLayer{});
  engine::AnimatorControllerLayer upper;
  upper.name = "Upper";
  upper.ikPass = true;
  controller.AddLayer(upper);
  graph.Destroy();
  graph = engine::PlayableGraph::Create("controller");
  graph.CreateAnimationOutput("Animation", animator).SetSourcePlayable(graph.CreateAnimatorController(&controller));
  graph.Play();
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_EQ(probe->calls, 2);
  EXPECT_EQ(probe->lastLayer, 1);
  graph.Destroy();
}

TEST_F(HumanoidIKTest, BoneLocalRotationOverridesApplyAfterTheSolve) {
  probe->spineOverride = true;
  world.Tick(0.02f);
  EXPECT_NEAR(YawOf(animator->GetBoneTransform(engine::HumanBodyBones::Spine)->GetLocalRotation()), 30.0f, 1e-3f);
  probe->spineOverride = false;
  world.Tick(0.02f);
  EXPECT_NEAR(YawOf(animator->GetBoneTransform(engine::HumanBodyBones::Spine)->GetLocalRotation()), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace graph_test
