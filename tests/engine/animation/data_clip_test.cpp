// Clips: sampling against hand-computed poses, root motion (deltas, loop wrap, extraction),
// validation and the stored form.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"

namespace engine {
namespace {

// Builds small skeletons and clips in code and compares what the clip calls return with poses
// worked out by hand. TwoBones, ThreeFrameClip and RootClip build fresh objects on each call, so a
// test can change its clip without affecting another. The Same overloads supply the tolerance for
// most pose comparisons. The later tests store and reload a clip, summarise one, and read one
// whose fields contradict each other.
const glm::vec3 kUp(0, 1, 0);
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), kUp); }
// q and -q are the same rotation, so the sign of the dot product is dropped. For unit quaternions
// the dot is the cosine of half the angle between them, so this limit allows about 0.16 degrees. A
// NaN makes the comparison false and fails the check.
bool Same(const glm::quat& a, const glm::quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f; }
bool Same(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-5f; }

// Parents are given by index and added before their children. Child's bind rotation is 10 degrees
// rather than identity, so a fallback to the bind pose can be told apart from a default rotation.
Skeleton TwoBones() {
  Skeleton s;
  s.AddBone(Bone{"Root", -1, {0, 1, 0}, glm::identity<glm::quat>(), glm::vec3(1)});
  s.AddBone(Bone{"Child", 0, {0, 0.5f, 0}, Yaw(10.0f), glm::vec3(1)});
  s.AddBone(Bone{"Free", 0, {1, 0, 0}, glm::identity<glm::quat>(), glm::vec3(1)});
  return s;
}

// Three frames at 10 fps (0.2 s): Root slides along x and turns about y; Child is keyed by path
// with a constant scale; a track for a bone the skeleton lacks is ignored.
std::unique_ptr<AnimationClip> ThreeFrameClip() {
  auto clip = std::make_unique<AnimationClip>("slide");
  // Three frames span two intervals, so the length is (3 - 1) / 10 = 0.2 s.
  clip->SetFrames(3, 10.0f);
  // The steps in x are unequal (1, then 2), so a sample taken from the wrong pair of keys gives a
  // visibly wrong x. The empty scale list leaves scale to the bind pose.
  clip->SetTrack(BoneTrack{"Root", {{0, 1, 0}, {1, 1, 0}, {3, 1, 0}}, {Yaw(0), Yaw(90), Yaw(180)}, {}});
  clip->SetTrack(BoneTrack{"Root/Child", {}, {}, {glm::vec3(2.0f)}});
  clip->SetTrack(BoneTrack{"Tail", {{9, 9, 9}}, {}, {}});
  return clip;
}

TEST(AnimationClip, SamplingTable) {
  const Skeleton skeleton = TwoBones();
  const auto clip = ThreeFrameClip();
  EXPECT_FLOAT_EQ(clip->GetLength(), 0.2f);
  // Root and Root/Child bind; Tail finds no bone and is not counted.
  EXPECT_EQ(ClipBinding(*clip, skeleton).BoundTrackCount(), 2);
  // Worked row: 0.15 s * 10 fps = frame 1.5, so x = 1 + 0.5 * 2 = 2 and yaw is halfway from 90 to
  // 180, 135. Times outside the clip hold the first or last frame, and NaN gives the first.
  const struct {
    float t;
    float x;
    float yaw;
  } cases[] = {{0.0f, 0.0f, 0.0f},   {0.05f, 0.5f, 45.0f},
               {0.1f, 1.0f, 90.0f},  {0.15f, 2.0f, 135.0f},
               {0.2f, 3.0f, 180.0f}, {-1.0f, 0.0f, 0.0f},
               {7.0f, 3.0f, 180.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}};
  Pose pose;
  for (const auto& c : cases) {
    clip->SampleLocal(skeleton, c.t, pose);
    // An ASSERT, because the lines below index three bones and must not run on a shorter pose.
    ASSERT_EQ(pose.BoneCount(), 3);
    EXPECT_TRUE(Same(pose.local[0].position, {c.x, 1, 0})) << "t=" << c.t;
    EXPECT_TRUE(Same(pose.local[0].rotation, Yaw(c.yaw))) << "t=" << c.t;
    // Child: scale from its track, position and rotation from the bind pose.
    EXPECT_TRUE(Same(pose.local[1].scale, glm::vec3(2.0f)));
    EXPECT_TRUE(Same(pose.local[1].position, {0, 0.5f, 0}));
    EXPECT_TRUE(Same(pose.local[1].rotation, Yaw(10.0f)));
    EXPECT_TRUE(Same(pose.local[2].position, {1, 0, 0}));  // no track: bind
  }
  // A cached binding follows a change of skeleton.
  Skeleton other;
  // The same clip now meets a skeleton where Tail exists and Root does not. A binding kept from
  // the first skeleton would give Root's values here, and the reused pose must also shrink from
  // three bones to one.
  other.AddBone(Bone{"Tail", -1});
  clip->SampleLocal(other, 0.0f, pose);
  ASSERT_EQ(pose.BoneCount(), 1);
  EXPECT_TRUE(Same(pose.local[0].position, {9, 9, 9}));
}

