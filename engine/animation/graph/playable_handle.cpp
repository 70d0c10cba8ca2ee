// PlayableHandle: reading and editing one node (ports, time, play state, kind-specific settings).
// Connecting is in playable_structure.cpp with the rest of the topology.

#include <cmath>
#include <memory>

#include "engine/animation/avatar_mask.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"

namespace engine {

using detail::GraphImpl;
using detail::kNoNode;
using detail::Node;

// Each operation resolves the handle afresh through the graph table and returns a neutral value or
// does nothing when the node is gone, so no node pointer is kept between calls. The methods are
// const because they change the node in the graph, not the handle. Most settings are plain fields
// on the node that are stored here for evaluation to read. Kind-specific calls also test the
// node's kind, and the controller calls go on to the node's ControllerRuntime. Destroying a node
// runs user callbacks, so those two operations pin the graph first.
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
  // A negative count must be rejected before the casts below, since -1 as size_t would be an
  // enormous size.
  if (!node || count < 0) return;
  // Ports are disconnected before they are dropped, otherwise their source nodes would still name
  // this node as their consumer. Going from 4 ports to 2 disconnects ports 2 and 3; when growing,
  // the loop does not run.
  for (size_t i = static_cast<size_t>(count); i < node->inputs.size(); ++i) detail::DisconnectPort(*graph, *node, i);
  // May reallocate the port list, so an InputPort reference or pointer taken earlier must not be
  // used after this.
  node->inputs.resize(static_cast<size_t>(count));
}

PlayableHandle PlayableHandle::GetInput(int port) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return {};
  // An empty port holds kNoNode, which is past the end of the node list, so MakeHandle turns it
  // into a null handle without a separate test.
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
  // NaN or infinity becomes 0 instead of being ignored, so the input is switched off. Finite
  // values are stored unclamped, including negative ones and those above 1.
  node->inputs[static_cast<size_t>(port)].weight = std::isfinite(weight) ? weight : 0.0f;
}

bool PlayableHandle::ConnectInput(int port, PlayableHandle source, float weight) const {
  return ConnectImpl(port, source, &weight);
}

int PlayableHandle::AddInput(PlayableHandle source, float weight) const {
  // The current count is the index just past the last port, which ConnectInput takes as a request
  // to grow. With 3 ports the new one is port 3. An invalid handle also counts 0 ports, so IsValid
  // is tested before connecting.
  const int port = GetInputCount();
  return IsValid() && ConnectInput(port, source, weight) ? port : -1;
}

void PlayableHandle::DisconnectInput(int port) const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || port < 0 || static_cast<size_t>(port) >= node->inputs.size()) return;
  detail::DisconnectPort(*graph, *node, static_cast<size_t>(port));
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
  // A non-finite time is dropped whole: the old time stays and no seek is raised.
  if (!node || !std::isfinite(seconds)) return;
  // The old time has to be read before the next line overwrites it. On an evaluated node at 1.0,
  // SetTime(5.0) leaves a sweep from 1.0 to 5.0; a second SetTime(5.0) moves the start to 5.0 too,
  // so the sweep is empty. A node never evaluated has no old position worth sweeping from and
  // starts at the new time at once.
  node->sweepStart = node->everEvaluated ? node->time : seconds;
  node->time = seconds;
  node->seek = true;
}

double PlayableHandle::GetPreviousTime() const {
  Node* node = detail::ResolveNode(*this);
  if (!node) return 0.0;
  // While a seek is pending, or before the first evaluation, sweepStart is the answer; otherwise
  // it is the start recorded for the last evaluation. After SetTime(5.0) on an evaluated node at
  // 1.0 this returns 1.0.
  return node->seek || !node->everEvaluated ? node->sweepStart : node->sweepFrom;
}

double PlayableHandle::GetSpeed() const {
  Node* node = detail::ResolveNode(*this);
  return node ? node->speed : 0.0;
}

