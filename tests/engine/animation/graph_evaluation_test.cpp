// Graph-level sampling, blending, time and root-motion rules against hand-computed poses.

#include <cmath>

#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"
#include "tests/engine/animation/graph_fixture.h"

namespace graph_test {
namespace {

using engine::PlayableHandle;

TEST_F(GraphTest, ClipNodeSamplesAtItsTimeHoldingOrWrapping) {
  // Hips z goes 0 -> 2 over 1 s; the spine turns 0 -> 90 degrees.
  ClipDesc desc;
  desc.hipsTo = {0.0f, 1.0f, 2.0f};
  desc.spineYawTo = 90.0f;
  struct Case {
    bool loop;
    double time;
    float z;
    float yaw;
  } cases[] = {
      {false, 0.0, 0.0f, 0.0f},   {false, 0.25, 0.5f, 22.5f},
      {false, 1.0, 2.0f, 90.0f},  {false, 1.5, 2.0f, 90.0f},  // holds the last frame
      {false, -0.5, 0.0f, 0.0f},  {true, 1.25, 0.5f, 22.5f},  // wraps
      {true, -0.25, 1.5f, 67.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " time " << c.time);
    desc.loop = c.loop;
    PlayableHandle node = graph.CreateClip(AddClip(desc));
    output.SetSourcePlayable(node);
    node.SetTime(c.time);
    node.SetTime(c.time);
    graph.Evaluate(0.0f);
    EXPECT_NEAR(Bone(0).position.z, c.z, 1e-5f);
    EXPECT_NEAR(YawOf(Bone(1).rotation), c.yaw, 1e-3f);
    // Unanimated bones keep the bind pose.
    EXPECT_VEC3_NEAR(Bone(2).position, glm::vec3(0.0f, 0.5f, 0.0f), 1e-6f);
    node.Destroy();
  }
}

TEST_F(GraphTest, MixerBlendsPosesAndRootByWeight) {
  ClipDesc a;  // hips at x = 0, spine 0 degrees, root +z 1 m/s
  a.length = 1.0f;
  a.loop = true;
  a.rootTo = {0.0f, 0.0f, 1.0f};
  ClipDesc b = a;  // hips at x = 1, spine 90 degrees, root +x 1 m/s
  b.hipsFrom = b.hipsTo = {1.0f, 1.0f, 0.0f};
  b.spineYawFrom = b.spineYawTo = 90.0f;
  b.rootTo = {1.0f, 0.0f, 0.0f};
  struct Case {
    bool normalise;
    float wa, wb;
    float x;         // hips x
    float yaw;       // spine yaw
    float hipsY;     // bind y is 1 for every input, so it stays 1 unless weights scale it
    glm::vec3 root;  // over 0.1 s
  } cases[] = {
      {true, 0.25f, 0.75f, 0.75f, 71.565f, 1.0f, {0.075f, 0.0f, 0.025f}},
      {true, 1.0f, 1.0f, 0.5f, 45.0f, 1.0f, {0.05f, 0.0f, 0.05f}},  // divided by the sum
      {false, 0.5f, 0.5f, 0.5f, 45.0f, 1.0f, {0.05f, 0.0f, 0.05f}},
      // Non-normalising with weights below 1: the rest goes to the bind pose and to no motion.
      {false, 0.25f, 0.25f, 0.25f, 0.0f, 1.0f, {0.025f, 0.0f, 0.025f}},
      {false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weights " << c.wa << " " << c.wb << " normalise " << c.normalise);
    PlayableHandle mixer = graph.CreateMixer(2, c.normalise);
    mixer.ConnectInput(0, graph.CreateClip(AddClip(a)), c.wa);
    mixer.ConnectInput(1, graph.CreateClip(AddClip(b)), c.wb);
    output.SetSourcePlayable(mixer);
    graph.Evaluate(0.1f);
    EXPECT_NEAR(Bone(0).position.x, c.x, 1e-5f);
    EXPECT_NEAR(Bone(0).position.y, c.hipsY, 1e-5f);
    if (c.wa == 0.25f && c.wb == 0.25f) {
      // nlerp of (0.25 * 0deg + 0.25 * 90deg + 0.5 * bind 0deg): yaw atan of the summed halves.
      const glm::quat q = glm::normalize(0.75f * Yaw(0.0f) + 0.25f * Yaw(90.0f));
      EXPECT_NEAR(YawOf(Bone(1).rotation), YawOf(q), 1e-3f);
    } else if (c.wa == 0.25f) {
      const glm::quat q = glm::normalize(0.25f * Yaw(0.0f) + 0.75f * Yaw(90.0f));
      EXPECT_NEAR(YawOf(Bone(1).rotation), YawOf(q), 1e-3f);
    } else {
      EXPECT_NEAR(YawOf(Bone(1).rotation), c.yaw, 1e-3f);
    }
    EXPECT_VEC3_NEAR(output.GetRootMotion().position, c.root, 1e-5f);
    mixer.DestroyRecursive();
  }
}

TEST_F(GraphTest, MixerAlignsQuaternionSigns) {
  // The same 90 degree rotation stored as q and -q blends with 0 degrees to exactly 45 degrees.
  ClipDesc a;
  ClipDesc b;
  b.spineYawFrom = b.spineYawTo = 90.0f;
  engine::AnimationClip* clipB = AddClip(b);
  for (auto& q : clipB->Tracks()[1].rotations) q = -q;
  PlayableHandle mixer = graph.CreateMixer(2, true);
  mixer.ConnectInput(0, graph.CreateClip(AddClip(a)), 0.5f);
  mixer.ConnectInput(1, graph.CreateClip(clipB), 0.5f);
  output.SetSourcePlayable(mixer);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(YawOf(Bone(1).rotation), 45.0f, 1e-3f);
  EXPECT_NEAR(glm::length(Bone(1).rotation), 1.0f, 1e-5f);
}

TEST_F(GraphTest, TimeAdvancesBySpeedWhileUnpaused) {
  ClipDesc desc;
  PlayableHandle mixer = graph.CreateMixer(1, true);
  PlayableHandle clip = graph.CreateClip(AddClip(desc));
  mixer.ConnectInput(0, clip, 1.0f);
  output.SetSourcePlayable(mixer);
  clip.SetSpeed(2.0);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.2, 1e-6);
  // Weight-0 inputs stay connected and keep advancing.
  mixer.SetInputWeight(0, 0.0f);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.4, 1e-6);
  // A paused mixer stops its inputs too.
  mixer.Pause();
  graph.Evaluate(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.4, 1e-6);
  EXPECT_NEAR(mixer.GetTime(), 0.1 * 2, 1e-6);
  mixer.Play();
  // Speed multiplies down the tree.
  mixer.SetSpeed(0.5);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.5, 1e-6);
  clip.Pause();
  graph.Evaluate(0.1f);
  EXPECT_NEAR(clip.GetTime(), 0.5, 1e-6);
  EXPECT_TRUE(clip.IsPaused());
}

