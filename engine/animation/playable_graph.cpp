#include "engine/animation/playable_graph.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/playable_graph_internal.h"
#include "engine/core/log.h"

namespace engine {

using detail::GraphImpl;
using detail::kNoNode;
using detail::Node;

namespace detail {
namespace {

struct GraphSlot {
  uint32_t generation = 1;
  std::unique_ptr<GraphImpl> impl;
};

std::vector<GraphSlot>& Graphs() {
  static std::vector<GraphSlot> graphs;
  return graphs;
}
std::vector<uint32_t>& FreeGraphSlots() {
  static std::vector<uint32_t> slots;
  return slots;
}
// Graphs destroyed from inside their own evaluation (a script node's PrepareFrame, an animator's
// OnAnimatorMove / OnAnimatorIK): kept until that evaluation unwinds.
std::vector<std::unique_ptr<GraphImpl>>& DyingGraphs() {
  static std::vector<std::unique_ptr<GraphImpl>> graphs;
  return graphs;
}

}  // namespace

GraphImpl* ResolveGraph(uint32_t graph, uint32_t generation) {
  if (graph == 0) return nullptr;
  auto& graphs = Graphs();
  const size_t slot = graph - 1;
  if (slot >= graphs.size() || graphs[slot].generation != generation) return nullptr;
  return graphs[slot].impl.get();
}

Node* ResolveNode(const PlayableHandle& handle, GraphImpl** graphOut) {
  return PlayableAccess::Resolve(handle, graphOut);
}

}  // namespace detail


detail::Node* PlayableAccess::Resolve(const PlayableHandle& handle, detail::GraphImpl** graphOut) {
  GraphImpl* graph = detail::ResolveGraph(handle.m_graph, handle.m_graphGeneration);
  if (!graph || handle.m_node >= graph->nodes.size()) return nullptr;
  Node* node = graph->nodes[handle.m_node].get();
  if (!node->alive || node->generation != handle.m_generation) return nullptr;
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

namespace {

// ---- small transform algebra for root motion ---------------------------------------------------

struct RigidTransform {
  glm::vec3 p{0.0f};
  glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
};

RigidTransform Compose(const RigidTransform& a, const RigidTransform& b) {
  return {a.p + a.q * b.p, glm::normalize(a.q * b.q)};
}

RigidTransform Inverse(const RigidTransform& a) {
  const glm::quat inv = glm::conjugate(a.q);
  return {-(inv * a.p), inv};
}

RigidTransform FromSample(const RootSample& s) { return {s.position, s.rotation}; }

constexpr double kMaxSweptLoops = 1.0e6;

// Root motion swept from t0 to t1 (node times, unbounded) in the root frame at t0.
RootMotionDelta SweepRootMotion(const AnimationClip& clip, double t0, double t1) {
  RootMotionDelta out;
  if (!clip.HasRootMotion() || t0 == t1 || !std::isfinite(t0) || !std::isfinite(t1)) return out;
  const double length = clip.GetLength();
  if (length <= 0.0) return out;
  RigidTransform delta;
  if (clip.IsLooping()) {
    const double n0 = std::floor(t0 / length);
    const double n1 = std::floor(t1 / length);
    const float r0 = static_cast<float>(t0 - n0 * length);
    const float r1 = static_cast<float>(t1 - n1 * length);
    const RigidTransform start = FromSample(clip.GetRootMotion(r0));
    const RigidTransform end = FromSample(clip.GetRootMotion(r1));
    // Whole loops between the two cycles: End^k, continuing each loop from where the last one ended.
    // k by repeated squaring, and capped: a hostile speed or step must not stall the evaluation.
    const double loops = n1 - n0;
    const RigidTransform cycle = FromSample(clip.GetRootAtEnd());
    RigidTransform step = loops >= 0 ? cycle : Inverse(cycle);
    RigidTransform acc;
    for (auto k = static_cast<long long>(std::min(std::abs(loops), kMaxSweptLoops)); k > 0; k >>= 1) {
      if (k & 1) acc = Compose(acc, step);
      step = Compose(step, step);
    }
    delta = Compose(Compose(Inverse(start), acc), end);
  } else {
    const float c0 = static_cast<float>(std::clamp(t0, 0.0, length));
    const float c1 = static_cast<float>(std::clamp(t1, 0.0, length));
    if (c0 == c1) return out;
    delta = Compose(Inverse(FromSample(clip.GetRootMotion(c0))), FromSample(clip.GetRootMotion(c1)));
  }
  out.position = delta.p;
  out.rotation = delta.q;
  return out;
}

float ClipSampleTime(const AnimationClip& clip, double time) {
  const double length = clip.GetLength();
  if (length <= 0.0) return 0.0f;
  if (clip.IsLooping()) {
    double r = std::fmod(time, length);
    if (r < 0.0) r += length;
    return static_cast<float>(r);
  }
  return static_cast<float>(std::clamp(time, 0.0, length));
}

// ---- pose helpers -----------------------------------------------------------------------------

void SetBind(const Skeleton& skeleton, Pose& pose) {
  const int count = skeleton.BoneCount();
  pose.local.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Bone& bone = skeleton.GetBone(i);
    pose.local[static_cast<size_t>(i)] = {bone.localPosition, bone.localRotation, bone.localScale};
  }
}

glm::quat Aligned(const glm::quat& reference, const glm::quat& q) {
  return glm::dot(reference, q) < 0.0f ? -q : q;
}

glm::quat NormalizedOr(const glm::quat& q, const glm::quat& fallback) {
  const float len = glm::length(q);
  return len > 1e-8f ? q / len : fallback;
}

// Weighted blend of n inputs over the bind pose: weights below a total of 1 leave the rest to the bind
// pose (and to zero root motion); a normalising mixer divides by the total first.
struct Blender {
  const Skeleton* skeleton = nullptr;
  Pose* out = nullptr;
  RootMotionDelta* root = nullptr;
  float total = 0.0f;
  bool any = false;

  void Begin(const Skeleton& s, Pose& o, RootMotionDelta& r) {
    skeleton = &s;
    out = &o;
    root = &r;
    total = 0.0f;
    any = false;
    const size_t count = static_cast<size_t>(s.BoneCount());
    o.local.resize(count);
    for (auto& t : o.local) t = {glm::vec3(0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f), glm::vec3(0.0f)};
    r.position = glm::vec3(0.0f);
    r.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
  }
  void Add(const Pose& pose, const RootMotionDelta& delta, float w) {
    if (!(w > 0.0f)) return;
    const size_t count = out->local.size();
    for (size_t i = 0; i < count && i < pose.local.size(); ++i) {
      BoneTransform& acc = out->local[i];
      const BoneTransform& src = pose.local[i];
      acc.position += w * src.position;
      acc.scale += w * src.scale;
      const glm::quat q = any ? Aligned(acc.rotation, src.rotation) : src.rotation;
      acc.rotation = acc.rotation + w * q;
    }
    root->position += w * delta.position;
    const glm::quat rq = any ? Aligned(root->rotation, delta.rotation) : delta.rotation;
    root->rotation = root->rotation + w * rq;
    total += w;
    any = true;
  }
  void Finish(bool normalise) {
    const size_t count = out->local.size();
    float scaleBy = 1.0f;
    float rest = 0.0f;
    if (normalise && total > 0.0f) scaleBy = 1.0f / total;
    else if (total < 1.0f) rest = 1.0f - total;
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < count; ++i) {
      const Bone& bone = skeleton->GetBone(static_cast<int>(i));
      BoneTransform& acc = out->local[i];
      acc.position = acc.position * scaleBy + rest * bone.localPosition;
      acc.scale = acc.scale * scaleBy + rest * bone.localScale;
      glm::quat q = acc.rotation;
      if (rest > 0.0f) q = q + rest * (any ? Aligned(q, bone.localRotation) : bone.localRotation);
      acc.rotation = NormalizedOr(q, bone.localRotation);
    }
    root->position *= scaleBy;
    glm::quat rq = root->rotation;
    if (rest > 0.0f) rq = rq + rest * (any ? Aligned(rq, identity) : identity);
    root->rotation = NormalizedOr(rq, identity);
  }
};

RootMotionDelta LerpRoot(const RootMotionDelta& a, const RootMotionDelta& b, float t) {
  RootMotionDelta out;
  out.position = a.position + (b.position - a.position) * t;
  out.rotation = NormalizedOr(a.rotation * (1.0f - t) + Aligned(a.rotation, b.rotation) * t, a.rotation);
  return out;
}

glm::quat NLerp(const glm::quat& a, const glm::quat& b, float t) {
  return NormalizedOr(a * (1.0f - t) + Aligned(a, b) * t, a);
}

glm::quat ScaleRotation(const glm::quat& q, float t) {
  return glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Aligned(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), q), t);
}

