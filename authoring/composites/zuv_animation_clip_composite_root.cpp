// The composite's root lookup tables: the character root's position, rotation and speed at every
// 1/60 s of the primary clip, sampled once on a temporary copy of the model through a manually
// updated animation graph, kept with the asset and read by index afterwards.

#include <algorithm>
#include <cmath>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/model/character_model_instance.h"
#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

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

  engine::PlayableGraph graph = engine::PlayableGraph::Create(GetName() + "_RootLookup");
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &instance->GetAnimator());
  engine::PlayableHandle mixer = graph.CreateMixer(1);
  output.SetSourcePlayable(mixer);
  engine::PlayableHandle node = graph.CreateClip(clip);
  node.SetApplyFootIK(true);
  graph.Connect(node, 0, mixer, 0);
  mixer.SetInputWeight(0, 1.0f);
  node.SetTime(0.0);

  engine::Transform& root = instance->Root().GetTransform();
  root.SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
  graph.Evaluate(0.0f);
  // The time runs in double precision by the single-precision step, so a 1 s clip gives 60 rows
  // (after 60 steps the time is 1.0000000521540642, past the end).
  const double length = clip->GetLength();
  for (double t = 0.0; t <= length; t += static_cast<double>(kRowStep)) {
    m_rootPosLookupTable.push_back(root.GetPosition());
    m_rootRotLookupTable.push_back(root.GetRotation());
    graph.Evaluate(kRowStep);
  }
  graph.Destroy();
  instance.reset();

  const size_t rows = m_rootPosLookupTable.size();
  if (rows > 1) {
    for (size_t i = 1; i < rows; ++i)
      m_rootSpeedLookupTable.push_back(glm::distance(m_rootPosLookupTable[i], m_rootPosLookupTable[i - 1]) / kRowStep);
  } else {
    m_rootSpeedLookupTable.push_back(0.0f);
  }
  m_rootSpeedLookupTable.insert(m_rootSpeedLookupTable.begin(), m_rootSpeedLookupTable.front());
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
  const float t = std::clamp(a_time, 0.0f, std::max(clip->GetLength(), 0.0f));
  const RowPair row = RowsAt(t, rows);
  const float f = std::clamp(std::fmod(t, kRowStep) / kRowStep, 0.0f, 1.0f);
  return {glm::mix(m_rootPosLookupTable[row.lower], m_rootPosLookupTable[row.upper], f),
          glm::slerp(m_rootRotLookupTable[row.lower], m_rootRotLookupTable[row.upper], f)};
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
  const float length = std::max(clip->GetLength(), 0.0f);
  const float earlier = std::clamp(std::min(a_startTime, a_endTime), 0.0f, length);
  const float later = std::clamp(std::max(a_startTime, a_endTime), 0.0f, length);
  const size_t rows = m_rootSpeedLookupTable.size();
  // Tables kept from an earlier, shorter clip must not be read past their end.
  const size_t first = std::min(static_cast<size_t>(std::floor(earlier * 60.0f)), rows - 1);
  const size_t end = std::min(static_cast<size_t>(std::floor(later * 60.0f)), rows);
  // Both times in one row: that row's speed (there is nothing to average).
  if (end <= first) return m_rootSpeedLookupTable[first];
  float sum = 0.0f;
  for (size_t i = first; i < end; ++i) sum += m_rootSpeedLookupTable[i];
  return sum / static_cast<float>(end - first);
}

}  // namespace ZuvEditor