TEST(AnimationClip, WrapTimeLoopsOrClamps) {
  auto clip = ThreeFrameClip();
  EXPECT_FLOAT_EQ(clip->WrapTime(0.25f), 0.2f);
  EXPECT_FLOAT_EQ(clip->WrapTime(-1.0f), 0.0f);
  clip->SetLooping(true);
  // Looping takes the remainder by the 0.2 s length: 0.25 becomes 0.05, and -0.05 becomes 0.15
  // rather than a negative time.
  EXPECT_NEAR(clip->WrapTime(0.25f), 0.05f, 1e-6f);
  EXPECT_NEAR(clip->WrapTime(-0.05f), 0.15f, 1e-6f);
  // Infinity has no remainder, so it must map to the start instead of yielding NaN.
  EXPECT_FLOAT_EQ(clip->WrapTime(std::numeric_limits<float>::infinity()), 0.0f);
}

// Root track: (0,0,0) facing +z, then (0,0,1) turned 90 right, then (1,0,1) turned 180.
std::unique_ptr<AnimationClip> RootClip() {
  auto clip = std::make_unique<AnimationClip>("root");
  clip->SetFrames(3, 10.0f);
  EXPECT_TRUE(clip->SetRootMotion("Root", {{{0, 0, 0}, Yaw(0)}, {{0, 0, 1}, Yaw(90)}, {{1, 0, 1}, Yaw(180)}}));
  // The refused call must leave the three samples set above in place, since the tests go on to use
  // them.
  EXPECT_FALSE(clip->SetRootMotion("Root", {{{0, 0, 0}, Yaw(0)}}));  // wrong length
  return clip;
}

TEST(AnimationClip, RootMotionSamplesAndDeltas) {
  const auto clip = RootClip();
  const RootSample half = clip->GetRootMotion(0.05f);
  EXPECT_TRUE(Same(half.position, {0, 0, 0.5f}));
  EXPECT_TRUE(Same(half.rotation, Yaw(45)));
  // From frame 1 to 2 the root moves +x in the world, which is its own +z after turning right.
  const RootSample d = clip->GetRootDelta(0.1f, 0.2f);
  // The world step (1,0,0) is rotated by the inverse of the start yaw, 90 degrees, which gives
  // (0,0,1). The turn is 180 - 90 = 90.
  EXPECT_TRUE(Same(d.position, {0, 0, 1}));
  EXPECT_TRUE(Same(d.rotation, Yaw(90)));
  EXPECT_TRUE(Same(clip->GetRootAtEnd().position, {1, 0, 1}));
  // Displacement equals the end position here because the first sample is at the origin with no
  // turn.
  EXPECT_TRUE(Same(clip->GetRootDisplacement(), {1, 0, 1}));
  // Composing the two halves gives the whole.
  const RootSample whole = ComposeRoot(clip->GetRootDelta(0.0f, 0.07f), clip->GetRootDelta(0.07f, 0.2f));
  EXPECT_TRUE(Same(whole.position, clip->GetRootDelta(0.0f, 0.2f).position));
  // With no frames and no root track, the delta is no movement.
  const RootSample none = AnimationClip("empty").GetRootDelta(0.0f, 1.0f);
  EXPECT_TRUE(Same(none.position, {0, 0, 0}));
}

