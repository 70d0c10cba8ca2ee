#pragma once
// One speed section of a source's time line. Section k of a list runs from the end of section k-1
// (0 for the first) to its own EndTime.

#include "authoring/timing/motion_mod_types.h"

namespace ZuvEditor {

class IZuvAnim;
class MotionTimingPresets;

class MotionSection {
 public:
  MotionSection() = default;
  // Every stored field; the editor flags start cleared.
  MotionSection(const MotionSection& a_copy);
  MotionSection& operator=(const MotionSection&) = default;
  MotionSection(int a_id, int a_defId, EMotionModSmooth a_smoothType, float a_endTime);
  // Id and end given; preset id, type, smoothing, raw value and preset switch from a_copy.
  MotionSection(int a_id, const MotionSection& a_copy, float a_endTime);

  // The section's speed modifier (its playback time per clip time), from a_startTime (the end of
  // the previous section) to EndTime. The preset's type and value when a presets asset is given,
  // it holds MotionPresetId and UsePresets is on; else ModType and RawModValue. PlaybackSpeed:
  // 1 / v; Duration: v / (end - start); LinearSpeed: source's average root speed / v (1 / v without
  // a source); any other type: v.
  float GetSpeedMod(float a_startTime, const MotionTimingPresets* a_presets, const IZuvAnim* source) const;
  void Deselect() { Selected = false; }

  bool operator==(const MotionSection& other) const {
    return MotionSectionId == other.MotionSectionId && MotionPresetId == other.MotionPresetId &&
           ModType == other.ModType && SmoothType == other.SmoothType && RawModValue == other.RawModValue &&
           UsePresets == other.UsePresets && EndTime == other.EndTime;
  }

  template <class V> void Fields(V& v) {
    v("MotionSectionId", MotionSectionId);
    v("MotionPresetId", MotionPresetId);
    v("ModType", ModType);
    v("SmoothType", SmoothType);
    v("RawModValue", RawModValue);
    v("UsePresets", UsePresets);
    v("EndTime", EndTime);
  }

  int MotionSectionId = 0;  // index in its list
  int MotionPresetId = 0;   // index in the presets asset
  EMotionModType ModType = EMotionModType::PlaybackSpeed;
  EMotionModSmooth SmoothType = EMotionModSmooth::Linear;
  float RawModValue = 1.0f;  // read as ModType says
  bool UsePresets = true;    // take type and value from the preset when there is one
  float EndTime = 0.0f;      // seconds on the source's time line
  bool Selected = false;     // editor state, not stored
  bool Dragging = false;     // editor state, not stored
};

}  // namespace ZuvEditor
