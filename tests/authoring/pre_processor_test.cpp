// The pre-processor on short clips whose root motion is known in closed form: pose contents against
// the clips' own root curves and the model's bind pose, records, events, idle sets, foot-step
// tracks, sequencing, the warnings, and the inputs that used to hang or misplace data.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/modules/animation_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "authoring/tracks/float_tag_track.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeRootClip;
using Zuv::ETags;

constexpr float kPos = 1e-4f;  // metres
constexpr float kVel = 1e-3f;  // metres per second

// A pre-process asset on the synthetic humanoid with one matched joint (the left foot) and the
// sources the test adds; run() pre-processes it.
struct Rig {
  // First member, so it is destroyed last: data is handed a bare pointer to this model and must
  // not outlive it.
  std::unique_ptr<engine::AvatarAsset> model = AuthoringTest::MakeModel();
  ZuvPreProcessData data{"Setup"};
  // This list and the three below own their objects through unique_ptr, so the pointers and
  // references given out by Clip and Composite stay valid when a later call makes a vector grow.
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  std::vector<std::unique_ptr<ZuvAnimationClipComposite>> composites;
  std::vector<std::unique_ptr<ZuvAnimationIdleSet>> idleSets;
  std::vector<std::unique_ptr<Zuv::ZuvBlendSpace>> blendSpaces;
  // Owns what Run returns a reference to; a second Run on the same Rig replaces it and leaves the
  // earlier reference dangling.
  std::unique_ptr<Zuv::ZuvAnimData> result;
  std::vector<std::string> problems;

  // Takes the trajectory times in seconds relative to a pose, where negative means the past. The
  // fields are assigned after OnEnable, so the test's values are the ones that stand when Run is
  // called.
  explicit Rig(std::vector<float> times) {
    data.OnEnable();
    data.SetPrefab(model.get());
    data.m_trajectoryTimes = std::move(times);
    engine::Avatar avatar;
    model->GetAvatar(avatar);
    PoseJoint foot;
    foot.BoneId = static_cast<int>(engine::HumanBodyBones::LeftFoot);
    foot.BoneName = avatar.GetSkeleton().GetPath(avatar.GetBoneIndex(engine::HumanBodyBones::LeftFoot));
    // Replaces the whole list, so the left foot is joint 0 and the tests read it as JointsData[0].
    data.m_poseJoints = {foot};
  }

  // Adds a clip whose root moves at speed metres per second and turns at turn degrees per second,
  // so 90 gives 18 degrees after 0.2 s. The loop flag goes on the clip itself; a composite has its
  // own Looping, which the caller sets separately.
  engine::AnimationClip* Clip(const std::string& name, float length, float speed, float turn = 0.0f,
                              bool loop = false) {
    clips.push_back(MakeRootClip(name, length, speed, turn));
    clips.back()->SetLooping(loop);
    return clips.back().get();
  }
  // Wraps a clip in a composite and registers it with data. The order of calls matters to tests
  // that read AnimId: the first composite of plain clips gets record 0, the second record 1.
  // Changes a test makes to the returned reference come after ValidateBaseData and are not
  // validated again here.
  ZuvAnimationClipComposite& Composite(engine::AnimationClip* primary) {
    composites.push_back(std::make_unique<ZuvAnimationClipComposite>(primary->GetName()));
    ZuvAnimationClipComposite& c = *composites.back();
    c.PrimaryClip = primary;
    // Off by default in these tests, so trajectory points beyond a clip's ends are held there; a
    // test that wants extrapolation turns it on afterwards.
    c.ExtrapolateTrajectory = false;
    c.ValidateBaseData();
    // The category is made on the first call and shared by later ones; without it front() on the
    // next line would have no element to return.
    if (data.m_compositeCategories.empty()) data.m_compositeCategories.emplace_back("Composite Category");
    data.m_compositeCategories.front().Composites.emplace_back(&c);
    return c;
  }
  // Pre-processes the sources added so far and checks the result with its own Validate. It uses
  // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  Zuv::ZuvAnimData& Run() {
    result = data.PreProcessAnimationDataRuntime(&problems);
    EXPECT_TRUE(result) << (problems.empty() ? "" : problems.front());
    // After a failure an empty result stands in, so the reference returned is still valid and the
    // test goes on to fail on its own checks instead of dereferencing null.
    if (!result) result = std::make_unique<Zuv::ZuvAnimData>();
    std::string error;
    EXPECT_TRUE(result->Validate(&error)) << error;
    return *result;
  }
};

// The root at time b seen from the root at time a, from the clip's own root curve.
glm::vec3 RootSeenFrom(const engine::AnimationClip& clip, float a, float b) {
  const engine::RootSample from = clip.GetRootMotion(a);
  const engine::RootSample to = clip.GetRootMotion(b);
  // The offset is taken in the clip's space and then turned into the frame of the earlier root.
  // For a straight walk at 1.5 m/s, a = 0.2 and b = 0.4 give (0, 0, 0.3). Times are not clamped
  // here, so the caller keeps them within the clip.
  return glm::inverse(from.rotation) * (to.position - from.position);
}

// Model-space position of a bone in the bind pose.
glm::vec3 BindPosition(const engine::Avatar& avatar, engine::HumanBodyBones bone) {
  const engine::Skeleton& skeleton = avatar.GetSkeleton();
  int i = avatar.GetBoneIndex(bone);
  // Starts at the bone's own origin, so the first pass yields its localPosition and each later
  // pass carries the point into the next parent's space.
  glm::vec3 position(0.0f);
  while (i >= 0) {
    const engine::Bone& b = skeleton.GetBone(i);
    // Scale, then rotation, then translation: changing this order would move the result for a bone
    // that is scaled or rotated.
    position = b.localPosition + b.localRotation * (b.localScale * position);
    // A negative parent index ends the climb at the root. A negative index from GetBoneIndex would
    // skip the loop and return the origin.
    i = b.parent;
  }
  return position;
}

