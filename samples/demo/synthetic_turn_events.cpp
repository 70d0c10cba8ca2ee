/*
 * Adds the turn clips to a synthetic database and later turns their markers into event records.
 * The two steps are separate because poses are sampled in between, and the second finds its clips
 * by the names the first added.
 */
#include "samples/demo/synthetic_turn_events.h"

#include <memory>
#include <string>

#include "samples/demo/synthetic_clip_database.h"
#include "samples/synthetic/synthetic_turns.h"

namespace ZuvSamples {

void AddSyntheticTurnClips(SyntheticClipDatabase& db) {
  for (const std::string& name : engine::SyntheticTurnClipNames()) {
    // A clip already present is left alone, so a repeated call adds no duplicates.
    if (db.ClipId(name) >= 0) continue;
    engine::SyntheticClipInfo info;
    std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip(name, &info);
    if (!clip) continue;
    db.clips.push_back(std::move(clip));
    db.info.push_back(std::move(info));
  }
}

void AddSyntheticTurnEvents(SyntheticClipDatabase& db) {
  if (!db.data) return;
  for (const engine::SyntheticTurnMarker& marker : engine::SyntheticTurnMarkers()) {
    const int clip = db.ClipId(marker.clipName);
    if (clip < 0) continue;
    // The next free name index serves as the id. The name is appended only once the record is
    // added, so a failed marker uses up no id.
    const int id = static_cast<int>(db.data->EventNames.size());
    // A bone the avatar lacks puts the contact at the root.
    if (AddSyntheticEvent(db, id, clip, marker.windup, {marker.action}, marker.followThrough, marker.recovery,
                          engine::HumanBodyBones::LastBone))
      db.data->EventNames.push_back(marker.eventName);
  }
}

}  // namespace ZuvSamples
