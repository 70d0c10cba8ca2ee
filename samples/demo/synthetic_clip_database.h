#pragma once
// A pose database sampled from the synthetic humanoid's locomotion clips
// (samples/synthetic/synthetic_clips.h): a test fixture standing in for the pre-processor, so that
// animator, slot and search tests play real motion through real clip nodes.
//
// Who uses it: the animator suites (slots_*_test.cpp and the ZuvAnimator tests) build it once per
// test, hand `data` to a ZuvAnimator or to the slot set-ups, and keep the struct alive as long as
// the data (it owns the clips the data refers to).
//
// Per clip c (in list order), poses at k x poseInterval for k = 0 .. floor(length / interval),
// consecutive ids, AnimType Clip, AnimId = PrimaryClipId = TracksId = c, one ClipData record per
// clip (ids of its first and last pose, loop flag and length of the clip, playback speed 1).
// Links follow the pre-processor's rule: within a clip the neighbours; a looping clip's first pose
// goes back to pose id + floor((length - time) / interval) and its last to id - floor(time /
// interval); a non-looping clip's ends link to themselves.
// Features, all in the character space of the pose (the clip's root frame at the pose's time):
//   - joints: each match bone's model-space position (the clip keeps its root motion in the root
//     track, so the sampled pose is already in character space) and its velocity, the one-frame
//     (1/60 s) difference of the position seen from the pose's root frame, less the body velocity
//     (a foot planted on the ground moves at minus the body velocity);
//   - body velocity: the root's displacement over the same step, per second;
//   - trajectory point per prediction time tau: the root at time + tau relative to the pose's root
//     (position in metres, facing = signed yaw in degrees, positive to the right). Looping clips
//     wrap with continuous root motion; non-looping clips hold their first / last root beyond
//     their ends.
// Tags none, favour 1, one default calibration set, start pose = first pose of `startClip`.
// The asset is not in a store and its native copies are not built.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"
#include "samples/synthetic/synthetic_clips.h"

namespace ZuvSamples {

struct SyntheticClipDatabaseDesc {
  // Synthetic clip names (see CreateSyntheticClips); empty: every one, in the generator's order.
  std::vector<std::string> clipNames = {"idle", "walk_forward", "run_forward", "turn_left_90", "walk_stop"};
  float poseInterval = 0.1f;                                       // seconds
  std::vector<float> predictionTimes = {-0.2f, 0.2f, 0.4f, 0.6f};  // seconds, N = 4
  std::vector<engine::HumanBodyBones> matchBones = {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot,
                                                    engine::HumanBodyBones::Hips};  // M = 3
  std::string startClip = "idle";  // its first pose is the start pose (pose 0 when absent)
  // An idle set (needs "idle" among the clips): primary "idle", secondary "idle_breathe" (added as
  // the last clip; its poses only in the set), MinLoops = MaxLoops = 0. The set's poses follow the
  // searchable ones: the idle clip sampled again with kind IdleSet, AnimId 0 and DoNotUse, and the
  // secondary clip's poses likewise.
  bool idleSet = false;
  // Favour tags "Run" (bit 0) and "Sprint" (bit 1) named; the poses of the "run_..." clips carry "Run".
  bool runFavourTag = false;
  // Event records sampled from the clips (needs "walk_stop" and "idle" among the clips):
  //   "touch" (id 0): walk_stop with one contact, the left foot's ground point where the walk comes
  //     to rest: wind-up 0.5 s (five wind-up poses), action 0.5 s, follow-through 0.3 s, recovery
  //     0.5 s;
  //   "sway" (id 1, played as a loop): idle with one contact under the right foot at 0.7 s: wind-up
  //     0.3 s, action 0.4 s, follow-through 0.3 s, recovery 0.5 s.
  // Contacts face the root's yaw at their time; the warping rows (60 a second up to the contact)
  // hold the contact root seen from the root at the row's time.
  bool events = false;
  // Turns on the spot (samples/demo/synthetic_turn_events.h): the clips of the turn markers join the
  // clips when missing, and one event per marker follows the events above, named "Turn90_Left",
  // "Turn90_Right", "Turn180_Left" and "Turn180_Right".
  bool turnEvents = false;
  // The upper-body wave as a layered event, named after the others (samples/demo/synthetic_wave_event.h).
  bool waveEvent = false;
};

struct SyntheticClipDatabase {
  engine::Avatar avatar;                                      // the synthetic humanoid the clips animate
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;  // referred to by data->Clips
  std::vector<engine::SyntheticClipInfo> info;                // parallel to clips
  std::vector<int> firstPose;                                 // first pose id of each clip
  int idleSetFirstPose = -1;                                  // first primary pose of the idle set, -1 without one
  std::unique_ptr<Zuv::ZuvAnimData> data;

  // Clip id of a synthetic clip name, -1 when it is not in the database.
  int ClipId(std::string_view name) const;
};

SyntheticClipDatabase MakeSyntheticClipDatabase(const SyntheticClipDatabaseDesc& layout = {});

// Marks DoNotUse every pose whose future runs past the end of a non-looping clip: such a pose
// describes a standstill the clip never shows, and left searchable, a clip that ends mid-stride would
// hold its last frame for good (the pre-processor keeps such poses out the same way).
void ExcludeClipEnds(Zuv::ZuvAnimData& data);

// Samples an event record from clip `clipId` of `db` (its first pose starts the event), one contact
// per action at the ground point under `contactBone` (at the root for a bone the avatar lacks), and
// appends it with `eventId`. False when the clip is not in the database or has no actions.
bool AddSyntheticEvent(SyntheticClipDatabase& db, int eventId, int clipId, float windup, std::vector<float> actions,
                       float followThrough, float recovery, engine::HumanBodyBones contactBone);

// Appends the event record of clip `clipId` of `db` with its contacts given: contact j at the end of
// action j, at contactLocal[j] in the root frame of that time (the contact faces the root's yaw).
// Wind-up offsets (one per pose interval of the wind-up) and the warping rows (60 a second up to the
// last contact, each holding the next contact's root seen from the root at the row's time) are
// sampled from the clip's root motion. With subContactsAtPoints, the offset from one contact to the
// next is to the next contact point; otherwise to the root at the next contact. False when the clip
// is not in the database or the contacts do not match the actions.
bool AddSyntheticEventRecord(SyntheticClipDatabase& db, int eventId, int clipId, float windup,
                             std::vector<float> actions, float followThrough, float recovery,
                             const std::vector<glm::vec3>& contactLocal, bool subContactsAtPoints);

}  // namespace ZuvSamples
