/*
 * Fills an idle set record either with zeroed id arrays of given sizes or with finished id lists
 * from the caller. Neither form compares array lengths or checks the ids.
 */
#include "database/records/idle_set_data.h"

#include <algorithm>
#include <utility>

namespace Zuv {

namespace {
// The clamp comes before the cast because a negative count would turn into a huge size_t and the
// allocation would fail.
std::vector<int> Zeros(int count) { return std::vector<int>(static_cast<size_t>(std::max(count, 0)), 0); }
}  // namespace

// One count sizes both the clip and the pose array of the transitions, and likewise of the
// secondaries, so each pair starts with equal lengths. The primary has a single clip but its own
// pose count.
IdleSetData::IdleSetData(ETags a_tags, int a_primaryClipId, int a_primaryPoseCount, int a_transitionClipCount,
                         int a_secondaryClipCount, int a_minLoops, int a_maxLoops, float a_playbackSpeed,
                         ETags a_traits)
    : Tags(a_tags),
      PrimaryClipId(a_primaryClipId),
      TransitionClipIds(Zeros(a_transitionClipCount)),
      SecondaryClipIds(Zeros(a_secondaryClipCount)),
      PrimaryPoseIds(Zeros(a_primaryPoseCount)),
      TransitionPoseIds(Zeros(a_transitionClipCount)),
      SecondaryPoseIds(Zeros(a_secondaryClipCount)),
      MinLoops(a_minLoops),
      MaxLoops(a_maxLoops),
      Traits(a_traits),
      PlaybackSpeed(a_playbackSpeed) {}

// The lists are taken by value and moved into the members, so a caller that passes temporaries
// pays for no copy. All five have the same type, so swapped arguments would still compile.
IdleSetData::IdleSetData(ETags a_tags, int a_primaryClipId, std::vector<int> a_primaryPoseIds,
                         std::vector<int> a_transitionClipsIds, std::vector<int> a_transitionPoseIds,
                         std::vector<int> a_secondaryClipIds, std::vector<int> a_secondaryPoseIds, int a_minLoops,
                         int a_maxLoops, float a_playbackSpeed, ETags a_traits)
    : Tags(a_tags),
      PrimaryClipId(a_primaryClipId),
      TransitionClipIds(std::move(a_transitionClipsIds)),
      SecondaryClipIds(std::move(a_secondaryClipIds)),
      PrimaryPoseIds(std::move(a_primaryPoseIds)),
      TransitionPoseIds(std::move(a_transitionPoseIds)),
      SecondaryPoseIds(std::move(a_secondaryPoseIds)),
      MinLoops(a_minLoops),
      MaxLoops(a_maxLoops),
      Traits(a_traits),
      PlaybackSpeed(a_playbackSpeed) {}

}  // namespace Zuv
