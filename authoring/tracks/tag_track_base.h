#pragma once
// Base of the generic and user tag tracks: the time ranges of a clip during which one generic flag
// (tracks 0 to 7 of a source, see composites/generic_tag_tracks.h) or one user tag (named by the
// track) is set. Derived tracks keep one value per range in a list parallel to the ranges; every
// edit here keeps that list in step through the protected value hooks.
//
// Tracks are stored in polymorphic lists (the concrete type is kept in files); Clone makes a copy
// of the concrete type.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "authoring/tracks/tag_range.h"
#include "authoring/tracks/tag_track_gui.h"

namespace engine {
class AnimationClip;
}

namespace ZuvEditor {

class TagTrackBase {
 public:
  TagTrackBase() = default;
  TagTrackBase(int a_id, std::string a_name, float a_clipLength);
  // Id, name, length and the ranges; the selection starts at range 0.
  TagTrackBase(const TagTrackBase& a_copy);
  TagTrackBase& operator=(const TagTrackBase&) = default;
  virtual ~TagTrackBase() = default;

  // A copy of the concrete type with all its values.
  virtual std::unique_ptr<TagTrackBase> Clone() const { return std::make_unique<TagTrackBase>(*this); }

  const std::string& Name() const { return m_trackName; }
  void SetName(std::string a_name) { m_trackName = std::move(a_name); }
  int TrackId() const { return m_trackId; }
  std::vector<TagRange>& TagPositions() { return m_tagPositions; }
  const std::vector<TagRange>& TagPositions() const { return m_tagPositions; }
  int TagCount() const { return static_cast<int>(m_tagPositions.size()); }
  float ClipLength() const { return m_clipLength; }
  void SetClipLength(float a_length) { m_clipLength = a_length; }

  // Editor state, not stored.
  int SelectId = -1;
  TagSelectType SelectType = TagSelectType::None;
  bool DraggingSelected = false;

  virtual void AddTag(float a_point);
  virtual void AddTag(float a_start, float a_end);
  virtual void RemoveTag(int a_id);
  virtual void RemoveTags(float a_time);
  virtual void RemoveTags(float a_start, float a_end);
  virtual void RemoveAllTags();
  // Draws the label of range a_tagId over its rectangle; the base track draws nothing.
  virtual void DrawOnTagData(int a_tagId, const TagRect& a_rect);
  virtual void VerifyData(const engine::AnimationClip* a_clip);

  TagRange GetTag(int a_id) const;
  TagRange GetTag(float a_time) const;
  // No length test: the first range with start - 0.0001 <= t <= end + 0.0001, or -1.
  int GetTagId(float a_time) const;
  bool IsTimeTagged(float a_time) const { return TagRanges::IsTimeTagged(m_tagPositions, a_time); }
  void Deselect();
  void DeleteSelectedTag();
  // a_eventObj: the range index (an int); anything else does nothing.
  void OnDeleteTag(const std::any& a_eventObj);

  // Field by field, values of derived tracks included (for tests and round trips).
  virtual bool Equals(const TagTrackBase& other) const;

  template <class V> void Fields(V& v) {
    v("m_trackId", m_trackId);
    v("m_trackName", m_trackName);
    v("m_clipLength", m_clipLength);
    v("m_tagPositions", m_tagPositions);
  }

 protected:
  // Value hooks of derived tracks: a range was appended, range `index` was removed, all ranges
  // were removed, the ranges were fitted to a clip (make the values match the range count).
  virtual void OnRangeAdded() {}
  virtual void OnRangeRemoved(int /*index*/) {}
  virtual void OnRangesCleared() {}
  virtual void OnRangesVerified() {}

  int m_trackId = -1;                    // generic track index 0..7, any number for user tracks
  std::string m_trackName = "Invalid";   // display name; the user-tag name for user tracks
  float m_clipLength = 0.0f;             // seconds
  std::vector<TagRange> m_tagPositions;  // (start, end) seconds
};

}  // namespace ZuvEditor