TEST(AnimationClip, LoopedRootDeltaIsContinuousAcrossTheWrap) {
  const auto clip = RootClip();
  const float L = clip->GetLength();
  const RootSample end = clip->GetRootAtEnd();
  // Across one seam: the rest of this loop, then the start of the next.
  const RootSample across = clip->GetRootDeltaLooped(0.15f, L + 0.05f);
  const RootSample expected = ComposeRoot(clip->GetRootDelta(0.15f, L), clip->GetRootDelta(0.0f, 0.05f));
  EXPECT_TRUE(Same(across.position, expected.position));
  EXPECT_TRUE(Same(across.rotation, expected.rotation));
  // Many small steps through three seams add up to the single long delta.
  RootSample walked;
  const float step = 0.013f;
  float t = 0.0f;
  // Fifty steps of 0.013 s reach about 0.65 s, passing the seams at 0.2, 0.4 and 0.6. Each step
  // starts at the exact float where the last one ended, so no time is skipped or counted twice.
  // Composition order matters: the accumulated motion comes first, and its rotation turns the new
  // step.
  for (int i = 0; i < 50; ++i, t += step) walked = ComposeRoot(walked, clip->GetRootDeltaLooped(t, t + step));
  const RootSample direct = clip->GetRootDeltaLooped(0.0f, t);
  // The limit is looser than in Same because rounding builds up over fifty compositions.
  EXPECT_LT(glm::length(walked.position - direct.position), 1e-4f);
  EXPECT_TRUE(std::fabs(glm::dot(walked.rotation, direct.rotation)) > 1.0f - 1e-5f);
  // Whole loops are powers of the end sample; backwards undoes forwards.
  const RootSample two = clip->GetRootDeltaLooped(0.0f, 2.0f * L);
  // The second loop starts turned by 180 degrees, so its (1,0,1) becomes (-1,0,-1) and the two
  // loops end back at the origin. Simply adding displacements would give (2,0,2).
  EXPECT_TRUE(Same(two.position, ComposeRoot(end, end).position));
  const RootSample back = clip->GetRootDeltaLooped(L + 0.05f, 0.05f);
  const RootSample forth = clip->GetRootDeltaLooped(0.05f, L + 0.05f);
  EXPECT_TRUE(Same(ComposeRoot(forth, back).position, {0, 0, 0}));
}

TEST(AnimationClip, ExtractRootMotionLeavesTheRestInTheBone) {
  Skeleton skeleton;
  skeleton.AddBone(Bone{"Hips", -1, {0, 1, 0}});
  skeleton.AddBone(Bone{"Spine", 0, {0, 0.2f, 0}});
  AnimationClip clip("walk");
  clip.SetFrames(3, 10.0f);
  // Each key is yaw * roll with the yaw on the left, so taking the yaw out leaves exactly this
  // roll in the bone.
  const glm::quat roll = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 0, 1));
  // The hips start 2 m off to the side, facing +x (yaw 90), then move 1 m per frame along their
  // facing while turning 30 degrees per frame, rolled by 10 degrees throughout.
  clip.SetTrack(BoneTrack{"Hips",
                          {{2, 0.9f, 3}, {3, 0.95f, 3}, {3.8660254f, 0.9f, 2.5f}},
                          {Yaw(90) * roll, Yaw(120) * roll, Yaw(150) * roll},
                          {}});
  std::string error;
  ASSERT_TRUE(clip.ExtractRootMotion(skeleton, "Hips", &error)) << error;
  EXPECT_EQ(clip.GetRootMotionBone(), "Hips");
  const auto& root = clip.RootMotionTrack();
  ASSERT_EQ(root.size(), 3u);
  // Root motion is relative to frame 0: the starting offset (2, 3) in x and z and the starting yaw
  // of 90 are taken out, so the track begins at the origin.
  EXPECT_TRUE(Same(root[0].position, {0, 0, 0}));
  EXPECT_TRUE(Same(root[1].position, {0, 0, 1}));  // 1 m along the facing of frame 0
  // 120 - 90 = 30, and for the last frame 150 - 90 = 60.
  EXPECT_TRUE(Same(root[1].rotation, Yaw(30)));
  EXPECT_TRUE(Same(root[2].rotation, Yaw(60)));
  Pose pose;
  for (float t : {0.0f, 0.1f, 0.2f}) {
    clip.SampleLocal(skeleton, t, pose);
    // Even the initial side offset is gone from the bone, not just the movement after frame 0.
    EXPECT_NEAR(pose.local[0].position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(pose.local[0].position.z, 0.0f, 1e-5f);
    EXPECT_TRUE(Same(pose.local[0].rotation, roll)) << t;  // the roll stays in the pose
  }
  clip.SampleLocal(skeleton, 0.1f, pose);
  // 0.95 is the key of frame 1; the bind height is 1, so this also shows that the value did not
  // fall back to the bind pose.
  EXPECT_NEAR(pose.local[0].position.y, 0.95f, 1e-6f);  // so does the height
  EXPECT_FALSE(clip.ExtractRootMotion(skeleton, "Pelvis", &error));
  EXPECT_EQ(error, "root-motion bone 'Pelvis' is not in the skeleton");
}

