// PlayableGraph: lifetime, play state, node creation and wiring, outputs. Evaluate is in
// playable_evaluation.cpp.

#include "engine/animation/graph/playable_graph.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/core/log.h"

namespace engine {

using detail::GraphImpl;
using detail::Node;

PlayableGraph PlayableGraph::Create(std::string name) {
  return PlayableAccess::MakeGraph(detail::RegisterGraph(std::move(name)));
}

// The same lookup by slot and generation guards the getters and setters below. A
// default-constructed or stale value resolves to null, so they return a neutral default or do
// nothing.
bool PlayableGraph::IsValid() const { return detail::ResolveGraph(m_graph, m_graphGeneration) != nullptr; }

// Order matters: Stop runs first, while the nodes still exist, so behaviours get OnGraphStop
// before OnPlayableDestroy. Animators are unbound next, and the graph leaves the table last,
// because unbinding is handed this graph value.
void PlayableGraph::Destroy() {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return;
  // A callback below (OnGraphStop, OnPlayableDestroy) may destroy the graph itself; then that inner
  // Destroy has done the work and this one only unwinds.
  detail::GraphPin pin(*graph);
  if (graph->playing) Stop();
  // Only nodes with a behaviour are freed one by one, since they have a callback to run. The size
  // and the destroyed flag are read again on each step because that callback may add nodes or
  // destroy the graph; the pin keeps the storage readable meanwhile.
  for (uint32_t i = 0; i < graph->nodes.size() && !graph->destroyed; ++i)
    if (graph->nodes[i]->alive && graph->nodes[i]->behaviour) detail::FreeNode(*graph, i);
  if (graph->destroyed) return;
  for (auto& out : graph->outputs)
    if (out.alive && out.target) detail::UnbindAnimatorOutput(*out.target, *this);
  detail::UnregisterGraph(*graph);
}

std::string PlayableGraph::GetName() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return graph ? graph->name : std::string();
}

// An invalid graph reads Manual, the mode in which nothing but an Evaluate call advances a graph.
EGraphUpdateMode PlayableGraph::GetTimeUpdateMode() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return graph ? graph->mode : EGraphUpdateMode::Manual;
}

void PlayableGraph::SetTimeUpdateMode(EGraphUpdateMode mode) const {
  if (GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration)) graph->mode = mode;
}

bool PlayableGraph::GetFollowsAnimatorSpeed() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return !graph || graph->followsAnimatorSpeed;
}

void PlayableGraph::SetFollowsAnimatorSpeed(bool follows) const {
  if (GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration)) graph->followsAnimatorSpeed = follows;
}

void PlayableGraph::Play() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph || graph->playing) return;
  detail::GraphPin pin(*graph);
  // Set before the callbacks, so IsPlaying is already true inside OnGraphStart and a nested Play
  // returns at once instead of notifying the nodes twice.
  graph->playing = true;
  for (uint32_t i = 0; i < graph->nodes.size(); ++i) {
    // OnGraphStart may have destroyed the graph, so it is resolved again before each node is
    // touched. The loop condition still reads the old pointer, which is valid only because of the
    // pin. Nodes appended by a callback are reached in this same loop.
    graph = detail::ResolveGraph(m_graph, m_graphGeneration);
    if (!graph || i >= graph->nodes.size()) return;
    Node& node = *graph->nodes[i];
    if (node.alive && node.behaviour) node.behaviour->OnGraphStart(PlayableAccess::MakeHandle(*graph, i));
  }
}

// Mirrors Play: the flag is cleared first, so a nested Stop does nothing, and a graph that is not
// playing sends no OnGraphStop.
void PlayableGraph::Stop() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph || !graph->playing) return;
  detail::GraphPin pin(*graph);
  graph->playing = false;
  for (uint32_t i = 0; i < graph->nodes.size(); ++i) {
    graph = detail::ResolveGraph(m_graph, m_graphGeneration);
    if (!graph || i >= graph->nodes.size()) return;
    Node& node = *graph->nodes[i];
    if (node.alive && node.behaviour) node.behaviour->OnGraphStop(PlayableAccess::MakeHandle(*graph, i));
  }
}

bool PlayableGraph::IsPlaying() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return graph && graph->playing;
}

// A clip node has no input ports. If its clip reads null at evaluation, the node poses the bind
// pose with zero root motion.
PlayableHandle PlayableGraph::CreateClip(AnimationClip* clip) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = detail::AllocateNode(*graph, EPlayableKind::Clip, 0);
  graph->nodes[index]->clip.Reset(clip);
  return PlayableAccess::MakeHandle(*graph, index);
}

// With two inputs at weight 0.25 each, a normalising mixer gives each input half of the result.
// Without normalising, the inputs keep 0.25 each and the bind pose fills the remaining 0.5.
PlayableHandle PlayableGraph::CreateMixer(int inputCount, bool normalizeWeights) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = detail::AllocateNode(*graph, EPlayableKind::Mixer, inputCount);
  graph->nodes[index]->normalize = normalizeWeights;
  return PlayableAccess::MakeHandle(*graph, index);
}

