// The blend space's root lookup tables: the target clip's root position, rotation and speed at each
// of its frames, sampled once on a temporary copy of the model through a manually updated animation
// graph, kept with the asset and read by index afterwards.

#include <algorithm>
#include <cmath>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/root_lookup_rows.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/model/character_model_instance.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {

engine::AvatarAsset* OwnerPrefab(engine::Asset* a_owner) {
  const auto* owner = dynamic_cast<const ZuvEditor::IZuvPrefabOwner*>(a_owner);
  return owner ? owner->Prefab() : nullptr;
}

// A usable frame rate of the clip, or 0.
float FrameRateOf(const engine::AnimationClip* a_clip) {
  const float rate = a_clip ? a_clip->GetFrameRate() : 0.0f;
  return rate > 0.0f && std::isfinite(rate) ? rate : 0.0f;
}

}  // namespace

void ZuvBlendSpace::GenerateRootLookupTable() {
  engine::AnimationClip* clip = TargetClip();
  if (!clip) return;
  if (!m_targetPrefab.Get()) {
    if (m_targetPreProcessData.Get())
      m_targetPrefab = OwnerPrefab(m_targetPreProcessData.Get());
    else if (m_targetAnimModule.Get())
      m_targetPrefab = OwnerPrefab(m_targetAnimModule.Get());
  }
  engine::AvatarAsset* model = m_targetPrefab.Get();
  const float rate = FrameRateOf(clip);
  if (!model || rate == 0.0f) return;

  std::string error;
  std::unique_ptr<ZuvEditor::CharacterModelInstance> instance =
      ZuvEditor::CharacterModelInstance::Create(*model, model->GetName(), &error);
  if (!instance) {
    engine::Log::Warning("ZuvBlendSpace: the root motion of '" + GetName() + "' cannot be sampled: its model '" +
                         model->GetName() + "' is not valid (" + error + ").");
    return;
  }
  ClearRootLookupTable();

  // One row a frame, so a 1 s clip at 30 frames a second gives 31 rows (the time reaches 1.0 exactly).
  ZuvEditor::SampleRootRows(GetName() + "_RootLookup", *instance, clip, 1.0 / static_cast<double>(rate),
                            m_rootPosLookupTable, m_rootRotLookupTable, m_rootSpeedLookupTable);
}

void ZuvBlendSpace::GenerateRootLookupTableIfRequired() {
  if (!m_clips.empty() && (m_rootPosLookupTable.empty() || m_rootRotLookupTable.empty())) GenerateRootLookupTable();
}

void ZuvBlendSpace::ClearRootLookupTable() {
  m_rootPosLookupTable.clear();
  m_rootRotLookupTable.clear();
  m_rootSpeedLookupTable.clear();
}

ZuvEditor::RootLookupTables ZuvBlendSpace::GetRootLookupTable() {
  if (!TargetClip()) return {nullptr, nullptr};
  GenerateRootLookupTableIfRequired();
  return {&m_rootPosLookupTable, &m_rootRotLookupTable};
}

std::pair<glm::vec3, glm::quat> ZuvBlendSpace::GetRoot(float a_time) {
  const std::pair<glm::vec3, glm::quat> neutral{glm::vec3(0.0f), glm::identity<glm::quat>()};
  const engine::AnimationClip* clip = TargetClip();
  const float rate = FrameRateOf(clip);
  if (!clip || rate == 0.0f) return neutral;
  GenerateRootLookupTableIfRequired();
  // Without a model the tables stay empty: there is no row to read.
  const size_t rows = std::min(m_rootPosLookupTable.size(), m_rootRotLookupTable.size());
  if (rows == 0) return neutral;
  return ZuvEditor::RootAt(m_rootPosLookupTable, m_rootRotLookupTable, clip->GetLength(), a_time, 1.0f / rate);
}

float ZuvBlendSpace::GetAverageRootSpeed(float a_startTime, float a_endTime) const {
  const engine::AnimationClip* clip = TargetClip();
  const float rate = FrameRateOf(clip);
  if (!clip || rate == 0.0f || m_rootSpeedLookupTable.empty()) return 0.0f;
  return ZuvEditor::AverageRootSpeed(m_rootSpeedLookupTable, clip->GetLength(), a_startTime, a_endTime, rate);
}

}  // namespace Zuv
