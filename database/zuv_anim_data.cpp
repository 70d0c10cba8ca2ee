/*
 * Manages the animation database at run time: its native search copies, pose mask, calibration
 * sets and name lookups. InitializeNativeData counts a user and, on the first call, builds one
 * copy per distinct tag combination; the last ReleaseNativeData disposes them. The generation
 * number ties a release to the build it belongs to, and m_isInitialized decides whether copies may
 * be handed out. Copies are shared pointers, so one that is still held survives disposal of the
 * rest.
 */
#include "database/zuv_anim_data.h"

#include <algorithm>

#include "database/calibration_module.h"
#include "database/pose_mask.h"
#include "engine/assets/asset_registration.h"
#include "engine/core/log.h"

namespace Zuv {

ENGINE_REGISTER_ASSET(Zuv::ZuvAnimData);
ENGINE_REGISTER_RECORD(Zuv::CalibrationData, Zuv::CalibrationData, "CalibrationData");
ENGINE_REGISTER_RECORD(Zuv::MotionCurveData, Zuv::MotionCurveData, "MotionCurveData");

void RegisterDatabaseAssetTypes() {
  engine::RegisterAssetType<ZuvAnimData>();
  engine::RegisterAssetType<PoseMask>();
  engine::RegisterAssetType<CalibrationModule>();
}

ZuvAnimData::~ZuvAnimData() { DisposeAll(); }

// ---- Native copies ---------------------------------------------------------------------------

int ZuvAnimData::InitializeNativeData() {
  // Counted before the early return, so each call needs its own release, even when the copies
  // already exist. Callers should keep the returned generation and pass it back on release.
  ++m_refCount;
  if (m_isInitialized) return m_generation;
  m_isInitialized = true;
  ++m_generation;
  m_nativeAnimData.clear();

  for (const PoseData& pose : Poses) {
    if (Any(pose.Tags & ETags::DoNotUse)) continue;
    // Copies are keyed by the exact tag value, not by single tags: poses tagged A, A|B and A again
    // give two copies. Poses marked DoNotUse do not create one.
    const bool known = std::any_of(m_nativeAnimData.begin(), m_nativeAnimData.end(),
                                   [&](const auto& entry) { return entry.first == pose.Tags; });
    if (!known) m_nativeAnimData.emplace_back(pose.Tags, std::make_shared<ZuvNativeAnimData>(pose.Tags));
  }
  // Runs after the list is complete, so every copy exists before any of them reads this database.
  for (auto& entry : m_nativeAnimData) entry.second->Initialize(*this);

  ForEachCurveRecord([](MotionCurveData& curves) { curves.InitializeCurvesRuntime(); });
  return m_generation;
}

void ZuvAnimData::ReleaseNativeData() {
  if (!m_isInitialized) return;
  --m_refCount;
  if (m_refCount <= 0) {
    DisposeAll();
    m_isInitialized = false;
  }
}

// Ignores a release from an earlier build. If a user took generation 1, a reset followed and
// another user built generation 2, the late release of 1 must not lower the count of 2.
void ZuvAnimData::ReleaseNativeData(int a_generation) {
  if (a_generation != m_generation) return;
  ReleaseNativeData();
}

// Leaves the entries in the list; the next build clears it. Callers other than the destructor also
// clear m_isInitialized, so that GetNativeAnimData stops returning disposed copies.
void ZuvAnimData::DisposeAll() {
  for (auto& entry : m_nativeAnimData) {
    // A copy still held elsewhere keeps its arrays: its holder's jobs may read them. They are
    // freed with the copy when the last holder lets go.
    if (entry.second.use_count() == 1) entry.second->DisposeAll();
  }
}

// Matches the whole tag value and returns null before initialisation or when no pose had exactly
// these tags. The returned pointer raises the use count that DisposeAll checks, so hold it for as
// long as jobs read the arrays.
std::shared_ptr<const ZuvNativeAnimData> ZuvAnimData::GetNativeAnimData(ETags a_tags) const {
  if (!m_isInitialized) return nullptr;
  for (const auto& entry : m_nativeAnimData)
    if (entry.first == a_tags) return entry.second;
  return nullptr;
}

// The pose count of the largest copy, or 0 when there are none; a buffer of this length has a slot
// for each pose of whichever copy is searched.
int ZuvAnimData::MaxPoseUseCount() const {
  int result = 0;
  for (const auto& entry : m_nativeAnimData) result = std::max(result, entry.second->PoseCount());
  return result;
}

// Drops all users at once, whatever the count. m_generation is kept, so releases that arrive later
// with the old number no longer match once a new build has begun.
void ZuvAnimData::ResetNativeState() {
  if (!m_isInitialized) return;
  DisposeAll();
  m_refCount = 0;
  m_isInitialized = false;
}

void ZuvAnimData::OnEnable() { ResetNativeState(); }
void ZuvAnimData::OnDisable() { ResetNativeState(); }

void ZuvAnimData::OnDestroy() {
  DisposeAll();
  // Not initialised any more, so a later release cannot dispose twice and a later first use
  // rebuilds instead of handing out disposed copies. The user count is kept.
  m_isInitialized = false;
}

// The mask is read by pose index, so it must target this very object and hold one entry per pose.
// Adding or removing a pose makes an existing mask stop covering the data.
bool PoseMask::Covers(const ZuvAnimData& a_animData) const {
  return TargetAnimData.Get() == &a_animData && PoseUtilisation.size() == a_animData.Poses.size();
}

// No mask, or one that does not cover this data, lets every pose pass. With a covering mask an id
// out of range fails, and the level is inclusive: at level 2 a pose rated 2 passes and one rated 1
// does not.
bool ZuvAnimData::PassesPoseMask(int a_poseId) const {
  const PoseMask* mask = poseMask.Get();
  if (mask == nullptr) return true;
  if (!mask->Covers(*this)) {
    // This check runs per pose, so the flag limits the error to one line instead of one for each
    // pose asked about.
    if (!m_reportedMaskMismatch) {
      engine::Log::Error("ZuvAnimData " + GetName() + ": pose mask " + mask->GetName() +
                         " was not made for this data (target or pose count differs); it is ignored.");
      m_reportedMaskMismatch = true;
    }
    return true;
  }
  if (a_poseId < 0 || static_cast<size_t>(a_poseId) >= mask->PoseUtilisation.size()) return false;
  return mask->PoseUtilisation[static_cast<size_t>(a_poseId)] >= PoseUtilisationLevel;
}

// The visitor is generic because the four lists hold different record types. Records without curve
// data are skipped, so fn can rely on a valid reference. The body is in this source file, so calls
// have to come from here too.
template <class Fn> void ZuvAnimData::ForEachCurveRecord(Fn&& fn) {
  auto visit = [&](auto& records) {
    for (auto& record : records)
      if (record.CurveData) fn(*record.CurveData);
  };
  visit(ClipsData);
  visit(Composites);
  visit(BlendSpaces);
  visit(BlendClips);
}

// ---- Maintenance -----------------------------------------------------------------------------

void ZuvAnimData::ResetAllData() {
  // Only these lists are emptied; Poses, the animation records, the calibration sets and the
  // native copies stay as they are.
  PosePredictionTimes.clear();
  Clips.clear();
  LeftFootSteps.clear();
  RightFootSteps.clear();
  MatchBones.clear();
  IdleTraits.clear();
}

// The result is never empty. Validation works on copies, so the source sets stay unchanged. Null
// entries are dropped, which moves later sets down: in a list of set, null, set, the last one ends
// up at index 1. A null, empty or all-null list yields one default set.
std::vector<std::shared_ptr<CalibrationData>> ZuvAnimData::MakeValidatedCalibrationCopies(
    const std::vector<std::shared_ptr<CalibrationData>>* a_list, const ZuvAnimData* a_target) {
  std::vector<std::shared_ptr<CalibrationData>> result;
  if (a_list != nullptr && !a_list->empty()) {
    for (const auto& source : *a_list) {
      if (!source) {
        engine::Log::Warning("Null calibration set found in calibration set module during initialization");
        continue;
      }
      auto copy = std::make_shared<CalibrationData>(*source);
      copy->Validate(a_target);
      result.push_back(std::move(copy));
    }
    if (!result.empty()) return result;
  }
  auto set = std::make_shared<CalibrationData>();
  set->Initialize("Calibration 0", a_target);
  result.push_back(std::move(set));
  return result;
}

void ZuvAnimData::InitializeCalibration(const std::vector<std::shared_ptr<CalibrationData>>* a_list) {
  // The new list is complete before the assignment, so a_list may even point to CalibrationSets
  // itself.
  CalibrationSets = MakeValidatedCalibrationCopies(a_list, this);
}

// ---- Lookups ---------------------------------------------------------------------------------

namespace {
// Exact, case-sensitive comparison; the first of several equal names wins, and -1 means not found.
int IndexOf(const std::vector<std::string>& table, const std::string& name) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == name) return static_cast<int>(i);
  return -1;
}
// An unknown name reaches TagBitOfIndex as index -1, without a warning.
int FlagOf(const std::vector<std::string>& table, const std::string& name) {
  return static_cast<int>(TagBitOfIndex(IndexOf(table, name)));
}
}  // namespace

