/*
 * Turns one section's setting into a time multiplier. GetSpeedMod first picks the type and value,
 * from the shared preset or the section itself, then converts them so that a larger result means
 * slower playback.
 */
#include "authoring/timing/motion_section.h"

#include "authoring/interfaces/i_zuv_anim.h"
#include "authoring/timing/motion_timing_presets.h"

namespace ZuvEditor {

const char* MotionModTypeName(EMotionModType a_type) {
  switch (a_type) {
    case EMotionModType::PlaybackSpeed:
      return "PlaybackSpeed";
    case EMotionModType::Duration:
      return "Duration";
    case EMotionModType::LinearSpeed:
      return "LinearSpeed";
  }
  // Reached by a number outside the enum, since the switch has no default.
  return "Unknown";
}

// Written out by hand so that the editor flags are not copied. A new stored field must be added
// here, in the splitting constructor, in operator== and in Fields, or it is lost or ignored there.
MotionSection::MotionSection(const MotionSection& a_copy)
    : MotionSectionId(a_copy.MotionSectionId),
      MotionPresetId(a_copy.MotionPresetId),
      ModType(a_copy.ModType),
      SmoothType(a_copy.SmoothType),
      RawModValue(a_copy.RawModValue),
      UsePresets(a_copy.UsePresets),
      EndTime(a_copy.EndTime) {}

MotionSection::MotionSection(int a_id, int a_defId, EMotionModSmooth a_smoothType, float a_endTime)
    : MotionSectionId(a_id), MotionPresetId(a_defId), SmoothType(a_smoothType), EndTime(a_endTime) {}

MotionSection::MotionSection(int a_id, const MotionSection& a_copy, float a_endTime)
    : MotionSectionId(a_id),
      MotionPresetId(a_copy.MotionPresetId),
      ModType(a_copy.ModType),
      SmoothType(a_copy.SmoothType),
      RawModValue(a_copy.RawModValue),
      UsePresets(a_copy.UsePresets),
      EndTime(a_endTime) {}

float MotionSection::GetSpeedMod(float a_startTime, const MotionTimingPresets* a_presets,
                                 const IZuvAnim* source) const {
  EMotionModType type = ModType;
  float value = RawModValue;
  // Type and value are replaced together, because the number only has meaning under its own type.
  // An id the asset doesn't hold gives null and leaves the section's own pair in force.
  if (a_presets && UsePresets) {
    if (const MotionPreset* preset = a_presets->GetDefenition(MotionPresetId)) {
      type = preset->MotionType;
      value = preset->MotionTiming;
    }
  }
  switch (type) {
    case EMotionModType::PlaybackSpeed:
      return 1.0f / value;
    case EMotionModType::Duration:
      // A Duration of 3 on a section from 1 to 3 gives 1.5: each clip second takes one and a half.
      return value / (EndTime - a_startTime);
    case EMotionModType::LinearSpeed:
      if (!source) return 1.0f / value;
      // A root averaging 1 m/s that should move at 2 gives 0.5, so the section plays in half the
      // time.
      return source->GetAverageRootSpeed(a_startTime, EndTime) / value;
  }
  return value;
}

}  // namespace ZuvEditor
