/*
 * Constructors that turn authored clip lists into run-time records for blend spaces, blended clips
 * and idle sets. The two blend kinds cut their paired lists to the shorter length and keep ids and
 * values in step, so index i in one list always belongs to index i in the other. Idle sets either
 * start with zeroed id lists of a given size or take over finished lists.
 */
#include "database/complex_anim_records.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

namespace Zuv {

BlendSpaceData::BlendSpaceData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const glm::vec2& a_magnitude,
                               const glm::vec2& a_smoothing, const std::vector<int>& a_clipIds,
                               const std::vector<glm::vec2>& a_positions, float a_length, float a_playbackSpeed)
    : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), Magnitude(a_magnitude), Smoothing(a_smoothing),
      NormalizeTime(a_normalizeTime), Length(a_length), PlaybackSpeed(a_playbackSpeed) {
    // Surplus entries in the longer list are dropped: 4 clip ids with 3 positions give 3 pairs.
    // With no pairs, both lists stay empty.
    const size_t count = std::min(a_clipIds.size(), a_positions.size());
    if (count == 0) return;
    size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < count; ++i) {
        const float length = glm::length(a_positions[i]);
        // The strict comparison keeps the earliest entry when two positions are equally near the
        // origin.
        if (length < best) {
            best = length;
            nearest = i;
        }
    }
    ClipIds.reserve(count);
    Positions.reserve(count);
    // The clip nearest the origin goes to index 0 and the others follow in their given order.
    // Positions (1,0), (0,0), (0,1) give nearest = 1, so the stored order is 1, 0, 2.
    ClipIds.push_back(a_clipIds[nearest]);
    Positions.push_back(a_positions[nearest]);
    for (size_t i = 0; i < count; ++i) {
        if (i == nearest) continue;
        ClipIds.push_back(a_clipIds[i]);
        Positions.push_back(a_positions[i]);
    }
}

BlendClipData::BlendClipData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const std::vector<int>& a_clipIds,
                             const std::vector<float>& a_weightings, float a_length, float a_playbackSpeed)
    : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), NormalizeTime(a_normalizeTime), Length(a_length),
      PlaybackSpeed(a_playbackSpeed) {
    const size_t count = std::min(a_clipIds.size(), a_weightings.size());
    for (size_t i = 0; i < count; ++i) {
        // denorm_min is the smallest positive float, so this drops zero and negative weights
        // together with their clip ids. Weights 0.5, 0, 0.5 leave two clips; the remaining weights
        // are not rescaled.
        if (a_weightings[i] > std::numeric_limits<float>::denorm_min()) {
            ClipIds.push_back(a_clipIds[i]);
            Weightings.push_back(a_weightings[i]);
        }
    }
}

namespace {
// A negative count becomes 0 here; cast straight to size_t it would ask for a huge vector.
std::vector<int> Zeros(int count) { return std::vector<int>(static_cast<size_t>(std::max(count, 0)), 0); }
}  // namespace

// The transition and secondary pose lists take their sizes from the matching clip counts, so each
// clip has one pose slot. The zeros are placeholders.
IdleSetData::IdleSetData(ETags a_tags, int a_primaryClipId, int a_primaryPoseCount, int a_transitionClipCount,
                         int a_secondaryClipCount, int a_minLoops, int a_maxLoops, float a_playbackSpeed, ETags a_traits)
    : Tags(a_tags), PrimaryClipId(a_primaryClipId), TransitionClipIds(Zeros(a_transitionClipCount)),
      SecondaryClipIds(Zeros(a_secondaryClipCount)), PrimaryPoseIds(Zeros(a_primaryPoseCount)),
      TransitionPoseIds(Zeros(a_transitionClipCount)), SecondaryPoseIds(Zeros(a_secondaryClipCount)),
      MinLoops(a_minLoops), MaxLoops(a_maxLoops), Traits(a_traits), PlaybackSpeed(a_playbackSpeed) {}

IdleSetData::IdleSetData(ETags a_tags, int a_primaryClipId, std::vector<int> a_primaryPoseIds,
                         std::vector<int> a_transitionClipsIds, std::vector<int> a_transitionPoseIds,
                         std::vector<int> a_secondaryClipIds, std::vector<int> a_secondaryPoseIds, int a_minLoops,
                         int a_maxLoops, float a_playbackSpeed, ETags a_traits)
    : Tags(a_tags), PrimaryClipId(a_primaryClipId), TransitionClipIds(std::move(a_transitionClipsIds)),
      SecondaryClipIds(std::move(a_secondaryClipIds)), PrimaryPoseIds(std::move(a_primaryPoseIds)),
      TransitionPoseIds(std::move(a_transitionPoseIds)), SecondaryPoseIds(std::move(a_secondaryPoseIds)),
      MinLoops(a_minLoops), MaxLoops(a_maxLoops), Traits(a_traits), PlaybackSpeed(a_playbackSpeed) {}

}  // namespace Zuv