TEST_F(GraphTest, JumpAndEvaluateZeroMoveNothing) {
  ClipDesc desc;
  desc.length = 2.0f;
  desc.rootTo = {0.0f, 0.0f, 2.0f};  // 1 m/s forward
  desc.hipsTo = {0.0f, 1.0f, 4.0f};
  PlayableHandle clip = graph.CreateClip(AddClip(desc));
  output.SetSourcePlayable(clip);

  // A fresh node: one set is already a jump; Evaluate(0) poses there with no root delta.
  clip.SetTime(1.0);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(Bone(0).position.z, 2.0f, 1e-5f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f), 1e-7f);

  graph.Evaluate(0.5f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f, 0.0f, 0.5f), 1e-5f);
  EXPECT_NEAR(clip.GetPreviousTime(), 1.0, 1e-6);

  // Set twice in a row: a jump (no sweep from 1.5 to 0.25).
  clip.SetTime(0.25);
  EXPECT_NEAR(clip.GetPreviousTime(), 1.5, 1e-6);
  clip.SetTime(0.25);
  EXPECT_NEAR(clip.GetPreviousTime(), 0.25, 1e-6);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(Bone(0).position.z, 0.5f, 1e-5f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f), 1e-7f);
  graph.Evaluate(0.25f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f, 0.0f, 0.25f), 1e-5f);

  // Set once on an evaluated node: the next evaluation sweeps from the old time (0.5 -> 1.5).
  clip.SetTime(1.5);
  graph.Evaluate(0.0f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f, 0.0f, 1.0f), 1e-5f);
  // And Evaluate(0) with nothing set moves nothing.
  graph.Evaluate(0.0f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f), 1e-7f);
}

