#pragma once
// Short texts for the inspect details of the authoring assets ("0.25", "(0.2, 0.4)").

#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace ZuvEditor::InspectText {

// Shortest text that reads back as the same float.
std::string Number(float a_value);
// "(0.2, 0.4), (0.6, 0.9)"; "none" for an empty list.
std::string Ranges(const std::vector<glm::vec2>& a_ranges);
// "[0.2, 0.3]"
std::string Numbers(const std::vector<float>& a_values);

}  // namespace ZuvEditor::InspectText
