/*
 * Compares the stored bools and drops one along with its range, ignoring an index that has no
 * value.
 */
#include "authoring/tracks/bool_tag_track.h"

namespace ZuvEditor {

bool BoolTagTrack::Equals(const TagTrackBase& other) const {
  return TagTrackBase::Equals(other) && m_values == static_cast<const BoolTagTrack&>(other).m_values;
}

void BoolTagTrack::OnRangeRemoved(int index) {
  if (index >= 0 && index < static_cast<int>(m_values.size())) m_values.erase(m_values.begin() + index);
}

}  // namespace ZuvEditor
