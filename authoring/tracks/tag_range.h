#pragma once
// Tagged time ranges and the range edits both track families share (TagTrack over its m_tags,
// TagTrackBase over its m_tagPositions). A range is (x = start, y = end) in seconds of the clip the
// track belongs to. Lists keep insertion order; nothing sorts or merges them.

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

namespace ZuvEditor {

using TagRange = glm::vec2;

// Which part of the selected range the editor drags.
enum class TagSelectType : int { None = 0, All = 1, Left = 2, Right = 3 };

namespace TagRanges {

// Tolerance of IsTimeTagged and TagTrackBase::GetTagId, seconds.
inline constexpr float kTimeTolerance = 0.0001f;

// The range AddTag(a_point) appends on a clip of length a_clipLength: the point clamped to
// [0, L - min(L / 2, 0.05)], lasting min(L - p, 0.25).
TagRange RangeAtPoint(float a_point, float a_clipLength);

// Removes, front to back, every range with start < a_time < end (only when 0 <= a_time <= L);
// onRemoved(index) runs for each removed index, in the order of removal (indices as they were at
// that moment).
void RemoveAtTime(std::vector<TagRange>& ranges, float a_time, float a_clipLength,
                  const std::function<void(int)>& onRemoved);

// Removes every range the interval [start, end] (clamped to [0, L]) cuts into: start < r.start <
// end, start < r.end < end, or r.start < start < r.end.
void RemoveInInterval(std::vector<TagRange>& ranges, float a_start, float a_end, float a_clipLength,
                      const std::function<void(int)>& onRemoved);

// start - 0.0001 < t < end + 0.0001 for some range.
bool IsTimeTagged(const std::vector<TagRange>& ranges, float a_time);

// First range with start <= t <= end when 0 < t <= L, else (0, 0).
TagRange RangeAtTime(const std::vector<TagRange>& ranges, float a_time, float a_clipLength);

// Fits every range to a clip of length L: a start beyond L becomes L - 0.01, an end beyond L
// becomes L, an end before its start pulls the start to end - 0.01. A start that these clamps (or the
// author) put below 0 on a range that ends inside the clip is raised to 0, so that every range that
// reaches into the clip lies within [0, L].
void FitToLength(std::vector<TagRange>& ranges, float a_clipLength);

}  // namespace TagRanges

}  // namespace ZuvEditor