int ZuvAnimData::BlendSpaceIdFromName(const std::string& a_name) const {
  const int index = IndexOf(BlendSpaceNames, a_name);
  if (index < 0)
    engine::Log::Warning("Trying to get BlendSpaceIdFromName from ZuvAnimData but the provided name (" + a_name +
                         ") could not be found. Returning blendSpace id -1.");
  return index;
}

int ZuvAnimData::EventIdFromName(const std::string& a_name) const {
  const int index = IndexOf(EventNames, a_name);
  if (index < 0)
    engine::Log::Warning(
        "Trying to get EventIdFrom name from ZuvAnimData but the event name could not be found.Returned event id -1.");
  return index;
}

int ZuvAnimData::TagFromName(const std::string& a_name) const { return FlagOf(TagNames, a_name); }
int ZuvAnimData::FavourTagFromName(const std::string& a_name) const { return FlagOf(FavourTagNames, a_name); }
int ZuvAnimData::UserTagFromName(const std::string& a_name) const { return FlagOf(UserTagNames, a_name); }
int ZuvAnimData::IdleTraitFromName(const std::string& a_name) const { return FlagOf(IdleTraits, a_name); }

// Combines the traits into one mask, so names with bits 1 and 4 give 5 and a repeated name changes
// nothing. The bits are gathered unsigned to keep the top bit out of signed arithmetic.
int ZuvAnimData::IdleTraitFromName(const std::vector<std::string>* a_names) const {
  if (a_names == nullptr) return 0;
  std::uint32_t bits = 0;
  for (const std::string& name : *a_names) bits |= static_cast<std::uint32_t>(FlagOf(IdleTraits, name));
  return static_cast<int>(bits);
}

int ZuvAnimData::CurveIdFromName(const char* a_name) const {
  // Needed because building a std::string from a null pointer is undefined. Unlike the blend-space
  // and event lookups, a miss here is silent.
  if (a_name == nullptr) return -1;
  return IndexOf(CurveNames, a_name);
}

// AnimId is an index into the list that AnimType selects, so the same id means different records
// for different types. An id out of range or another type gives null. The pointer refers into that
// vector and becomes invalid if the vector reallocates.
const IComplexAnimData* ZuvAnimData::GetComplexAnim(const PoseData& a_pose) const {
  auto at = [&](const auto& records) -> const IComplexAnimData* {
    if (a_pose.AnimId < 0 || static_cast<size_t>(a_pose.AnimId) >= records.size()) return nullptr;
    return &records[static_cast<size_t>(a_pose.AnimId)];
  };
  switch (a_pose.AnimType) {
    case EZuvAnimtype::Composite:
      return at(Composites);
    case EZuvAnimtype::BlendSpace:
      return at(BlendSpaces);
    case EZuvAnimtype::Clip:
      return at(ClipsData);
    case EZuvAnimtype::BlendClip:
      return at(BlendClips);
    default:
      return nullptr;
  }
}

}  // namespace Zuv
