// Node storage and the graph's topology: allocating and freeing nodes, connecting and disconnecting
// ports.

#include <algorithm>

#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/core/log.h"

namespace engine {

using detail::GraphImpl;
using detail::kNoNode;
using detail::Node;

namespace detail {

Node* NodeAt(GraphImpl& graph, uint32_t index) {
  if (index == kNoNode || index >= graph.nodes.size()) return nullptr;
  Node* node = graph.nodes[index].get();
  return node->alive ? node : nullptr;
}

Node* NodeAt(GraphImpl& graph, uint32_t index, uint32_t generation) {
  Node* node = NodeAt(graph, index);
  return node && node->generation == generation ? node : nullptr;
}

uint32_t AllocateNode(GraphImpl& graph, EPlayableKind kind, int inputCount) {
  uint32_t index;
  if (!graph.freeNodes.empty()) {
    index = graph.freeNodes.back();
    graph.freeNodes.pop_back();
  } else {
    index = static_cast<uint32_t>(graph.nodes.size());
    graph.nodes.push_back(std::make_unique<Node>());
  }
  Node& node = *graph.nodes[index];
  node.alive = true;
  node.kind = kind;
  node.inputs.clear();
  node.inputs.resize(static_cast<size_t>(std::max(0, inputCount)));
  node.output = kNoNode;
  node.outputPort = -1;
  node.internalOwner = kNoNode;
  node.destroying = false;
  node.time = node.sweepStart = node.sweepFrom = 0.0;
  node.speed = 1.0;
  node.paused = false;
  node.everEvaluated = false;
  node.seek = false;
  node.traversal = EPlayableTraversalMode::Mix;
  node.applyFootIK = true;
  node.normalize = false;
  node.processInputs = true;
  node.preparedFrame = 0;
  node.evaluatedFrame = 0;
  node.evaluatedSkeleton = nullptr;
  node.localDelta = 0.0f;
  node.root = {};
  ++graph.liveNodes;
  return index;
}

bool WouldCycle(GraphImpl& graph, uint32_t source, uint32_t destination) {
  // destination (or one of its consumers) must not be below source.
  uint32_t cursor = destination;
  for (size_t guard = 0; cursor != kNoNode && guard <= graph.nodes.size(); ++guard) {
    if (cursor == source) return true;
    Node* n = NodeAt(graph, cursor);
    if (!n) break;
    cursor = n->output != kNoNode ? n->output : n->internalOwner;
  }
  return false;
}

void DisconnectPort(GraphImpl& graph, Node& node, size_t port) {
  InputPort& in = node.inputs[port];
  if (Node* child = NodeAt(graph, in.node)) {
    child->output = kNoNode;
    child->outputPort = -1;
  }
  in.node = kNoNode;
}

void FreeNode(GraphImpl& graph, uint32_t index) {
  Node* node = NodeAt(graph, index);
  if (!node || node->destroying) return;
  if (node->behaviour) {
    // The callback may destroy this node (the destroy already under way finishes it), other nodes or
    // the whole graph.
    const uint32_t generation = node->generation;
    node->destroying = true;
    node->behaviour->OnPlayableDestroy(PlayableAccess::MakeHandle(graph, index));
    if (graph.destroyed) return;
    node = NodeAt(graph, index, generation);
    if (!node) return;
  }
  if (node->controller) {
    std::unique_ptr<ControllerRuntime> runtime = std::move(node->controller);
    for (uint32_t helper : runtime->owned) FreeNode(graph, helper);
  }
  if (Node* consumer = NodeAt(graph, node->output)) {
    if (node->outputPort >= 0 && static_cast<size_t>(node->outputPort) < consumer->inputs.size())
      consumer->inputs[static_cast<size_t>(node->outputPort)].node = kNoNode;
  }
  for (size_t i = 0; i < node->inputs.size(); ++i) DisconnectPort(graph, *node, i);
  for (auto& out : graph.outputs)
    if (out.alive && out.source == index) out.source = kNoNode;
  node->alive = false;
  node->destroying = false;
  ++node->generation;
  node->kind = EPlayableKind::None;
  node->inputs.clear();
  node->output = kNoNode;
  node->outputPort = -1;
  node->internalOwner = kNoNode;
  node->clip.Reset();
  if (node->behaviour) graph.retiredBehaviours.push_back(std::move(node->behaviour));
  node->job.reset();
  node->bindingClip = nullptr;
  node->bindingSkeleton = nullptr;
  --graph.liveNodes;
  graph.freeNodes.push_back(index);
}

void DestroySubtree(GraphImpl& graph, uint32_t index) {
  Node* node = NodeAt(graph, index);
  if (!node) return;
  const uint32_t generation = node->generation;
  // Input count captured first: destroying children edits this node's ports.
  const size_t count = node->inputs.size();
  for (size_t i = 0; i < count; ++i) {
    node = NodeAt(graph, index, generation);
    if (!node || i >= node->inputs.size()) break;
    const uint32_t child = node->inputs[i].node;
    DestroySubtree(graph, child);
    if (graph.destroyed) return;
  }
  FreeNode(graph, index);
}

}  // namespace detail

bool PlayableHandle::ConnectImpl(int port, PlayableHandle source, const float* weight) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  GraphImpl* sourceGraph = nullptr;
  Node* child = detail::ResolveNode(source, &sourceGraph);
  if (!node || !child) {
    Log::Error("PlayableGraph: cannot connect an invalid playable");
    return false;
  }
  if (graph != sourceGraph) {
    Log::Error("PlayableGraph: cannot connect playables of different graphs");
    return false;
  }
  if (port < 0 || static_cast<size_t>(port) > node->inputs.size()) {
    Log::Error("PlayableGraph: input port " + std::to_string(port) + " is out of range");
    return false;
  }
  if (static_cast<size_t>(port) < node->inputs.size() && node->inputs[static_cast<size_t>(port)].node != kNoNode) {
    Log::Error("PlayableGraph: input port " + std::to_string(port) + " is already connected");
    return false;
  }
  if (child->output != kNoNode || child->internalOwner != kNoNode) {
    Log::Error("PlayableGraph: the source playable's output is already connected");
    return false;
  }
  if (detail::WouldCycle(*graph, source.m_node, m_node)) {
    Log::Error("PlayableGraph: connecting these playables would make a cycle");
    return false;
  }
  if (static_cast<size_t>(port) == node->inputs.size()) node->inputs.emplace_back();
  detail::InputPort& in = node->inputs[static_cast<size_t>(port)];
  in.node = source.m_node;
  if (weight) in.weight = std::isfinite(*weight) ? *weight : 0.0f;
  child->output = m_node;
  child->outputPort = port;
  return true;
}

}  // namespace engine