TEST(AnimationClip, ValidateNamesTheFirstFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each bad track is placed after a valid, empty one. That makes its index 1, counted from zero,
  // which is the number reported when there is no bone name to quote.
  const struct {
    BoneTrack track;
    const char* fault;
  } cases[] = {
      {BoneTrack{"A", {{0, 0, 0}, {1, 1, 1}}, {}, {}}, "track 'A' has a key count that is not 0, 1 or 3"},
      {BoneTrack{"A", {{nan, 0, 0}}, {}, {}}, "track 'A' has a non-finite position key"},
      {BoneTrack{"A", {}, {glm::quat(0, 0, 0, 0)}, {}}, "track 'A' has an invalid rotation key"},
      {BoneTrack{"A", {}, {}, {{1, nan, 1}}}, "track 'A' has a non-finite scale key"},
      {BoneTrack{"", {}, {}, {}}, "track 1 names no bone"},
  };
  for (const auto& c : cases) {
    AnimationClip clip;
    clip.SetFrames(3, 30.0f);
    // Assigning m_tracks directly puts the faulty track in the clip without going through
    // SetTrack.
    clip.m_tracks = {BoneTrack{"Root", {}, {}, {}}, c.track};
    std::string error;
    EXPECT_FALSE(clip.Validate(&error));
    EXPECT_EQ(error, c.fault);
  }
  AnimationClip twice;
  twice.SetFrames(3, 30.0f);
  twice.m_tracks = {BoneTrack{"A"}, BoneTrack{"A"}};
  std::string error;
  EXPECT_FALSE(twice.Validate(&error));
  EXPECT_EQ(error, "track 'A' appears twice");
  // Frame count and rate are checked when set: zero frames, a NaN rate and a negative rate are
  // each refused.
  EXPECT_FALSE(twice.SetFrames(0, 30.0f));
  EXPECT_FALSE(twice.SetFrames(3, nan));
  EXPECT_FALSE(twice.SetFrames(3, -30.0f));
}

TEST(AnimationClip, RoundTripsThroughJsonAndCbor) {
  auto clip = ThreeFrameClip();
  clip->SetLooping(true);
  clip->SetHumanoid(true);
  clip->SetCurve("footstep", AnimationCurve::Linear(0.0f, 0.0f, 0.2f, 1.0f));
  ASSERT_TRUE(clip->SetRootMotion("Root", {{{0, 0, 0}, Yaw(0)}, {{0, 0, 1}, Yaw(5)}, {{0, 0, 2}, Yaw(10)}}));
  const Skeleton skeleton = TwoBones();
  for (EAssetFormat format : {EAssetFormat::Json, EAssetFormat::Cbor}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteAssetBytes(*clip, format, bytes, error)) << error;
    auto asset = ReadAssetBytes(bytes, format, error);
    ASSERT_NE(asset, nullptr) << error;
    // The reader returns a general asset, so the cast also checks that the stored type was
    // restored. The pointer is borrowed from asset, which must outlive it.
    auto* read = dynamic_cast<AnimationClip*>(asset.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "slide");
    EXPECT_EQ(read->GetAssetId(), clip->GetAssetId());
    EXPECT_TRUE(read->IsLooping() && read->IsHumanoid());
    EXPECT_EQ(read->FrameCount(), 3);
    EXPECT_TRUE(read->Validate(&error)) << error;
    // The curve rises linearly from 0 to 1 over 0.2 s, so 0.1 s gives 0.5. An unknown curve name
    // returns the fallback passed by the caller.
    EXPECT_FLOAT_EQ(read->EvaluateCurve("footstep", 0.1f), 0.5f);
    EXPECT_FLOAT_EQ(read->EvaluateCurve("missing", 0.1f, -1.0f), -1.0f);
    EXPECT_TRUE(Same(read->GetRootAtEnd().position, {0, 0, 2}));
    Pose a, b;
    // 0.15 s lies between frames, so the comparison covers the stored frame rate as well as the
    // keys.
    clip->SampleLocal(skeleton, 0.15f, a);
    read->SampleLocal(skeleton, 0.15f, b);
    for (size_t i = 0; i < a.local.size(); ++i) {
      EXPECT_TRUE(Same(a.local[i].position, b.local[i].position));
      EXPECT_TRUE(Same(a.local[i].rotation, b.local[i].rotation));
    }
  }
}