// ---- evaluation -------------------------------------------------------------------------------

struct EvalContext {
  GraphImpl* graph = nullptr;
  const Avatar* avatar = nullptr;
  const Skeleton* skeleton = nullptr;
  const Transform* character = nullptr;
  float graphDelta = 0.0f;
};

Node* NodeAt(GraphImpl& graph, uint32_t index) {
  if (index == kNoNode || index >= graph.nodes.size()) return nullptr;
  Node* node = graph.nodes[index].get();
  return node->alive ? node : nullptr;
}

void PrepareNode(EvalContext& ctx, uint32_t index, float parentDelta) {
  Node* node = NodeAt(*ctx.graph, index);
  if (!node || node->preparedFrame == ctx.graph->frameId) return;
  node->preparedFrame = ctx.graph->frameId;
  float localDelta = node->paused ? 0.0f : static_cast<float>(parentDelta * node->speed);
  // A step too large for a float (huge speeds down the tree) would make times infinite.
  if (!std::isfinite(localDelta)) localDelta = 0.0f;
  node->localDelta = localDelta;
  if (node->kind == EPlayableKind::Script && node->behaviour) {
    FrameData info;
    info.deltaTime = localDelta;
    info.graphDeltaTime = ctx.graphDelta;
    info.frameId = ctx.graph->frameId;
    info.seekOccurred = node->seek;
    // The behaviour may reshape the graph (and so reallocate nothing we hold: nodes are boxed).
    node->behaviour->PrepareFrame(PlayableAccess::MakeHandle(*ctx.graph, index), info);
    if (ctx.graph->destroyed) return;
    node = NodeAt(*ctx.graph, index);
    if (!node) return;
  }
  node->sweepFrom = node->everEvaluated ? node->sweepStart : node->time;
  if (std::isfinite(node->time + localDelta)) node->time += localDelta;
  node->sweepStart = node->time;
  node->everEvaluated = true;
  node->seek = false;
  if (node->kind == EPlayableKind::AnimatorController && node->controller) {
    detail::PrepareController(*node->controller, localDelta);
    PrepareNode(ctx, node->controller->root, localDelta);
    return;
  }
  for (size_t i = 0; i < node->inputs.size(); ++i) {
    PrepareNode(ctx, node->inputs[i].node, localDelta);
    if (ctx.graph->destroyed) return;
    node = NodeAt(*ctx.graph, index);
    if (!node) return;
  }
}

