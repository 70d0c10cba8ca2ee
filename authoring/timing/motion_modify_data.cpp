/*
 * Maintains the list of speed sections that divides a clip's time line and answers how fast the
 * clip plays at a given time. A section stores only its end, so list order matters: its start is
 * the previous section's end. Setup or NewClipSet seeds the list with one section as long as the
 * clip, AddPOI splits it, and VerifyData refits it to the clip's current length.
 */
#include "authoring/timing/motion_modify_data.h"

#include "authoring/interfaces/i_zuv_anim.h"
#include "engine/animation/animation_clip.h"

namespace ZuvEditor {

MotionModifyData::MotionModifyData(const MotionModifyData& a_copy, IZuvAnim* a_targetZuvAnim)
    : m_targetZuvAnim(a_targetZuvAnim) {
  MotionSections.reserve(a_copy.MotionSections.size());
  // Goes through MotionSection's copy constructor, so Selected and Dragging are false in the new
  // list.
  for (const MotionSection& section : a_copy.MotionSections) MotionSections.emplace_back(section);
}

MotionSection MotionModifyData::DefaultSection(float a_endTime) {
  // Type, value and preset switch come from the in-class defaults, so the speed stays unchanged
  // unless a presets asset supplies preset 0.
  return MotionSection(0, 0, EMotionModSmooth::Linear, a_endTime);
}

bool MotionModifyData::Setup(const IZuvAnim* a_source) {
  if (!a_source) return false;
  const engine::AnimationClip* clip = a_source->TargetClip();
  // A list that already has sections is left alone, so false can also mean that nothing needed
  // adding.
  if (MotionSections.empty() && clip) {
    MotionSections.push_back(DefaultSection(clip->GetLength()));
    return true;
  }
  return false;
}

void MotionModifyData::NewClipSet() {
  MotionSections.clear();
  if (!m_targetZuvAnim) return;
  if (const engine::AnimationClip* clip = m_targetZuvAnim->TargetClip())
    MotionSections.push_back(DefaultSection(clip->GetLength()));
}

void MotionModifyData::AddPOI(float a_time) {
  for (size_t k = 0; k < MotionSections.size(); ++k) {
    if (a_time < MotionSections[k].EndTime) {
      const MotionSection split(static_cast<int>(k), MotionSections[k], a_time);
      // The new part goes in front of the old section, which keeps its end. With ends 1 and 3, a
      // split at 2 gives ends 1, 2, 3, and the old section moves from id 1 to id 2.
      MotionSections.insert(MotionSections.begin() + static_cast<std::ptrdiff_t>(k), split);
      for (size_t i = k + 1; i < MotionSections.size(); ++i) MotionSections[i].MotionSectionId = static_cast<int>(i);
      return;
    }
  }
}

float MotionModifyData::GetSectionSpeedAtTime(float a_time, const MotionTimingPresets* a_presets) const {
  float start = 0.0f;
  for (const MotionSection& section : MotionSections) {
    // GetSpeedMod gives playback time per clip time, hence the reciprocal: a Duration of 2 on a
    // section from 0 to 1 gives 2, so the factor is 0.5.
    if (start < a_time && a_time < section.EndTime)
      return 1.0f / section.GetSpeedMod(start, a_presets, m_targetZuvAnim);
    start = section.EndTime;
  }
  return 1.0f;
}

void MotionModifyData::VerifyData() {
  if (!m_targetZuvAnim) return;
  const engine::AnimationClip* clip = m_targetZuvAnim->TargetClip();
  if (!clip) return;
  const float length = clip->GetLength();
  // Runs from the back so that an erase doesn't shift the entries still to be tested, and stops
  // before index 0. For length 2 and ends 1, 3, 4, the third section goes because the second ends
  // at 3; the second stays and is cut to 2 below.
  for (size_t i = MotionSections.size(); i-- > 1;)
    if (MotionSections[i - 1].EndTime > length)
      MotionSections.erase(MotionSections.begin() + static_cast<std::ptrdiff_t>(i));
  if (!MotionSections.empty() && MotionSections[0].EndTime > length) MotionSections[0].EndTime = length;
  // Also stretches the last section when the clip is longer than the list.
  if (!MotionSections.empty()) MotionSections.back().EndTime = length;
}

}  // namespace ZuvEditor
