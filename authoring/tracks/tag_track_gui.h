#pragma once
// What the editor's immediate-mode drawing of tag tracks needs, as plain data and one small
// interface. The application layer implements ITagTrackGui on its GUI (label measuring and box
// drawing with its skin) and installs it; without one, drawing does nothing. The layout itself is
// computed here so that it can be tested without a GUI.
//
// Coordinates are GUI pixels with y growing downwards (so "higher" on screen is a smaller y).

#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace ZuvEditor {

struct TagRect {
  float x = 0.0f;  // left, pixels
  float y = 0.0f;  // top, pixels
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const TagRect&) const = default;
};

// A texture of one colour, as MakeTex hands it to the GUI layer to upload.
struct TexturePixels {
  int width = 0;
  int height = 0;
  std::vector<glm::vec4> pixels;  // RGBA in [0, 1], row by row; width * height entries
};

class ITagTrackGui {
 public:
  virtual ~ITagTrackGui() = default;
  // Width in pixels of the text in the skin's label style.
  virtual float LabelWidth(std::string_view a_text) = 0;
  // Draws an empty box in a copy of the skin's box style.
  virtual void DrawBox(const TagRect& a_rect) = 0;
};

// Not owned; the installer removes it (null) before it dies. Main thread only.
void SetTagTrackGui(ITagTrackGui* a_gui);
ITagTrackGui* GetTagTrackGui();

// Where a float track draws the box behind the label of one range: nothing when the range's
// rectangle is narrower than the text width + 4; otherwise centred on the rectangle (x moved by
// (width - text width) * 0.5 - 2), text width + 4 wide, 18 high, 6 pixels above the rectangle's top.
std::optional<TagRect> FloatTagLabelBox(const TagRect& a_rect, float a_textWidth);

}  // namespace ZuvEditor
