/*
 * Holds the presets in a list where position serves as the id that sections store. Adding at the
 * end leaves existing ids valid, while a removal moves every later preset down by one; nothing
 * here updates the sections that refer to them.
 */
#include "authoring/timing/motion_timing_presets.h"

#include <algorithm>

#include "authoring/inspect_text.h"

namespace ZuvEditor {

void MotionTimingPresets::AddDefenition(std::string a_name, float a_timing, EMotionModType a_motionType) {
  // Names aren't checked for duplicates. Growth may reallocate the list, so pointers obtained
  // earlier from GetDefenition must not be kept across this call.
  m_defenitions.emplace_back(std::move(a_name), a_timing, a_motionType);
}

void MotionTimingPresets::RemoveDefenition(const MotionPreset* a_defenition) {
  const auto it = std::find_if(m_defenitions.begin(), m_defenitions.end(),
                               [a_defenition](const MotionPreset& preset) { return &preset == a_defenition; });
  if (it != m_defenitions.end()) m_defenitions.erase(it);
}

void MotionTimingPresets::RemoveDefenition(int a_index) {
  // Index 0 is the one DefaultSection refers to. With three presets, removing 1 makes the former
  // preset 2 the new preset 1.
  if (a_index > 0 && a_index < static_cast<int>(m_defenitions.size()))
    m_defenitions.erase(m_defenitions.begin() + a_index);
}

const MotionPreset* MotionTimingPresets::GetDefenition(int a_index) const {
  // The negative test must come before the cast to size_t. GetSpeedMod relies on the null to fall
  // back to the section's own values.
  if (a_index < 0 || a_index >= static_cast<int>(m_defenitions.size())) return nullptr;
  return &m_defenitions[static_cast<size_t>(a_index)];
}

const MotionPreset* MotionTimingPresets::GetDefenition(const std::string& a_name) const {
  for (const MotionPreset& preset : m_defenitions)
    if (preset.MotionName == a_name) return &preset;
  return nullptr;
}

std::vector<std::string> MotionTimingPresets::GetDefenitionNames() const {
  std::vector<std::string> names;
  names.reserve(m_defenitions.size());
  // Keeps list order and duplicates, so a name's position in the result is its preset index.
  for (const MotionPreset& preset : m_defenitions) names.push_back(preset.MotionName);
  return names;
}

void MotionTimingPresets::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("presets", std::to_string(m_defenitions.size()));
  for (size_t i = 0; i < m_defenitions.size(); ++i) {
    const MotionPreset& preset = m_defenitions[i];
    // The number in the label is the index that MotionPresetId uses.
    summary.AddDetail("preset " + std::to_string(i), "'" + preset.MotionName + "' " +
                                                         MotionModTypeName(preset.MotionType) + " " +
                                                         InspectText::Number(preset.MotionTiming));
  }
}

}  // namespace ZuvEditor
