#pragma once
// Graph storage shared by the graph, the animator-controller runtime and the animator. Not part of
// the public API: include only from engine/animation/*.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/avatar_mask.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/pose.h"

namespace engine {

namespace detail {

inline constexpr uint32_t kNoNode = 0xffffffffu;

struct ControllerRuntime;

struct InputPort {
  uint32_t node = kNoNode;
  float weight = 0.0f;
  bool additive = false;
  bool hasMask = false;
  std::unique_ptr<AvatarMask> mask;  // copy taken when set
  std::vector<float> maskWeights;    // per bone, for maskAvatar
  const Avatar* maskAvatar = nullptr;
  int maskBoneCount = -1;
};

struct Node {
  uint32_t generation = 1;
  bool alive = false;
  EPlayableKind kind = EPlayableKind::None;
  std::vector<InputPort> inputs;
  uint32_t output = kNoNode;  // consumer node
  int outputPort = -1;
  uint32_t internalOwner = kNoNode;  // a controller node that owns this helper node
  bool destroying = false;           // in OnPlayableDestroy: destroying the node again meanwhile does nothing

  double time = 0.0;
  double sweepStart = 0.0;  // where the next evaluation's root-motion sweep starts
  double sweepFrom = 0.0;   // the current evaluation's sweep start
  double speed = 1.0;
  bool paused = false;
  bool everEvaluated = false;
  bool seek = false;
  EPlayableTraversalMode traversal = EPlayableTraversalMode::Mix;

  Handle<AnimationClip> clip;
  bool applyFootIK = true;
  ClipBinding binding;
  const Skeleton* bindingSkeleton = nullptr;
  const AnimationClip* bindingClip = nullptr;
  int bindingBoneCount = -1;

  bool normalize = false;
  std::unique_ptr<PlayableBehaviour> behaviour;
  std::unique_ptr<IJobHolder> job;
  bool processInputs = true;
  std::unique_ptr<ControllerRuntime> controller;

  uint64_t preparedFrame = 0;
  uint64_t evaluatedFrame = 0;
  const Skeleton* evaluatedSkeleton = nullptr;
  float localDelta = 0.0f;
  Pose pose;
  RootMotionDelta root;
  std::vector<AnimationStream> inputStreams;
  std::vector<float> inputStreamWeights;
};

struct OutputSlot {
  bool alive = false;
  std::string name;
  uint32_t source = kNoNode;
  uint32_t sourceGeneration = 0;
  Handle<Animator> target;
  const Avatar* avatar = nullptr;
  float weight = 1.0f;
  bool hasResult = false;
  Pose pose;
  RootMotionDelta root;
};

struct GraphImpl {
  std::string name;
  EGraphUpdateMode mode = EGraphUpdateMode::GameTime;
  bool followsAnimatorSpeed = true;
  bool playing = false;
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<uint32_t> freeNodes;
  std::vector<OutputSlot> outputs;
  uint64_t frameId = 0;
  int liveNodes = 0;
  uint32_t slot = 0;
  uint32_t generation = 0;
  int evaluating = 0;      // Evaluate() calls in progress
  int pins = 0;            // GraphPin scopes open (graph operations that are calling user code)
  bool destroyed = false;  // destroyed while pinned: freed when the last pin is released
  // Behaviours of nodes freed while pinned (one of their own callbacks may still be running):
  // deleted when the last pin is released.
  std::vector<std::unique_ptr<PlayableBehaviour>> retiredBehaviours;
};

// ---- the process-wide graph table (playable_registry.cpp) ----

// The live graph in slot graph - 1 if its generation matches, else null.
GraphImpl* ResolveGraph(uint32_t graph, uint32_t generation);
// The live node a handle names (same graph generation and node generation), else null.
Node* ResolveNode(const PlayableHandle& handle, GraphImpl** graphOut = nullptr);
// A new empty graph in a free slot (a freed slot comes back with a newer generation).
GraphImpl& RegisterGraph(std::string name);
// Frees the graph's slot, so every handle to it reads invalid at once. Its storage is deleted now, or,
// when pinned, kept until the last pin is released.
void UnregisterGraph(GraphImpl& graph);

// Held by every graph operation that calls user code (behaviour callbacks, animator callbacks, jobs)
// so that the callee may destroy the graph: the storage the operation is walking stays readable
// until the outermost pin ends. After each call out, the operation checks graph.destroyed and unwinds.
class GraphPin {
 public:
  explicit GraphPin(GraphImpl& graph) : m_graph(graph) { ++m_graph.pins; }
  ~GraphPin();
  GraphPin(const GraphPin&) = delete;
  GraphPin& operator=(const GraphPin&) = delete;

