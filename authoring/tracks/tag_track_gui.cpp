/*
 * Stores the installed GUI pointer and computes the label box.
 */
#include "authoring/tracks/tag_track_gui.h"

namespace ZuvEditor {

namespace {
ITagTrackGui* g_tagTrackGui = nullptr;
}

void SetTagTrackGui(ITagTrackGui* a_gui) { g_tagTrackGui = a_gui; }
ITagTrackGui* GetTagTrackGui() { return g_tagTrackGui; }

std::optional<TagRect> FloatTagLabelBox(const TagRect& a_rect, float a_textWidth) {
  if (a_rect.width < a_textWidth + 4.0f) return std::nullopt;
  TagRect box = a_rect;
  // For a rectangle at x 10, 100 wide, and text 40 wide, the box starts at 38 and is 44 wide,
  // leaving 28 on each side.
  box.x += (a_rect.width - a_textWidth) * 0.5f - 2.0f;
  box.width = a_textWidth + 4.0f;
  box.height = 18.0f;
  box.y -= 6.0f;
  return box;
}

}  // namespace ZuvEditor