// Port order is significant: port 0 is blended over the bind pose, then the higher ports are
// applied on top in ascending order.
PlayableHandle PlayableGraph::CreateLayerMixer(int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  return PlayableAccess::MakeHandle(*graph, detail::AllocateNode(*graph, EPlayableKind::LayerMixer, inputCount));
}

// The node has no input ports because evaluation reaches the controller's nodes through the
// runtime's root index instead.
PlayableHandle PlayableGraph::CreateAnimatorController(AnimatorController* controller) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = detail::AllocateNode(*graph, EPlayableKind::AnimatorController, 0);
  auto runtime = detail::CreateControllerRuntime(*this, controller);
  // Building the runtime adds helper nodes to this graph, so the graph is resolved again and nodes
  // are addressed by index rather than by a reference held across the call.
  graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  for (uint32_t helper : runtime->owned) graph->nodes[helper]->internalOwner = index;
  graph->nodes[index]->controller = std::move(runtime);
  return PlayableAccess::MakeHandle(*graph, index);
}

// A null behaviour is accepted: the node then just blends its inputs without normalising.
PlayableHandle PlayableGraph::CreateScript(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = detail::AllocateNode(*graph, EPlayableKind::Script, inputCount);
  graph->nodes[index]->behaviour = std::move(behaviour);
  // The handle is made before OnPlayableCreate runs, because the callback may destroy the node or
  // the whole graph. The returned handle then simply reads invalid.
  PlayableHandle handle = PlayableAccess::MakeHandle(*graph, index);
  detail::GraphPin pin(*graph);
  if (PlayableBehaviour* b = graph->nodes[index]->behaviour.get()) b->OnPlayableCreate(handle);
  return handle;
}

// The job runs after the node's inputs have been blended into its pose, and a null job leaves that
// blend as the result.
PlayableHandle PlayableGraph::CreateJobNode(std::unique_ptr<detail::IJobHolder> job, int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = detail::AllocateNode(*graph, EPlayableKind::AnimationJob, inputCount);
  graph->nodes[index]->job = std::move(job);
  return PlayableAccess::MakeHandle(*graph, index);
}

bool PlayableGraph::Connect(PlayableHandle source, int sourceOutputPort, PlayableHandle destination,
                            int destinationInputPort) const {
  // Refused before the destination is touched, so a bad port leaves its existing connection in
  // place.
  if (sourceOutputPort != 0) {
    Log::Error("PlayableGraph: a playable has only output port 0");
    return false;
  }
  return destination.ConnectImpl(destinationInputPort, source, nullptr);
}

void PlayableGraph::Disconnect(PlayableHandle destination, int inputPort) const {
  destination.DisconnectInput(inputPort);
}

int PlayableGraph::GetPlayableCount() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  // Freed slots can remain in the node array, so its size would overstate the count.
  return graph ? graph->liveNodes : 0;
}

namespace {
// Outputs are appended, and DestroyOutput only clears the alive flag, so an index held by a
// PlayableOutput keeps naming the same slot. Appending may move the slots in memory, so don't hold
// a pointer to one across this call.
PlayableOutput MakeOutput(GraphImpl& graph, std::string name) {
  detail::OutputSlot slot;
  slot.alive = true;
  slot.name = std::move(name);
  graph.outputs.push_back(std::move(slot));
  return PlayableAccess::MakeOutput(graph, static_cast<int>(graph.outputs.size()) - 1);
}
}  // namespace

// With a null target the output still exists, but Evaluate skips it until it has an animator or
// avatar with a non-empty skeleton.
PlayableOutput PlayableGraph::CreateAnimationOutput(std::string name, Animator* target) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  PlayableOutput out = MakeOutput(*graph, std::move(name));
  out.SetTarget(target);
  return out;
}

// With no animator to apply the result to, the pose and root motion stay in the output for the
// caller to read.
PlayableOutput PlayableGraph::CreateAnimationOutput(std::string name, const Avatar* avatar) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  PlayableOutput out = MakeOutput(*graph, std::move(name));
  out.SetAvatar(avatar);
  return out;
}

int PlayableGraph::GetOutputCount() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return 0;
  int count = 0;
  for (const auto& out : graph->outputs) count += out.alive ? 1 : 0;
  return count;
}

// The index counts live outputs, not slots. With slots dead, live, live, index 1 skips slot 0,
// passes slot 1 and returns slot 2. Destroying an output therefore shifts later indices down, so a
// loop that destroys outputs should run from the highest index. A negative or too large index
// returns an invalid output.
PlayableOutput PlayableGraph::GetOutput(int index) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  int seen = 0;
  for (size_t i = 0; i < graph->outputs.size(); ++i) {
    if (!graph->outputs[i].alive) continue;
    if (seen++ == index) return PlayableAccess::MakeOutput(*graph, static_cast<int>(i));
  }
  return {};
}

void PlayableGraph::DestroyOutput(PlayableOutput output) const {
  // An output of another graph is ignored, as its index could name an unrelated slot here.
  if (!(output.m_graph == m_graph && output.m_graphGeneration == m_graphGeneration) || !output.IsValid()) return;
  // The animator is released while the slot is still alive; clearing the flag first would leave
  // the handle invalid for this call.
  output.SetTarget(nullptr);
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  graph->outputs[static_cast<size_t>(output.m_index)].alive = false;
}

}  // namespace engine
