/*
 * Keeps one float per tagged range, in a list parallel to the ranges the base class holds. The
 * base class edits the ranges and then calls the OnRange hooks, which change the value list to
 * match, so index i means the same range in both. A lookup by time finds the range first and then
 * goes through the lookup by index.
 */
#include "authoring/tracks/float_tag_track.h"

#include <array>
#include <charconv>
#include <limits>

namespace ZuvEditor {

FloatTagTrack::FloatTagTrack(int a_tagId, std::string a_name, float a_clipLength, float a_defaultValue)
    : TagTrackBase(a_tagId, std::move(a_name), a_clipLength), m_defaultValue(a_defaultValue) {}

// m_values is declared before m_defaultValue and so is built first; it must be filled from the
// parameter, as the member has no value yet.
FloatTagTrack::FloatTagTrack(const TagTrackBase& a_ranges, float a_defaultValue)
    : TagTrackBase(a_ranges),
      m_values(a_ranges.TagPositions().size(), a_defaultValue),
      m_defaultValue(a_defaultValue) {}

void FloatTagTrack::SetTagValue(int a_tagId, float a_value) {
  if (a_tagId >= 0 && a_tagId < static_cast<int>(m_values.size())) m_values[static_cast<size_t>(a_tagId)] = a_value;
}

float FloatTagTrack::GetTagValue(int a_tagId) const {
  if (a_tagId < 0 || a_tagId >= static_cast<int>(m_values.size())) return m_defaultValue;
  return m_values[static_cast<size_t>(a_tagId)];
}

float FloatTagTrack::GetTagValue(float a_time) const {
  // Written as a negated test so that a NaN time also gets the default. Time 0 gets it too, even
  // when a range starts at 0.
  if (!(a_time > 0.0f && a_time <= m_clipLength)) return m_defaultValue;
  // The smallest positive float as tolerance: it does not widen the range in practice.
  constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
  for (size_t i = 0; i < m_tagPositions.size(); ++i) {
    const TagRange& r = m_tagPositions[i];
    // The cast to int selects the index overload; a bare size_t would be ambiguous between int and
    // float. Where ranges overlap, the earlier in the list wins: with (0.2, 0.6) and (0.5, 0.9),
    // time 0.55 gives value 0.
    if (r.x - kEpsilon <= a_time && a_time <= r.y + kEpsilon) return GetTagValue(static_cast<int>(i));
  }
  return m_defaultValue;
}

std::string FloatTagTrack::ValueLabel(int a_tagId) const {
  std::array<char, 32> text{};
  // Without a precision, to_chars writes the shortest text that reads back as the same float. It
  // adds no terminator, hence the string built from result.ptr.
  const auto result = std::to_chars(text.data(), text.data() + text.size(), GetTagValue(a_tagId));
  return std::string(text.data(), result.ptr);
}

TexturePixels FloatTagTrack::MakeTex(int width, int height, const glm::vec4& col) {
  TexturePixels texture;
  // A negative size becomes 0 before the cast to size_t, which would otherwise turn it into a huge
  // count.
  texture.width = width > 0 ? width : 0;
  texture.height = height > 0 ? height : 0;
  texture.pixels.assign(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height), col);
  return texture;
}

void FloatTagTrack::DrawOnTagData(int a_tagId, const TagRect& a_rect) {
  ITagTrackGui* gui = GetTagTrackGui();
  if (!gui) return;
  if (const auto box = FloatTagLabelBox(a_rect, gui->LabelWidth(ValueLabel(a_tagId)))) gui->DrawBox(*box);
}

bool FloatTagTrack::Equals(const TagTrackBase& other) const {
  if (!TagTrackBase::Equals(other)) return false;
  // The cast depends on the base comparison having run first: it returns false unless both
  // concrete types are the same.
  const auto& typed = static_cast<const FloatTagTrack&>(other);
  return m_values == typed.m_values && m_defaultValue == typed.m_defaultValue;
}

void FloatTagTrack::OnRangeRemoved(int index) {
  if (index >= 0 && index < static_cast<int>(m_values.size())) m_values.erase(m_values.begin() + index);
}

void FloatTagTrack::OnRangesVerified() { m_values.resize(m_tagPositions.size(), m_defaultValue); }

}  // namespace ZuvEditor
