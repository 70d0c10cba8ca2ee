// The composite's root lookup tables: the character root's position, rotation and speed at every
// 1/60 s of the primary clip, sampled once on a temporary copy of the model through a manually
// updated animation graph, kept with the asset and read by index afterwards.

#include <algorithm>
#include <cmath>

#include "authoring/composites/root_lookup_rows.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/model/character_model_instance.h"
#include "engine/core/log.h"

namespace ZuvEditor {

namespace {

// One row every 1/60 s, as the single-precision step the tables were always sampled with.
constexpr float kRowStep = 1.0f / 60.0f;

engine::AvatarAsset* OwnerPrefab(engine::Asset* a_owner) {
  const auto* owner = dynamic_cast<const IZuvPrefabOwner*>(a_owner);
  return owner ? owner->Prefab() : nullptr;
}

struct RowPair {
  size_t lower = 0;
  size_t upper = 0;
};

// Rows around a time already clamped to [0, length], for a table of `rows` entries (rows > 0).
RowPair RowsAt(float a_time, size_t a_rows) {
  const size_t last = a_rows - 1;
  const size_t lower = std::min(static_cast<size_t>(std::floor(a_time / kRowStep)), last);
  return {lower, std::min(lower + 1, last)};
}

}  // namespace

void ZuvAnimationClipComposite::GenerateRootLookupTable() {
  engine::AnimationClip* clip = PrimaryClip.Get();
  if (!clip) return;
  if (!m_targetPrefab.Get()) {
    if (m_targetPreProcessData.Get())
      m_targetPrefab = OwnerPrefab(m_targetPreProcessData.Get());
    else if (m_targetAnimModule.Get())
      m_targetPrefab = OwnerPrefab(m_targetAnimModule.Get());
  }
  engine::AvatarAsset* model = m_targetPrefab.Get();
  if (!model) return;

  std::string error;
  std::unique_ptr<CharacterModelInstance> instance = CharacterModelInstance::Create(*model, model->GetName(), &error);
  if (!instance) {
    engine::Log::Warning("ZuvAnimationClipComposite: the root motion of '" + GetName() +
                         "' cannot be sampled: its model '" + model->GetName() + "' is not valid (" + error + ").");
    return;
  }
  m_rootPosLookupTable.clear();
  m_rootRotLookupTable.clear();
  m_rootSpeedLookupTable.clear();

  // The time runs in double precision by the single-precision step, so a 1 s clip gives 60 rows
  // (after 60 steps the time is 1.0000000521540642, past the end).
  SampleRootRows(GetName() + "_RootLookup", *instance, clip, static_cast<double>(kRowStep), m_rootPosLookupTable,
                 m_rootRotLookupTable, m_rootSpeedLookupTable);
}

void ZuvAnimationClipComposite::GenerateRootLookupTableIfRequired() {
  if (PrimaryClip.Get() && (m_rootPosLookupTable.empty() || m_rootRotLookupTable.empty())) GenerateRootLookupTable();
}

void ZuvAnimationClipComposite::ClearRootLookupTable() {
  m_rootPosLookupTable.clear();
  m_rootRotLookupTable.clear();
  m_rootSpeedLookupTable.clear();
}

RootLookupTables ZuvAnimationClipComposite::GetRootLookupTable() {
  if (!PrimaryClip.Get()) return {nullptr, nullptr};
  GenerateRootLookupTableIfRequired();
  return {&m_rootPosLookupTable, &m_rootRotLookupTable};
}

std::pair<glm::vec3, glm::quat> ZuvAnimationClipComposite::GetRoot(float a_time) {
  const std::pair<glm::vec3, glm::quat> neutral{glm::vec3(0.0f), glm::identity<glm::quat>()};
  const engine::AnimationClip* clip = PrimaryClip.Get();
  if (!clip) return neutral;
  GenerateRootLookupTableIfRequired();
  // Without a model the tables stay empty: there is no row to read.
  const size_t rows = std::min(m_rootPosLookupTable.size(), m_rootRotLookupTable.size());
  if (rows == 0) return neutral;
  return RootAt(m_rootPosLookupTable, m_rootRotLookupTable, clip->GetLength(), a_time, kRowStep);
}

float ZuvAnimationClipComposite::GetRootSpeed(float a_time) {
  const engine::AnimationClip* clip = PrimaryClip.Get();
  if (!clip) return 0.0f;
  GenerateRootLookupTableIfRequired();
  const size_t rows = std::min(m_rootPosLookupTable.size(), m_rootSpeedLookupTable.size());
  if (rows == 0) return 0.0f;
  const float t = std::clamp(a_time, 0.0f, std::max(clip->GetLength(), 0.0f));
  const RowPair row = RowsAt(t, rows);
  const float f = std::fmod(t, kRowStep) / kRowStep;
  return m_rootSpeedLookupTable[row.lower] +
         (m_rootSpeedLookupTable[row.upper] - m_rootSpeedLookupTable[row.lower]) * f;
}

float ZuvAnimationClipComposite::GetAverageRootSpeed(float a_startTime, float a_endTime) const {
  const engine::AnimationClip* clip = PrimaryClip.Get();
  if (!clip || m_rootPosLookupTable.empty() || m_rootSpeedLookupTable.empty()) return 0.0f;
  return AverageRootSpeed(m_rootSpeedLookupTable, clip->GetLength(), a_startTime, a_endTime, 60.0f);
}

}  // namespace ZuvEditor
