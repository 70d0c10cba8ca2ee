// PlayableGraph::Evaluate: the prepare pass (times, script callbacks) and the pose pass (sampling and
// blending), then each output's result handed to its animator.

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_blend.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/core/log.h"

namespace engine {

using detail::GraphImpl;
using detail::Node;
using detail::NodeAt;

namespace {

struct EvalContext {
  GraphImpl* graph = nullptr;
  const Avatar* avatar = nullptr;
  const Skeleton* skeleton = nullptr;
  const Transform* character = nullptr;
  float graphDelta = 0.0f;
};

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

// Top down, once per node per evaluation. A script node's PrepareFrame runs before its inputs are
// read, so what it connects below itself is prepared in this same pass. Every call out may have freed
// this node (or reused its slot for another one) or destroyed the graph: the node is looked up again
// by index and generation after each, and the pass stops for a node that is gone.
void PrepareNode(EvalContext& ctx, uint32_t index, float parentDelta) {
  Node* node = NodeAt(*ctx.graph, index);
  if (!node || node->preparedFrame == ctx.graph->frameId) return;
  const uint32_t generation = node->generation;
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
    node->behaviour->PrepareFrame(PlayableAccess::MakeHandle(*ctx.graph, index), info);
    if (ctx.graph->destroyed) return;
    node = NodeAt(*ctx.graph, index, generation);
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
  // The port count is read on every step: a callback below may add or remove ports.
  for (size_t i = 0; i < node->inputs.size(); ++i) {
    PrepareNode(ctx, node->inputs[i].node, localDelta);
    if (ctx.graph->destroyed) return;
    node = NodeAt(*ctx.graph, index, generation);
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
      detail::CopyResult(child->pose, child->root, node.pose, node.root);
      return;
    }
  }
  detail::Blender blender;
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
    detail::Blender blender;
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
        out.rotation =
            glm::normalize(out.rotation * detail::ScaleRotation(glm::conjugate(bind.localRotation) * in.rotation, m));
      } else {
        out.position = glm::mix(out.position, in.position, m);
        out.scale = glm::mix(out.scale, in.scale, m);
        out.rotation = detail::NLerp(out.rotation, in.rotation, m);
      }
    }
    // Root motion follows override layers whose mask keeps the root (or that have no mask).
    const bool rootActive = !port.hasMask || port.mask->GetHumanoidBodyPartActive(AvatarMaskBodyPart::Root);
    if (!port.additive && rootActive) node.root = detail::LerpRoot(node.root, child->root, w);
  }
}

void EvaluateClip(EvalContext& ctx, Node& node) {
  AnimationClip* clip = node.clip.Get();
  if (!clip) {
    detail::SetBind(*ctx.skeleton, node.pose);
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
  const RootSample swept = clip->SweepRootMotion(node.sweepFrom, node.time);
  node.root.position = swept.position;
  node.root.rotation = swept.rotation;
}

void EvaluateJob(EvalContext& ctx, Node& node) {
  const size_t count = node.inputs.size();
  node.inputStreams.resize(count);
  node.inputStreamWeights.resize(count);
  detail::Blender blender;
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

// Bottom up, once per node per evaluation and skeleton (outputs on different rigs evaluate a shared
// node once each). No user code but animation jobs runs here, and jobs do not edit the graph.
void EvaluateNode(EvalContext& ctx, uint32_t index) {
  Node* node = NodeAt(*ctx.graph, index);
  if (!node) return;
  if (node->evaluatedFrame == ctx.graph->frameId && node->evaluatedSkeleton == ctx.skeleton) return;
  node->evaluatedFrame = ctx.graph->frameId;
  node->evaluatedSkeleton = ctx.skeleton;
  switch (node->kind) {
    case EPlayableKind::Clip:
      EvaluateClip(ctx, *node);
      break;
    case EPlayableKind::Mixer:
      EvaluateMix(ctx, *node, node->normalize, false);
      break;
    case EPlayableKind::Script:
      EvaluateMix(ctx, *node, false, node->traversal == EPlayableTraversalMode::Passthrough);
      break;
    case EPlayableKind::LayerMixer:
      EvaluateLayers(ctx, *node);
      break;
    case EPlayableKind::AnimationJob:
      EvaluateJob(ctx, *node);
      break;
    case EPlayableKind::AnimatorController: {
      Node* root = node->controller ? NodeAt(*ctx.graph, node->controller->root) : nullptr;
      if (root) {
        EvaluateNode(ctx, node->controller->root);
        node->pose.local = root->pose.local;
        node->root = root->root;
      } else {
        detail::SetBind(*ctx.skeleton, node->pose);
        node->root = {};
      }
      break;
    }
    case EPlayableKind::None:
      break;
  }
}

}  // namespace

void PlayableGraph::Evaluate(float deltaTime) const {
  GraphImpl* graph = detail::ResolveGraph(m_graph, m_graphGeneration);
  if (!graph) return;
  if (graph->evaluating > 0) {
    Log::Error("PlayableGraph: Evaluate was called while the graph \"" + graph->name + "\" is being evaluated");
    return;
  }
  if (!std::isfinite(deltaTime)) deltaTime = 0.0f;
  detail::GraphPin pin(*graph);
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
      return NodeAt(*graph, graph->outputs[o].source, graph->outputs[o].sourceGeneration);
    };
    if (source()) {
      PrepareNode(ctx, graph->outputs[o].source, deltaTime);
      // Prepare-frame may have destroyed the graph, the output's source or the animator, or added
      // outputs (so `out` is looked up again).
      if (graph->destroyed) break;
      animator = graph->outputs[o].target.Get();
      const Avatar* now = animator ? animator->GetAvatar() : graph->outputs[o].avatar;
      if (now != avatar) continue;
    }
    out = &graph->outputs[o];
    const Skeleton& skeleton = *ctx.skeleton;
    if (Node* node = source(); node && out->weight >= 1.0f) {
      EvaluateNode(ctx, out->source);
      detail::CopyResult(node->pose, node->root, out->pose, out->root);
    } else if (node) {
      EvaluateNode(ctx, out->source);
      detail::Blender blender;
      blender.Begin(skeleton, out->pose, out->root);
      blender.Add(node->pose, node->root, std::clamp(out->weight, 0.0f, 1.0f));
      blender.Finish(false);
    } else {
      detail::SetBind(skeleton, out->pose);
      out->root = {};
    }
    out->hasResult = true;
    // OnAnimatorMove / OnAnimatorIK run in here and may edit or destroy the graph.
    if (animator) detail::ApplyGraphOutput(*animator, out->pose, out->root, deltaTime);
  }
  --graph->evaluating;
}

}  // namespace engine
