#pragma once
// A named speed setting shared between sections (through MotionTimingPresets).

#include <string>

#include "authoring/timing/motion_mod_types.h"

namespace ZuvEditor {

struct MotionPreset {
  std::string MotionName;
  float MotionTiming = 0.0f;  // the value, read as MotionType says
  EMotionModType MotionType = EMotionModType::PlaybackSpeed;

  MotionPreset() = default;
  MotionPreset(std::string a_variableName, float a_motionTiming, EMotionModType a_motionType)
      : MotionName(std::move(a_variableName)), MotionTiming(a_motionTiming), MotionType(a_motionType) {}

  bool operator==(const MotionPreset&) const = default;

  template <class V> void Fields(V& v) {
    v("MotionName", MotionName);
    v("MotionTiming", MotionTiming);
    v("MotionType", MotionType);
  }
};

}  // namespace ZuvEditor
