#pragma once
// Immediate-mode drawing helpers of the authoring tools, on the ImGui layer: the value label box of
// a float tag range, a one-colour texture, and a timeline panel that draws a clip's tag tracks
// (time ranges, optional value labels) and event markers over its length. The panel takes plain
// data, so any authoring asset can feed it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture2D;

namespace gui {

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // pixels, y down
  bool operator==(const Rect&) const = default;
};

// Where the label box of a tag range goes, for a label `textWidth` pixels wide: nothing when the
// range is narrower than textWidth + 4; otherwise centred on the range (x moved by
// (width - textWidth) * 0.5 - 2), textWidth + 4 wide, 18 high, 6 pixels above the range's top.
std::optional<Rect> TagLabelRect(const Rect& range, float textWidth);

// Measures `text` in the current font and draws an empty box (the frame style: background and
// border) where TagLabelRect puts it, into the current window. Returns the box, or nothing when the
// range is too narrow. Needs an ImGui frame.
std::optional<Rect> DrawOnTagData(const std::string& text, const Rect& range);

// A new width x height texture filled with `col` (RGBA in [0, 1]).
std::unique_ptr<Texture2D> MakeTex(int width, int height, const glm::vec4& col);

struct TagTrackRow {
  std::string name;
  std::vector<glm::vec2> ranges;    // (start, end) seconds
  std::vector<std::string> labels;  // per range (e.g. a float value); empty for none
  glm::vec4 color{0.30f, 0.60f, 0.90f, 1.0f};
};

struct EventMarkerRow {
  std::string name;
  std::vector<float> times;  // seconds
  glm::vec4 color{0.95f, 0.55f, 0.20f, 1.0f};
};

struct TagTimelineData {
  std::string clipName;
  float clipLength = 0.0f;  // seconds
  std::vector<TagTrackRow> tracks;
  std::vector<EventMarkerRow> markers;
  float playhead = -1.0f;  // seconds; negative: none
};

// Pixel layout of the panel: a header row (ruler), then one row per tag track, then one per
// marker row, each rowHeight high, with the name column on the left.
struct TimelineLayout {
  Rect area;  // the whole panel
  float nameWidth = 120.0f;
  float rowHeight = 30.0f;
  float rulerHeight = 22.0f;
  float clipLength = 1.0f;

  float TimeToX(float seconds) const;
  Rect RowRect(int row) const;                            // row 0: the first tag track
  Rect RangeRect(int row, float start, float end) const;  // clamped into the clip
};

TimelineLayout MakeTimelineLayout(const TagTimelineData& data, const Rect& area);
// Draws the panel into the current window at `area` (screen pixels). Needs an ImGui frame.
void DrawTagTimeline(const TagTimelineData& data, const Rect& area);
// A movable ImGui window titled "Timeline: <clip>" holding the panel.
void TagTimelineWindow(const TagTimelineData& data, bool* open = nullptr);

}  // namespace gui
}  // namespace engine
