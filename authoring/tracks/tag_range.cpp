/*
 * Holds the range edits and lookups as free functions over a plain list, so both track families
 * behave alike. The removing functions report each erased index through a callback, which lets a
 * caller keep a parallel list in step.
 */
#include "authoring/tracks/tag_range.h"

#include <algorithm>

namespace ZuvEditor::TagRanges {

TagRange RangeAtPoint(float a_point, float a_clipLength) {
  // On a 10 s clip the limit is 9.95, so a point at 10 gives (9.95, 10). On a 0.06 s clip half the
  // length is the smaller margin, and the limit is 0.03.
  const float limit = a_clipLength - std::min(a_clipLength * 0.5f, 0.05f);
  // max(0, min(p, limit)) rather than std::clamp: a zero or negative length must not invert the bounds.
  const float p = std::max(0.0f, std::min(a_point, limit));
  return TagRange(p, p + std::min(a_clipLength - p, 0.25f));
}

void RemoveAtTime(std::vector<TagRange>& ranges, float a_time, float a_clipLength,
                  const std::function<void(int)>& onRemoved) {
  if (!(a_time >= 0.0f && a_time <= a_clipLength)) return;
  for (size_t i = 0; i < ranges.size();) {
    if (ranges[i].x < a_time && a_time < ranges[i].y) {
      ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
      // The callback runs after the erase, and i stays put because the next range has moved into
      // this slot.
      if (onRemoved) onRemoved(static_cast<int>(i));
    } else {
      ++i;
    }
  }
}

void RemoveInInterval(std::vector<TagRange>& ranges, float a_start, float a_end, float a_clipLength,
                      const std::function<void(int)>& onRemoved) {
  // std::clamp needs its lower bound not to exceed the upper, so a negative length counts as 0.
  const float upper = std::max(a_clipLength, 0.0f);
  const float start = std::clamp(a_start, 0.0f, upper);
  const float end = std::clamp(a_end, 0.0f, upper);
  for (size_t i = 0; i < ranges.size();) {
    const TagRange r = ranges[i];
    // The comparisons are strict, so touching an edge is no cut: [2, 3] leaves (1, 2) alone, while
    // [1.5, 3] removes it.
    const bool cut = (start < r.x && end > r.x) || (start < r.y && end > r.y) || (start > r.x && start < r.y);
    if (cut) {
      ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
      if (onRemoved) onRemoved(static_cast<int>(i));
    } else {
      ++i;
    }
  }
}

bool IsTimeTagged(const std::vector<TagRange>& ranges, float a_time) {
  for (const TagRange& r : ranges)
    if (r.x - kTimeTolerance < a_time && a_time < r.y + kTimeTolerance) return true;
  return false;
}

TagRange RangeAtTime(const std::vector<TagRange>& ranges, float a_time, float a_clipLength) {
  if (!(a_time > 0.0f && a_time <= a_clipLength)) return TagRange(0.0f);
  for (const TagRange& r : ranges)
    if (r.x <= a_time && a_time <= r.y) return r;
  return TagRange(0.0f);
}

void FitToLength(std::vector<TagRange>& ranges, float a_clipLength) {
  const float length = a_clipLength;
  for (TagRange& r : ranges) {
    // The order of these steps matters. With length 0.005, (1, 2) first becomes (-0.005, 0.005),
    // and the last step raises the start to 0.
    if (r.x > length) r.x = length - 0.01f;
    if (r.y > length) r.y = length;
    if (r.y < r.x) r.x = r.y - 0.01f;
    if (r.x < 0.0f && r.y >= 0.0f) r.x = 0.0f;
  }
}

}  // namespace ZuvEditor::TagRanges
