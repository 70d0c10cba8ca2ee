#pragma once
// The speed sections of one source (a composite or a blend space), in time order: section k runs
// from the end of section k-1 (0 for the first) to its own EndTime.
//
// The source is kept (m_targetZuvAnim) only by modifiers made with the copy constructor; the set-up a
// source runs when it creates its missing parts does not keep it. VerifyData, NewClipSet and the
// LinearSpeed rule use the kept source and act as without one otherwise.

#include <vector>

#include "authoring/timing/motion_section.h"

namespace ZuvEditor {

class IZuvAnim;
class MotionTimingPresets;

class MotionModifyData {
 public:
  MotionModifyData() = default;
  // Keeps a_targetZuvAnim as its source and copies the sections of a_copy.
  MotionModifyData(const MotionModifyData& a_copy, IZuvAnim* a_targetZuvAnim);
  MotionModifyData(const MotionModifyData&) = default;
  MotionModifyData& operator=(const MotionModifyData&) = default;

  // Set-up for a source: false without one; with an empty list and a source whose TargetClip
  // exists, adds the default section and returns true; otherwise false.
  bool Setup(const IZuvAnim* a_source);
  // Empties the list; then, when the kept source has a target clip, adds the default section.
  void NewClipSet();
  // Splits the first section that ends after a_time at a_time (the new first part takes the old
  // section's settings); later sections are renumbered. Nothing when no section ends after it.
  void AddPOI(float a_time);
  // Playback-speed factor at a time: 1 / GetSpeedMod of the first section with
  // start < t < end (both strict), or 1.
  float GetSectionSpeedAtTime(float a_time, const MotionTimingPresets* a_presets) const;
  // Fits the sections to the kept source's target clip: sections that would start beyond it go,
  // the first ends no later than the clip, the last ends at the clip's end.
  void VerifyData();

  // Id 0, preset 0, PlaybackSpeed, Linear, value 1, presets on, ending at a_endTime.
  static MotionSection DefaultSection(float a_endTime);

  IZuvAnim* TargetZuvAnim() const { return m_targetZuvAnim; }

  bool operator==(const MotionModifyData& other) const { return MotionSections == other.MotionSections; }

  template <class V> void Fields(V& v) { v("MotionSections", MotionSections); }

  std::vector<MotionSection> MotionSections;

 private:
  IZuvAnim* m_targetZuvAnim = nullptr;  // not owned; see the top of this file
};

}  // namespace ZuvEditor
