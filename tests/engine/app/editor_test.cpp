// Editor drawing helpers: the tag label box, one-colour textures, the tag timeline panel.

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/app/editor/tag_track_drawing.h"
#include "engine/app/render/texture.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "tests/engine/app/display.h"

namespace {

using engine::gui::Rect;
using ZuvAppTest::PixelAt;
using ZuvAppTest::SharedView;

// The box is the text width plus 4, always 18 high whether the range is 20 or 40 tall. In the last
// case -20 + (200 - 0) / 2 - 2 gives x = 78. The zero-width range fails even with empty text,
// since 0 is less than 0 + 4.
TEST(EditorDrawingTest, LabelBoxIsCentredAboveTheRangeOrAbsent) {
  const struct {
    Rect range;
    float textWidth;
    std::optional<Rect> box;
  } cases[] = {
      {{10, 50, 100, 20}, 30, Rect{43, 44, 34, 18}},  // x + (100 - 30) / 2 - 2, 6 higher
      {{0, 0, 34, 20}, 30, Rect{0, -6, 34, 18}},      // exactly text width + 4: still drawn
      {{0, 0, 33.9f, 20}, 30, std::nullopt},          // narrower: nothing
      {{5, 5, 0, 20}, 0, std::nullopt},
      {{-20, 10, 200, 40}, 0, Rect{78, 4, 4, 18}},
  };
  for (const auto& c : cases) {
    const std::optional<Rect> box = engine::gui::TagLabelRect(c.range, c.textWidth);
    // Fatal on a mismatch, because the checks below read c.box whenever box has a value.
    ASSERT_EQ(box.has_value(), c.box.has_value());
    if (box) {
      EXPECT_FLOAT_EQ(box->x, c.box->x);
      EXPECT_FLOAT_EQ(box->y, c.box->y);
      EXPECT_FLOAT_EQ(box->width, c.box->width);
      EXPECT_FLOAT_EQ(box->height, c.box->height);
    }
  }
}

TEST(EditorDrawingTest, MakeTexFillsEveryPixelWithOneColour) {
  const auto tex = engine::gui::MakeTex(3, 2, {1.0f, 0.5f, 0.0f, 0.25f});
  EXPECT_EQ(tex->Width(), 3);
  EXPECT_EQ(tex->Height(), 2);
  // Channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75
  // becomes 64.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(tex->GetPixel(x, y), glm::u8vec4(255, 128, 0, 64));
  EXPECT_EQ(engine::gui::MakeTex(0, -4, glm::vec4(1))->Width(), 1);  // never empty
}

TEST(EditorDrawingTest, TimelineLayoutMapsTimeAcrossTheTrackArea) {
  engine::gui::TagTimelineData data;
  data.clipLength = 2.0f;
  // Time 0 sits at x = 120, which leaves 520 - 120 = 400 px for the 2 s clip, or 200 px per
  // second.
  const auto layout = engine::gui::MakeTimelineLayout(data, {0, 0, 520, 200});
  EXPECT_FLOAT_EQ(layout.TimeToX(0.0f), 120.0f);
  EXPECT_FLOAT_EQ(layout.TimeToX(1.0f), 320.0f);
  EXPECT_FLOAT_EQ(layout.TimeToX(5.0f), 520.0f);  // clamped to the clip
  // From 0.5 s, x = 120 + 0.5 * 200 = 220, and one second of length is 200 px wide. Row 1 lies
  // under the ruler and one full row, and the range is inset 8 px from the top of its row.
  const Rect range = layout.RangeRect(1, 0.5f, 1.5f);
  EXPECT_FLOAT_EQ(range.x, 220.0f);
  EXPECT_FLOAT_EQ(range.width, 200.0f);
  EXPECT_FLOAT_EQ(range.y, layout.rulerHeight + layout.rowHeight + 8.0f);
}

TEST(EditorDrawingTest, TimelinePanelDrawsRangesAndMarkers) {
  // Has to come before SharedView() is dereferenced, which returns null without a display.
  ZUV_REQUIRE_DISPLAY();
  engine::QualitySettings::SetQualityLevel(0);
  engine::GameView& view = *SharedView();
  engine::World world;
  engine::ScriptedInput input;
  world.SetInputSource(&input);
  world.Tick(1.0f / 60.0f);
  engine::gui::TagTimelineData data;
  data.clipName = "Walk";
  data.clipLength = 2.0f;
  data.tracks.push_back({"Strafe", {{0.5f, 1.5f}}, {"0.75"}, {0.0f, 0.8f, 0.0f, 1.0f}});
  data.markers.push_back({"Contacts", {1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}});
  const Rect area{0, 0, static_cast<float>(view.Frame().Width()), 120};
  std::optional<Rect> labelBox;
  // The scene goes first so that the panel is drawn over it. Pixels are read only after EndUi.
  view.RenderScene(world);
  const glm::vec2 size(view.Frame().Width(), view.Frame().Height());
  view.Ui().BeginFrame(size, world.GetInput(), 1.0f / 60.0f);
  // The window starts at the origin and covers the frame, so layout coordinates serve directly as
  // pixel positions in the probes below.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
  ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
  engine::gui::DrawTagTimeline(data, area);
  const auto layout = engine::gui::MakeTimelineLayout(data, area);
  // 0.05 s is one fortieth of the clip, far narrower than the text plus 4, so no box may come
  // back.
  labelBox = engine::gui::DrawOnTagData("a label far too wide for this range", layout.RangeRect(0, 0.0f, 0.05f));
  ImGui::End();
  view.EndUi();
  EXPECT_FALSE(labelBox.has_value());

  std::vector<uint8_t> rgba;
  view.Frame().ReadPixels(rgba);
  const int w = view.Frame().Width();
  // The range's lower part (below its label box) is the track colour.
  const Rect range = layout.RangeRect(0, 0.5f, 1.5f);
  const glm::u8vec4 inRange =
      PixelAt(rgba, w, static_cast<int>(range.x + range.width * 0.25f), static_cast<int>(range.y + range.height - 3));
  EXPECT_LT(inRange.x, 30);
  EXPECT_GT(inRange.y, 180);
  // Left of the range: not the track colour.
  const glm::u8vec4 before =
      PixelAt(rgba, w, static_cast<int>(layout.TimeToX(0.2f)), static_cast<int>(range.y + range.height - 3));
  EXPECT_LT(before.y, 150);
  // The marker's diamond at 1 s on the marker row.
  const Rect row = layout.RowRect(1);
  // The single track takes row 0, which puts the first marker on row 1. Magenta means high red and
  // blue with little green.
  const glm::u8vec4 marker =
      PixelAt(rgba, w, static_cast<int>(layout.TimeToX(1.0f)), static_cast<int>(row.y + row.height * 0.5f));
  EXPECT_GT(marker.x, 200);
  EXPECT_LT(marker.y, 60);
  EXPECT_GT(marker.z, 200);
  // The quality level is shared by the whole process, so the low level set above must not reach
  // later tests.
  engine::QualitySettings::ResetToDefaults();
}

}  // namespace