TEST(AnimationClip, InspectSummaryShowsLengthFramesAndRootDisplacement) {
  const auto clip = RootClip();
  const AssetSummary summary = SummarizeAsset(*clip);
  auto detail = [&](const std::string& key) { return summary.DetailText(key); };
  EXPECT_EQ(summary.type, "AnimationClip");
  EXPECT_EQ(detail("length"), "0.200 s");
  EXPECT_EQ(detail("frames"), "3");
  EXPECT_EQ(detail("fps"), "10");
  EXPECT_EQ(detail("loop"), "false");
  EXPECT_EQ(detail("root motion bone"), "Root");
  // The distance is sqrt(1 + 0 + 1) = 1.414, shown to three decimals.
  EXPECT_EQ(detail("root displacement"), "(1.000, 0.000, 1.000) m, 1.414 m");
  EXPECT_EQ(detail("root turn"), "180.0 deg");
  EXPECT_TRUE(summary.errors.empty());
  // The JSON form: typed values, the unit in the key.
  const nlohmann::json details = SummaryToJson(summary)["details"];
  // These compare against double literals, so the summary has to round in double. A float 0.2
  // merely widened to double would not equal 0.2.
  EXPECT_EQ(details["duration_s"], 0.2);
  EXPECT_EQ(details["frames"], 3);
  EXPECT_EQ(details["frame_rate_fps"], 10.0);
  EXPECT_EQ(details["loop"], false);
  EXPECT_EQ(details["root_motion_bone"], "Root");
  EXPECT_EQ(details["root_displacement_m"], nlohmann::json({1.0, 0.0, 1.0}));
  EXPECT_EQ(details["root_distance_m"], 1.414);
  EXPECT_EQ(details["root_turn_deg"], 180.0);
}

// A stored clip whose tracks do not match its frame count (a damaged or hostile file) reads, fails
// Validate, and still samples inside its keys.
TEST(AnimationClip, MismatchedFileSamplesSafely) {
  // The header claims 1000 frames at a negative rate, but the track holds two position keys and
  // the root motion one sample.
  const std::string json =
      R"({"type":"AnimationClip","name":"bad","id":"00000000000000aa","fields":{"m_frameCount":1000,"m_frameRate":-5,
      "m_tracks":[{"m_bone":"Root","m_positions":[[1,2,3],[4,5,6]]}],"m_rootMotion":[{"m_position":[1,0,0]}]}})";
  std::string error;
  auto asset = ReadAssetBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
                              EAssetFormat::Json, error);
  // Reading succeeds although the content is inconsistent; Validate is a separate step that the
  // caller has to run.
  ASSERT_NE(asset, nullptr) << error;
  auto* clip = dynamic_cast<AnimationClip*>(asset.get());
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->Validate(&error));
  EXPECT_EQ(error, "frame rate is not a positive number");
  // Validate reports one fault at a time, so correcting the rate brings out the key count fault
  // behind it.
  clip->m_frameRate = 30.0f;
  EXPECT_FALSE(clip->Validate(&error));
  EXPECT_EQ(error, "track 'Root' has a key count that is not 0, 1 or 1000");
  Pose pose;
  // At 30 fps the claimed length is 999 / 30 = 33.3 s, and 10 s is already frame 300. The key
  // index therefore has to be limited by the two keys present, not by the frame count.
  for (float t : {0.0f, 10.0f, 33.3f, 1e9f}) clip->SampleLocal(TwoBones(), t, pose);
  // Checks the pose left by the last time, 1e9 s, which holds the final key.
  EXPECT_TRUE(Same(pose.local[0].position, {4, 5, 6}));
  // Frame 600 is asked of a single root sample, and the next call spans about 30 million loops. No
  // values are compared; both calls just have to return.
  clip->GetRootMotion(20.0f);
  clip->GetRootDeltaLooped(0.0f, 1e9f);
}

}  // namespace
}  // namespace engine
