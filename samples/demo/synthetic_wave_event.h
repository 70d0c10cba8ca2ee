#pragma once
// The upper-body wave as a layered event of a synthetic clip database: the "wave" clip (2.4 s, not
// looping) joins the clips with its poses kept out of the search (DoNotUse), and an event record
// "wave" plays it: wind-up 0.4 s (the arm rising, four wind-up poses), one action 1.6 s (the wave),
// follow-through 0.2 s and recovery 0.2 s (the arm coming down), 2.4 s in all.
//
// MakeSyntheticClipDatabase calls these when SyntheticClipDatabaseDesc::waveEvent is set: the clip
// before the poses are sampled (so it is sampled like every other clip), the record afterwards.

#include "engine/animation/avatar_mask.h"

namespace ZuvSamples {

struct SyntheticClipDatabase;

inline constexpr const char* kSyntheticWaveEventName = "wave";

// Appends the "wave" clip to db.clips and db.info (its poses are sampled with the clips that are
// not searched).
void AppendSyntheticWaveClip(SyntheticClipDatabase& db);
// Names the event (appended to the event names) and adds its record; false when the clip is missing.
bool AddSyntheticWaveEvent(SyntheticClipDatabase& db);

// The mask the wave plays under, "UpperBody": head and arms only. The root, the hips and spine
// (part Body), the legs and the foot IK stay with the locomotion, so that the wave moves neither
// the feet nor the root.
engine::AvatarMask SyntheticWaveMask();

}  // namespace ZuvSamples