// Compares component by component, so a failure names the axis that is off; the label tells which
// pose or row of a loop it came from.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const std::string& label) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << label;
}

// Finds a pose by its time within its source, not by source. With several sources of one kind it
// returns the first match in Poses order, so tests with two clips must also look at AnimId. Null
// means no match and callers assert on it; the pointer is into data.Poses.
const Zuv::PoseData* PoseAt(const Zuv::ZuvAnimData& data, float time,
                            Zuv::EZuvAnimtype kind = Zuv::EZuvAnimtype::Clip) {
  // Times are compared with a tolerance because a pose time such as 0.6 need not equal the literal
  // exactly; 0.1 ms is far below the 0.1 s pose interval, so neighbours cannot be confused.
  for (const Zuv::PoseData& pose : data.Poses)
    if (pose.AnimType == kind && std::fabs(pose.Time - time) < 1e-4f) return &pose;
  return nullptr;
}

// Baseline case: a 1 s walk at 1.5 m/s with no turn, no loop and no extrapolation. Motion is
// constant, so the expected velocity, foot position and trajectory can be worked out for each
// pose.
TEST(PreProcessor, StraightClipPosesMatchTheRootCurveAndTheBindPose) {
  Rig setup({-0.2f, 0.2f, 0.4f});
  engine::AnimationClip* walk = setup.Clip("Walk", 1.0f, 1.5f);
  setup.Composite(walk);
  Zuv::ZuvAnimData& data = setup.Run();

  // One pose per pose interval from 0 to the clip's end, counted (not summed) so 1.0 is one.
  ASSERT_EQ(data.Poses.size(), 11u);
  for (size_t i = 0; i < data.Poses.size(); ++i) EXPECT_NEAR(data.Poses[i].Time, 0.1f * static_cast<float>(i), 1e-5f);
  for (const Zuv::PoseData& pose : data.Poses) {
    // The last 3 pose intervals cannot show their future: only DoNotUse (0.7 sits on the border).
    if (pose.Time > 0.75f) {
      EXPECT_EQ(pose.Tags, ETags::DoNotUse) << pose.Time;
    } else if (pose.Time < 0.65f) {
      EXPECT_EQ(pose.Tags, ETags::None) << pose.Time;
    }
  }
  ASSERT_EQ(data.Clips.size(), 1u);
  EXPECT_EQ(data.Clips[0].Get(), walk);
  ASSERT_EQ(data.ClipsData.size(), 1u);
  const Zuv::ClipData& record = data.ClipsData[0];
  EXPECT_EQ(record.StartPoseId, 0);
  EXPECT_EQ(record.EndPoseId, 10);
  EXPECT_EQ(record.ClipId, 0);
  EXPECT_FALSE(record.IsLooping);
  EXPECT_FLOAT_EQ(record.Length, 1.0f);
  EXPECT_FLOAT_EQ(record.PlaybackSpeed, 1.0f);
  EXPECT_EQ(data.PosePredictionTimes, (std::vector<float>{-0.2f, 0.2f, 0.4f}));
  EXPECT_EQ(data.MatchBonesGeneric, std::vector<std::string>{"LeftFoot"});
  // With no idle set the start pose is the first pose; the idle set test below shows it moving to
  // the idle's first primary pose.
  EXPECT_EQ(data.StartPoseId, 0);
  EXPECT_FALSE(data.CalibrationSets.empty());

  engine::Avatar avatar;
  setup.model->GetAvatar(avatar);
  const glm::vec3 foot = BindPosition(avatar, engine::HumanBodyBones::LeftFoot);
  for (const Zuv::PoseData& pose : data.Poses) {
    const std::string label = "t=" + std::to_string(pose.Time);
    // The limit of 0.95 leaves out just the pose at 1.0, which has no clip time after it.
    if (pose.Time < 0.95f) ExpectNear(pose.LocalVelocity, glm::vec3(0.0f, 0.0f, 1.5f), kVel, label);
    ExpectNear(pose.JointsData[0].Position, foot, kPos, label);
    // The foot moves with the body: relative to it, still.
    if (pose.Time < 0.95f) ExpectNear(pose.JointsData[0].Velocity, glm::vec3(0.0f), kVel, label);
    EXPECT_EQ(pose.AnimType, Zuv::EZuvAnimtype::Clip);
    EXPECT_EQ(pose.AnimId, 0);
  }
  // Trajectory points: the root tau seconds on, held at the clip's ends (no extrapolation).
  for (const Zuv::PoseData& pose : data.Poses) {
    for (size_t i = 0; i < 3; ++i) {
      // Holding is modelled by clamping the sample time: at 0.9 the point 0.4 s ahead is read at
      // 1.0 instead of 1.3, so it lies 0.15 m ahead rather than 0.6 m.
      const float u = std::clamp(pose.Time + data.PosePredictionTimes[i], 0.0f, 1.0f);
      ExpectNear(pose.Trajectory[i].Position, RootSeenFrom(*walk, pose.Time, u), kPos,
                 "t=" + std::to_string(pose.Time) + " point " + std::to_string(i));
      EXPECT_NEAR(pose.Trajectory[i].FacingAngle, 0.0f, 1e-3f);
    }
  }
  // Links: neighbours; the ends of a clip that does not loop point at themselves.
  for (int k = 0; k < 11; ++k) {
    // Pose ids equal indices here, so pose 10 has itself as next pose and pose 0 has itself as
    // last pose.
    EXPECT_EQ(data.Poses[static_cast<size_t>(k)].NextPoseId, std::min(k + 1, 10));
    EXPECT_EQ(data.Poses[static_cast<size_t>(k)].LastPoseId, std::max(k - 1, 0));
  }
}