void EvaluateNode(EvalContext& ctx, uint32_t index);

// The pose and root motion of input `port` of node, or null when the port is empty.
Node* EvaluatedInput(EvalContext& ctx, Node& node, size_t port) {
  const uint32_t input = node.inputs[port].node;
  Node* child = NodeAt(*ctx.graph, input);
  if (!child) return nullptr;
  EvaluateNode(ctx, input);
  return child;
}

void CopyResult(const Node& from, Pose& pose, RootMotionDelta& root) {
  pose.local.resize(from.pose.local.size());
  std::copy(from.pose.local.begin(), from.pose.local.end(), pose.local.begin());
  root = from.root;
}

void EvaluateMix(EvalContext& ctx, Node& node, bool normalise, bool passthrough) {
  const size_t count = passthrough ? std::min<size_t>(1, node.inputs.size()) : node.inputs.size();
  // One contributing input at full (or normalised) weight: its result as it stands.
  int contributing = 0;
  size_t only = 0;
  for (size_t i = 0; i < count; ++i)
    if (node.inputs[i].weight > 0.0f && NodeAt(*ctx.graph, node.inputs[i].node)) {
      ++contributing;
      only = i;
    }
  if (contributing == 1 && (normalise || node.inputs[only].weight == 1.0f)) {
    if (Node* child = EvaluatedInput(ctx, node, only)) {
      CopyResult(*child, node.pose, node.root);
      return;
    }
  }
  Blender blender;
  blender.Begin(*ctx.skeleton, node.pose, node.root);
  for (size_t i = 0; i < count; ++i) {
    const float w = node.inputs[i].weight;
    if (!(w > 0.0f)) continue;
    if (Node* child = EvaluatedInput(ctx, node, i)) blender.Add(child->pose, child->root, w);
  }
  blender.Finish(normalise);
}

void RefreshMask(EvalContext& ctx, detail::InputPort& port) {
  if (!port.hasMask || !ctx.avatar) return;
  const int bones = ctx.skeleton->BoneCount();
  if (port.maskAvatar == ctx.avatar && port.maskBoneCount == bones) return;
  port.maskAvatar = ctx.avatar;
  port.maskBoneCount = bones;
  port.maskWeights.resize(static_cast<size_t>(bones));
  for (int b = 0; b < bones; ++b)
    port.maskWeights[static_cast<size_t>(b)] = port.mask->IsBoneActive(*ctx.avatar, b) ? 1.0f : 0.0f;
}

