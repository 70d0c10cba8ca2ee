#pragma once
// A require-tag or favour-tag track: the time ranges of a clip during which one tag flag is set.
// The pre-processor asks IsTimeTagged for every sampled pose. Plain serialisable value, owned by
// the source that holds it (composite, blend space).

#include <any>
#include <string>
#include <vector>

#include "authoring/tracks/tag_range.h"
#include "database/records/tags.h"

namespace engine {
class AnimationClip;
}

namespace ZuvEditor {

class TagTrack {
 public:
  TagTrack() = default;
  TagTrack(Zuv::ETags _tagId, float _clipLength) : m_tagId(_tagId), m_clipLength(_clipLength) {}
  // The copy the editor makes when it duplicates a track: tag id, clip length and the ranges; the
  // display name is left empty (the editor names tracks after the tag table). Plain C++ copies
  // (std::vector of tracks) keep everything.
  static TagTrack CopyOf(const TagTrack& _copy);

  Zuv::ETags TagId() const { return m_tagId; }
  const std::string& TagName() const { return m_tagName; }
  void SetTagName(std::string a_name) { m_tagName = std::move(a_name); }
  std::vector<TagRange>& Tags() { return m_tags; }
  const std::vector<TagRange>& Tags() const { return m_tags; }
  float ClipLength() const { return m_clipLength; }
  void SetClipLength(float a_length) { m_clipLength = a_length; }

  // Editor state, not stored.
  int SelectId = 0;
  TagSelectType SelectType = TagSelectType::None;
  bool DraggingSelected = false;

  void AddTag(float a_point);
  // Appended as given: no clamping, no ordering.
  void AddTag(float a_start, float a_end);
  void RemoveTag(int a_id);
  void RemoveTags(float a_time);
  void RemoveTags(float a_start, float a_end);
  // Range a_id, or (0, 0) outside 0 <= id < count.
  TagRange GetTag(int a_id) const;
  // The first range holding the time when 0 < t <= clip length, else (0, 0).
  TagRange GetTag(float a_time) const;
  // -1 unless 0 < t <= clip length; else the first range with start <= t <= end, or -1.
  int GetTagId(float a_time) const;
  bool IsTimeTagged(float a_time) const { return TagRanges::IsTimeTagged(m_tags, a_time); }
  void Deselect();
  void DeleteSelectedTag();
  // a_eventObj: the range index (an int) the editor's context menu carries; anything else does nothing.
  void OnDeleteTag(const std::any& a_eventObj);
  // Fits the ranges to the clip (see TagRanges::FitToLength) and takes its length; nothing without a clip.
  void VerifyData(const engine::AnimationClip* a_clip);

  bool operator==(const TagTrack& other) const {
    return m_tagId == other.m_tagId && m_tagName == other.m_tagName && m_clipLength == other.m_clipLength &&
           m_tags == other.m_tags;
  }

  template <class V> void Fields(V& v) {
    v("m_tagId", m_tagId);
    v("m_tagName", m_tagName);
    v("m_clipLength", m_clipLength);
    v("m_tags", m_tags);
  }

 private:
  Zuv::ETags m_tagId = Zuv::ETags::None;  // the single flag this track sets
  std::string m_tagName;                  // display name
  float m_clipLength = 0.0f;              // seconds
  std::vector<TagRange> m_tags;           // (start, end) seconds
};

}  // namespace ZuvEditor
