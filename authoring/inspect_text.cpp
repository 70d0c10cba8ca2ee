/*
 * Turns floats, float pairs and float lists into text, with Number converting the values for the
 * two list functions.
 */
#include "authoring/inspect_text.h"

#include <array>
#include <charconv>

namespace ZuvEditor::InspectText {

std::string Number(float a_value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), a_value);
  // to_chars writes no terminating zero, so result.ptr marks the end; the shortest form of a float
  // fits well within 32 characters.
  return std::string(text.data(), result.ptr);
}

std::string Ranges(const std::vector<glm::vec2>& a_ranges) {
  if (a_ranges.empty()) return "none";
  std::string text;
  for (size_t i = 0; i < a_ranges.size(); ++i) {
    if (i) text += ", ";
    text += "(" + Number(a_ranges[i].x) + ", " + Number(a_ranges[i].y) + ")";
  }
  return text;
}

std::string Numbers(const std::vector<float>& a_values) {
  std::string text = "[";
  for (size_t i = 0; i < a_values.size(); ++i) {
    if (i) text += ", ";
    text += Number(a_values[i]);
  }
  return text + "]";
}

}  // namespace ZuvEditor::InspectText
