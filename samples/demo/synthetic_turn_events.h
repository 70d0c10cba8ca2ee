#pragma once
// The turns on the spot of the synthetic clips (samples/synthetic/synthetic_turns.h) as event
// records of a sampled database, for the turn-in-place extension: the database builder calls these
// when its layout asks for turn events.

namespace ZuvSamples {

struct SyntheticClipDatabase;

// Appends the turn clips the database does not have yet (before its poses are sampled).
void AddSyntheticTurnClips(SyntheticClipDatabase& db);

// Names the events of the turn markers after the database's existing event names and samples one
// record per marker from its clip (after the poses are sampled). The contact is the root itself at
// the end of the turn, facing the turn's final heading. Markers whose clip is missing are skipped.
void AddSyntheticTurnEvents(SyntheticClipDatabase& db);

}  // namespace ZuvSamples
