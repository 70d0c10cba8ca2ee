#pragma once
// A settings asset holding calibration sets made for one target data asset. An animator may use
// it as an override while it is compatible with its current data.

#include <memory>
#include <string>
#include <vector>

#include "database/records/calibration_data.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace Zuv {

class ZuvAnimData;

class CalibrationModule : public engine::Asset {
  ENGINE_ASSET_TYPE(CalibrationModule, "CalibrationModule")

  engine::AssetRef<ZuvAnimData> m_targetAnimData;                   // the asset the sets were made for
  std::vector<std::shared_ptr<CalibrationData>> m_calibrationSets;  // entries may be null

  CalibrationModule() = default;

  int CalibrationSetCount() const { return static_cast<int>(m_calibrationSets.size()); }
  // False without a target; otherwise every set is non-null and valid for the target.
  bool IsValid() const;
  // Same matched-joint count as the target (only the count is compared).
  bool IsCompatibleWith(const ZuvAnimData* a_animData) const;

  // Binds the module to a target and makes sure it holds valid sets (a default "Calibration 0"
  // when it has none). A null target does nothing.
  void Initialize(ZuvAnimData* a_targetAnimData);
  // Validates every set against the target; warns about a missing set list and null entries.
  void ValidateCalibrationSets();
  // Validated copies of the given sets (null entries skipped with a warning), or one default set.
  void InitializeCalibration(const std::vector<std::shared_ptr<CalibrationData>>* a_sourceCalibration);

  int GetCalibrationHandle(const std::string& a_calibrationName) const;
  int GetCalibrationHandle(const CalibrationData* a_calibData) const;
  CalibrationData* GetCalibrationSet(const std::string& a_calibrationName) const;
  CalibrationData* GetCalibrationSet(int a_calibrationId) const;

  // When animData is the target: validates the sets and returns true; otherwise false.
  bool CheckUpdateAnimData(const ZuvAnimData* animData);

  template <class V> void Fields(V& v) {
    v("m_targetAnimData", m_targetAnimData);
    v("m_calibrationSets", m_calibrationSets);
  }
};

}  // namespace Zuv
