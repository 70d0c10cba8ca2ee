/*
 * Keeps each curve in two forms: evaluable curves for run time and plain keys for storage.
 * SetCurves writes both, and InitializeCurvesRuntime restores the curves from the keys where
 * needed and builds the handle map. Lookups by handle find nothing until that map exists.
 */
#include "database/records/motion_curve_data.h"

#include "engine/core/log.h"

namespace Zuv {

// Leaves the handle map alone, so InitializeCurvesRuntime must run afterwards for lookups to match
// the new lists.
void MotionCurveData::SetCurves(const std::vector<engine::AnimationCurve>* a_curves,
                                const std::vector<int>* a_curveHandles) {
  if (a_curves == nullptr || a_curveHandles == nullptr) {
    engine::Log::Info(
        "MotionCurveData: Trying to set curves during pre-process but the curves and/or handle lists are null. "
        "No curves added.");
    return;
  }
  Curves = *a_curves;
  CurveHandles = *a_curveHandles;
  m_curveKeys.clear();
  m_curveKeys.reserve(Curves.size());
  for (const engine::AnimationCurve& curve : Curves) {
    std::vector<glm::vec4> keys;
    keys.reserve(curve.Keys().size());
    // The order time, value, inTangent, outTangent must match the x, y, z, w order in which
    // InitializeCurvesRuntime reads the keys back.
    for (const engine::Keyframe& k : curve.Keys()) keys.emplace_back(k.time, k.value, k.inTangent, k.outTangent);
    m_curveKeys.push_back(std::move(keys));
  }
}

void MotionCurveData::InitializeCurvesRuntime() {
  // Curves come from storage so that loaded and copied records evaluate like freshly built ones.
  if (Curves.size() != m_curveKeys.size()) {
    // Reached when the counts differ, as after a load, which fills the keys but not Curves.
    Curves.clear();
    Curves.reserve(m_curveKeys.size());
    for (const auto& keys : m_curveKeys) {
      std::vector<engine::Keyframe> frames;
      frames.reserve(keys.size());
      for (const glm::vec4& k : keys) frames.push_back(engine::Keyframe{k.x, k.y, k.z, k.w});
      Curves.emplace_back(std::move(frames));
    }
  }
  if (Curves.size() != CurveHandles.size()) {
    engine::Log::Error(
        "MotionCurveData: Mismatch in number of curves and curve handles. MotionCurveData has become corrupted. "
        "Try pre-processing the data again");
    // The old map is dropped too, so that lookups return null instead of indices from an earlier
    // build.
    CurveHandleRemap.clear();
    m_remapBuilt = false;
    return;
  }
  CurveHandleRemap = std::unordered_map<int, int>(Curves.size() + 1);
  // Handles {4, 7, 4} map 4 to index 2 and 7 to index 1.
  for (size_t i = 0; i < CurveHandles.size(); ++i) CurveHandleRemap[CurveHandles[i]] = static_cast<int>(i);
  m_remapBuilt = true;
}

// Curves and stored keys stay, so InitializeCurvesRuntime can build the map again.
void MotionCurveData::ResetRuntime() {
  CurveHandleRemap.clear();
  m_remapBuilt = false;
}

// The pointer refers into Curves and must not be held across a call that refills that vector.
const engine::AnimationCurve* MotionCurveData::GetCurve(int a_curveHandle) const {
  if (!m_remapBuilt) return nullptr;
  auto it = CurveHandleRemap.find(a_curveHandle);
  if (it == CurveHandleRemap.end()) return nullptr;
  const auto index = static_cast<size_t>(it->second);
  // Curves is public and may have shrunk since the map was built, hence the bounds check.
  return index < Curves.size() ? &Curves[index] : nullptr;
}

float MotionCurveData::GetCurveValue(int a_curveHandle, float a_time) const {
  const engine::AnimationCurve* curve = GetCurve(a_curveHandle);
  // A curve can also evaluate to 0; use GetCurve to tell that from an unknown handle.
  return curve ? curve->Evaluate(a_time) : 0.0f;
}

}  // namespace Zuv
