#pragma once
// The demo's built-in pose database, produced at start-up by the pre-processor from authoring assets
// made in code over the synthetic humanoid and its locomotion clips (samples/synthetic): one clip
// composite per clip (looping as the clip loops, trajectories held at the clip ends, the feet's
// stance intervals as foot-step tracks, the run clips favouring "Run"), an idle set ("idle" with the
// "idle_breathe" variation), and two events:
//   "touch" (id 0) on walk_stop: one contact at the left foot's ground point where the walk comes to
//     rest, wind-up 0.5 s, action 0.5 s, follow-through 0.3 s, recovery 0.5 s;
//   "sway" (id 1) on idle: one contact under the right foot at 0.7 s, wind-up 0.3 s, action 0.4 s,
//     follow-through 0.3 s, recovery 0.5 s.
// Contacts face the root's yaw at their time. Pose interval 0.1 s, prediction times -0.2, 0.2, 0.4
// and 0.6 s, matched joints left foot, right foot and hips.
//
// On request (the turn-in-place and overlay stretches of the demo) it authors more:
//   turnEvents: the four turns on the spot (samples/synthetic/synthetic_turns.h), "turn_left_180"
//     joining the clips, each turn composite with its marker ("Turn90_Left", "Turn90_Right",
//     "Turn180_Left", "Turn180_Right"): the single contact is the root itself where the turn comes
//     to rest, facing its final heading;
//   waveEvent: the "wave" clip (2.4 s) as a composite whose poses are kept out of the search
//     (DoNotUse) with the marker "wave": wind-up 0.4 s, action 1.6 s, follow-through 0.2 s and
//     recovery 0.2 s, the contact under the right hand at 2.0 s;
//   aimBlendSpace: the five aim clips (samples/synthetic/synthetic_aim_clips.h) in a blend space
//     named "aim" at their unit positions with a magnitude of (60, 40) degrees, its poses kept out
//     of the search too (it is played on an extra layer, not matched).
//   danceEvent: the "dance" clip as a composite out of the search with the marker "dance" (played
//     as a looped event): wind-up 0.3 s, action 0.5 s, follow-through 0.5 s and recovery 0.5 s,
//     the contact under the right foot at 0.8 s;
//   strafeBlendSpace: walk_left, walk_forward and walk_right in a blend space named "walk_strafe"
//     at (-1, 0), (0, 0) and (1, 0), time-normalised, out of the search (played as a loop blend
//     steered along X). With aimBlendSpace too it comes second (blend space 1).
//   vaultEvents: the three vault clips (samples/synthetic/synthetic_vault_clips.h), each a
//     composite out of the search with a marker named after it: its timing, one contact per foot
//     landing (the ground point under the landing foot, at the surface's height), and user tags 1
//     (no gravity) and 2 (no collision) over its airborne stretch.
//   actionEvents: the slide and the jump (samples/synthetic/synthetic_action_clips.h), each a
//     composite out of the search with a marker named after it ("slide", "jump") at its own
//     timing, the single contact the root itself where the slide stops or the jump lands.
// Their event names follow "touch" and "sway" in that order (the turns, then the wave, then the
// dance, then the vaults, then the slide and the jump).
//
// The struct owns everything the data refers to (clips, model, authoring assets): keep it alive as
// long as the data.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "samples/synthetic/synthetic_clips.h"

namespace ZuvSamples {

struct PreprocessedSyntheticDatabaseDesc {
  float poseInterval = 0.1f;                                       // seconds
  std::vector<float> predictionTimes = {-0.2f, 0.2f, 0.4f, 0.6f};  // seconds
  bool idleSet = true;
  bool runFavourTag = true;  // favour tags "Run" (bit 0) and "Sprint" (bit 1); the run clips carry "Run"
  bool events = true;
  // Clips sampled one after another this many times over (copies of each composite): a larger
  // workload for benchmarks. 1 for the demo.
  int copies = 1;
  bool turnEvents = false;        // the turns on the spot with their markers
  bool waveEvent = false;         // the wave with its marker, out of the search
  bool aimBlendSpace = false;     // the aim blend space, out of the search
  bool danceEvent = false;        // the dance with its marker, out of the search
  bool strafeBlendSpace = false;  // the walking strafe blend space, out of the search
  bool vaultEvents = false;       // step_up, step_over and step_off with their markers, out of the search
  bool actionEvents = false;      // the slide and the jump with their markers, out of the search
};

inline constexpr const char* kSyntheticAimBlendSpaceName = "aim";
inline constexpr const char* kSyntheticStrafeBlendSpaceName = "walk_strafe";

// The set-up of the demo's turn-in-place and overlay stretches: the hero's sources with the turns,
// the wave and the aim blend space. It is a database of its own because the searchable poses of
// turn_left_180 would change what the hero chooses on its walk.
PreprocessedSyntheticDatabaseDesc StretchesDatabaseDesc();

struct PreprocessedSyntheticDatabase {
  std::unique_ptr<engine::AvatarAsset> model;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  std::vector<engine::SyntheticClipInfo> info;  // parallel to clips
  std::vector<std::unique_ptr<ZuvEditor::ZuvAnimationClipComposite>> composites;
  std::unique_ptr<ZuvEditor::ZuvAnimationIdleSet> idleSet;
  std::unique_ptr<Zuv::ZuvBlendSpace> aimBlendSpace;     // with aimBlendSpace; its clips are in `clips`
  std::unique_ptr<Zuv::ZuvBlendSpace> strafeBlendSpace;  // with strafeBlendSpace; the walks' own clips
  std::unique_ptr<ZuvEditor::ZuvPreProcessData> setup;
  std::unique_ptr<Zuv::ZuvAnimData> data;  // null when the pre-processor refused the set-up
  std::vector<std::string> problems;       // why, then
  double seconds = 0.0;                    // wall time of the pre-processing

  // Clip id (index in data->Clips) of a synthetic clip name, -1 when absent.
  int ClipId(std::string_view name) const;
};

// Authors the assets and pre-processes them.
PreprocessedSyntheticDatabase MakePreprocessedSyntheticDatabase(const PreprocessedSyntheticDatabaseDesc& desc = {});

// The authoring half alone: the assets, ready for ZuvPreProcessor (data stays null).
PreprocessedSyntheticDatabase AuthorSyntheticSetup(const PreprocessedSyntheticDatabaseDesc& desc = {});

}  // namespace ZuvSamples