TEST_F(GraphTest, LoopingClipWrapsWithContinuousRootMotion) {
  // 1 s loop that walks 1 m along its own forward while turning 90 degrees left.
  ClipDesc desc;
  desc.loop = true;
  desc.rootTo = {0.0f, 0.0f, 1.0f};
  desc.rootYawTo = 90.0f;
  engine::AnimationClip* clip = AddClip(desc);

  // Integrate small steps across several wraps and compare with single larger steps.
  auto integrate = [&](float step, int steps) {
    PlayableHandle node = graph.CreateClip(clip);
    output.SetSourcePlayable(node);
    node.SetTime(0.8);
    node.SetTime(0.8);
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < steps; ++i) {
      graph.Evaluate(step);
      const engine::RootMotionDelta d = output.GetRootMotion();
      position += rotation * d.position;
      rotation = glm::normalize(rotation * d.rotation);
    }
    node.Destroy();
    return std::pair(position, rotation);
  };
  const auto fine = integrate(0.05f, 50);  // 2.5 s: crosses the loop end three times
  const auto coarse = integrate(0.5f, 5);
  const auto single = integrate(2.5f, 1);  // one sweep over several loops
  EXPECT_VEC3_NEAR(fine.first, coarse.first, 1e-4f);
  EXPECT_VEC3_NEAR(fine.first, single.first, 1e-4f);
  EXPECT_NEAR(YawOf(fine.second), YawOf(single.second), 1e-2f);
  // 2.5 loops of 90 degrees each: 225 degrees, i.e. -135.
  EXPECT_NEAR(YawOf(single.second), -135.0f, 1e-2f);

  // Exactly across one wrap: 0.9 -> 1.1, the turn continues (18 degrees over 0.2 s).
  PlayableHandle node = graph.CreateClip(clip);
  output.SetSourcePlayable(node);
  node.SetTime(0.9);
  node.SetTime(0.9);
  graph.Evaluate(0.2f);
  const engine::RootMotionDelta d = output.GetRootMotion();
  // Within a loop the root runs straight along the clip's z while turning; past the end the next loop
  // starts from the end pose, turned 90 degrees: (0, 0, 0.9) -> (0, 0, 1) + Yaw90 * (0, 0, 0.1).
  EXPECT_VEC3_NEAR(d.position, glm::conjugate(Yaw(81.0f)) * glm::vec3(0.1f, 0.0f, 0.1f), 1e-5f);
  EXPECT_NEAR(YawOf(d.rotation), 18.0f, 1e-3f);
}

TEST_F(GraphTest, NonLoopingClipHoldsLastFrameAndStopsMoving) {
  ClipDesc desc;
  desc.rootTo = {0.0f, 0.0f, 1.0f};
  desc.hipsTo = {0.0f, 1.0f, 1.0f};
  PlayableHandle node = graph.CreateClip(AddClip(desc));
  output.SetSourcePlayable(node);
  node.SetTime(0.9);
  node.SetTime(0.9);
  graph.Evaluate(0.3f);  // only 0.1 s of motion is left
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f, 0.0f, 0.1f), 1e-5f);
  EXPECT_NEAR(Bone(0).position.z, 1.0f, 1e-5f);
  graph.Evaluate(0.3f);
  EXPECT_VEC3_NEAR(output.GetRootMotion().position, glm::vec3(0.0f), 1e-7f);
  EXPECT_NEAR(Bone(0).position.z, 1.0f, 1e-5f);
  EXPECT_NEAR(node.GetTime(), 1.5, 1e-6);
}