void EvaluateLayers(EvalContext& ctx, Node& node) {
  const Skeleton& skeleton = *ctx.skeleton;
  const int bones = skeleton.BoneCount();
  // Layer 0 over the bind pose.
  {
    Blender blender;
    blender.Begin(skeleton, node.pose, node.root);
    if (!node.inputs.empty()) {
      const float w = std::min(node.inputs[0].weight, 1.0f);
      if (w > 0.0f)
        if (Node* child = EvaluatedInput(ctx, node, 0)) blender.Add(child->pose, child->root, w);
    }
    blender.Finish(false);
  }
  for (size_t i = 1; i < node.inputs.size(); ++i) {
    detail::InputPort& port = node.inputs[i];
    const float w = std::min(port.weight, 1.0f);
    if (!(w > 0.0f)) continue;
    Node* child = EvaluatedInput(ctx, node, i);
    if (!child) continue;
    RefreshMask(ctx, port);
    const bool masked = port.hasMask && ctx.avatar && port.maskBoneCount == bones;
    for (int b = 0; b < bones && b < child->pose.BoneCount(); ++b) {
      const float m = masked ? w * port.maskWeights[static_cast<size_t>(b)] : w;
      if (!(m > 0.0f)) continue;
      BoneTransform& out = node.pose.local[static_cast<size_t>(b)];
      const BoneTransform& in = child->pose.local[static_cast<size_t>(b)];
      if (port.additive) {
        // Additive layers add their difference from the bind pose.
        const Bone& bind = skeleton.GetBone(b);
        out.position += m * (in.position - bind.localPosition);
        out.scale += m * (in.scale - bind.localScale);
        out.rotation = glm::normalize(out.rotation * ScaleRotation(glm::conjugate(bind.localRotation) * in.rotation, m));
      } else {
        out.position = glm::mix(out.position, in.position, m);
        out.scale = glm::mix(out.scale, in.scale, m);
        out.rotation = NLerp(out.rotation, in.rotation, m);
      }
    }
    // Root motion follows override layers whose mask keeps the root (or that have no mask).
    const bool rootActive =
        !port.hasMask || port.mask->GetHumanoidBodyPartActive(AvatarMaskBodyPart::Root);
    if (!port.additive && rootActive) node.root = LerpRoot(node.root, child->root, w);
  }
}

void EvaluateClip(EvalContext& ctx, Node& node) {
  AnimationClip* clip = node.clip.Get();
  if (!clip) {
    SetBind(*ctx.skeleton, node.pose);
    node.root = {};
    return;
  }
  if (node.bindingClip != clip || node.bindingSkeleton != ctx.skeleton ||
      node.bindingBoneCount != ctx.skeleton->BoneCount()) {
    node.binding = ClipBinding(*clip, *ctx.skeleton);
    node.bindingClip = clip;
    node.bindingSkeleton = ctx.skeleton;
    node.bindingBoneCount = ctx.skeleton->BoneCount();
  }
  clip->SampleLocal(node.binding, *ctx.skeleton, ClipSampleTime(*clip, node.time), node.pose);
  node.root = SweepRootMotion(*clip, node.sweepFrom, node.time);
}

void EvaluateJob(EvalContext& ctx, Node& node) {
  const size_t count = node.inputs.size();
  node.inputStreams.resize(count);
  node.inputStreamWeights.resize(count);
  Blender blender;
  blender.Begin(*ctx.skeleton, node.pose, node.root);
  for (size_t i = 0; i < count; ++i) {
    node.inputStreamWeights[i] = node.inputs[i].weight;
    Node* child = EvaluatedInput(ctx, node, i);
    if (child) {
      PlayableAccess::BindStream(node.inputStreams[i], ctx.skeleton, &child->pose, &child->root, child->localDelta,
                                 ctx.character, nullptr, nullptr, 0);
      if (node.processInputs) blender.Add(child->pose, child->root, node.inputs[i].weight);
    } else {
      node.inputStreams[i] = AnimationStream();
    }
  }
  blender.Finish(false);
  if (!node.job) return;
  AnimationStream stream;
  PlayableAccess::BindStream(stream, ctx.skeleton, &node.pose, &node.root, node.localDelta, ctx.character,
                             node.inputStreams.data(), node.inputStreamWeights.data(), static_cast<int>(count));
  node.job->ProcessRootMotion(stream);
  node.job->ProcessAnimation(stream);
}

void EvaluateNode(EvalContext& ctx, uint32_t index) {
  Node* node = NodeAt(*ctx.graph, index);
  if (!node) return;
  if (node->evaluatedFrame == ctx.graph->frameId && node->evaluatedSkeleton == ctx.skeleton) return;
  node->evaluatedFrame = ctx.graph->frameId;
  node->evaluatedSkeleton = ctx.skeleton;
  switch (node->kind) {
    case EPlayableKind::Clip: EvaluateClip(ctx, *node); break;
    case EPlayableKind::Mixer: EvaluateMix(ctx, *node, node->normalize, false); break;
    case EPlayableKind::Script:
      EvaluateMix(ctx, *node, false, node->traversal == EPlayableTraversalMode::Passthrough);
      break;
    case EPlayableKind::LayerMixer: EvaluateLayers(ctx, *node); break;
    case EPlayableKind::AnimationJob: EvaluateJob(ctx, *node); break;
    case EPlayableKind::AnimatorController: {
      Node* root = node->controller ? NodeAt(*ctx.graph, node->controller->root) : nullptr;
      if (root) {
        EvaluateNode(ctx, node->controller->root);
        node->pose.local = root->pose.local;
        node->root = root->root;
      } else {
        SetBind(*ctx.skeleton, node->pose);
        node->root = {};
      }
      break;
    }
    case EPlayableKind::None: break;
  }
}

// ---- structure --------------------------------------------------------------------------------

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
  detail::InputPort& in = node.inputs[port];
  if (Node* child = NodeAt(graph, in.node)) {
    child->output = kNoNode;
    child->outputPort = -1;
  }
  in.node = kNoNode;
}

