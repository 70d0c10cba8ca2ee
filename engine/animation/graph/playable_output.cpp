// PlayableOutput: binding a graph's source node to an animator or a bare avatar, and reading the
// last result.

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/core/log.h"

namespace engine {

using detail::GraphImpl;
using detail::kNoNode;

namespace {
// Each operation looks up its slot from the graph number, graph generation and output index, and
// gets null once the graph is gone or the slot is not alive. The slot pointer leads into the
// graph's outputs vector, so it must not be kept between calls. A slot names its source by node
// index and generation, and takes its avatar from the target animator when there is one. The last
// result is readable only while hasResult is set.
detail::OutputSlot* ResolveOutput(uint32_t g, uint32_t gen, int index) {
  GraphImpl* graph = detail::ResolveGraph(g, gen);
  if (!graph || index < 0 || static_cast<size_t>(index) >= graph->outputs.size()) return nullptr;
  detail::OutputSlot& slot = graph->outputs[static_cast<size_t>(index)];
  return slot.alive ? &slot : nullptr;
}
}  // namespace

bool PlayableOutput::IsValid() const { return ResolveOutput(m_graph, m_graphGeneration, m_index) != nullptr; }

std::string PlayableOutput::GetName() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot ? slot->name : std::string();
}

PlayableHandle PlayableOutput::GetSourcePlayable() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  if (!slot) return {};
  // Cannot be null here, because the slot was just found through the same graph.
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  PlayableHandle handle = PlayableAccess::MakeHandle(*graph, slot->source);
  // MakeHandle describes whichever node occupies the index now, so the stored generation must be
  // compared too. If the source was node 4 at generation 2 and the index now holds generation 3,
  // the result is null, not the newcomer.
  if (!handle.IsValid() || handle.m_generation != slot->sourceGeneration) return {};
  return handle;
}

void PlayableOutput::SetSourcePlayable(PlayableHandle source) const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  if (!slot) return;
  if (!source.IsValid() || source.m_graph != m_graph || source.m_graphGeneration != m_graphGeneration) {
    // A null or stale source is the quiet way to clear the output; only a live node of another
    // graph is reported. In both cases the former source is dropped.
    if (source.IsValid()) Log::Error("PlayableOutput: the source playable belongs to another graph");
    slot->source = kNoNode;
    return;
  }
  slot->source = source.m_node;
  slot->sourceGeneration = source.m_generation;
}

Animator* PlayableOutput::GetTarget() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot ? slot->target.Get() : nullptr;
}

void PlayableOutput::SetTarget(Animator* animator) const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  if (!slot) return;
  Animator* previous = slot->target.Get();
  PlayableGraph graph;
  graph.m_graph = m_graph;
  graph.m_graphGeneration = m_graphGeneration;
  // Setting the same animator again must not unbind and rebind it.
  if (previous == animator) return;
  // The old animator is released while the slot still names it, and the new one is bound only
  // after the slot has been updated.
  if (previous) detail::UnbindAnimatorOutput(*previous, graph);
  slot->target.Reset(animator);
  if (animator) detail::BindAnimatorOutput(*animator, graph);
}

void PlayableOutput::SetAvatar(const Avatar* avatar) const {
  if (auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index)) slot->avatar = avatar;
}

const Avatar* PlayableOutput::GetAvatar() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  if (!slot) return nullptr;
  // The animator's avatar takes precedence, even when it is null. One set with SetAvatar stays
  // stored meanwhile and applies again once there is no target.
  if (Animator* animator = slot->target.Get()) return animator->GetAvatar();
  return slot->avatar;
}

float PlayableOutput::GetWeight() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot ? slot->weight : 0.0f;
}

void PlayableOutput::SetWeight(float weight) const {
  // Unlike input port weights, an output weight is limited to 0..1, so 1.5 is stored as 1.
  if (auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index)) slot->weight = std::clamp(weight, 0.0f, 1.0f);
}

const Pose* PlayableOutput::GetPose() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  // Points into the slot itself, so a caller who needs the pose for longer must copy it.
  return slot && slot->hasResult ? &slot->pose : nullptr;
}

RootMotionDelta PlayableOutput::GetRootMotion() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot && slot->hasResult ? slot->root : RootMotionDelta{};
}

}  // namespace engine
