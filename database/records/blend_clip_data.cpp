/*
 * Fills the record's fields, then copies clip ids and weights pairwise so that both arrays stay
 * parallel.
 */
#include "database/records/blend_clip_data.h"

#include <algorithm>
#include <limits>

namespace Zuv {

BlendClipData::BlendClipData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime,
                             const std::vector<int>& a_clipIds, const std::vector<float>& a_weightings, float a_length,
                             float a_playbackSpeed)
    : StartPoseId(a_startPoseId),
      EndPoseId(a_endPoseId),
      NormalizeTime(a_normalizeTime),
      Length(a_length),
      PlaybackSpeed(a_playbackSpeed) {
  const size_t count = std::min(a_clipIds.size(), a_weightings.size());
  for (size_t i = 0; i < count; ++i) {
    // Kept weights are not rescaled: 0.5, 0 and 0.25 leave 0.5 and 0.25, which sum to 0.75. NaN
    // fails this comparison as well.
    if (a_weightings[i] > std::numeric_limits<float>::denorm_min()) {
      ClipIds.push_back(a_clipIds[i]);
      Weightings.push_back(a_weightings[i]);
    }
  }
}

}  // namespace Zuv