// Covers two independent settings with one table: extrapolate decides the trajectory point,
// independent decides the joint velocity. Each row gets a fresh Rig, so no state carries over
// between cases.
TEST(PreProcessor, JointVelocityMethodAndExtrapolation) {
  struct Case {
    bool independent;
    bool extrapolate;
    float poseTime;
    // Index into the trajectory times -0.2, 0.2 and 0.4. For pose 0.9 and point 2 the wanted time
    // is 1.3: held at 1.0 it gives 0.1 s x 1.5 m/s = 0.15 m, extrapolated it gives 0.4 s x 1.5 m/s
    // = 0.6 m.
    size_t point;
    float expectedZ;  // trajectory point z, metres (1.5 m/s along +z)
  };
  const Case cases[] = {
      {false, false, 0.0f, 0, 0.0f},   // held at the first sample
      {false, true, 0.0f, 0, -0.3f},   // extrapolated 0.2 s back
      {false, false, 0.9f, 2, 0.15f},  // held at the clip's end
      {true, true, 0.9f, 2, 0.6f},     // extrapolated 0.3 s past the end
      {true, false, 0.4f, 1, 0.3f},    // inside
  };
  for (const Case& c : cases) {
    Rig setup({-0.2f, 0.2f, 0.4f});
    setup.data.m_jointVelocityGlobal = c.independent ? EJointVelocityCalculationMethod::Independent
                                                     : EJointVelocityCalculationMethod::BodyVelocityDependent;
    // Set after Composite returns, since Composite itself switches extrapolation off.
    setup.Composite(setup.Clip("Walk", 1.0f, 1.5f)).ExtrapolateTrajectory = c.extrapolate;
    Zuv::ZuvAnimData& data = setup.Run();
    const std::string label = std::to_string(c.poseTime) + "/" + std::to_string(c.point);
    const Zuv::PoseData* pose = PoseAt(data, c.poseTime);
    ASSERT_TRUE(pose) << label;
    EXPECT_NEAR(pose->Trajectory[c.point].Position.z, c.expectedZ, kPos) << label;
    // The foot does not move relative to the body, so its velocity is the body's 1.5 m/s when
    // calculated independently and zero when the body's velocity is taken out.
    EXPECT_NEAR(pose->JointsData[0].Velocity.z, c.independent ? 1.5f : 0.0f, kVel) << label;
  }
}

// The root walks an arc, at 1 m/s while turning 90 degrees per second. The pose at 0.6 looks at
// 0.3, 0.8 and 1.1 s, all inside the 2 s clip, so neither holding nor extrapolation affects the
// result.
TEST(PreProcessor, TurningClipFacingAndFlattening) {
  Rig setup({-0.3f, 0.2f, 0.5f});
  engine::AnimationClip* turn = setup.Clip("Turn", 2.0f, 1.0f, 90.0f);
  ZuvAnimationClipComposite& composite = setup.Composite(turn);
  composite.FlattenTrajectory = true;
  Zuv::ZuvAnimData& data = setup.Run();
  const Zuv::PoseData* pose = PoseAt(data, 0.6f);
  ASSERT_TRUE(pose);
  for (size_t i = 0; i < 3; ++i) {
    const float tau = data.PosePredictionTimes[i];
    ExpectNear(pose->Trajectory[i].Position, RootSeenFrom(*turn, 0.6f, 0.6f + tau), 2e-3f, std::to_string(i));
    // Facing is relative to the pose, not to the clip's start: the three points expect -27, 18 and
    // 45 degrees.
    EXPECT_NEAR(pose->Trajectory[i].FacingAngle, 90.0f * tau, 0.05f) << i;
    // Compared exactly: flattening has to leave a true zero, not a small remainder.
    EXPECT_EQ(pose->Trajectory[i].Position.y, 0.0f);
  }
}

// A looping source has motion on both sides of its ends, so no pose is tagged DoNotUse. Looping is
// set on the clip and on the composite.
TEST(PreProcessor, LoopingClipSamplesCopiesOfItselfAndWrapsItsLinks) {
  Rig setup({-0.5f, 0.5f, 1.0f});
  engine::AnimationClip* run = setup.Clip("Run", 1.0f, 3.0f, 0.0f, true);
  setup.Composite(run).Looping = true;
  Zuv::ZuvAnimData& data = setup.Run();
  ASSERT_FALSE(data.Poses.empty());
  for (const Zuv::PoseData& pose : data.Poses) EXPECT_EQ(pose.Tags, ETags::None) << pose.Time;
  const Zuv::PoseData* first = PoseAt(data, 0.0f);
  ASSERT_TRUE(first);
  // Distance builds up across copies of the clip. From time 0 the point 0.5 s back is at 3 m/s x
  // -0.5 s = -1.5 m, and the point 1 s ahead is a whole copy on at 3 m, not back at the origin.
  EXPECT_NEAR(first->Trajectory[0].Position.z, -1.5f, kPos);
  EXPECT_NEAR(first->Trajectory[2].Position.z, 3.0f, kPos);
  const Zuv::PoseData& firstPose = data.Poses.front();
  const Zuv::PoseData& lastPose = data.Poses.back();
  // The first and last poses link to each other, where a clip that does not loop would link each
  // end to itself.
  EXPECT_EQ(firstPose.LastPoseId, lastPose.PoseId);
  EXPECT_EQ(lastPose.NextPoseId, firstPose.PoseId);
  EXPECT_TRUE(data.ClipsData[0].IsLooping);
}