TEST_F(GraphTest, LayerMixerMasksAndAdds) {
  ClipDesc base;  // spine 10 degrees, hips at z 0
  base.spineYawFrom = base.spineYawTo = 10.0f;
  base.rootTo = {0.0f, 0.0f, 1.0f};
  ClipDesc upper;  // spine 30 degrees, hips at z 3
  upper.spineYawFrom = upper.spineYawTo = 30.0f;
  upper.hipsFrom = upper.hipsTo = {0.0f, 1.0f, 3.0f};
  upper.rootTo = {1.0f, 0.0f, 0.0f};

  engine::AvatarMask spineOnly("spine only");
  for (int p = 0; p < static_cast<int>(engine::AvatarMaskBodyPart::LastBodyPart); ++p)
    spineOnly.SetHumanoidBodyPartActive(static_cast<engine::AvatarMaskBodyPart>(p), false);
  // The spine and the hips are both "Body"; use a transform path to single out the spine.
  spineOnly.AddTransformPath("Hips/Spine", true);

  struct Case {
    const char* name;
    bool additive;
    bool masked;
    float weight;
    float hipsZ;
    float spineYaw;
    float rootX;  // root motion x over 0.1 s
  } cases[] = {
      {"override, no mask", false, false, 1.0f, 3.0f, 30.0f, 0.1f},
      {"override, half", false, false, 0.5f, 1.5f, 20.0f, 0.05f},
      {"additive, no mask", true, false, 1.0f, 3.0f, 40.0f, 0.0f},  // hips: 0 + (3 - bind 0)
      {"additive, half", true, false, 0.5f, 1.5f, 25.0f, 0.0f},
      {"override, masked", false, true, 1.0f, 0.0f, 30.0f, 0.0f},  // root part off: base root motion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayableHandle layers = graph.CreateLayerMixer(2);
    layers.ConnectInput(0, graph.CreateClip(AddClip(base)), 1.0f);
    layers.ConnectInput(1, graph.CreateClip(AddClip(upper)), c.weight);
    layers.SetLayerAdditive(1, c.additive);
    EXPECT_EQ(layers.IsLayerAdditive(1), c.additive);
    layers.SetLayerMaskFromAvatarMask(1, c.masked ? &spineOnly : nullptr);
    output.SetSourcePlayable(layers);
    graph.Evaluate(0.1f);
    EXPECT_NEAR(Bone(0).position.z, c.hipsZ, 1e-5f);
    EXPECT_NEAR(YawOf(Bone(1).rotation), c.spineYaw, 1e-2f);
    EXPECT_NEAR(output.GetRootMotion().position.x, c.rootX, 1e-5f);
    layers.DestroyRecursive();
  }
}

TEST_F(GraphTest, LayerMaskIsCopiedWhenSet) {
  ClipDesc base;
  ClipDesc upper;
  upper.spineYawFrom = upper.spineYawTo = 30.0f;
  auto mask = std::make_unique<engine::AvatarMask>("mask");
  mask->AddTransformPath("Hips/Spine", false);
  PlayableHandle layers = graph.CreateLayerMixer(2);
  layers.ConnectInput(0, graph.CreateClip(AddClip(base)), 1.0f);
  layers.ConnectInput(1, graph.CreateClip(AddClip(upper)), 1.0f);
  layers.SetLayerMaskFromAvatarMask(1, mask.get());
  mask.reset();  // the layer keeps its copy
  output.SetSourcePlayable(layers);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(YawOf(Bone(1).rotation), 0.0f, 1e-3f);
}

// Creates and connects a clip below itself during its first PrepareFrame.
class GrowingBehaviour : public engine::PlayableBehaviour {
 public:
  engine::AnimationClip* clip = nullptr;
  int prepared = 0;
  float lastDelta = -1.0f;
  void PrepareFrame(PlayableHandle playable, const engine::FrameData& info) override {
    ++prepared;
    lastDelta = info.deltaTime;
    if (playable.GetInput(0).IsValid()) return;
    PlayableHandle node = playable.GetGraph().CreateClip(clip);
    node.SetTime(0.5);
    node.SetTime(0.5);
    playable.ConnectInput(0, node, 1.0f);
  }
};