void FreeNode(GraphImpl& graph, uint32_t index) {
  Node* node = NodeAt(graph, index);
  if (!node) return;
  if (node->behaviour) node->behaviour->OnPlayableDestroy(PlayableAccess::MakeHandle(graph, index));
  node = NodeAt(graph, index);
  if (!node) return;
  if (node->controller) {
    std::unique_ptr<detail::ControllerRuntime> runtime = std::move(node->controller);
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
  ++node->generation;
  node->kind = EPlayableKind::None;
  node->inputs.clear();
  node->output = kNoNode;
  node->outputPort = -1;
  node->internalOwner = kNoNode;
  node->clip.Reset();
  node->behaviour.reset();
  node->job.reset();
  node->bindingClip = nullptr;
  node->bindingSkeleton = nullptr;
  --graph.liveNodes;
  graph.freeNodes.push_back(index);
}

void DestroyRecursiveImpl(GraphImpl& graph, uint32_t index) {
  Node* node = NodeAt(graph, index);
  if (!node) return;
  // Input count captured first: destroying children edits this node's ports.
  const size_t count = node->inputs.size();
  for (size_t i = 0; i < count; ++i) {
    node = NodeAt(graph, index);
    if (!node || i >= node->inputs.size()) break;
    const uint32_t child = node->inputs[i].node;
    DestroyRecursiveImpl(graph, child);
  }
  FreeNode(graph, index);
}

}  // namespace

// ---- PlayableGraph ---------------------------------------------------------------------------

PlayableGraph PlayableGraph::Create(std::string name) {
  auto& graphs = detail::Graphs();
  auto& freeSlots = detail::FreeGraphSlots();
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(graphs.size());
    graphs.emplace_back();
  }
  auto impl = std::make_unique<GraphImpl>();
  impl->name = std::move(name);
  impl->slot = slot;
  impl->generation = graphs[slot].generation;
  graphs[slot].impl = std::move(impl);
  return PlayableAccess::MakeGraph(*graphs[slot].impl);
}

bool PlayableGraph::IsValid() const { return detail::ResolveGraph(m_graph, m_graphGeneration) != nullptr; }

void PlayableGraph::Destroy() {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return;
  if (graph->playing) Stop();
  for (uint32_t i = 0; i < graph->nodes.size(); ++i)
    if (graph->nodes[i]->alive && graph->nodes[i]->behaviour) FreeNode(*graph, i);
  for (auto& out : graph->outputs)
    if (out.alive && out.target) detail::UnbindAnimatorOutput(*out.target, *this);
  auto& slot = detail::Graphs()[m_graph - 1];
  std::unique_ptr<GraphImpl> dying = std::move(slot.impl);
  ++slot.generation;
  detail::FreeGraphSlots().push_back(m_graph - 1);
  if (dying->evaluating > 0) {
    dying->destroyed = true;
    detail::DyingGraphs().push_back(std::move(dying));
  }
}

std::string PlayableGraph::GetName() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return graph ? graph->name : std::string();
}

EGraphUpdateMode PlayableGraph::GetTimeUpdateMode() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  return graph ? graph->mode : EGraphUpdateMode::Manual;
}

void PlayableGraph::SetTimeUpdateMode(EGraphUpdateMode mode) const {
  if (GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration)) graph->mode = mode;
}

void PlayableGraph::Play() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph || graph->playing) return;
  graph->playing = true;
  for (uint32_t i = 0; i < graph->nodes.size(); ++i) {
    graph = detail::ResolveGraph(m_graph, m_graphGeneration);
    if (!graph || i >= graph->nodes.size()) return;
    Node& node = *graph->nodes[i];
    if (node.alive && node.behaviour) node.behaviour->OnGraphStart(PlayableAccess::MakeHandle(*graph, i));
  }
}

void PlayableGraph::Stop() const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph || !graph->playing) return;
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

