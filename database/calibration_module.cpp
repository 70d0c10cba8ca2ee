/*
 * Keeps a list of calibration sets tied to one target data asset, and finds them by name, pointer
 * or index. Validation, compatibility and copying all read the bound target, so Initialize comes
 * before them. Lookups share one convention: a handle is an index into the list, and -1 means not
 * found, which the set getters turn into a null pointer.
 */
#include "database/calibration_module.h"

#include "database/zuv_anim_data.h"
#include "engine/assets/asset_registration.h"
#include "engine/core/log.h"

namespace Zuv {

ENGINE_REGISTER_ASSET(Zuv::CalibrationModule);

bool CalibrationModule::IsValid() const {
  const ZuvAnimData* target = m_targetAnimData.Get();
  if (target == nullptr) return false;
  // An empty list passes, so a module with a target and no sets counts as valid.
  for (const auto& set : m_calibrationSets)
    if (!set || !set->IsValid(target)) return false;
  return true;
}

bool CalibrationModule::IsCompatibleWith(const ZuvAnimData* a_animData) const {
  const ZuvAnimData* target = m_targetAnimData.Get();
  if (a_animData == nullptr || target == nullptr) return false;
  return a_animData->MatchBones.size() == target->MatchBones.size();
}

void CalibrationModule::Initialize(ZuvAnimData* a_targetAnimData) {
  if (a_targetAnimData == nullptr) return;
  // The target is bound before validation, because ValidateCalibrationSets reads it from the
  // member. Sets already present are kept, and the default is made only for an empty list.
  m_targetAnimData = a_targetAnimData;
  if (!m_calibrationSets.empty()) {
    ValidateCalibrationSets();
    return;
  }
  auto set = std::make_shared<CalibrationData>();
  set->Initialize("Calibration 0", a_targetAnimData);
  m_calibrationSets = {set};
}

void CalibrationModule::ValidateCalibrationSets() {
  if (m_calibrationSets.empty()) {
    engine::Log::Warning("No calibration sets added to calibration data: " + GetName());
    return;
  }
  for (const auto& set : m_calibrationSets) {
    if (!set) {
      engine::Log::Warning("Null calibration set found in calibration set module during initialization");
      continue;
    }
    set->Validate(m_targetAnimData.Get());
  }
}

void CalibrationModule::InitializeCalibration(
    const std::vector<std::shared_ptr<CalibrationData>>* a_sourceCalibration) {
  m_calibrationSets = ZuvAnimData::MakeValidatedCalibrationCopies(a_sourceCalibration, m_targetAnimData.Get());
}

int CalibrationModule::GetCalibrationHandle(const std::string& a_calibrationName) const {
  // Null entries are skipped, and with duplicate names the lowest index wins.
  for (size_t i = 0; i < m_calibrationSets.size(); ++i)
    if (m_calibrationSets[i] && m_calibrationSets[i]->CalibrationName == a_calibrationName) return static_cast<int>(i);
  return -1;
}

int CalibrationModule::GetCalibrationHandle(const CalibrationData* a_calibData) const {
  // Entries may be null, so without this check a null argument would match the first empty entry
  // and return its index.
  if (a_calibData == nullptr) return -1;
  for (size_t i = 0; i < m_calibrationSets.size(); ++i)
    if (m_calibrationSets[i].get() == a_calibData) return static_cast<int>(i);
  return -1;
}

CalibrationData* CalibrationModule::GetCalibrationSet(const std::string& a_calibrationName) const {
  const int handle = GetCalibrationHandle(a_calibrationName);
  return handle < 0 ? nullptr : m_calibrationSets[static_cast<size_t>(handle)].get();
}

CalibrationData* CalibrationModule::GetCalibrationSet(int a_calibrationId) const {
  if (a_calibrationId < 0 || a_calibrationId >= CalibrationSetCount()) return nullptr;
  // An index in range can still give null, when that entry is empty.
  return m_calibrationSets[static_cast<size_t>(a_calibrationId)].get();
}

bool CalibrationModule::CheckUpdateAnimData(const ZuvAnimData* animData) {
  if (animData == nullptr || animData != m_targetAnimData.Get()) return false;
  ValidateCalibrationSets();
  return true;
}

}  // namespace Zuv