 private:
  GraphImpl& m_graph;
};

// ---- structure (playable_structure.cpp) ----

// The live node at index, or null (kNoNode, out of range or freed).
Node* NodeAt(GraphImpl& graph, uint32_t index);
// As above, and only while the slot still holds the same node (not freed and reused meanwhile).
Node* NodeAt(GraphImpl& graph, uint32_t index, uint32_t generation);
// A fresh node of `kind` with inputCount empty ports, taken from the free list first.
uint32_t AllocateNode(GraphImpl& graph, EPlayableKind kind, int inputCount);
// Whether feeding source into destination would close a cycle.
bool WouldCycle(GraphImpl& graph, uint32_t source, uint32_t destination);
// Empties the port (its weight stays) and detaches the node that fed it.
void DisconnectPort(GraphImpl& graph, Node& node, size_t port);
// Calls OnPlayableDestroy, frees a controller's helper nodes, detaches the node from its consumer,
// inputs and outputs, then returns the slot to the free list with a new generation. Pin the graph:
// the callback may destroy it.
void FreeNode(GraphImpl& graph, uint32_t index);
// The inputs' subtrees depth first, then the node; each node once. Pin the graph.
void DestroySubtree(GraphImpl& graph, uint32_t index);

// Implemented by the animator-controller runtime (animator_controller.cpp).
std::unique_ptr<ControllerRuntime> CreateControllerRuntime(const PlayableGraph& graph, AnimatorController* controller);
void PrepareController(ControllerRuntime& runtime, float deltaTime);
float ControllerLayerWeight(const ControllerRuntime& runtime, int layer);
void SetControllerLayerWeight(ControllerRuntime& runtime, int layer, float weight);
bool ControllerCrossFade(ControllerRuntime& runtime, int stateHash, float duration, int layer, float normalizedTime);
AnimatorStateInfo ControllerStateInfo(const ControllerRuntime& runtime, int layer, bool next);

// Implemented by the animator (animator.cpp).
void BindAnimatorOutput(Animator& animator, const PlayableGraph& graph);
void UnbindAnimatorOutput(Animator& animator, const PlayableGraph& graph);
void ApplyGraphOutput(Animator& animator, const Pose& pose, const RootMotionDelta& root, float deltaTime);

// Helper nodes and state of one animator-controller node. Each controller layer is a 2-input mixer
// (the current and the next state's clip nodes, which swap roles at the end of a cross-fade) on one
// input of a helper layer mixer.
struct ControllerLayerRuntime {
  PlayableHandle mixer;
  PlayableHandle clips[2];
  int currentSlot = 0;        // which of clips[] plays the current state
  int current = -1;           // state index, -1 when the layer has no state
  int next = -1;              // state index during a cross-fade, else -1
  float fadeDuration = 0.0f;  // seconds
  float fadeElapsed = 0.0f;   // seconds
  float weight = 1.0f;
};
struct ControllerRuntime {
  std::vector<uint32_t> owned;  // helper nodes, freed with the controller node
  uint32_t root = kNoNode;      // the helper layer mixer whose pose is the controller's
  std::vector<ControllerLayerRuntime> layers;
  Handle<AnimatorController> controller;
  PlayableHandle layerMixer;
};

}  // namespace detail

// Grants the graph's helpers access to handle internals.
struct PlayableAccess {
  static detail::Node* Resolve(const PlayableHandle& handle, detail::GraphImpl** graphOut);
  static PlayableOutput MakeOutput(detail::GraphImpl& graph, int index);
  static PlayableHandle MakeHandle(const detail::GraphImpl& graph, uint32_t node);
  static PlayableGraph MakeGraph(const detail::GraphImpl& graph);
  static uint32_t NodeIndex(const PlayableHandle& handle) { return handle.m_node; }
  static void BindStream(AnimationStream& stream, const Skeleton* skeleton, Pose* pose, RootMotionDelta* root,
                         float deltaTime, const Transform* character, const AnimationStream* inputs,
                         const float* weights, int inputCount);
};

}  // namespace engine
