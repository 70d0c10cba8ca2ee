#pragma once
// UI widgets as components. A Canvas on an object shows the widgets on it and on its descendants
// while the canvas's object is active (deactivate the object, or disable the Canvas, to hide them).
// Each widget has a rectangle laid out in the canvas's reference resolution and scaled to the
// window by the window's height (a 1920 x 1080 layout fills a 1280 x 720 window the same way).
//
// Layout: the anchor is a point of the screen in [0, 1]^2 (0, 0 top left); the pivot a point of the
// widget in [0, 1]^2; position the offset of the pivot from the anchor in reference pixels (y down).
// The UiSystem draws and runs the widgets (click, edit and value listeners fire during its frame).

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class RenderTarget;
class Texture2D;

struct UiRect {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 position{0.0f};       // reference pixels
  glm::vec2 size{160.0f, 40.0f};  // reference pixels
};

// Screen rectangle (pixels, top-left origin) of a layout rectangle.
struct ScreenRect {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(const glm::vec2& p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
};

class Canvas : public ClonableComponent<Canvas> {
 public:
  glm::vec2 m_referenceResolution{1920.0f, 1080.0f};
  int m_sortOrder = 0;  // higher draws on top

  // Window pixels per reference pixel.
  float ScaleFor(const glm::vec2& screenSize) const {
    return m_referenceResolution.y > 0.0f ? screenSize.y / m_referenceResolution.y : 1.0f;
  }
};

class UiElement : public Component {
 public:
  UiRect m_rect;
  ScreenRect GetScreenRect(const glm::vec2& screenSize, float scale) const;
};

// A coloured rectangle, optionally textured (a texture, or a render target such as a minimap
// camera's), filled left to right by m_fillAmount (a loading bar).
class Image : public UiElement {
 public:
  glm::vec4 m_color{1.0f};
  float m_fillAmount = 1.0f;                // [0, 1]
  Texture2D* m_texture = nullptr;           // not owned
  RenderTarget* m_renderTexture = nullptr;  // not owned
  void SetFillAmount(float amount);
};

class Text : public UiElement {
 public:
  std::string m_text;
  glm::vec4 m_color{1.0f};
  float m_fontSize = 28.0f;  // reference pixels
  bool m_centered = false;
};

class Button : public UiElement {
 public:
  std::string m_label;
  bool m_interactable = true;
  glm::vec4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 m_labelColor{0.1f, 0.1f, 0.1f, 1.0f};
  float m_fontSize = 28.0f;
  Event<> onClick;

  // The click listeners (the game adds and removes them by these names).
  ListenerId AddClickListener(std::function<void()> listener) { return onClick.AddListener(std::move(listener)); }
  void RemoveAllListeners() { onClick.Clear(); }
  // Runs the click listeners as a pointer click would: nothing while not interactable, disabled or
  // inactive.
  bool Click();
};

class InputField : public UiElement {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber };
  std::string m_text;
  ContentType m_contentType = ContentType::Standard;
  int m_characterLimit = 0;  // 0: none
  bool m_interactable = true;
  float m_fontSize = 28.0f;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  // Replaces the text (trimmed to the content type and limit); fires onValueChanged on a change.
  void SetText(const std::string& text);
  // The text filtered to the content type and cut to the limit.
  std::string Filter(const std::string& text) const;
};

class Slider : public UiElement {
 public:
  float m_minValue = 0.0f, m_maxValue = 1.0f;
  float m_value = 0.0f;
  bool m_wholeNumbers = false;
  bool m_interactable = true;
  Event<float> onValueChanged;

  // Clamped into [min, max], rounded when whole numbers; fires onValueChanged on a change.
  void SetValue(float value);
  float NormalizedValue() const;
};

}  // namespace engine
