/*
 * Holds the widgets' layout arithmetic and the rules for accepting new values. Text and slider
 * setters first bring the input into its allowed form and then raise their event only if the
 * stored value changes, so a handler that sets the same value again does not loop.
 */
#include "engine/app/ui/widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

ScreenRect UiElement::GetScreenRect(const glm::vec2& screenSize, float scale) const {
  const glm::vec2 size = m_rect.size * scale;
  // The anchor is a fraction of the whole screen, not of a parent widget. On an 800 pixel axis
  // with anchor 0.5, position 10, size 100, pivot 0.5 and scale 2, the pivot lands at 420 and the
  // span is 320 to 520.
  const glm::vec2 pivotAt = m_rect.anchor * screenSize + m_rect.position * scale;
  ScreenRect r;
  r.min = pivotAt - m_rect.pivot * size;
  r.max = r.min + size;
  return r;
}

void Image::SetFillAmount(float amount) {
  m_fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

bool Button::Click() {
  if (!m_interactable || !IsActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

std::string InputField::Filter(const std::string& text) const {
  std::string out;
  for (char c : text) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    switch (m_contentType) {
      case ContentType::Standard:
        out += c;
        break;
      case ContentType::IntegerNumber:
        // A minus counts as leading if nothing was kept before it, so "a-5" gives "-5".
        if (digit || (c == '-' && out.empty())) out += c;
        break;
      case ContentType::DecimalNumber:
        if (digit || (c == '-' && out.empty()) || (c == '.' && out.find('.') == std::string::npos)) out += c;
        break;
    }
  }
  if (m_characterLimit > 0 && static_cast<int>(out.size()) > m_characterLimit)
    out.resize(static_cast<size_t>(m_characterLimit));
  return out;
}

void InputField::SetText(const std::string& text) {
  std::string filtered = Filter(text);
  if (filtered == m_text) return;
  m_text = std::move(filtered);
  onValueChanged.Invoke(m_text);
}

void Slider::SetValue(float value) {
  if (!std::isfinite(value)) return;
  const float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
  value = std::clamp(value, lo, hi);
  if (m_wholeNumbers) value = std::nearbyint(value);
  if (value == m_value) return;
  m_value = value;
  onValueChanged.Invoke(m_value);
}

float Slider::NormalizedValue() const {
  const float range = m_maxValue - m_minValue;
  // A reversed range works too: from 10 to 0, a value of 2 gives 0.8.
  return range != 0.0f ? std::clamp((m_value - m_minValue) / range, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