void PlayableGraph::Evaluate(float deltaTime) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return;
  if (graph->evaluating > 0) {
    Log::Error("PlayableGraph: Evaluate was called while the graph \"" + graph->name + "\" is being evaluated");
    return;
  }
  if (!std::isfinite(deltaTime)) deltaTime = 0.0f;
  ++graph->frameId;
  ++graph->evaluating;
  for (size_t o = 0; o < graph->outputs.size() && !graph->destroyed; ++o) {
    detail::OutputSlot* out = &graph->outputs[o];
    if (!out->alive) continue;
    Animator* animator = out->target.Get();
    const Avatar* avatar = animator ? animator->GetAvatar() : out->avatar;
    if (!avatar || avatar->GetSkeleton().IsEmpty()) continue;
    EvalContext ctx;
    ctx.graph = graph;
    ctx.avatar = avatar;
    ctx.skeleton = &avatar->GetSkeleton();
    ctx.character = animator ? animator->GetTransform() : nullptr;
    ctx.graphDelta = deltaTime;
    auto source = [&]() -> Node* {
      Node* node = NodeAt(*graph, graph->outputs[o].source);
      return node && node->generation == graph->outputs[o].sourceGeneration ? node : nullptr;
    };
    if (source()) {
      PrepareNode(ctx, graph->outputs[o].source, deltaTime);
      // Prepare-frame may have destroyed the graph, the output's source or the animator.
      if (graph->destroyed) break;
      animator = graph->outputs[o].target.Get();
      const Avatar* now = animator ? animator->GetAvatar() : graph->outputs[o].avatar;
      if (now != avatar) continue;
    }
    out = &graph->outputs[o];
    const Skeleton& skeleton = *ctx.skeleton;
    if (Node* node = source(); node && out->weight >= 1.0f) {
      EvaluateNode(ctx, out->source);
      CopyResult(*node, out->pose, out->root);
    } else if (node) {
      EvaluateNode(ctx, out->source);
      Blender blender;
      blender.Begin(skeleton, out->pose, out->root);
      blender.Add(node->pose, node->root, std::clamp(out->weight, 0.0f, 1.0f));
      blender.Finish(false);
    } else {
      SetBind(skeleton, out->pose);
      out->root = {};
    }
    out->hasResult = true;
    if (animator) detail::ApplyGraphOutput(*animator, out->pose, out->root, deltaTime);
  }
  --graph->evaluating;
  if (graph->destroyed && graph->evaluating == 0) {
    auto& dying = detail::DyingGraphs();
    dying.erase(std::remove_if(dying.begin(), dying.end(), [&](const auto& g) { return g.get() == graph; }),
                dying.end());
  }
}

namespace {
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
}  // namespace

PlayableHandle PlayableGraph::CreateClip(AnimationClip* clip) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = AllocateNode(*graph, EPlayableKind::Clip, 0);
  graph->nodes[index]->clip.Reset(clip);
  return PlayableAccess::MakeHandle(*graph, index);
}

PlayableHandle PlayableGraph::CreateMixer(int inputCount, bool normalizeWeights) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = AllocateNode(*graph, EPlayableKind::Mixer, inputCount);
  graph->nodes[index]->normalize = normalizeWeights;
  return PlayableAccess::MakeHandle(*graph, index);
}

PlayableHandle PlayableGraph::CreateLayerMixer(int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  return PlayableAccess::MakeHandle(*graph, AllocateNode(*graph, EPlayableKind::LayerMixer, inputCount));
}

PlayableHandle PlayableGraph::CreateAnimatorController(AnimatorController* controller) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = AllocateNode(*graph, EPlayableKind::AnimatorController, 0);
  auto runtime = detail::CreateControllerRuntime(*this, controller);
  graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  for (uint32_t helper : runtime->owned) graph->nodes[helper]->internalOwner = index;
  graph->nodes[index]->controller = std::move(runtime);
  return PlayableAccess::MakeHandle(*graph, index);
}

PlayableHandle PlayableGraph::CreateScript(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = AllocateNode(*graph, EPlayableKind::Script, inputCount);
  graph->nodes[index]->behaviour = std::move(behaviour);
  PlayableHandle handle = PlayableAccess::MakeHandle(*graph, index);
  if (PlayableBehaviour* b = graph->nodes[index]->behaviour.get()) b->OnPlayableCreate(handle);
  return handle;
}

PlayableHandle PlayableGraph::CreateJobNode(std::unique_ptr<detail::IJobHolder> job, int inputCount) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  const uint32_t index = AllocateNode(*graph, EPlayableKind::AnimationJob, inputCount);
  graph->nodes[index]->job = std::move(job);
  return PlayableAccess::MakeHandle(*graph, index);
}

bool PlayableGraph::Connect(PlayableHandle source, int sourceOutputPort, PlayableHandle destination,
                            int destinationInputPort) const {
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
  return graph ? graph->liveNodes : 0;
}

namespace {
PlayableOutput MakeOutput(GraphImpl& graph, std::string name) {
  detail::OutputSlot slot;
  slot.alive = true;
  slot.name = std::move(name);
  graph.outputs.push_back(std::move(slot));
  return PlayableAccess::MakeOutput(graph, static_cast<int>(graph.outputs.size()) - 1);
}
}  // namespace

PlayableOutput PlayableGraph::CreateAnimationOutput(std::string name, Animator* target) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return {};
  PlayableOutput out = MakeOutput(*graph, std::move(name));
  out.SetTarget(target);
  return out;
}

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
  if (!(output.m_graph == m_graph && output.m_graphGeneration == m_graphGeneration) || !output.IsValid()) return;
  output.SetTarget(nullptr);
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  graph->outputs[static_cast<size_t>(output.m_index)].alive = false;
}

// ---- PlayableOutput --------------------------------------------------------------------------

namespace {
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
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  PlayableHandle handle = PlayableAccess::MakeHandle(*graph, slot->source);
  if (!handle.IsValid() || handle.m_generation != slot->sourceGeneration) return {};
  return handle;
}

