/*
 * Owns the ranges of a track and tells derived classes about each change through the value hooks.
 * Every edit changes the range list first and calls the hook afterwards, so a hook sees the ranges
 * as they now are. Code that changes the list through the mutable TagPositions accessor bypasses
 * the hooks; VerifyData brings the counts back together.
 */
#include "authoring/tracks/tag_track_base.h"

#include "engine/animation/animation_clip.h"

namespace ZuvEditor {

TagTrackBase::TagTrackBase(int a_id, std::string a_name, float a_clipLength)
    : m_trackId(a_id), m_trackName(std::move(a_name)), m_clipLength(a_clipLength) {}

// The defaulted copy constructors of derived tracks pass through here, so clones also start with
// range 0 selected and no drag. Assignment is defaulted instead and copies the selection as well.
TagTrackBase::TagTrackBase(const TagTrackBase& a_copy)
    : SelectId(0),
      m_trackId(a_copy.m_trackId),
      m_trackName(a_copy.m_trackName),
      m_clipLength(a_copy.m_clipLength),
      m_tagPositions(a_copy.m_tagPositions) {}

void TagTrackBase::AddTag(float a_point) {
  m_tagPositions.push_back(TagRanges::RangeAtPoint(a_point, m_clipLength));
  OnRangeAdded();
}

void TagTrackBase::AddTag(float a_start, float a_end) {
  m_tagPositions.emplace_back(a_start, a_end);
  OnRangeAdded();
}

void TagTrackBase::RemoveTag(int a_id) {
  // An invalid id returns before the hook, so neither list changes.
  if (a_id < 0 || a_id >= TagCount()) return;
  m_tagPositions.erase(m_tagPositions.begin() + a_id);
  OnRangeRemoved(a_id);
}

void TagTrackBase::RemoveTags(float a_time) {
  // The hook runs after each single erase, not once at the end, so each index fits the value list
  // as it stands at that moment.
  TagRanges::RemoveAtTime(m_tagPositions, a_time, m_clipLength, [this](int index) { OnRangeRemoved(index); });
}

void TagTrackBase::RemoveTags(float a_start, float a_end) {
  TagRanges::RemoveInInterval(m_tagPositions, a_start, a_end, m_clipLength,
                              [this](int index) { OnRangeRemoved(index); });
}

void TagTrackBase::RemoveAllTags() {
  m_tagPositions.clear();
  Deselect();
  OnRangesCleared();
}

void TagTrackBase::DrawOnTagData(int, const TagRect&) {}

void TagTrackBase::VerifyData(const engine::AnimationClip* a_clip) {
  if (!a_clip) return;
  m_clipLength = a_clip->GetLength();
  TagRanges::FitToLength(m_tagPositions, m_clipLength);
  // This must come last, since derived tracks resize their values to the current range count.
  OnRangesVerified();
}

TagRange TagTrackBase::GetTag(int a_id) const {
  if (a_id < 0 || a_id >= TagCount()) return TagRange(0.0f);
  return m_tagPositions[static_cast<size_t>(a_id)];
}

TagRange TagTrackBase::GetTag(float a_time) const {
  return TagRanges::RangeAtTime(m_tagPositions, a_time, m_clipLength);
}

int TagTrackBase::GetTagId(float a_time) const {
  for (size_t i = 0; i < m_tagPositions.size(); ++i) {
    const TagRange& r = m_tagPositions[i];
    // Both ends are widened by the tolerance, so a time just past the end of one range can still
    // find it rather than its neighbour, if it comes first in the list.
    if (r.x - TagRanges::kTimeTolerance <= a_time && a_time <= r.y + TagRanges::kTimeTolerance)
      return static_cast<int>(i);
  }
  return -1;
}

void TagTrackBase::Deselect() {
  SelectId = -1;
  SelectType = TagSelectType::None;
}

void TagTrackBase::DeleteSelectedTag() {
  // RemoveTag is virtual and ignores an index past the end, so a stale selection deletes nothing
  // and is then cleared.
  if (SelectId >= 0) RemoveTag(SelectId);
  Deselect();
}

void TagTrackBase::OnDeleteTag(const std::any& a_eventObj) {
  if (const int* index = std::any_cast<int>(&a_eventObj)) RemoveTag(*index);
}

bool TagTrackBase::Equals(const TagTrackBase& other) const {
  // typeid on these references compares the concrete types, which lets overrides cast the other
  // track once this returns true.
  return typeid(*this) == typeid(other) && m_trackId == other.m_trackId && m_trackName == other.m_trackName &&
         m_clipLength == other.m_clipLength && m_tagPositions == other.m_tagPositions;
}

}  // namespace ZuvEditor
