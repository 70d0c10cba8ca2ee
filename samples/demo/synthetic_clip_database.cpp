/*
 * Builds a pose database in memory by sampling synthetic clips at a fixed interval, turning each
 * sample into joint, velocity and trajectory features. MakeSyntheticClipDatabase settles the clip
 * list first, then appends the poses, and only then adds the idle set, tags and events, because
 * those look up clips by name and read the first pose ids stored during sampling. A clip's id is
 * its index in the parallel `clips`, `info` and `firstPose` vectors, so clips may only be
 * appended, never reordered. Event records take their offsets from the same root-motion helper as
 * the poses, so both use one convention for looping and clamped clips.
 */
#include "samples/demo/synthetic_clip_database.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/animation/pose.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "samples/demo/synthetic_turn_events.h"
#include "samples/demo/synthetic_wave_event.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace ZuvSamples {

namespace {

// Serves both as the sampling distance and as the divisor of the finite differences, so the two
// cannot drift apart.
constexpr float kVelocityStep = 1.0f / 60.0f;  // seconds

// The root at `to` seen from the root at `from` (times in seconds of an unwrapped play head for
// looping clips; clamped to the clip otherwise).
engine::RootSample RootDelta(const engine::AnimationClip& clip, float from, float to) {
  // The looped variant lets `to` lie past the clip's length and still gives continuous travel; a
  // wrapped time would make the root jump back at the seam.
  return clip.IsLooping() ? clip.GetRootDeltaLooped(from, to) : clip.GetRootDelta(from, to);
}

// Model-space positions of the given bones at time t (wrapped or clamped to the clip).
std::vector<glm::vec3> BonePositions(const engine::AnimationClip& clip, const engine::Skeleton& skeleton,
                                     const std::vector<int>& bones, float t) {
  engine::Pose pose;
  clip.SampleLocal(skeleton, clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(skeleton, pose, model);
  std::vector<glm::vec3> out;
  out.reserve(bones.size());
  // A bone index outside the skeleton gives the origin instead of being skipped, so the result
  // stays parallel to `bones` and callers can index it by joint.
  for (int bone : bones)
    out.push_back(bone >= 0 && bone < static_cast<int>(model.size()) ? model[static_cast<size_t>(bone)].position
                                                                     : glm::vec3(0.0f));
  return out;
}

}  // namespace

bool AddSyntheticEvent(SyntheticClipDatabase& db, int eventId, int clipId, float windup, std::vector<float> actions,
                       float followThrough, float recovery, engine::HumanBodyBones contactBone) {
  if (!db.data || clipId < 0 || clipId >= static_cast<int>(db.clips.size()) || actions.empty()) return false;
  const engine::AnimationClip& clip = *db.clips[static_cast<size_t>(clipId)];
  const std::vector<int> bone = {db.avatar.GetBoneIndex(contactBone)};
  // The contact point in the root frame at each contact (on the ground, y = 0).
  std::vector<glm::vec3> contactLocal;
  // Actions run back to back after the wind-up, so contacts fall at running sums: wind-up 0.3 and
  // action 0.4 put the contact at 0.7 s. AddSyntheticEventRecord repeats this sum, so the points
  // sampled here belong to its contact times.
  float time = windup;
  for (float action : actions) {
    time += action;
    glm::vec3 foot = BonePositions(clip, db.avatar.GetSkeleton(), bone, time)[0];
    foot.y = 0.0f;
    contactLocal.push_back(foot);
  }
  return AddSyntheticEventRecord(db, eventId, clipId, windup, std::move(actions), followThrough, recovery, contactLocal,
                                 false);
}

bool AddSyntheticEventRecord(SyntheticClipDatabase& db, int eventId, int clipId, float windup,
                             std::vector<float> actions, float followThrough, float recovery,
                             const std::vector<glm::vec3>& contactLocal, bool subContactsAtPoints) {
  // Every check comes before the first change to `db`, so a refused event leaves the database as
  // it was. The non-empty test also covers the later uses of contactTimes[0] and
  // contactTimes.back().
  if (!db.data || clipId < 0 || clipId >= static_cast<int>(db.clips.size()) || actions.empty() ||
      contactLocal.size() != actions.size())
    return false;
  const engine::AnimationClip& clip = *db.clips[static_cast<size_t>(clipId)];
  const float P = db.data->PoseInterval;
  std::vector<float> contactTimes;
  float time = windup;
  for (float action : actions) contactTimes.push_back(time += action);
  // Taking the angle difference from zero turns the yaw into a signed one, so a small left turn
  // reads as a small negative angle and not as nearly a full circle.
  auto yawOf = [](const glm::quat& q) { return engine::math::DeltaAngle(0.0f, engine::math::Yaw(q)); };

  // Wind-up poses: one per pose interval before the end of the wind-up.
  std::vector<Zuv::EventContact> windupOffsets;
  // The small tolerance stops rounding noise from adding a pose: 0.5 s at a 0.1 s interval gives
  // five, at 0 to 0.4 s. At least one offset is made even for a wind-up of zero.
  const int windupPoses = std::max(1, static_cast<int>(std::ceil(windup / P - 1e-4f)));
  for (int i = 0; i < windupPoses; ++i) {
    const engine::RootSample atContact = RootDelta(clip, static_cast<float>(i) * P, contactTimes[0]);
    // The contact point is stored in the root frame of the contact time, so it is rotated and
    // shifted by the root's motion to be seen from the wind-up pose's root.
    windupOffsets.emplace_back(atContact.position + atContact.rotation * contactLocal[0], yawOf(atContact.rotation));
  }
  // The root seen from each contact (the contact faces the root's yaw): minus the contact's offset.
  std::vector<Zuv::EventContact> rootOffsets;
  // Plain negation is enough because contact and root share the same yaw; a contact with its own
  // facing would need the offset rotated as well.
  for (const glm::vec3& local : contactLocal) rootOffsets.emplace_back(-local, 0.0f);
  std::vector<Zuv::EventContact> subOffsets;
  // One entry per pair of neighbouring contacts, so an event with a single action has none.
  for (size_t j = 0; j + 1 < contactTimes.size(); ++j) {
    const engine::RootSample step = RootDelta(clip, contactTimes[j], contactTimes[j + 1]);
    subOffsets.emplace_back(subContactsAtPoints ? step.position + step.rotation * contactLocal[j + 1] : step.position,
                            yawOf(step.rotation));
  }
  std::vector<Zuv::EventFrameData> rows;
  // Rows cover the time before the last contact and leave the contact itself out: a contact at 0.7
  // s gives 42 rows, the last at 41/60 s. The tolerance keeps a product just above 42 from adding
  // another.
  const int rowCount = static_cast<int>(std::ceil(contactTimes.back() * 60.0f - 1e-3f));
  for (int r = 0; r < rowCount; ++r) {
    const float t = static_cast<float>(r) / 60.0f;
    // Finds the first contact still ahead of the row. With contacts at 0.5 and 1.0 s, row 30 (t =
    // 0.5) already aims at the second; the last contact has no successor and stays the target.
    size_t j = 0;
    while (j + 1 < contactTimes.size() && contactTimes[j] <= t) ++j;
    const engine::RootSample toContact = RootDelta(clip, t, contactTimes[j]);
    Zuv::EventFrameData row;
    row.relativeContactRoot = toContact.position;
    row.relativeContactRootRotY = yawOf(toContact.rotation);
    row.RemainingWarpTime = row.RemainingRotWarpTime = contactTimes[j] - t;
    row.Time = t;
    row.WarpPosThisFrame = row.WarpRotThisFrame = true;
    rows.push_back(row);
  }
  // `firstPose` must already hold this clip's entry, so events can be added only after the clip's
  // poses. `actions` is moved here, after its last use.
  db.data->Events.emplace_back(eventId, windup, std::move(actions), followThrough, recovery,
                               db.firstPose[static_cast<size_t>(clipId)], std::move(rootOffsets),
                               std::move(windupOffsets), std::move(rows), std::move(subOffsets));
  return true;
}

int SyntheticClipDatabase::ClipId(std::string_view name) const {
  // With duplicate names the lowest id wins.
  for (size_t i = 0; i < info.size(); ++i)
    if (info[i].name == name) return static_cast<int>(i);
  return -1;
}

SyntheticClipDatabase MakeSyntheticClipDatabase(const SyntheticClipDatabaseDesc& layout) {
  SyntheticClipDatabase out;
  out.avatar = engine::CreateSyntheticHumanoid();
  const engine::Skeleton& skeleton = out.avatar.GetSkeleton();

  if (layout.clipNames.empty()) {
    engine::SyntheticClipSet set = engine::CreateSyntheticClips();
    out.clips = std::move(set.clips);
    out.info = std::move(set.info);
  } else {
    for (const std::string& name : layout.clipNames) {
      engine::SyntheticClipInfo info;
      std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip(name, &info);
      // An unknown name is skipped without an error and later clips move up: in a list of three
      // whose second name is unknown, the third gets id 1. Look ids up with ClipId instead of
      // counting list positions.
      if (!clip) continue;
      out.clips.push_back(std::move(clip));
      out.info.push_back(std::move(info));
    }
  }

  // Has to run before the searchable clips are counted below, so that the turn clips get ordinary
  // searchable poses.
  if (layout.turnEvents) AddSyntheticTurnClips(out);
  out.data = std::make_unique<Zuv::ZuvAnimData>();
  Zuv::ZuvAnimData& data = *out.data;
  data.SetName("SyntheticClipDatabase");
  data.PoseInterval = layout.poseInterval;
  data.PosePredictionTimes = layout.predictionTimes;
  data.MatchBones = layout.matchBones;
  std::vector<int> bones;
  for (engine::HumanBodyBones bone : layout.matchBones) {
    const int index = out.avatar.GetBoneIndex(bone);
    // A bone the avatar lacks keeps its slot, with a negative index and an empty name, so joint j
    // still means matchBones[j] everywhere.
    bones.push_back(index);
    data.MatchBonesGeneric.push_back(index >= 0 ? skeleton.GetBone(index).name : std::string());
  }

  const float P = layout.poseInterval;
  const int jointCount = static_cast<int>(layout.matchBones.size());
  const int pointCount = static_cast<int>(layout.predictionTimes.size());
  // Appends the poses of clip c: kind Clip with AnimId c, or the idle-set kind with AnimId 0 and
  // DoNotUse (idle poses are reached through the idle set only). Returns the first pose id.
  auto appendPoses = [&](size_t c, bool idleSetPoses) {
    const engine::AnimationClip& clip = *out.clips[c];
    const float length = clip.GetLength();
    const bool loop = clip.IsLooping();
    // Pose ids are indices into data.Poses, which is why poses are appended strictly in id order.
    const int first = static_cast<int>(data.Poses.size());
    // Both ends count: a 1.0 s clip at 0.1 s gives 11 poses. The tolerance guards against a
    // quotient just under a whole number, and an interval of zero or less leaves a single pose.
    const int count = P > 0.0f ? static_cast<int>(std::floor(length / P + 1e-4f)) + 1 : 1;
    const Zuv::ETags tags = idleSetPoses ? Zuv::ETags::DoNotUse : Zuv::ETags::None;
    const Zuv::EZuvAnimtype kind = idleSetPoses ? Zuv::EZuvAnimtype::IdleSet : Zuv::EZuvAnimtype::Clip;
    const int animId = idleSetPoses ? 0 : static_cast<int>(c);
    for (int k = 0; k < count; ++k) {
      const int id = first + k;
      const float t = static_cast<float>(k) * P;
      // Forward difference, backward at the end of a clip that does not loop.
      const float t0 = loop || t + kVelocityStep <= length ? t : t - kVelocityStep;
      const float t1 = t0 + kVelocityStep;
      const engine::RootSample step = RootDelta(clip, t0, t1);

      Zuv::PoseData pose(id, static_cast<int>(c), static_cast<int>(c), t, step.position / kVelocityStep, jointCount,
                         pointCount, 1.0f, tags, Zuv::ETags::None, Zuv::EGenericTags::None, Zuv::EUserTags::None, kind);
      // Only AnimId differs for idle-set poses; the clip id stays c, so tagging and
      // ExcludeClipEnds can still find the clip.
      pose.AnimId = animId;
      const std::vector<glm::vec3> now = BonePositions(clip, skeleton, bones, t);
      const std::vector<glm::vec3> before = BonePositions(clip, skeleton, bones, t0);
      const std::vector<glm::vec3> after = BonePositions(clip, skeleton, bones, t1);
      for (int j = 0; j < jointCount; ++j) {
        const size_t jj = static_cast<size_t>(j);
        // `after` is in the root frame of t1 and `before` in that of t0, so `after` is first
        // brought into the earlier frame. A planted foot then has no difference, and its velocity
        // becomes minus the body velocity.
        const glm::vec3 moved = step.position + step.rotation * after[jj];
        // Body-velocity dependent: the joint's motion relative to the moving body.
        pose.JointsData[jj] = Zuv::JointData(now[jj], (moved - before[jj]) / kVelocityStep - pose.LocalVelocity);
      }
      for (int i = 0; i < pointCount; ++i) {
        const engine::RootSample root = RootDelta(clip, t, t + layout.predictionTimes[static_cast<size_t>(i)]);
        pose.Trajectory[static_cast<size_t>(i)] =
            Zuv::TrajectoryPoint(root.position, engine::math::DeltaAngle(0.0f, engine::math::Yaw(root.rotation)));
      }
      // Neighbours within the clip; the ends as the pre-processor links them.
      pose.LastPoseId = k > 0 ? id - 1 : (loop ? id + static_cast<int>(std::floor((length - t) / P + 1e-4f)) : id);
      pose.NextPoseId = k + 1 < count ? id + 1 : (loop ? id - static_cast<int>(std::floor(t / P + 1e-4f)) : id);
      data.Poses.push_back(std::move(pose));
    }
    return std::pair<int, int>(first, count);
  };

  // The idle set's secondary clip joins the clips (its poses only in the idle set).
  const int searchableClips = static_cast<int>(out.clips.size());
  if (layout.idleSet) {
    engine::SyntheticClipInfo info;
    if (std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip("idle_breathe", &info)) {
      out.clips.push_back(std::move(clip));
      out.info.push_back(std::move(info));
    }
  }
  if (layout.waveEvent) AppendSyntheticWaveClip(out);
  for (size_t c = 0; c < out.clips.size(); ++c) {
    // The data gets a raw pointer to a clip owned by `out`. Moving `out` leaves the clip where it
    // is, but destroying `out.clips` would leave the data dangling.
    data.Clips.emplace_back(out.clips[c].get());
    const bool searchable = static_cast<int>(c) < searchableClips;
    const auto [first, count] = appendPoses(c, !searchable);
    data.ClipsData.emplace_back(first, first + count - 1, static_cast<int>(c), out.clips[c]->IsLooping(),
                                out.clips[c]->GetLength(), 1.0f);
    out.firstPose.push_back(first);
  }

  if (layout.idleSet) {
    const int primary = out.ClipId("idle");
    const int secondary = out.ClipId("idle_breathe");
    if (primary >= 0 && secondary >= 0) {
      Zuv::IdleSetData set;
      set.PrimaryClipId = primary;
      // Samples the primary clip a second time, after all clips' poses. `firstPose` and the clip
      // record keep pointing at the searchable copy, and these ids are reachable through
      // `idleSetFirstPose`.
      const auto [first, count] = appendPoses(static_cast<size_t>(primary), true);
      for (int k = 0; k < count; ++k) set.PrimaryPoseIds.push_back(first + k);
      set.SecondaryClipIds = {secondary};
      set.SecondaryPoseIds = {out.firstPose[static_cast<size_t>(secondary)]};
      set.MinLoops = 0;
      set.MaxLoops = 0;
      data.IdleSets.push_back(std::move(set));
      out.idleSetFirstPose = first;
    }
  }
  if (layout.runFavourTag) {
    data.FavourTagNames = {"Run", "Sprint"};
    for (Zuv::PoseData& pose : data.Poses) {
      const size_t c = static_cast<size_t>(pose.PrimaryClipId);
      // The kind test keeps the tag off idle-set poses, and the rfind at position 0 is a prefix
      // test.
      if (pose.AnimType == Zuv::EZuvAnimtype::Clip && c < out.info.size() && out.info[c].name.rfind("run_", 0) == 0)
        pose.FavourTags |= Zuv::ETags::Tag1;
    }
  }
  if (layout.events) {
    data.EventNames = {"touch", "sway"};
    // If the clip is absent, ClipId gives -1 and the call adds no record.
    AddSyntheticEvent(out, 0, out.ClipId("walk_stop"), 0.5f, {0.5f}, 0.3f, 0.5f, engine::HumanBodyBones::LeftFoot);
    AddSyntheticEvent(out, 1, out.ClipId("idle"), 0.3f, {0.4f}, 0.3f, 0.5f, engine::HumanBodyBones::RightFoot);
  }
  if (layout.turnEvents) AddSyntheticTurnEvents(out);
  if (layout.waveEvent) AddSyntheticWaveEvent(out);
  const int startClip = out.ClipId(layout.startClip);
  data.StartPoseId = startClip >= 0 ? out.firstPose[static_cast<size_t>(startClip)] : 0;
  data.InitializeCalibration(nullptr);
  return out;
}

void ExcludeClipEnds(Zuv::ZuvAnimData& data) {
  // Takes the last prediction time as the farthest, so the times must be in ascending order.
  const float horizon = data.PosePredictionTimes.empty() ? 0.0f : data.PosePredictionTimes.back();
  for (Zuv::PoseData& pose : data.Poses) {
    if (pose.PrimaryClipId < 0 || pose.PrimaryClipId >= static_cast<int>(data.Clips.size())) continue;
    const engine::AnimationClip* clip = data.Clips[static_cast<size_t>(pose.PrimaryClipId)].Get();
    // With a 2.0 s clip and a horizon of 0.6 s, the pose at 1.5 s is marked and the one at 1.3 s
    // is not. Looping clips continue past their end and are left alone; the flag is added to the
    // tags already set.
    if (clip && !clip->IsLooping() && pose.Time + horizon > clip->GetLength()) pose.Tags |= Zuv::ETags::DoNotUse;
  }
}

}  // namespace ZuvSamples
