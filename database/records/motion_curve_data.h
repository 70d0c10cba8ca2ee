#pragma once
// The named float curves of one animation, looked up by curve handle (index in
// ZuvAnimData::CurveNames). Curves are evaluated on the main thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/animation/animation_curve.h"

namespace Zuv {

class MotionCurveData {
 public:
  // The animation's curves, evaluable. Set by SetCurves; after a load or copy they are rebuilt from
  // the stored keys by InitializeCurvesRuntime.
  std::vector<engine::AnimationCurve> Curves;
  std::vector<int> CurveHandles;  // one handle per curve
  // Run-time only: handle -> index in Curves; built by InitializeCurvesRuntime.
  std::unordered_map<int, int> CurveHandleRemap;

  MotionCurveData() = default;
  virtual ~MotionCurveData() = default;

  // Null lists log an info line and change nothing; otherwise both arrays are copied in order.
  void SetCurves(const std::vector<engine::AnimationCurve>* a_curves, const std::vector<int>* a_curveHandles);
  void SetCurves(const std::vector<engine::AnimationCurve>& a_curves, const std::vector<int>& a_curveHandles) {
    SetCurves(&a_curves, &a_curveHandles);
  }

  // Builds CurveHandleRemap (a duplicate handle keeps its last index). Differing lengths log an error
  // and build no map.
  void InitializeCurvesRuntime();
  bool IsRuntimeInitialized() const { return m_remapBuilt; }
  // Drops the run-time map (the asset's native data was disposed).
  void ResetRuntime();

  // Null when the handle is unknown or the map is not built.
  const engine::AnimationCurve* GetCurve(int a_curveHandle) const;
  // 0 when the handle is unknown or the map is not built.
  float GetCurveValue(int a_curveHandle, float a_time) const;

  // Number of stored curves (the count InitializeCurvesRuntime checks against CurveHandles).
  int StoredCurveCount() const { return static_cast<int>(m_curveKeys.size()); }

  // Stored form: each curve as a list of (time, value, inTangent, outTangent) keys, written by
  // SetCurves; the engine curve keeps its keys private.
  template <class V> void Fields(V& v) {
    v("Curves", m_curveKeys);
    v("CurveHandles", CurveHandles);
  }

 private:
  std::vector<std::vector<glm::vec4>> m_curveKeys;
  bool m_remapBuilt = false;
};

}  // namespace Zuv