// With runtime splicing and an after clip the source becomes a Composite record instead of a
// ClipData record. The two clips have different speeds, 1.0 and 0.5 m/s, so a trajectory point
// shows which clip it was read from.
TEST(PreProcessor, SplicedCompositeSamplesItsAfterClipAndWritesItsRecord) {
  Rig setup({-0.2f, 0.2f, 0.4f});
  engine::AnimationClip* primary = setup.Clip("Walk", 1.0f, 1.0f);
  engine::AnimationClip* after = setup.Clip("Stop", 0.6f, 0.5f);
  ZuvAnimationClipComposite& c = setup.Composite(primary);
  c.AfterClips = {after};
  c.RuntimeSplicing = true;
  c.RuntimePlaybackSpeed = 1.0f;
  c.Curves.emplace_back("Lean", 1.0f);
  Zuv::ZuvAnimData& data = setup.Run();

  ASSERT_EQ(data.Composites.size(), 1u);
  EXPECT_TRUE(data.ClipsData.empty());
  const Zuv::CompositeData& record = data.Composites[0];
  // The record refers to its clips by index into data.Clips, so the test compares the clips found
  // there and not the ids, which depend on the order of registration.
  EXPECT_EQ(data.Clips[static_cast<size_t>(record.ClipIdA)].Get(), primary);
  EXPECT_EQ(data.Clips[static_cast<size_t>(record.ClipIdB)].Get(), after);
  EXPECT_FLOAT_EQ(record.ClipALength, 1.0f);
  EXPECT_FLOAT_EQ(record.ClipBLength, 0.6f);
  EXPECT_FLOAT_EQ(record.Length, 1.6f);
  EXPECT_EQ(c.AfterClips.size(), 1u);  // the authored list is left as it was
  EXPECT_EQ(data.CurveNames, std::vector<std::string>{"Lean"});
  // Handles are indices into CurveNames, where Lean is entry 0.
  EXPECT_EQ(record.CurveData->CurveHandles, std::vector<int>{0});
  // Poses run on through the after clip, to its own end: it is the only one, so it cannot cover the
  // future horizon, and it is sampled whole rather than to the primary clip's length.
  const Zuv::PoseData& last = data.Poses.back();
  EXPECT_EQ(last.AnimType, Zuv::EZuvAnimtype::Composite);
  EXPECT_NEAR(last.Time, 1.6f, 1e-4f);
  EXPECT_EQ(record.EndPoseId, last.PoseId);
  // The end window shrinks by the after clip (3 x 0.1 - 0.6): the primary clip's poses and the after
  // clip's first 0.3 s stay usable, the rest of the after clip does not.
  for (const Zuv::PoseData& pose : data.Poses) {
    // The pose at 1.3 lies on the border between the two ranges and is left unchecked, as rounding
    // could put it on either side.
    if (pose.Time < 1.25f) {
      EXPECT_EQ(pose.Tags, ETags::None) << pose.Time;
    } else if (pose.Time > 1.35f) {
      EXPECT_EQ(pose.Tags, ETags::DoNotUse) << pose.Time;
    }
  }
  // The trajectory of the primary clip's last pose reaches into the after clip's motion.
  const Zuv::PoseData* end = PoseAt(data, 1.0f, Zuv::EZuvAnimtype::Composite);
  ASSERT_TRUE(end);
  // From the end of the primary clip, 0.4 s at the after clip's 0.5 m/s gives 0.2 m. Going on at
  // the primary clip's speed would give 0.4 m, and holding would give 0.
  EXPECT_NEAR(end->Trajectory[2].Position.z, 0.4f * 0.5f, 2e-3f);
}

// Both composites use the same clip and so both have a pose at the event's start time. A lookup by
// clip or time alone would find the first composite, which has no event.
TEST(PreProcessor, EventStartsOnAPoseOfItsOwnSource) {
  Rig setup({-0.2f, 0.2f});
  setup.data.m_eventNames = {"Touch"};
  engine::AnimationClip* walk = setup.Clip("Walk", 2.0f, 1.0f);
  setup.Composite(walk);  // the same clip, earlier, without the event
  ZuvAnimationClipComposite& second = setup.Composite(walk);
  EventMarker touch;
  touch.EventName = "Touch";
  touch.EventTime = 1.0f;
  touch.Windup = 0.3f;
  touch.Actions = {0.2f};
  second.Events = {touch};
  Zuv::ZuvAnimData& data = setup.Run();
  ASSERT_EQ(data.Events.size(), 1u);
  const Zuv::PoseData& start = data.Poses[static_cast<size_t>(data.Events[0].StartPoseId)];
  EXPECT_EQ(start.AnimId, 1);  // the second composite's record
  // The start is the event time less the action and the windup: 1.0 - 0.2 - 0.3 = 0.5.
  EXPECT_NEAR(start.Time, 0.5f, 1e-4f);
}