TEST_F(GraphTest, ScriptNodeMayReshapeTheGraphInPrepareFrame) {
  ClipDesc desc;
  desc.hipsTo = {0.0f, 1.0f, 2.0f};
  PlayableHandle script = graph.CreateScript<GrowingBehaviour>(1);
  script.SetTraversalMode(engine::EPlayableTraversalMode::Passthrough);
  script.GetBehaviour<GrowingBehaviour>()->clip = AddClip(desc);
  output.SetSourcePlayable(script);
  graph.Evaluate(0.1f);
  // The node made in PrepareFrame took part in this evaluation, advanced by the step.
  EXPECT_EQ(script.GetBehaviour<GrowingBehaviour>()->prepared, 1);
  EXPECT_FLOAT_EQ(script.GetBehaviour<GrowingBehaviour>()->lastDelta, 0.1f);
  EXPECT_NEAR(script.GetInput(0).GetTime(), 0.6, 1e-6);
  EXPECT_NEAR(Bone(0).position.z, 1.2f, 1e-5f);
  // Input weight 0 switches the pass-through off (bind pose).
  script.SetInputWeight(0, 0.0f);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(Bone(0).position.z, 0.0f, 1e-6f);
}

TEST_F(GraphTest, DestroyDisconnectsAndInvalidates) {
  engine::LogCapture log;
  ClipDesc desc;
  PlayableHandle mixer = graph.CreateMixer(3, true);
  PlayableHandle a = graph.CreateClip(AddClip(desc));
  PlayableHandle b = graph.CreateClip(AddClip(desc));
  ASSERT_TRUE(mixer.ConnectInput(0, a, 1.0f));
  ASSERT_TRUE(mixer.ConnectInput(2, b, 0.5f));
  EXPECT_EQ(a.GetOutput(), mixer);

  // Connection faults: one error line each, nothing changes.
  const PlayableHandle c = graph.CreateClip(AddClip(desc));
  EXPECT_FALSE(mixer.ConnectInput(0, c, 1.0f));  // port taken
  EXPECT_FALSE(mixer.ConnectInput(1, a, 1.0f));  // a already feeds the mixer
  PlayableHandle top = graph.CreateMixer(1);
  ASSERT_TRUE(top.ConnectInput(0, mixer, 1.0f));
  EXPECT_FALSE(mixer.ConnectInput(1, top, 1.0f));  // cycle
  EXPECT_FALSE(mixer.ConnectInput(7, c, 1.0f));    // port out of range
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"PlayableGraph: input port 0 is already connected",
                                      "PlayableGraph: the source playable's output is already connected",
                                      "PlayableGraph: connecting these playables would make a cycle",
                                      "PlayableGraph: input port 7 is out of range"}));

  // Destroying a node empties the port it fed; the weight stays and the port can be reused.
  a.Destroy();
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(mixer.GetInput(0).IsValid());
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 1.0f);
  EXPECT_TRUE(mixer.ConnectInput(0, c, 1.0f));
  // Operations on a dead handle are harmless.
  a.SetTime(3.0);
  EXPECT_EQ(a.GetTime(), 0.0);
  EXPECT_EQ(a.GetInputCount(), 0);

  // A recycled slot does not revive old handles.
  PlayableHandle d = graph.CreateClip(AddClip(desc));
  EXPECT_TRUE(d.IsValid());
  EXPECT_FALSE(a.IsValid());

  // Recursive destroy takes the subtree; the consumer's port reads empty.
  const int before = graph.GetPlayableCount();
  mixer.DestroyRecursive();
  EXPECT_FALSE(mixer.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_FALSE(c.IsValid());
  EXPECT_FALSE(top.GetInput(0).IsValid());
  EXPECT_EQ(graph.GetPlayableCount(), before - 3);

  graph.Destroy();
  EXPECT_FALSE(graph.IsValid());
  EXPECT_FALSE(top.IsValid());
  EXPECT_FALSE(d.IsValid());
  EXPECT_FALSE(output.IsValid());
}

TEST_F(GraphTest, SetInputCountGrowsAndShrinks) {
  ClipDesc desc;
  PlayableHandle layers = graph.CreateLayerMixer(3);
  PlayableHandle clip = graph.CreateClip(AddClip(desc));
  layers.ConnectInput(2, clip, 1.0f);
  layers.SetInputCount(2);
  EXPECT_EQ(layers.GetInputCount(), 2);
  EXPECT_FALSE(clip.GetOutput().IsValid());
  EXPECT_EQ(layers.AddInput(clip, 0.5f), 2);
  EXPECT_EQ(layers.GetInputCount(), 3);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(2), 0.5f);
}

