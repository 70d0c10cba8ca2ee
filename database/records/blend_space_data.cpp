/*
 * Builds the record in two passes over the usable clips: one finds the position nearest the
 * origin, the other copies clips and positions with that one in front.
 */
#include "database/records/blend_space_data.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

namespace Zuv {

BlendSpaceData::BlendSpaceData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const glm::vec2& a_magnitude,
                               const glm::vec2& a_smoothing, const std::vector<int>& a_clipIds,
                               const std::vector<glm::vec2>& a_positions, float a_length, float a_playbackSpeed)
    : StartPoseId(a_startPoseId),
      EndPoseId(a_endPoseId),
      Magnitude(a_magnitude),
      Smoothing(a_smoothing),
      NormalizeTime(a_normalizeTime),
      Length(a_length),
      PlaybackSpeed(a_playbackSpeed) {
  const size_t count = std::min(a_clipIds.size(), a_positions.size());
  if (count == 0) return;
  size_t nearest = 0;
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < count; ++i) {
    const float length = glm::length(a_positions[i]);
    // A NaN length never compares as smaller, so such a clip cannot displace another; if no length
    // passes, index 0 stays chosen.
    if (length < best) {
      best = length;
      nearest = i;
    }
  }
  ClipIds.reserve(count);
  Positions.reserve(count);
  ClipIds.push_back(a_clipIds[nearest]);
  Positions.push_back(a_positions[nearest]);
  // With clips 7, 8, 9 at distances 2, 0, 1, clip 8 is already in front and this loop appends 7
  // and 9.
  for (size_t i = 0; i < count; ++i) {
    if (i == nearest) continue;
    ClipIds.push_back(a_clipIds[i]);
    Positions.push_back(a_positions[i]);
  }
}

}  // namespace Zuv
