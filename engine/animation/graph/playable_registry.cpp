// The process-wide graph table and the handle internals that index into it.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"

namespace engine {

using detail::GraphImpl;
using detail::Node;

namespace detail {
namespace {

// Maps the numbers in a handle to live graphs and nodes. Each slot owns at most one graph and
// carries a generation that rises when the graph is unregistered, so older handles stop matching
// even after the slot is reused. A graph unregistered while pinned moves to a separate list, and
// the last GraphPin to end deletes it there. PlayableAccess builds handles from graphs and
// resolves them back, applying the same scheme to nodes. Nothing here is locked, so use must stay
// on one thread.
struct GraphSlot {
  uint32_t generation = 1;
  std::unique_ptr<GraphImpl> impl;
};

std::vector<GraphSlot>& Graphs() {
  // A function-local static is built on first use, so the table is ready even for a call made
  // during static initialisation.
  static std::vector<GraphSlot> graphs;
  return graphs;
}
std::vector<uint32_t>& FreeGraphSlots() {
  static std::vector<uint32_t> slots;
  return slots;
}
// Graphs destroyed while pinned (from a script node's callback, an animator's OnAnimatorMove /
// OnAnimatorIK): kept until the pinning operation unwinds.
std::vector<std::unique_ptr<GraphImpl>>& DyingGraphs() {
  static std::vector<std::unique_ptr<GraphImpl>> graphs;
  return graphs;
}

}  // namespace

GraphImpl* ResolveGraph(uint32_t graph, uint32_t generation) {
  // Handles store slot + 1, which leaves 0 for the null handle; slot 0 is graph 1.
  if (graph == 0) return nullptr;
  auto& graphs = Graphs();
  const size_t slot = graph - 1;
  if (slot >= graphs.size() || graphs[slot].generation != generation) return nullptr;
  // Null for a free slot, even if the generation matches.
  return graphs[slot].impl.get();
}

Node* ResolveNode(const PlayableHandle& handle, GraphImpl** graphOut) {
  return PlayableAccess::Resolve(handle, graphOut);
}

GraphImpl& RegisterGraph(std::string name) {
  auto& graphs = Graphs();
  auto& freeSlots = FreeGraphSlots();
  uint32_t slot;
  if (!freeSlots.empty()) {
    // The slot freed last is reused first. Its generation was already raised when it was freed.
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(graphs.size());
    graphs.emplace_back();
  }
  auto impl = std::make_unique<GraphImpl>();
  impl->name = std::move(name);
  impl->slot = slot;
  // The graph keeps its own copy of slot and generation, so handles can be made from the graph
  // alone.
  impl->generation = graphs[slot].generation;
  graphs[slot].impl = std::move(impl);
  // The graph lives on the heap, so this reference stays good when the table grows and its slots
  // move.
  return *graphs[slot].impl;
}

void UnregisterGraph(GraphImpl& graph) {
  GraphSlot& slot = Graphs()[graph.slot];
  // Taking ownership first keeps the graph parameter readable for the rest of the function,
  // although its slot is emptied.
  std::unique_ptr<GraphImpl> dying = std::move(slot.impl);
  // With generation 1 raised to 2, every handle carrying 1 fails to resolve from here on.
  ++slot.generation;
  FreeGraphSlots().push_back(graph.slot);
  // An unpinned graph is deleted when dying leaves scope. By then the slot is already released, so
  // destructors that run user code find its handles invalid.
  if (dying->pins > 0) {
    dying->destroyed = true;
    DyingGraphs().push_back(std::move(dying));
  }
}

GraphPin::~GraphPin() {
  // Pins nest; only the outermost one does the cleanup below.
  if (--m_graph.pins > 0) return;
  if (!m_graph.destroyed) {
    // Deleted after the move: a behaviour's destructor may reach the graph again.
    std::vector<std::unique_ptr<PlayableBehaviour>> retired = std::move(m_graph.retiredBehaviours);
    m_graph.retiredBehaviours.clear();
    return;
  }
  auto& dying = DyingGraphs();
  const GraphImpl* graph = &m_graph;
  // Deletes the graph that m_graph refers to, so nothing may touch it after this line.
  dying.erase(std::remove_if(dying.begin(), dying.end(), [&](const auto& g) { return g.get() == graph; }), dying.end());
}

}  // namespace detail

detail::Node* PlayableAccess::Resolve(const PlayableHandle& handle, detail::GraphImpl** graphOut) {
  GraphImpl* graph = detail::ResolveGraph(handle.m_graph, handle.m_graphGeneration);
  if (!graph || handle.m_node >= graph->nodes.size()) return nullptr;
  Node* node = graph->nodes[handle.m_node].get();
  // Freed nodes keep their place in the list, so both tests are needed: alive rejects a freed
  // node, and the generation rejects a later node in the same place.
  if (!node->alive || node->generation != handle.m_generation) return nullptr;
  // Written only on success; on failure the caller's variable is left untouched.
  if (graphOut) *graphOut = graph;
  return node;
}

PlayableOutput PlayableAccess::MakeOutput(detail::GraphImpl& graph, int index) {
  PlayableOutput out;
  out.m_graph = graph.slot + 1;
  out.m_graphGeneration = graph.generation;
  out.m_index = index;
  return out;
}

PlayableHandle PlayableAccess::MakeHandle(const GraphImpl& graph, uint32_t node) {
  PlayableHandle handle;
  // Also covers kNoNode, which is larger than any real index, so callers can pass an empty link
  // straight in.
  if (node >= graph.nodes.size() || !graph.nodes[node]->alive) return handle;
  handle.m_graph = graph.slot + 1;
  handle.m_graphGeneration = graph.generation;
  handle.m_node = node;
  handle.m_generation = graph.nodes[node]->generation;
  return handle;
}

PlayableGraph PlayableAccess::MakeGraph(const GraphImpl& graph) {
  PlayableGraph result;
  result.m_graph = graph.slot + 1;
  result.m_graphGeneration = graph.generation;
  return result;
}

// The stream only borrows what it is given: pose, root, inputs and weights must outlive its use. A
// null root leaves both root pointers null.
void PlayableAccess::BindStream(AnimationStream& stream, const Skeleton* skeleton, Pose* pose, RootMotionDelta* root,
                                float deltaTime, const Transform* character, const AnimationStream* inputs,
                                const float* weights, int inputCount) {
  stream.m_skeleton = skeleton;
  stream.m_pose = pose;
  stream.m_rootPosition = root ? &root->position : nullptr;
  stream.m_rootRotation = root ? &root->rotation : nullptr;
  stream.m_deltaTime = deltaTime;
  stream.m_character = character;
  stream.m_inputs = inputs;
  stream.m_inputWeights = weights;
  stream.m_inputCount = inputCount;
}

}  // namespace engine
