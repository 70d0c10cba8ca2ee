/*
 * Lays out and draws a clip's timeline panel. TagTimelineWindow opens the ImGui window and hands
 * its free content area to DrawTagTimeline, which asks MakeTimelineLayout for the pixel layout and
 * then places ruler, rows, ranges and markers through TimeToX, RowRect and RangeRect. A range's
 * label takes two steps: DrawOnTagData draws the empty box that TagLabelRect computes, and the
 * caller writes the text into it. The layout functions are plain arithmetic, while the drawing
 * functions need a current ImGui window.
 */
#include "engine/app/editor/tag_track_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "engine/app/render/texture.h"

namespace engine::gui {

namespace {
ImU32 ToImU32(const glm::vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }
}  // namespace

// Example: a range at x 100, 60 wide, with a 40 pixel text gives x = 100 + 10 - 2 = 108 and width
// 44, so box and range share the centre 130. The 4 extra pixels are a margin of 2 on each side of
// the text.
std::optional<Rect> TagLabelRect(const Rect& range, float textWidth) {
  if (range.width < textWidth + 4.0f) return std::nullopt;
  Rect box = range;
  box.x += (range.width - textWidth) * 0.5f - 2.0f;
  box.width = textWidth + 4.0f;
  box.height = 18.0f;
  box.y -= 6.0f;
  return box;
}

// The text is measured here but not drawn; the caller draws it 2 pixels inside the returned box,
// over the background.
std::optional<Rect> DrawOnTagData(const std::string& text, const Rect& range) {
  const float textWidth = ImGui::CalcTextSize(text.c_str()).x;
  const std::optional<Rect> box = TagLabelRect(range, textWidth);
  if (!box) return box;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 min(box->x, box->y), max(box->x + box->width, box->y + box->height);
  draw->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
  draw->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
  return box;
}

std::unique_ptr<Texture2D> MakeTex(int width, int height, const glm::vec4& col) {
  return std::make_unique<Texture2D>(width, height, col);
}

// Maps 0..clipLength linearly onto the part right of the name column and clamps times outside the
// clip to its edges. With area.x 0, width 640, nameWidth 120 and a 2 s clip, 0.5 s lands at 120 +
// 0.25 * 520 = 250. The fallbacks to 1 prevent a division by zero and a negative width.
float TimelineLayout::TimeToX(float seconds) const {
  const float left = area.x + nameWidth, width = std::max(1.0f, area.width - nameWidth);
  const float length = clipLength > 0.0f ? clipLength : 1.0f;
  return left + std::clamp(seconds / length, 0.0f, 1.0f) * width;
}

Rect TimelineLayout::RowRect(int row) const {
  return {area.x + nameWidth, area.y + rulerHeight + static_cast<float>(row) * rowHeight,
          std::max(1.0f, area.width - nameWidth), rowHeight};
}

// The two ends may come in either order. An empty range, or one wholly outside the clip, still
// gets 1 pixel of width and so stays visible. In a 30 pixel row the bar is 18 high with 4 pixels
// free below it.
Rect TimelineLayout::RangeRect(int row, float start, float end) const {
  const Rect r = RowRect(row);
  const float x0 = TimeToX(std::min(start, end)), x1 = TimeToX(std::max(start, end));
  // The range keeps a sliver of the row's height free above it for its label box.
  return {x0, r.y + 8.0f, std::max(1.0f, x1 - x0), r.height - 12.0f};
}

// The name column shrinks on narrow panels: 300 pixels give 90, and from 400 on it stays at 120.
TimelineLayout MakeTimelineLayout(const TagTimelineData& data, const Rect& area) {
  TimelineLayout layout;
  layout.area = area;
  layout.clipLength = data.clipLength > 0.0f ? data.clipLength : 1.0f;
  layout.nameWidth = std::min(120.0f, area.width * 0.3f);
  return layout;
}

// Later draws cover earlier ones, hence the playhead comes last. Nothing is clipped to `area`
// here: the rows run on below it when there are many.
void DrawTagTimeline(const TagTimelineData& data, const Rect& area) {
  const TimelineLayout layout = MakeTimelineLayout(data, area);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 faint = ImGui::GetColorU32(ImGuiCol_Border);
  const int rows = static_cast<int>(data.tracks.size() + data.markers.size());

  // Ruler: a tick every tenth of a second when there is room, labelled every second.
  const float top = area.y, bottom = area.y + layout.rulerHeight + static_cast<float>(rows) * layout.rowHeight;
  const float step = layout.clipLength > 10.0f ? 1.0f : 0.1f;
  // Computing i * step instead of summing steps keeps rounding errors from piling up, and the
  // small tolerance keeps the tick that falls on the clip's end.
  for (int i = 0; static_cast<float>(i) * step <= layout.clipLength + 1e-4f; ++i) {
    const float t = static_cast<float>(i) * step;
    const float x = layout.TimeToX(t);
    // Multiples of 0.1f may miss the whole second by a rounding error, so nearness is tested
    // instead of equality.
    const bool whole = std::fabs(t - std::round(t)) < 1e-4f;
    draw->AddLine(ImVec2(x, top + (whole ? 4.0f : 12.0f)), ImVec2(x, top + layout.rulerHeight), faint);
    if (whole) {
      char label[16];
      std::snprintf(label, sizeof label, "%.0fs", t);
      draw->AddText(ImVec2(x + 2.0f, top), text, label);
    }
  }
  draw->AddLine(ImVec2(layout.TimeToX(layout.clipLength), top), ImVec2(layout.TimeToX(layout.clipLength), bottom),
                faint);

  // The row number runs on from the tracks into the markers, matching the row count used for
  // `bottom`.
  int row = 0;
  for (const TagTrackRow& track : data.tracks) {
    const Rect r = layout.RowRect(row);
    draw->AddText(ImVec2(area.x + 4.0f, r.y + r.height * 0.5f - 7.0f), text, track.name.c_str());
    draw->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), faint);
    for (size_t i = 0; i < track.ranges.size(); ++i) {
      const Rect range = layout.RangeRect(row, track.ranges[i].x, track.ranges[i].y);
      draw->AddRectFilled(ImVec2(range.x, range.y), ImVec2(range.x + range.width, range.y + range.height),
                          ToImU32(track.color));
      // `labels` may be shorter than `ranges`; ranges without an entry are drawn unlabelled.
      if (i < track.labels.size() && !track.labels[i].empty()) {
        if (const std::optional<Rect> box = DrawOnTagData(track.labels[i], range))
          draw->AddText(ImVec2(box->x + 2.0f, box->y + 2.0f), text, track.labels[i].c_str());
      }
    }
    ++row;
  }
  for (const EventMarkerRow& markers : data.markers) {
    const Rect r = layout.RowRect(row);
    draw->AddText(ImVec2(area.x + 4.0f, r.y + r.height * 0.5f - 7.0f), text, markers.name.c_str());
    draw->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), faint);
    for (float t : markers.times) {
      // A diamond centred on the event time: in a 30 pixel row it reaches 10.5 pixels up and down
      // and about 7.4 to each side.
      const float x = layout.TimeToX(t), cy = r.y + r.height * 0.5f, h = r.height * 0.35f;
      draw->AddQuadFilled(ImVec2(x, cy - h), ImVec2(x + h * 0.7f, cy), ImVec2(x, cy + h), ImVec2(x - h * 0.7f, cy),
                          ToImU32(markers.color));
    }
    ++row;
  }
  // Zero is a valid playhead position; one past the clip's end is drawn at the end.
  if (data.playhead >= 0.0f) {
    const float x = layout.TimeToX(data.playhead);
    draw->AddLine(ImVec2(x, top), ImVec2(x, bottom), IM_COL32(230, 60, 60, 255), 2.0f);
  }
}

void TagTimelineWindow(const TagTimelineData& data, bool* open) {
  // ImGui takes the window's identity from the part after "###", so position and size survive a
  // change of clip name.
  const std::string title = "Timeline: " + data.clipName + "###timeline";
  ImGui::SetNextWindowSize(ImVec2(640, 60 + 30.0f * static_cast<float>(data.tracks.size() + data.markers.size())),
                           ImGuiCond_FirstUseEver);
  if (ImGui::Begin(title.c_str(), open)) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 room = ImGui::GetContentRegionAvail();
    DrawTagTimeline(data, {at.x, at.y, room.x, room.y});
  }
  // ImGui requires End after every Begin, even when Begin returned false for a collapsed window.
  ImGui::End();
}

}  // namespace engine::gui
