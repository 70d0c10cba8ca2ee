// The blend space's root lookup tables: the target clip's root position, rotation and speed at each
// of its frames, sampled once on a temporary copy of the model through a manually updated animation
// graph, kept with the asset and read by index afterwards.

#include <algorithm>
#include <cmath>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/model/character_model_instance.h"
#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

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
  // The step is one frame, in double precision for the time and rounded to single precision for the
  // graph, so a 1 s clip at 30 frames a second gives 31 rows (the time reaches 1.0 exactly).
  const double step = 1.0 / static_cast<double>(rate);
  const float stepF = static_cast<float>(step);
  const double length = clip->GetLength();
  for (double t = 0.0; t <= length; t += step) {
    m_rootPosLookupTable.push_back(root.GetPosition());
    m_rootRotLookupTable.push_back(root.GetRotation());
    graph.Evaluate(stepF);
  }
  graph.Destroy();
  instance.reset();

  const size_t rows = m_rootPosLookupTable.size();
  if (rows > 1) {
    for (size_t i = 1; i < rows; ++i)
      m_rootSpeedLookupTable.push_back(glm::distance(m_rootPosLookupTable[i], m_rootPosLookupTable[i - 1]) / stepF);
  } else {
    m_rootSpeedLookupTable.push_back(0.0f);
  }
  m_rootSpeedLookupTable.insert(m_rootSpeedLookupTable.begin(), m_rootSpeedLookupTable.front());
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
  const float t = std::clamp(a_time, 0.0f, std::max(clip->GetLength(), 0.0f));
  const float h = 1.0f / rate;
  const size_t last = rows - 1;
  const size_t lower = std::min(static_cast<size_t>(std::floor(t / h)), last);
  const size_t upper = std::min(lower + 1, last);
  const float f = std::clamp(std::fmod(t, h) / h, 0.0f, 1.0f);
  return {glm::mix(m_rootPosLookupTable[lower], m_rootPosLookupTable[upper], f),
          glm::slerp(m_rootRotLookupTable[lower], m_rootRotLookupTable[upper], f)};
}

float ZuvBlendSpace::GetAverageRootSpeed(float a_startTime, float a_endTime) const {
  const engine::AnimationClip* clip = TargetClip();
  const float rate = FrameRateOf(clip);
  if (!clip || rate == 0.0f || m_rootSpeedLookupTable.empty()) return 0.0f;
  const float length = std::max(clip->GetLength(), 0.0f);
  const float earlier = std::clamp(std::min(a_startTime, a_endTime), 0.0f, length);
  const float later = std::clamp(std::max(a_startTime, a_endTime), 0.0f, length);
  const size_t rows = m_rootSpeedLookupTable.size();
  const size_t first = std::min(static_cast<size_t>(std::floor(earlier * rate)), rows - 1);
  const size_t end = std::min(static_cast<size_t>(std::floor(later * rate)), rows);
  // Both times in one row: that row's speed (there is nothing to average).
  if (end <= first) return m_rootSpeedLookupTable[first];
  float sum = 0.0f;
  for (size_t i = first; i < end; ++i) sum += m_rootSpeedLookupTable[i];
  return sum / static_cast<float>(end - first);
}

}  // namespace Zuv
