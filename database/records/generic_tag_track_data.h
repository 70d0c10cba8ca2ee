#pragma once
// A run-time tag track: time ranges of one animation.

#include <vector>

#include <glm/vec2.hpp>

namespace Zuv {

class GenericTagTrackData {
 public:
  int TrackId = 0;              // index of the track (EGenericTags bit)
  std::vector<glm::vec2> Tags;  // (start, end) seconds of each range

  GenericTagTrackData() = default;
  GenericTagTrackData(int a_id, int a_numTags)
      : TrackId(a_id), Tags(static_cast<size_t>(a_numTags > 0 ? a_numTags : 0), glm::vec2(0.0f)) {}
  virtual ~GenericTagTrackData() = default;

  // An index outside Tags is ignored.
  void SetTag(int a_index, const glm::vec2& a_range) {
    if (a_index >= 0 && a_index < static_cast<int>(Tags.size())) Tags[static_cast<size_t>(a_index)] = a_range;
  }

  // Index of the first range whose start s lies in (a_lastTime, a_thisTime], else -1.
  int DoesRangeTriggerStart(float a_lastTime, float a_thisTime) const {
    for (size_t i = 0; i < Tags.size(); ++i)
      if (a_lastTime < Tags[i].x && Tags[i].x <= a_thisTime) return static_cast<int>(i);
    return -1;
  }
  // Index of the first range whose end e lies in (a_lastTime, a_thisTime], else -1.
  int DoesRangeTriggerEnd(float a_lastTime, float a_thisTime) const {
    for (size_t i = 0; i < Tags.size(); ++i)
      if (a_lastTime < Tags[i].y && Tags[i].y <= a_thisTime) return static_cast<int>(i);
    return -1;
  }

  template <class V> void Fields(V& v) {
    v("TrackId", TrackId);
    v("Tags", Tags);
  }
};

}  // namespace Zuv