// Overlays several kinds of track on one clip and checks each pose from 0 to 0.6 against a table.
// Global tags apply throughout, while track tags are added to them.
TEST(PreProcessor, TagsFavourGenericAndUserTagsComeFromTheTracks) {
  Rig setup({-0.2f, 0.2f});
  ZuvAnimationClipComposite& c = setup.Composite(setup.Clip("Walk", 1.0f, 1.0f));
  c.ExtrapolateTrajectory = true;  // keeps the end poses usable for this check
  c.GlobalTags = ETags::Tag1;
  c.TagTracks.emplace_back(ETags::Tag2, 1.0f);
  // Ranges include both ends: 0.2 to 0.4 tags the poses at 0.2, 0.3 and 0.4, and the table expects
  // Tag2 gone at 0.5.
  c.TagTracks.back().AddTag(0.2f, 0.4f);
  auto* favour = dynamic_cast<FloatTagTrack*>(c.GenericTrack(5));
  ASSERT_TRUE(favour);
  favour->AddTag(0.0f, 0.1f);
  favour->SetTagValue(0, 0.5f);
  favour->AddTag(0.3f, 0.5f);
  favour->SetTagValue(1, 0.25f);
  c.GenericTrack(4)->AddTag(0.0f, 0.1f);
  // The expected user value is 4, the third bit, in line with the 3 in the track's name and not
  // with the 0 passed as first argument.
  c.UserBoolTracks.push_back(std::make_unique<TagTrackBase>(0, "User Tag 3", 1.0f));
  c.UserBoolTracks.back()->AddTag(0.3f, 0.5f);
  Zuv::ZuvAnimData& data = setup.Run();

  struct Expect {
    float time;
    ETags tags;
    float favour;
    bool disableMatching;
    std::uint32_t user;
  };
  const Expect expected[] = {
      {0.0f, ETags::Tag1, 1.0f, true, 0},  // a favour range at 0 keeps the default 1
      {0.1f, ETags::Tag1, 0.5f, true, 0},
      {0.2f, ETags::Tag1 | ETags::Tag2, 1.0f, false, 0},
      {0.3f, ETags::Tag1 | ETags::Tag2, 0.25f, false, 4},
      {0.4f, ETags::Tag1 | ETags::Tag2, 0.25f, false, 4},
      {0.5f, ETags::Tag1, 0.25f, false, 4},
      {0.6f, ETags::Tag1, 1.0f, false, 0},
  };
  for (const Expect& e : expected) {
    const Zuv::PoseData* pose = PoseAt(data, e.time);
    ASSERT_TRUE(pose) << e.time;
    EXPECT_EQ(pose->Tags, e.tags) << e.time;
    EXPECT_FLOAT_EQ(pose->Favour, e.favour) << e.time;
    // Tests the one flag with a mask, so other generic tags on the pose would not matter; Tags and
    // UserTags are compared whole.
    EXPECT_EQ((pose->GenericTags & Zuv::EGenericTags::DisableMatching) != Zuv::EGenericTags::None, e.disableMatching)
        << e.time;
    EXPECT_EQ(static_cast<std::uint32_t>(pose->UserTags), e.user) << e.time;
  }
}

// The windup asks for 1.0 s, but the contact is at 0.5 s and the action takes 0.2 s, leaving 0.3 s
// before it. The pre-processor shortens the windup to fit, and the other expected numbers follow
// from that 0.3.
TEST(PreProcessor, EventRecordIsFittedToTheClipAndSampledFromTheRoot) {
  Rig setup({-0.2f, 0.2f});
  setup.data.m_eventNames = {"Vault"};
  ZuvAnimationClipComposite& c = setup.Composite(setup.Clip("Walk", 2.0f, 1.0f));
  EventMarker vault;
  vault.EventName = "Vault";
  vault.EventTime = 0.5f;
  vault.Windup = 1.0f;
  vault.Actions = {0.2f};
  vault.FollowThrough = 0.3f;
  vault.Recovery = 0.4f;
  vault.Contacts = {Zuv::EventContact(glm::vec3(0.0f, 0.0f, 1.0f), 0.0f)};
  // A copy that differs in name alone. Slide is not among the registered event names, so it still
  // gets a record but with id -1, and a warning is logged.
  EventMarker slide = vault;
  slide.EventName = "Slide";
  c.Events = {vault, slide};
  // Must exist before Run, because the warning is logged during pre-processing.
  engine::LogCapture log;
  Zuv::ZuvAnimData& data = setup.Run();

  ASSERT_EQ(data.Events.size(), 2u);
  const Zuv::EventData& e = data.Events[0];
  EXPECT_EQ(e.EventId, 0);
  EXPECT_NEAR(e.Windup, 0.3f, 1e-5f);
  EXPECT_NEAR(c.Events[0].Windup, 0.3f, 1e-5f);  // written back into the marker
  EXPECT_EQ(e.StartPoseId, PoseAt(data, 0.0f)->PoseId);
  // Windup 0.3 plus action 0.2 gives 0.5; follow-through 0.3 and recovery 0.4 bring the length to
  // 1.2.
  EXPECT_NEAR(e.TimeToHit, 0.5f, 1e-5f);
  EXPECT_NEAR(e.Length, 1.2f, 1e-5f);
  // One offset for each pose in the windup, at 0, 0.1 and 0.2 s. The contact stays at z = 1 while
  // the root walks 0.1 m per pose, so the offsets shrink from 1.0 to 0.8.
  ASSERT_EQ(e.WindupPoseContactOffsets.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    ExpectNear(e.WindupPoseContactOffsets[k].Position, glm::vec3(0.0f, 0.0f, 1.0f - 0.1f * static_cast<float>(k)), kPos,
               "windup " + std::to_string(k));
    EXPECT_NEAR(e.WindupPoseContactOffsets[k].RotationY, 0.0f, 1e-3f);
  }
  ASSERT_EQ(e.RootContactOffset.size(), 1u);
  // The root as seen from the contact: at 0.5 s it stands at z = 0.5, which is 0.5 m short of the
  // contact at 1.0.
  ExpectNear(e.RootContactOffset[0].Position, glm::vec3(0.0f, 0.0f, -0.5f), kPos, "root contact");
  EXPECT_TRUE(e.SubEventContactOffsets.empty());
  // The table has 60 rows per second up to the contact: 0.5 s x 60 = 30. Remaining time counts
  // from 29/60 down to 0 on the last row.
  ASSERT_EQ(e.WarpingLookupTable.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    const Zuv::EventFrameData& row = e.WarpingLookupTable[i];
    EXPECT_NEAR(row.Time, static_cast<float>(i) / 60.0f, 1e-5f) << i;
    EXPECT_NEAR(row.RemainingWarpTime, static_cast<float>(29 - i) / 60.0f, 1e-4f) << i;
    // The contact root stands 0.5 m ahead of the clip's start; the root walks toward it.
    ExpectNear(row.relativeContactRoot, glm::vec3(0.0f, 0.0f, 0.5f - static_cast<float>(i) / 60.0f), kPos,
               "row " + std::to_string(i));
    EXPECT_TRUE(row.WarpPosThisFrame && row.WarpRotThisFrame);
  }
  EXPECT_EQ(data.Events[1].EventId, -1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Zuv Pre Processing - An event was processed. However, the event name: 'Slide' does not "
                           "match any registered events in the pre-process data or any of the animation modules. This "
                           "eventwon't be able to run. Check your event Ids on your Zuv animations."));
}

