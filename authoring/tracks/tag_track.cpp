/*
 * Edits and queries the time ranges of a single tag flag, leaving the range arithmetic to the
 * TagRanges functions. There are no values beside the ranges, so the removal callbacks are empty.
 * An id is a position in the list, and removing a range shifts the later ones down by one.
 */
#include "authoring/tracks/tag_track.h"

#include "engine/animation/animation_clip.h"

namespace ZuvEditor {

TagTrack TagTrack::CopyOf(const TagTrack& _copy) {
  // Building from the constructor gives the copy fresh selection and drag state instead of the
  // source's.
  TagTrack copy(_copy.m_tagId, _copy.m_clipLength);
  copy.m_tags = _copy.m_tags;
  return copy;
}

void TagTrack::AddTag(float a_point) { m_tags.push_back(TagRanges::RangeAtPoint(a_point, m_clipLength)); }

void TagTrack::AddTag(float a_start, float a_end) { m_tags.emplace_back(a_start, a_end); }

void TagTrack::RemoveTag(int a_id) {
  if (a_id >= 0 && a_id < static_cast<int>(m_tags.size())) m_tags.erase(m_tags.begin() + a_id);
}

void TagTrack::RemoveTags(float a_time) { TagRanges::RemoveAtTime(m_tags, a_time, m_clipLength, {}); }

void TagTrack::RemoveTags(float a_start, float a_end) {
  TagRanges::RemoveInInterval(m_tags, a_start, a_end, m_clipLength, {});
}

TagRange TagTrack::GetTag(int a_id) const {
  if (a_id < 0 || a_id >= static_cast<int>(m_tags.size())) return TagRange(0.0f);
  return m_tags[static_cast<size_t>(a_id)];
}

TagRange TagTrack::GetTag(float a_time) const { return TagRanges::RangeAtTime(m_tags, a_time, m_clipLength); }

int TagTrack::GetTagId(float a_time) const {
  if (!(a_time > 0.0f && a_time <= m_clipLength)) return -1;
  for (size_t i = 0; i < m_tags.size(); ++i)
    if (m_tags[i].x <= a_time && a_time <= m_tags[i].y) return static_cast<int>(i);
  return -1;
}

void TagTrack::Deselect() {
  SelectId = -1;
  SelectType = TagSelectType::None;
}

void TagTrack::DeleteSelectedTag() {
  if (SelectId >= 0) RemoveTag(SelectId);
  // The selection is dropped because the same index would now point at the range that followed the
  // deleted one.
  Deselect();
}

void TagTrack::OnDeleteTag(const std::any& a_eventObj) {
  // The pointer form of any_cast returns null for another type instead of throwing.
  if (const int* index = std::any_cast<int>(&a_eventObj)) RemoveTag(*index);
}

void TagTrack::VerifyData(const engine::AnimationClip* a_clip) {
  if (!a_clip) return;
  // The new length is stored even when no range needs fitting.
  m_clipLength = a_clip->GetLength();
  TagRanges::FitToLength(m_tags, m_clipLength);
}

}  // namespace ZuvEditor