void PlayableHandle::SetSpeed(double speed) const {
  Node* node = detail::ResolveNode(*this);
  // Zero and negative speeds are accepted; a non-finite one leaves the old speed in place.
  if (node && std::isfinite(speed)) node->speed = speed;
}

void PlayableHandle::Pause() const {
  // Only the flag changes. Time and speed are kept, so Play continues from the same position.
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
  // Helper nodes belong to a controller node, whose runtime refers to them by index and handle.
  // They are freed with that controller and cannot be destroyed one by one.
  if (!node || node->internalOwner != kNoNode) return;
  // FreeNode calls OnPlayableDestroy, which may destroy the whole graph. The pin keeps the storage
  // readable until this scope ends, so it must be taken before the call.
  detail::GraphPin pin(*graph);
  detail::FreeNode(*graph, m_node);
}

void PlayableHandle::DestroyRecursive() const {
  GraphImpl* graph = nullptr;
  Node* node = detail::ResolveNode(*this, &graph);
  if (!node || node->internalOwner != kNoNode) return;
  // One pin covers the whole walk, because the callback of any node in the subtree may destroy the
  // graph while other nodes are still to be visited.
  detail::GraphPin pin(*graph);
  detail::DestroySubtree(*graph, m_node);
}

AnimationClip* PlayableHandle::GetClip() const {
  Node* node = detail::ResolveNode(*this);
  return node && node->kind == EPlayableKind::Clip ? node->clip.Get() : nullptr;
}

void PlayableHandle::SetClip(AnimationClip* clip) const {
  Node* node = detail::ResolveNode(*this);
  // Replaces only the clip reference; the node's time, speed and pause state carry over to the new
  // clip.
  if (node && node->kind == EPlayableKind::Clip) node->clip.Reset(clip);
}

bool PlayableHandle::GetApplyFootIK() const {
  Node* node = detail::ResolveNode(*this);
  // The field defaults to true on every node, so the kind test is what makes other kinds answer
  // false.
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
  // Every port has an additive flag and mask fields, whatever its node's kind; this test limits
  // access to layer mixers.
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
  // The cached per-bone weights were worked out for the former mask. Clearing the avatar and bone
  // count they are filed under keeps them from being taken as current, and it must happen both
  // when a mask is set and when it is removed.
  in.maskAvatar = nullptr;
  in.maskBoneCount = -1;
  if (!mask) {
    in.hasMask = false;
    in.mask.reset();
    return;
  }
  // The port owns its copy. Later calls reuse that object and overwrite its body parts and
  // transforms, so the caller's mask need not outlive this call.
  if (!in.mask) in.mask = std::make_unique<AvatarMask>(mask->GetName());
  in.mask->m_bodyParts = mask->m_bodyParts;
  in.mask->m_transforms = mask->m_transforms;
  in.hasMask = true;
}

PlayableBehaviour* PlayableHandle::GetBehaviour() const {
  Node* node = detail::ResolveNode(*this);
  // No kind test is needed, as a node without a behaviour holds null. The node keeps ownership, so
  // callers must not delete the result or hold it beyond the node's life.
  return node ? node->behaviour.get() : nullptr;
}

void* PlayableHandle::JobData(const std::type_info& type) const {
  Node* node = detail::ResolveNode(*this);
  // GetJobData casts this result with static_cast, so the requested type has to be checked by the
  // holder's Data, which is why type is passed along.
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
// Gives the controller state of a live controller node, else null. The pointer is borrowed from
// the node, so callers fetch it for each operation. Layer indices are not checked here but passed
// on to the runtime functions as given.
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
  // Playing a state is a cross-fade of zero seconds, so both entry points share one path in the
  // runtime.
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
  // The next state's info is all zero outside a cross-fade, so a nonzero name hash is the sign
  // that one is running.
  return rt && detail::ControllerStateInfo(*rt, layer, true).shortNameHash != 0;
}

}  // namespace engine
