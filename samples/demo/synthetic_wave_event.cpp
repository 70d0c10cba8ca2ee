/*
 * Supplies the wave clip, the event record that plays it and the mask that limits it to the upper
 * body. The clip has to be appended first, since the record is built from the clip found by name.
 */
#include "samples/demo/synthetic_wave_event.h"

#include <memory>
#include <string>
#include <utility>

#include "samples/demo/synthetic_clip_database.h"

namespace ZuvSamples {

void AppendSyntheticWaveClip(SyntheticClipDatabase& db) {
  engine::SyntheticClipInfo info;
  if (std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip("wave", &info)) {
    db.clips.push_back(std::move(clip));
    db.info.push_back(std::move(info));
  }
}

bool AddSyntheticWaveEvent(SyntheticClipDatabase& db) {
  const int clip = db.ClipId("wave");
  if (!db.data || clip < 0) return false;
  // The id is the index the name will get below; on failure no name is added, so names and ids
  // stay aligned.
  const int id = static_cast<int>(db.data->EventNames.size());
  if (!AddSyntheticEvent(db, id, clip, 0.4f, {1.6f}, 0.2f, 0.2f, engine::HumanBodyBones::RightHand)) return false;
  db.data->EventNames.emplace_back(kSyntheticWaveEventName);
  return true;
}

engine::AvatarMask SyntheticWaveMask() {
  engine::AvatarMask mask("UpperBody");
  // Only the listed parts are switched off; the others keep the state the mask's constructor gives
  // them.
  for (engine::AvatarMaskBodyPart part :
       {engine::AvatarMaskBodyPart::Root, engine::AvatarMaskBodyPart::Body, engine::AvatarMaskBodyPart::LeftLeg,
        engine::AvatarMaskBodyPart::RightLeg, engine::AvatarMaskBodyPart::LeftFootIK,
        engine::AvatarMaskBodyPart::RightFootIK})
    mask.SetHumanoidBodyPartActive(part, false);
  return mask;
}

}  // namespace ZuvSamples