void PlayableOutput::SetSourcePlayable(PlayableHandle source) const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  if (!slot) return;
  if (!source.IsValid() || source.m_graph != m_graph || source.m_graphGeneration != m_graphGeneration) {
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
  if (previous == animator) return;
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
  if (Animator* animator = slot->target.Get()) return animator->GetAvatar();
  return slot->avatar;
}

float PlayableOutput::GetWeight() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot ? slot->weight : 0.0f;
}

void PlayableOutput::SetWeight(float weight) const {
  if (auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index)) slot->weight = std::clamp(weight, 0.0f, 1.0f);
}

const Pose* PlayableOutput::GetPose() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot && slot->hasResult ? &slot->pose : nullptr;
}

RootMotionDelta PlayableOutput::GetRootMotion() const {
  auto* slot = ResolveOutput(m_graph, m_graphGeneration, m_index);
  return slot && slot->hasResult ? slot->root : RootMotionDelta{};
}

// ---- PlayableHandle --------------------------------------------------------------------------

bool PlayableHandle::IsValid() const { return detail::ResolveNode(*this) != nullptr; }

EPlayableKind PlayableHandle::GetKind() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->kind : EPlayableKind::None;
}

PlayableGraph PlayableHandle::GetGraph() const {
  GraphImpl* graph = nullptr;
  if (!detail::ResolveNode(*this, &graph)) return {};
  return PlayableAccess::MakeGraph(*graph);
}

int PlayableHandle::GetInputCount() const {
  Node* node = detail::ResolveNode(*this);
  return node ? static_cast<int>(node->inputs.size()) : 0;
}

void PlayableHandle::SetInputCount(int count) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || count < 0) return;
  for (size_t i = static_cast<size_t>(count); i < node->inputs.size(); ++i) DisconnectPort(*graph, *node, i);
  node->inputs.resize(static_cast<size_t>(count));
}

PlayableHandle PlayableHandle::GetInput(int port) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return {};
  return PlayableAccess::MakeHandle(*graph, node->inputs[static_cast<size_t>(port)].node);
}

float PlayableHandle::GetInputWeight(int port) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return 0.0f;
  return node->inputs[static_cast<size_t>(port)].weight;
}

void PlayableHandle::SetInputWeight(int port, float weight) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return;
  node->inputs[static_cast<size_t>(port)].weight = std::isfinite(weight) ? weight : 0.0f;
}

bool PlayableHandle::ConnectInput(int port, PlayableHandle source, float weight) const {
  return ConnectImpl(port, source, &weight);
}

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
  if (WouldCycle(*graph, source.m_node, m_node)) {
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

int PlayableHandle::AddInput(PlayableHandle source, float weight) const {
  const int port = GetInputCount();
  return IsValid() && ConnectInput(port, source, weight) ? port : -1;
}

void PlayableHandle::DisconnectInput(int port) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return;
  DisconnectPort(*graph, *node, static_cast<size_t>(port));
}

PlayableHandle PlayableHandle::GetOutput() const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node) return {};
  return PlayableAccess::MakeHandle(*graph, node->output);
}

int PlayableHandle::GetOutputCount() const { return IsValid() ? 1 : 0; }

double PlayableHandle::GetTime() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->time : 0.0;
}

void PlayableHandle::SetTime(double seconds) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || !std::isfinite(seconds)) return;
  node->sweepStart = node->everEvaluated ? node->time : seconds;
  node->time = seconds;
  node->seek = true;
}

double PlayableHandle::GetPreviousTime() const {
  Node* node = detail::ResolveNode(*this);
  if (!node) return 0.0;
  return node->seek || !node->everEvaluated ? node->sweepStart : node->sweepFrom;
}

double PlayableHandle::GetSpeed() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->speed : 0.0;
}

void PlayableHandle::SetSpeed(double speed) const {
  Node* node = detail::ResolveNode(*this);
  if (node && std::isfinite(speed)) node->speed = speed;
}

void PlayableHandle::Pause() const {
  if (Node* node = detail::ResolveNode(*this)) node->paused = true;
}

void PlayableHandle::Play() const {
  if (Node* node = detail::ResolveNode(*this)) node->paused = false;
}

bool PlayableHandle::IsPaused() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->paused;
}

EPlayableTraversalMode PlayableHandle::GetTraversalMode() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->traversal : EPlayableTraversalMode::Mix;
}

void PlayableHandle::SetTraversalMode(EPlayableTraversalMode mode) const {
  if (Node* node = detail::ResolveNode(*this)) node->traversal = mode;
}

void PlayableHandle::Destroy() const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || node->internalOwner != kNoNode) return;
  FreeNode(*graph, m_node);
}

void PlayableHandle::DestroyRecursive() const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || node->internalOwner != kNoNode) return;
  DestroyRecursiveImpl(*graph, m_node);
}

AnimationClip* PlayableHandle::GetClip() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->kind == EPlayableKind::Clip ? node->clip.Get() : nullptr;
}