struct OffsetHeadJob {
  float lift = 0.0f;  // metres added to the head's local height
  int sawInputs = 0;
  float inputHipsZ = 0.0f;
  void ProcessRootMotion(engine::AnimationStream& stream) {
    // Doubles the root motion of this step.
    stream.SetRootDelta(stream.GetRootDeltaPosition() * 2.0f, stream.GetRootDeltaRotation());
  }
  void ProcessAnimation(engine::AnimationStream& stream) {
    sawInputs = stream.GetInputStreamCount();
    const engine::TransformStreamHandle head{2};
    const engine::TransformStreamHandle hips{0};
    if (stream.GetInputStreamCount() > 0 && stream.GetInputStream(0).IsValid())
      inputHipsZ = hips.GetLocalPosition(stream.GetInputStream(0)).z;
    head.SetLocalPosition(stream, head.GetLocalPosition(stream) + glm::vec3(0.0f, lift, 0.0f));
  }
};

TEST_F(GraphTest, AnimationJobProcessesTheStream) {
  ClipDesc desc;
  desc.loop = true;
  desc.hipsFrom = desc.hipsTo = {0.0f, 1.0f, 2.0f};
  desc.rootTo = {0.0f, 0.0f, 1.0f};
  PlayableHandle job = graph.CreateAnimationJob(OffsetHeadJob{0.25f}, 1);
  job.ConnectInput(0, graph.CreateClip(AddClip(desc)), 1.0f);
  output.SetSourcePlayable(job);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(Bone(2).position.y, 0.75f, 1e-6f);
  EXPECT_NEAR(Bone(0).position.z, 2.0f, 1e-6f);
  EXPECT_NEAR(output.GetRootMotion().position.z, 0.2f, 1e-5f);
  EXPECT_EQ(job.GetJobData<OffsetHeadJob>()->sawInputs, 1);

  // Job data is read and written between evaluations.
  OffsetHeadJob data = *job.GetJobData<OffsetHeadJob>();
  data.lift = -0.5f;
  job.SetJobData(data);
  // Not processing inputs: the stream starts at the bind pose; the job still reads its input.
  job.SetProcessInputs(false);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(Bone(2).position.y, 0.0f, 1e-6f);
  EXPECT_NEAR(Bone(0).position.z, 0.0f, 1e-6f);
  EXPECT_NEAR(output.GetRootMotion().position.z, 0.0f, 1e-6f);
  EXPECT_NEAR(job.GetJobData<OffsetHeadJob>()->inputHipsZ, 2.0f, 1e-6f);
  EXPECT_EQ(job.GetJobData<int>(), nullptr);  // wrong type reads null
}

