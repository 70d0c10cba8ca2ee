#pragma once
// The shared speed presets that sections refer to by index (MotionSection::MotionPresetId).

#include <string>
#include <vector>

#include "authoring/timing/motion_preset.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/fields.h"

namespace ZuvEditor {

class MotionTimingPresets : public engine::Asset {
  ENGINE_ASSET_TYPE(MotionTimingPresets, "MotionTimingPresets")

  explicit MotionTimingPresets(std::string name = {}) : engine::Asset(std::move(name)) {}

  void AddDefenition(std::string a_name, float a_timing, EMotionModType a_motionType);
  // Removes that preset (by identity); nothing when it is not one of this asset's.
  void RemoveDefenition(const MotionPreset* a_defenition);
  // Only for 0 < index < count: the preset at index 0 is never removed this way.
  void RemoveDefenition(int a_index);
  // Null outside 0 <= index < count.
  const MotionPreset* GetDefenition(int a_index) const;
  // The first preset with that name, or null.
  const MotionPreset* GetDefenition(const std::string& a_name) const;
  std::vector<std::string> GetDefenitionNames() const;

  template <class V> void Fields(V& v) { v("m_defenitions", m_defenitions); }
  // One line per preset: name, type and value.
  void InspectDetails(engine::AssetSummary& summary) const;

  std::vector<MotionPreset> m_defenitions;
};

}  // namespace ZuvEditor