void PlayableHandle::SetClip(AnimationClip* clip) const {
  Node* node = detail::ResolveNode(*this);
  if (node && node->kind == EPlayableKind::Clip) node->clip.Reset(clip);
}

bool PlayableHandle::GetApplyFootIK() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->kind == EPlayableKind::Clip && node->applyFootIK;
}

void PlayableHandle::SetApplyFootIK(bool on) const {
  Node* node = detail::ResolveNode(*this);
  if (node && node->kind == EPlayableKind::Clip) node->applyFootIK = on;
}

bool PlayableHandle::GetNormalizeWeights() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->kind == EPlayableKind::Mixer && node->normalize;
}

void PlayableHandle::SetNormalizeWeights(bool on) const {
  Node* node = detail::ResolveNode(*this);
  if (node && node->kind == EPlayableKind::Mixer) node->normalize = on;
}

bool PlayableHandle::IsLayerAdditive(int port) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || node->kind != EPlayableKind::LayerMixer || port < 0 || static_cast<size_t>(port) >= node->inputs.size())
    return false;
  return node->inputs[static_cast<size_t>(port)].additive;
}

void PlayableHandle::SetLayerAdditive(int port, bool additive) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || node->kind != EPlayableKind::LayerMixer || port < 0 || static_cast<size_t>(port) >= node->inputs.size())
    return;
  node->inputs[static_cast<size_t>(port)].additive = additive;
}

void PlayableHandle::SetLayerMaskFromAvatarMask(int port, const AvatarMask* mask) const {
  Node* node = detail::ResolveNode(*this);
  if (!node || node->kind != EPlayableKind::LayerMixer || port < 0 || static_cast<size_t>(port) >= node->inputs.size())
    return;
  detail::InputPort& in = node->inputs[static_cast<size_t>(port)];
  in.maskAvatar = nullptr;
  in.maskBoneCount = -1;
  if (!mask) {
    in.hasMask = false;
    in.mask.reset();
    return;
  }
  if (!in.mask) in.mask = std::make_unique<AvatarMask>(mask->GetName());
  in.mask->m_bodyParts = mask->m_bodyParts;
  in.mask->m_transforms = mask->m_transforms;
  in.hasMask = true;
}

PlayableBehaviour* PlayableHandle::GetBehaviour() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->behaviour.get() : nullptr;
}

void* PlayableHandle::JobData(const std::type_info& type) const {
  Node* node = detail::ResolveNode(*this);
  return node && node->job ? node->job->Data(type) : nullptr;
}

bool PlayableHandle::GetProcessInputs() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->kind == EPlayableKind::AnimationJob && node->processInputs;
}

void PlayableHandle::SetProcessInputs(bool on) const {
  Node* node = detail::ResolveNode(*this);
  if (node && node->kind == EPlayableKind::AnimationJob) node->processInputs = on;
}

namespace {
detail::ControllerRuntime* ControllerOf(const PlayableHandle& handle) {
  Node* node = detail::ResolveNode(handle);
  return node && node->kind == EPlayableKind::AnimatorController ? node->controller.get() : nullptr;
}
}  // namespace

int PlayableHandle::GetLayerCount() const {
  auto* rt = ControllerOf(*this);
  return rt ? static_cast<int>(rt->layers.size()) : 0;
}

float PlayableHandle::GetLayerWeight(int layer) const {
  auto* rt = ControllerOf(*this);
  return rt ? detail::ControllerLayerWeight(*rt, layer) : 0.0f;
}

void PlayableHandle::SetLayerWeight(int layer, float weight) const {
  if (auto* rt = ControllerOf(*this)) detail::SetControllerLayerWeight(*rt, layer, weight);
}

bool PlayableHandle::PlayState(int stateHash, int layer, float normalizedTime) const {
  auto* rt = ControllerOf(*this);
  return rt && detail::ControllerCrossFade(*rt, stateHash, 0.0f, layer, normalizedTime);
}

bool PlayableHandle::CrossFade(int stateHash, float durationSeconds, int layer, float normalizedTime) const {
  auto* rt = ControllerOf(*this);
  return rt && detail::ControllerCrossFade(*rt, stateHash, durationSeconds, layer, normalizedTime);
}

AnimatorStateInfo PlayableHandle::GetCurrentStateInfo(int layer) const {
  auto* rt = ControllerOf(*this);
  return rt ? detail::ControllerStateInfo(*rt, layer, false) : AnimatorStateInfo{};
}

AnimatorStateInfo PlayableHandle::GetNextStateInfo(int layer) const {
  auto* rt = ControllerOf(*this);
  return rt ? detail::ControllerStateInfo(*rt, layer, true) : AnimatorStateInfo{};
}

bool PlayableHandle::IsInTransition(int layer) const {
  auto* rt = ControllerOf(*this);
  return rt && detail::ControllerStateInfo(*rt, layer, true).shortNameHash != 0;
}

}  // namespace engine