TEST_F(GraphTest, HostileSpeedsAndStepsStayFiniteAndReturn) {
  // A looping walk: huge speeds or steps sweep (capped) whole loops; they must neither stall the
  // evaluation nor leave non-finite times, poses or root motion.
  ClipDesc desc;
  desc.loop = true;
  desc.rootTo = {0.0f, 0.0f, 1.0f};
  desc.rootYawTo = 10.0f;
  desc.hipsTo = {0.0f, 1.0f, 2.0f};
  PlayableHandle clip = graph.CreateClip(AddClip(desc));
  output.SetSourcePlayable(clip);
  struct Case {
    double speed;
    float step;
  } cases[] = {{1e30, 0.1f}, {-1e30, 0.1f}, {1e300, 0.1f}, {1.0, 3.0e38f}, {1e20, 1.0e10f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " step " << c.step);
    clip.SetSpeed(c.speed);
    graph.Evaluate(c.step);
    EXPECT_TRUE(std::isfinite(clip.GetTime()));
    const engine::RootMotionDelta d = output.GetRootMotion();
    EXPECT_TRUE(std::isfinite(d.position.x) && std::isfinite(d.position.y) && std::isfinite(d.position.z));
    EXPECT_NEAR(glm::length(d.rotation), 1.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(Bone(0).position.z));
  }
  // An invalid stream (an empty job input) reads no motion and ignores writes.
  engine::AnimationStream empty;
  empty.SetRootDelta(glm::vec3(1.0f), Yaw(10.0f));
  EXPECT_EQ(empty.GetRootDeltaPosition(), glm::vec3(0.0f));
  EXPECT_EQ(empty.GetRootDeltaRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(GraphTest, OutputWeightBlendsOverBindPose) {
  ClipDesc desc;
  desc.hipsFrom = desc.hipsTo = {0.0f, 1.0f, 2.0f};
  output.SetSourcePlayable(graph.CreateClip(AddClip(desc)));
  output.SetWeight(0.25f);
  graph.Evaluate(0.0f);
  EXPECT_NEAR(Bone(0).position.z, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace graph_test

namespace graph_test {
namespace {

// Misbehaves from inside the evaluation: evaluates again, or destroys its own graph.
class ReentrantBehaviour : public engine::PlayableBehaviour {
 public:
  bool destroyGraph = false;
  int destroyed = 0;
  void PrepareFrame(engine::PlayableHandle playable, const engine::FrameData&) override {
    engine::PlayableGraph graph = playable.GetGraph();
    if (destroyGraph)
      graph.Destroy();
    else
      graph.Evaluate(0.1f);
  }
  void OnPlayableDestroy(engine::PlayableHandle) override { ++destroyed; }
};

TEST_F(GraphTest, ReentrantEvaluateIsRefusedAndDestroyInsidePrepareIsSafe) {
  engine::LogCapture log;
  ClipDesc desc;
  engine::PlayableHandle script = graph.CreateScript<ReentrantBehaviour>(1);
  script.ConnectInput(0, graph.CreateClip(AddClip(desc)), 1.0f);
  output.SetSourcePlayable(script);
  graph.Evaluate(0.1f);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"PlayableGraph: Evaluate was called while the graph \"test\" is being evaluated"});
  EXPECT_NEAR(script.GetInput(0).GetTime(), 0.1, 1e-6);

  auto* behaviour = script.GetBehaviour<ReentrantBehaviour>();
  behaviour->destroyGraph = true;
  graph.Evaluate(0.1f);
  EXPECT_FALSE(graph.IsValid());
  EXPECT_FALSE(script.IsValid());
}

// Destroys its own node, its own subtree or its graph from one chosen callback, then keeps using its
// own members (which must still be alive).
class SelfDestroyingBehaviour : public engine::PlayableBehaviour {
 public:
  enum class When { OnDestroy, OnStop, OnPrepare };
  enum class What { Node, Subtree, Graph };
  When when = When::OnDestroy;
  What what = What::Node;
  int* destroyCalls = nullptr;  // outlives the behaviour
  int calls = 0;

  void PrepareFrame(engine::PlayableHandle playable, const engine::FrameData&) override {
    if (when == When::OnPrepare) Act(playable);
  }
  void OnGraphStop(engine::PlayableHandle playable) override {
    if (when == When::OnStop) Act(playable);
  }
  void OnPlayableDestroy(engine::PlayableHandle playable) override {
    ++*destroyCalls;
    if (when == When::OnDestroy) Act(playable);
  }

 private:
  void Act(engine::PlayableHandle playable) {
    engine::PlayableGraph graph = playable.GetGraph();
    switch (what) {
      case What::Node:
        playable.Destroy();
        break;
      case What::Subtree:
        playable.DestroyRecursive();
        break;
      case What::Graph:
        graph.Destroy();
        break;
    }
    ++calls;
  }
};

TEST_F(GraphTest, CallbacksMayDestroyTheirOwnNodeOrTheGraph) {
  using When = SelfDestroyingBehaviour::When;
  using What = SelfDestroyingBehaviour::What;
  enum class Trigger { DestroyNode, DestroyGraph, Evaluate };
  struct Case {
    const char* name;
    When when;
    What what;
    Trigger trigger;
    bool graphSurvives;
  } cases[] = {
      {"subtree from OnPlayableDestroy", When::OnDestroy, What::Subtree, Trigger::DestroyNode, true},
      {"graph from OnPlayableDestroy of one node", When::OnDestroy, What::Graph, Trigger::DestroyNode, false},
      {"graph from OnPlayableDestroy during graph destroy", When::OnDestroy, What::Graph, Trigger::DestroyGraph, false},
      {"graph from OnGraphStop during graph destroy", When::OnStop, What::Graph, Trigger::DestroyGraph, false},
      {"own node from PrepareFrame", When::OnPrepare, What::Node, Trigger::Evaluate, true},
      {"own subtree from PrepareFrame", When::OnPrepare, What::Subtree, Trigger::Evaluate, true},
  };
  ClipDesc desc;
  desc.hipsFrom = desc.hipsTo = {0.0f, 1.0f, 2.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayableGraph g = engine::PlayableGraph::Create("self");
    engine::PlayableOutput out = g.CreateAnimationOutput("Animation", &avatar);
    int destroyCalls = 0;
    PlayableHandle script = g.CreateScript<SelfDestroyingBehaviour>(1);
    auto* behaviour = script.GetBehaviour<SelfDestroyingBehaviour>();
    behaviour->when = c.when;
    behaviour->what = c.what;
    behaviour->destroyCalls = &destroyCalls;
    script.SetTraversalMode(engine::EPlayableTraversalMode::Passthrough);
    PlayableHandle clip = g.CreateClip(AddClip(desc));
    script.ConnectInput(0, clip, 1.0f);
    out.SetSourcePlayable(script);
    g.Play();
    switch (c.trigger) {
      case Trigger::DestroyNode:
        script.Destroy();
        break;
      case Trigger::DestroyGraph:
        g.Destroy();
        break;
      case Trigger::Evaluate:
        g.Evaluate(0.1f);
        break;
    }
    EXPECT_FALSE(script.IsValid());
    EXPECT_EQ(destroyCalls, 1);
    EXPECT_EQ(g.IsValid(), c.graphSurvives);
    if (c.graphSurvives) {
      EXPECT_EQ(clip.IsValid(), c.what == What::Node);
      // The output lost its source: it poses the bind pose.
      g.Evaluate(0.1f);
      ASSERT_NE(out.GetPose(), nullptr);
      EXPECT_NEAR(out.GetPose()->local[0].position.z, 0.0f, 1e-6f);
      g.Destroy();
    }
  }
}

// Destroys its own node in PrepareFrame and puts a new clip node (created into the freed slot) on
// the port it fed.
class ReplacingBehaviour : public engine::PlayableBehaviour {
 public:
  engine::AnimationClip* clip = nullptr;
  PlayableHandle consumer;
  PlayableHandle* replacement = nullptr;  // outlives the behaviour
  void PrepareFrame(PlayableHandle playable, const engine::FrameData&) override {
    engine::PlayableGraph graph = playable.GetGraph();
    playable.Destroy();
    *replacement = graph.CreateClip(clip);
    consumer.ConnectInput(0, *replacement, 1.0f);
  }
};

TEST_F(GraphTest, NodeCreatedIntoAFreedSlotDuringPrepareIsANewNode) {
  ClipDesc desc;
  desc.hipsTo = {0.0f, 1.0f, 2.0f};
  PlayableHandle mixer = graph.CreateMixer(1);
  PlayableHandle script = graph.CreateScript<ReplacingBehaviour>(0);
  auto* behaviour = script.GetBehaviour<ReplacingBehaviour>();
  behaviour->clip = AddClip(desc);
  behaviour->consumer = mixer;
  PlayableHandle replacement;
  behaviour->replacement = &replacement;
  script.SetSpeed(2.0);
  mixer.ConnectInput(0, script, 1.0f);
  output.SetSourcePlayable(mixer);
  graph.Evaluate(0.1f);
  EXPECT_FALSE(script.IsValid());
  ASSERT_TRUE(replacement.IsValid());
  EXPECT_EQ(mixer.GetInput(0), replacement);
  // Connected above the node that made it, it is posed now but does not advance with the destroyed
  // node's step; from the next evaluation it advances at its own speed.
  EXPECT_EQ(replacement.GetTime(), 0.0);
  EXPECT_NEAR(Bone(0).position.z, 0.0f, 1e-6f);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(replacement.GetTime(), 0.1, 1e-6);
  EXPECT_NEAR(Bone(0).position.z, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace graph_test