// The first contact falls 0.1 s before the end of a 2 s clip, so what comes after it has to be
// cut: the second action from 0.3 to 0.1, then follow-through and recovery to 0. The windup starts
// at 1.5 and keeps its length.
TEST(PreProcessor, EventWithTwoContactsIsCutAtTheClipEnd) {
  Rig setup({-0.2f, 0.2f});
  setup.data.m_eventNames = {"Combo"};
  ZuvAnimationClipComposite& c = setup.Composite(setup.Clip("Walk", 2.0f, 1.0f));
  EventMarker combo;
  combo.EventName = "Combo";
  combo.EventTime = 1.9f;
  combo.Windup = 0.2f;
  combo.Actions = {0.2f, 0.3f};
  combo.FollowThrough = 0.2f;
  combo.Recovery = 0.2f;
  combo.Contacts = {Zuv::EventContact(glm::vec3(0, 0, 1.9f), 0.0f), Zuv::EventContact(glm::vec3(0, 0, 2.0f), 0.0f)};
  c.Events = {combo};
  Zuv::ZuvAnimData& data = setup.Run();

  EXPECT_NEAR(c.Events[0].Actions[1], 0.1f, 1e-5f);
  EXPECT_NEAR(c.Events[0].FollowThrough, 0.0f, 1e-6f);
  EXPECT_NEAR(c.Events[0].Recovery, 0.0f, 1e-6f);
  ASSERT_EQ(data.Events.size(), 1u);
  const Zuv::EventData& e = data.Events[0];
  ASSERT_EQ(e.SubEventContactOffsets.size(), 1u);
  // The second contact relative to the first: z = 2.0 - 1.9 = 0.1.
  ExpectNear(e.SubEventContactOffsets[0].Position, glm::vec3(0.0f, 0.0f, 0.1f), kPos, "sub-event");
  // Rows before the first contact count down to it, rows after it to the second.
  const float firstContact = e.Windup + e.Actions[0];
  // Uses the fitted action length from the record: the contacts are 0.4 s and 0.5 s after the
  // event starts.
  const float secondContact = firstContact + e.Actions[1];
  ASSERT_FALSE(e.WarpingLookupTable.empty());
  for (size_t i = 0; i < e.WarpingLookupTable.size(); ++i) {
    const float rel = static_cast<float>(i) / 60.0f;
    // A row that falls on the first contact already counts to the second; row 24 is at 0.4 s. The
    // small margin keeps rounding from placing it before the contact.
    const float target = rel < firstContact - 1e-4f ? firstContact : secondContact;
    // The tolerance of one and a half rows allows for the countdown being one row shorter than the
    // time to the contact, as in the single-contact test, where row 0 expects 29/60 and not 30/60.
    EXPECT_NEAR(e.WarpingLookupTable[i].RemainingWarpTime, std::max(0.0f, target - rel), 1.5f / 60.0f) << i;
  }
}

// The set reaches the data through an animation module here, while the tests further down put it
// directly in m_animIdleSets. The walk is added so that simulated poses exist ahead of the idle
// ones.
TEST(PreProcessor, IdleSetsBecomeDoNotUsePosesAndRecords) {
  Rig setup({-0.2f, 0.2f});
  setup.Composite(setup.Clip("Walk", 1.0f, 1.0f));
  AnimationModule module("Idles");
  setup.idleSets.push_back(std::make_unique<ZuvAnimationIdleSet>("Stand"));
  ZuvAnimationIdleSet& set = *setup.idleSets.back();
  set.PrimaryClip = setup.Clip("Idle", 1.0f, 0.0f, 0.0f, true);
  set.TransitionClips = {setup.Clip("IntoIdle", 0.4f, 0.0f)};
  set.SecondaryClips = {setup.Clip("LookA", 0.5f, 0.0f), setup.Clip("LookB", 0.5f, 0.0f)};
  set.Tags = ETags::Tag1;
  set.Traits = {"Bored"};
  module.AnimationIdleSets() = {setup.idleSets[0].get()};
  setup.data.m_animModules = {&module};
  Zuv::ZuvAnimData& data = setup.Run();

  ASSERT_EQ(data.IdleSets.size(), 1u);
  const Zuv::IdleSetData& record = data.IdleSets[0];
  ASSERT_EQ(record.PrimaryPoseIds.size(), 10u);  // 0 .. 0.9: the end of a loop is its start
  // The transition clip gives a pose for each interval, 0.4 / 0.1 = 4, whereas each secondary clip
  // is represented by a single pose at its start.
  EXPECT_EQ(record.TransitionPoseIds.size(), 4u);
  ASSERT_EQ(record.SecondaryPoseIds.size(), 2u);
  EXPECT_EQ(data.IdleTraits, std::vector<std::string>{"Bored"});
  // Traits are flags by position in IdleTraits: Bored is entry 0, so its bit is 1.
  EXPECT_EQ(record.Traits, static_cast<ETags>(1));
  EXPECT_EQ(record.Tags, ETags::Tag1);
  EXPECT_EQ(data.StartPoseId, record.PrimaryPoseIds.front());
  // The walk is the one simulated source, so the pose after its last is the first idle pose.
  const int firstIdle = static_cast<int>(data.ClipsData[0].EndPoseId) + 1;
  EXPECT_EQ(record.PrimaryPoseIds.front(), firstIdle);  // idle poses follow the simulated ones
  for (int id : record.SecondaryPoseIds) EXPECT_EQ(data.Poses[static_cast<size_t>(id)].Time, 0.0f);
  EXPECT_NE(record.SecondaryPoseIds[0], record.SecondaryPoseIds[1]);
  for (size_t i = static_cast<size_t>(firstIdle); i < data.Poses.size(); ++i) {
    const Zuv::PoseData& pose = data.Poses[i];
    // The set's own tag is kept and DoNotUse is added to it, which is what keeps these poses out
    // of the native copies checked below.
    EXPECT_EQ(pose.Tags, ETags::Tag1 | ETags::DoNotUse) << i;
    EXPECT_EQ(pose.AnimType, Zuv::EZuvAnimtype::IdleSet);
    EXPECT_EQ(pose.Trajectory.size(), 2u);
  }
  // No native copy contains an idle pose.
  data.InitializeNativeData();
  for (const auto& [tags, copy] : data.NativeAnimData())
    for (int id : copy->UsedPoseIds) EXPECT_LT(id, firstIdle);
  // Paired with InitializeNativeData above; the loop over the copies has to finish before this
  // call.
  data.ReleaseNativeData();
}

// Track 0 feeds the left foot and track 1 the right. Each composite adds an entry on both sides,
// even an empty one, so a single track id is valid in both lists.
TEST(PreProcessor, FootstepTracksFollowTrackIds) {
  Rig setup({-0.2f, 0.2f});
  ZuvAnimationClipComposite& a = setup.Composite(setup.Clip("A", 1.0f, 1.0f));
  ZuvAnimationClipComposite& b = setup.Composite(setup.Clip("B", 1.0f, 1.0f));
  a.GenericTrack(0)->AddTag(0.1f, 0.3f);
  b.GenericTrack(1)->AddTag(0.2f, 0.4f);
  b.GenericTrack(1)->AddTag(0.6f, 0.8f);
  // Changes just the second step of the track, index 1, which is the entry checked for Run and
  // Scuff below.
  dynamic_cast<FootStepTagTrack*>(b.GenericTrack(1))
      ->SetStepData(1, Zuv::EFootstepPace::Run, Zuv::EFootstepType::Scuff);
  Zuv::ZuvAnimData& data = setup.Run();
  ASSERT_EQ(data.LeftFootSteps.size(), 2u);
  ASSERT_EQ(data.RightFootSteps.size(), 2u);
  ASSERT_EQ(data.LeftFootSteps[0].Tags.size(), 1u);
  EXPECT_EQ(data.LeftFootSteps[0].Tags[0], glm::vec2(0.1f, 0.3f));
  EXPECT_TRUE(data.LeftFootSteps[1].Tags.empty());
  ASSERT_EQ(data.RightFootSteps[1].Tags.size(), 2u);
  EXPECT_EQ(data.RightFootSteps[1].FootSteps[1].Pace, Zuv::EFootstepPace::Run);
  EXPECT_EQ(data.RightFootSteps[1].FootSteps[1].Type, Zuv::EFootstepType::Scuff);
  for (const Zuv::PoseData& pose : data.Poses)
    EXPECT_EQ(pose.TracksId, pose.AnimId) << "each composite's poses point at its own track";
}

// A standard blend space is stored as one BlendSpace record. Scattering along x turns it into
// separate BlendClips instead, and the poses change kind with it.
TEST(PreProcessor, BlendSpacesByScatterKind) {
  struct Case {
    EBlendSpaceType kind;
    size_t blendSpaces;
    size_t blendClips;
    Zuv::EZuvAnimtype poseKind;
  };
  const Case cases[] = {{EBlendSpaceType::Standard, 1, 0, Zuv::EZuvAnimtype::BlendSpace},
                        {EBlendSpaceType::ScatterX, 0, 5, Zuv::EZuvAnimtype::BlendClip}};
  for (const Case& c : cases) {
    Rig setup({-0.2f, 0.2f});
    setup.blendSpaces.push_back(std::make_unique<Zuv::ZuvBlendSpace>("Strafe"));
    Zuv::ZuvBlendSpace& space = *setup.blendSpaces.back();
    space.SetBlendSpaceName("Strafe");
    space.m_clips = {setup.Clip("L", 1.0f, 1.0f), setup.Clip("C", 1.0f, 1.0f), setup.Clip("R", 1.0f, 1.0f)};
    // Positions pair with m_clips by index: L at -1, C at 0 and R at 1.
    space.m_positions = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    space.SetScatterSpace(c.kind);
    // With a step of 0.5 from -1 to 1 the samples lie at -1, -0.5, 0, 0.5 and 1, hence the five
    // blend clips expected.
    space.SetScatterSpacing({0.5f, 1.0f});
    space.ValidateBaseData();
    setup.data.m_blendSpaces = {&space};
    Zuv::ZuvAnimData& data = setup.Run();
    EXPECT_EQ(data.BlendSpaces.size(), c.blendSpaces);
    EXPECT_EQ(data.BlendSpaceNames.size(), c.blendSpaces);
    ASSERT_EQ(data.BlendClips.size(), c.blendClips);
    ASSERT_FALSE(data.Poses.empty());
    for (const Zuv::PoseData& pose : data.Poses) {
      EXPECT_EQ(pose.AnimType, c.poseKind);
      EXPECT_EQ(pose.Tags, ETags::None);  // blend spaces loop: every pose usable
    }
    if (c.kind == EBlendSpaceType::ScatterX) {
      const Zuv::BlendClipData& half = data.BlendClips[3];  // x = 0.5: C and R
      EXPECT_EQ(half.ClipIds.size(), 2u);
      ASSERT_EQ(half.Weightings.size(), 2u);
      EXPECT_NEAR(half.Weightings[0], 0.5f, 1e-5f);
    } else {
      EXPECT_EQ(data.BlendSpaceNames[0], "Strafe");
    }
  }
}

// Each row spoils one input while a usable walk is still present, so that input is the reason for
// the refusal. Refusal means a null result and at least one reported problem; Run is not used
// because it expects success.
TEST(PreProcessor, AssetsThatCannotBeSampledAreRefused) {
  struct Case {
    const char* label;
    float interval;
    std::vector<float> times;
    bool model;
    bool idleSetWithoutClip;
  };
  const Case cases[] = {{"zero interval", 0.0f, {-0.2f, 0.2f}, true, false},
                        {"no trajectory times", 0.1f, {}, true, false},
                        {"no model", 0.1f, {-0.2f, 0.2f}, false, false},
                        {"idle set without a primary clip", 0.1f, {-0.2f, 0.2f}, true, true}};
  for (const Case& c : cases) {
    Rig setup(c.times);
    setup.data.m_poseInterval = c.interval;
    if (!c.model) setup.data.SetPrefab(nullptr);
    setup.Composite(setup.Clip("Walk", 1.0f, 1.0f));
    ZuvAnimationIdleSet empty("Empty");
    if (c.idleSetWithoutClip) setup.data.m_animIdleSets = {&empty};
    std::vector<std::string> problems;
    EXPECT_EQ(setup.data.PreProcessAnimationDataRuntime(&problems), nullptr) << c.label;
    EXPECT_FALSE(problems.empty()) << c.label;
  }
}

// Inputs that could stall sampling or leave a source with no poses still have to produce data that
// passes Validate in Run.
TEST(PreProcessor, DegenerateSourcesStillGiveValidData) {
  Rig setup({-0.5f, 0.2f, 1.0f});
  // Playback speed 0 is sampled at the lowest speed instead of never advancing.
  ZuvAnimationClipComposite& still = setup.Composite(setup.Clip("Still", 0.5f, 1.0f));
  still.RuntimePlaybackSpeed = 0.0f;
  // A clip shorter than one pose interval, extrapolated from fewer than three samples.
  setup.Composite(setup.Clip("Blip", 0.04f, 1.0f)).ExtrapolateTrajectory = true;
  // An idle set with speed 0.
  setup.idleSets.push_back(std::make_unique<ZuvAnimationIdleSet>("Idle"));
  setup.idleSets.back()->PrimaryClip = setup.Clip("Idle", 0.5f, 0.0f, 0.0f, true);
  setup.idleSets.back()->RuntimePlaybackSpeed = 0.0f;
  setup.data.m_animIdleSets = {setup.idleSets.back().get()};
  Zuv::ZuvAnimData& data = setup.Run();  // validates
  EXPECT_EQ(data.ClipsData.size(), 2u);
  EXPECT_EQ(data.IdleSets.size(), 1u);
  // An end no lower than its start means each record spans at least one pose, including the one
  // for the 0.04 s clip.
  for (const Zuv::ClipData& record : data.ClipsData) EXPECT_LE(record.StartPoseId, record.EndPoseId);
}

// One joint has a path that is not in the skeleton and the other is valid, so a single bad joint
// is enough to refuse the whole asset.
TEST(PreProcessor, JointTheModelLacksIsRefused) {
  Rig setup({-0.2f, 0.2f});
  PoseJoint missing;
  missing.BoneName = "Hips/NoSuchBone";
  PoseJoint hips;
  hips.BoneName = "Hips";
  setup.data.m_getBonesByName = true;
  setup.data.m_poseJoints = {missing, hips};
  setup.Composite(setup.Clip("Walk", 1.0f, 1.0f));
  // The asset check reports the missing bone; the processor refuses rather than misplacing joints.
  std::vector<std::string> problems;
  EXPECT_EQ(setup.data.PreProcessAnimationDataRuntime(&problems), nullptr);
  ASSERT_FALSE(problems.empty());
}

// Times outside the clip are brought back by whole lengths: -1.25 in a 1 s clip becomes 0.75. The
// end itself stays at 1.0 and is not turned into 0, so the last sample of a clip can still be
// read.
TEST(PreProcessor, WrapAnimationTime) {
  auto clip = MakeRootClip("W", 1.0f, 0.0f);
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {-1.25f, 0.75f}, {1.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(ZuvPreProcessor::WrapAnimationTime(c.in, clip.get()), c.out, 1e-5f) << c.in;
}

}  // namespace
