/*
 * Runs animators and turns a graph's output into a moved character. A per-world stage calls
 * Evaluate on enabled animators, which advances the most recently bound valid graph; the graph's
 * result comes back through ApplyOutput. That applies root motion first, then writes the pose to
 * the bone transforms, then runs the IK handlers and writes the bones again if one responded.
 * Handlers may disable or destroy animators along the way, so the stage nulls entries during a run
 * and the passes check for life after calling out. A controller set on the animator gets a graph
 * of its own, ranked below graphs bound by others.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/animation/two_bone_ik.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace engine {

// ---- the world stage that runs animators ---------------------------------------------------------
//
// One per world, alive while the world has enabled animators: it listens on the world's "animators"
// (normal and unscaled-time animators) and "fixedAnimators" (physics-step animators) hooks, and
// evaluates each played, game-time graph once per step.
namespace {

struct AnimatorStage {
  World* world = nullptr;
  // Registration order, which is also evaluation order. Entries can be null during a run.
  std::vector<Handle<Animator>> animators;
  uint64_t normalListener = 0;
  uint64_t fixedListener = 0;
  // A graph that drives several animators must advance once per run, not once per animator.
  std::vector<PlayableGraph> evaluated;  // scratch, per run
  bool running = false;                  // inside RunStage: compaction waits for its end
};

void CompactStage(World* world);

// Shared by all worlds and keyed by address; no lock guards it.
std::unordered_map<World*, AnimatorStage>& Stages() {
  static std::unordered_map<World*, AnimatorStage> stages;
  return stages;
}

void RunStage(World* world, bool fixedStep, float deltaTime) {
  auto it = Stages().find(world);
  if (it == Stages().end()) return;
  // References into an unordered_map survive rehashing (other worlds' stages being added).
  AnimatorStage& stage = it->second;
  stage.evaluated.clear();
  stage.running = true;
  const float unscaled = world->GetTime().unscaledDeltaTime;
  // Index loop: an animator enabled by a callback joins from the next step; one disabled meanwhile
  // is nulled (not erased) so that no other animator is skipped.
  const size_t count = stage.animators.size();
  // Entries are reached by index because a callback may register an animator and make the vector
  // reallocate, which would break iterators.
  for (size_t i = 0; i < count && i < stage.animators.size(); ++i) {
    Animator* animator = stage.animators[i].Get();
    if (!animator || !animator->IsActiveAndEnabled()) continue;
    const bool physics = animator->GetUpdateMode() == EAnimatorUpdateMode::AnimatePhysics;
    // The two hooks split the animators between them: physics-mode ones run in the fixed step, the
    // rest in the normal step.
    if (physics != fixedStep) continue;
    PlayableGraph graph = animator->GetPlayableGraph();
    if (!graph.IsValid() || !graph.IsPlaying()) continue;
    const EGraphUpdateMode mode = graph.GetTimeUpdateMode();
    if (mode == EGraphUpdateMode::Manual) continue;
    // The first animator reached for a shared graph evaluates it, so that animator's speed and
    // update mode decide the time step for all of the graph's outputs.
    if (std::find(stage.evaluated.begin(), stage.evaluated.end(), graph) != stage.evaluated.end()) continue;
    stage.evaluated.push_back(graph);
    float dt = deltaTime;
    // Either the graph or the animator can ask for unscaled time. The fixed step ignores both and
    // keeps its own delta.
    if (!fixedStep &&
        (mode == EGraphUpdateMode::UnscaledGameTime || animator->GetUpdateMode() == EAnimatorUpdateMode::UnscaledTime))
      dt = unscaled;
    animator->Evaluate(dt);
  }
  // Cleared before compacting, since CompactStage returns at once while the flag is set. The call
  // may erase the stage, so the reference must not be used after it.
  stage.running = false;
  CompactStage(world);
}

// Removes dead entries; an empty stage drops its hooks so that a later world at the same address
// starts clean.
void CompactStage(World* world) {
  auto it = Stages().find(world);
  if (it == Stages().end()) return;
  AnimatorStage& stage = it->second;
  if (stage.running) return;
  auto& list = stage.animators;
  list.erase(std::remove_if(list.begin(), list.end(), [](const Handle<Animator>& h) { return h.IsNull(); }),
             list.end());
  if (!list.empty()) return;
  // The listener ids live in the map entry, so the hooks have to go before the entry is erased.
  world->Stages().animators.RemoveListener(stage.normalListener);
  world->Stages().fixedAnimators.RemoveListener(stage.fixedListener);
  Stages().erase(it);
}

// Adds an entry without looking for an existing one; the m_registered flag in OnEnable prevents
// duplicates.
void Register(Animator& animator) {
  World* world = animator.GetWorld();
  if (!world) return;
  auto& stages = Stages();
  auto [it, inserted] = stages.try_emplace(world);
  AnimatorStage& stage = it->second;
  // Hooks are added only with the world's first animator; a second pair would run the stage twice
  // per step. The lambdas capture the world and look the stage up again, because the stage itself
  // can be erased.
  if (inserted) {
    stage.world = world;
    stage.animators.reserve(16);
    stage.evaluated.reserve(16);
    stage.normalListener = world->Stages().animators.AddListener([world](float dt) { RunStage(world, false, dt); });
    stage.fixedListener = world->Stages().fixedAnimators.AddListener([world](float dt) { RunStage(world, true, dt); });
  }
  stage.animators.emplace_back(&animator);
}

// Resets the entry rather than erasing it, so the indices of a run in progress stay valid. Outside
// a run CompactStage erases it right away; during one, RunStage does so at its end.
void Unregister(Animator& animator) {
  World* world = animator.GetWorld();
  auto it = Stages().find(world);
  if (it == Stages().end()) return;
  for (auto& entry : it->second.animators)
    if (entry.Get() == &animator) entry.Reset();
  CompactStage(world);
}

// A zero-length or NaN quaternion fails the comparison and becomes the identity, so it can't
// spread through the pose.
glm::quat SafeNormalize(const glm::quat& q) {
  const float len = glm::length(q);
  return len > 1e-8f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

// ---- graph binding ------------------------------------------------------------------------------

namespace detail {

// Erasing first keeps each graph in the list once and makes the latest binding the last entry,
// which is where GetPlayableGraph starts looking.
void BindAnimatorOutput(Animator& animator, const PlayableGraph& graph) {
  auto& graphs = animator.m_boundGraphs;
  graphs.erase(std::remove(graphs.begin(), graphs.end(), graph), graphs.end());
  graphs.push_back(graph);
}

void UnbindAnimatorOutput(Animator& animator, const PlayableGraph& graph) {
  auto& graphs = animator.m_boundGraphs;
  graphs.erase(std::remove(graphs.begin(), graphs.end(), graph), graphs.end());
}

void ApplyGraphOutput(Animator& animator, const Pose& pose, const RootMotionDelta& root, float deltaTime) {
  animator.ApplyOutput(pose, root, deltaTime);
}

}  // namespace detail

// ---- lifecycle ------------------------------------------------------------------------------------

Animator::~Animator() { DestroyOwnGraph(); }

// Copies settings only. Graphs, cached bones and IK state stay with the source; with a controller
// set, the copy builds its own graph in OnEnable.
std::unique_ptr<Component> Animator::Clone() const {
  auto copy = std::make_unique<Animator>();
  copy->SetEnabled(GetEnabled());
  copy->m_avatar = m_avatar;
  copy->m_applyRootMotion = m_applyRootMotion;
  copy->m_updateMode = m_updateMode;
  copy->m_cullingMode = m_cullingMode;
  copy->m_speed = m_speed;
  copy->m_controller = m_controller;
  copy->m_ikPassWithoutController = m_ikPassWithoutController;
  return copy;
}

void Animator::OnEnable() {
  if (!m_registered) {
    Register(*this);
    m_registered = true;
  }
  // OnDisable leaves the graph alone, so after a disable and enable the controller carries on from
  // its old state; a new graph is built only when none is valid.
  if (m_controller && !m_ownGraph.IsValid()) BuildOwnGraph();
}

void Animator::OnDisable() {
  if (m_registered) {
    Unregister(*this);
    m_registered = false;
  }
}

void Animator::OnDestroy() {
  DestroyOwnGraph();
  // Outputs of other graphs keep a weak handle to us and read null from now on.
  m_boundGraphs.clear();
}

// Dropping the cache makes the next bone access look the transforms up again, even when the same
// avatar is set twice.
void Animator::SetAvatar(const Avatar* avatar) {
  m_avatar = avatar;
  m_bonesAvatar = nullptr;
  m_bones.clear();
}

// NaN and infinity leave the old speed in place; zero and negative values are accepted.
void Animator::SetSpeed(float speed) {
  if (std::isfinite(speed)) m_speed = speed;
}

void Animator::SetController(AnimatorController* controller) {
  // Setting the same controller again must not restart its states, as rebuilding the graph would.
  if (m_controller.Get() == controller) return;
  DestroyOwnGraph();
  m_controller.Reset(controller);
  // An inactive or unattached animator waits: OnEnable builds the graph later.
  if (controller && GetGameObject() && IsActiveAndEnabled()) BuildOwnGraph();
}

void Animator::BuildOwnGraph() {
  AnimatorController* controller = m_controller.Get();
  if (!controller) return;
  m_ownGraph = PlayableGraph::Create(GetGameObject() ? GetGameObject()->GetName() : std::string("Animator"));
  m_ownGraph.SetTimeUpdateMode(EGraphUpdateMode::GameTime);
  m_ownControllerNode = m_ownGraph.CreateAnimatorController(controller);
  PlayableOutput output = m_ownGraph.CreateAnimationOutput("Animation", this);
  output.SetSourcePlayable(m_ownControllerNode);
  // The own graph sits below any graph bound earlier by others: move it to the front.
  auto& graphs = m_boundGraphs;
  // GetPlayableGraph searches from the back, so at the front this graph is chosen only when no
  // other bound graph is valid.
  graphs.erase(std::remove(graphs.begin(), graphs.end(), m_ownGraph), graphs.end());
  graphs.insert(graphs.begin(), m_ownGraph);
  m_ownGraph.Play();
}

// Can be called repeatedly, as OnDestroy and the destructor may both do. The handles are reset so
// that OnEnable and FindControllerNode no longer see the old graph.
void Animator::DestroyOwnGraph() {
  if (m_ownGraph.IsValid()) m_ownGraph.Destroy();
  m_ownGraph = PlayableGraph();
  m_ownControllerNode = PlayableHandle();
}

// The last bound valid graph wins. With the own graph, A and B bound in that order, B drives; once
// B is destroyed A takes over, then the own graph. Dead entries are skipped, not removed.
PlayableGraph Animator::GetPlayableGraph() const {
  for (auto it = m_boundGraphs.rbegin(); it != m_boundGraphs.rend(); ++it)
    if (it->IsValid()) return *it;
  return {};
}

void Animator::Evaluate(float deltaTime) {
  PlayableGraph graph = GetPlayableGraph();
  if (!graph.IsValid()) return;
  // The graph advances by deltaTime * speed (by deltaTime alone when its creator applies speed
  // itself); velocities and the IK pass's frame time use deltaTime.
  const float previous = m_frameDeltaTime;
  // Tells ApplyOutput the unscaled frame time while the graph runs. With deltaTime 0.02 and speed
  // 2 the graph advances 0.04 s, but the root delta is divided by 0.02, so the reported velocity
  // doubles as the character's real speed does.
  m_frameDeltaTime = std::isfinite(deltaTime) ? deltaTime : 0.0f;
  graph.Evaluate(graph.GetFollowsAnimatorSpeed() ? deltaTime * m_speed : deltaTime);
  // Restored rather than cleared, so an Evaluate nested inside a handler leaves the outer call's
  // frame time intact.
  m_frameDeltaTime = previous;
}

// ---- controller ---------------------------------------------------------------------------------

PlayableHandle Animator::FindControllerNode() const {
  // Searches again on every call, so the result follows whichever graph drives the animator at
  // that moment.
  const PlayableGraph graph = GetPlayableGraph();
  if (!graph.IsValid()) return {};
  if (graph == m_ownGraph) return m_ownControllerNode;
  // Depth-first from the sources of the outputs that drive this animator.
  PlayableHandle stack[64];
  for (int o = 0; o < graph.GetOutputCount(); ++o) {
    const PlayableOutput output = graph.GetOutput(o);
    if (output.GetTarget() != this) continue;
    int top = 0;
    stack[top++] = output.GetSourcePlayable();
    while (top > 0) {
      const PlayableHandle node = stack[--top];
      if (!node.IsValid()) continue;
      if (node.GetKind() == EPlayableKind::AnimatorController) return node;
      // Pushed last to first so that input 0 is popped first: for inputs 0 and 1 the stack gets 1,
      // then 0. Inputs that find the 64-entry stack full are not visited.
      for (int i = node.GetInputCount() - 1; i >= 0 && top < 64; --i) stack[top++] = node.GetInput(i);
    }
  }
  return {};
}

// These forwarders do not test for a missing controller node; the default handle from
// FindControllerNode answers the call itself.
int Animator::GetLayerCount() const { return FindControllerNode().GetLayerCount(); }
float Animator::GetLayerWeight(int layer) const { return FindControllerNode().GetLayerWeight(layer); }
void Animator::SetLayerWeight(int layer, float weight) { FindControllerNode().SetLayerWeight(layer, weight); }
bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  return Play(engine::StringToHash(stateName), layer, normalizedTime);
}
bool Animator::Play(int stateHash, int layer, float normalizedTime) {
  return FindControllerNode().PlayState(stateHash, layer, normalizedTime);
}
bool Animator::CrossFade(std::string_view stateName, float durationSeconds, int layer, float normalizedTime) {
  return CrossFade(engine::StringToHash(stateName), durationSeconds, layer, normalizedTime);
}
bool Animator::CrossFade(int stateHash, float durationSeconds, int layer, float normalizedTime) {
  return FindControllerNode().CrossFade(stateHash, durationSeconds, layer, normalizedTime);
}
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  return FindControllerNode().GetCurrentStateInfo(layer);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  return FindControllerNode().GetNextStateInfo(layer);
}
bool Animator::IsInTransition(int layer) const { return FindControllerNode().IsInTransition(layer); }

// ---- bones -----------------------------------------------------------------------------------------

namespace {
// Tests a child, then its whole subtree, before the next sibling; the root is not tested. With
// duplicate names the first in that order wins, so A/Hand beats a Hand that follows A.
Transform* FindByName(Transform& under, const std::string& name) {
  for (int i = 0; i < under.ChildCount(); ++i) {
    Transform* child = under.GetChild(i);
    if (child->GetGameObject().GetName() == name) return child;
    if (Transform* found = FindByName(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

void Animator::RebindBones() {
  m_bones.clear();
  m_bonesAvatar = m_avatar;
  // Kept so that EnsureBones notices a skeleton that gained or lost bones under the same avatar.
  m_bonesCount = m_avatar ? m_avatar->GetSkeleton().BoneCount() : -1;
  Transform* self = GetTransform();
  if (!m_avatar || !self) return;
  const Skeleton& skeleton = m_avatar->GetSkeleton();
  m_bones.resize(static_cast<size_t>(skeleton.BoneCount()));
  for (int i = 0; i < skeleton.BoneCount(); ++i) {
    // The exact path comes first and the name search is the fallback for a hierarchy laid out
    // differently. A bone found by neither stays as a null entry, so that positions in m_bones
    // keep matching skeleton indices.
    Transform* bone = self->Find(skeleton.GetPath(i));
    if (!bone) bone = FindByName(*self, skeleton.GetBone(i).name);
    m_bones[static_cast<size_t>(i)].Reset(bone);
  }
}

void Animator::EnsureBones() {
  if (m_bonesAvatar != m_avatar || !m_avatar || m_bonesCount != m_avatar->GetSkeleton().BoneCount()) RebindBones();
}

// A const accessor that may fill the bone cache on first use, hence the cast. Negative indices,
// such as that of an unmapped bone, give null, and so does an animator without an avatar.
Transform* Animator::GetBoneTransformByIndex(int skeletonBone) const {
  if (m_bonesAvatar != m_avatar) const_cast<Animator*>(this)->RebindBones();
  if (skeletonBone < 0 || static_cast<size_t>(skeletonBone) >= m_bones.size()) return nullptr;
  return m_bones[static_cast<size_t>(skeletonBone)].Get();
}

// Positions in m_bones are skeleton indices, so the position found is the handle's bone. A
// transform that is no bone gives an unbound handle. The index means nothing for another skeleton,
// so bind again after changing the avatar.
TransformStreamHandle Animator::BindStreamTransform(const Transform& transform) const {
  const_cast<Animator*>(this)->EnsureBones();
  for (size_t i = 0; i < m_bones.size(); ++i)
    if (m_bones[i].Get() == &transform) return TransformStreamHandle{static_cast<int>(i)};
  return {};
}

TransformSceneHandle Animator::BindSceneTransform(Transform& transform) const {
  TransformSceneHandle handle;
  handle.transform.Reset(&transform);
  return handle;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (!m_avatar) return nullptr;
  return GetBoneTransformByIndex(m_avatar->GetBoneIndex(bone));
}

void Animator::WriteBones() {
  EnsureBones();
  // The pose and the avatar's skeleton may differ in size; only indices present in both are
  // written.
  const size_t count = std::min(m_bones.size(), m_pose.local.size());
  for (size_t i = 0; i < count; ++i) {
    Transform* bone = m_bones[i].Get();
    if (!bone) continue;
    const BoneTransform& local = m_pose.local[i];
    bone->SetLocalPositionAndRotation(local.position, local.rotation);
    bone->SetLocalScale(local.scale);
  }
}

// ---- the passes ------------------------------------------------------------------------------------

void Animator::ApplyOutput(const Pose& pose, const RootMotionDelta& root, float deltaTime) {
  // Without an avatar nothing is applied, root motion included.
  if (!m_avatar || !GetGameObject()) return;
  // A graph evaluated directly (not through Evaluate) advanced by the frame time itself.
  const float frameDelta = m_frameDeltaTime >= 0.0f ? m_frameDeltaTime : deltaTime;
  m_lastDeltaTime = frameDelta;
  // The animator works on its own copy, because the IK pass edits m_pose and must not alter the
  // graph's buffer.
  m_pose.local.resize(pose.local.size());
  std::copy(pose.local.begin(), pose.local.end(), m_pose.local.begin());
  // The character moves before the IK pass, so that world-space goals start from where it stands
  // this frame.
  RootMotionPass(root, frameDelta);
  // OnAnimatorMove may have destroyed this animator (or its object) at once; the world keeps the
  // memory until the handlers have returned.
  if (!IsAlive() || IsBeingDestroyed() || !GetGameObject()) return;
  // The bones show this frame's animated pose before the IK pass: handlers read bone transforms
  // there (e.g. "offset x current local rotation"), and last frame's IK result would accumulate.
  WriteBones();
  if (IKPass()) WriteBones();
}

void Animator::RootMotionPass(const RootMotionDelta& root, float deltaTime) {
  Transform& self = *GetTransform();
  const glm::vec3 position = self.GetPosition();
  const glm::quat rotation = self.GetRotation();
  // The delta arrives in character space. Facing +x, a forward step of (0, 0, 0.1) becomes (0.1,
  // 0, 0) in the world.
  m_deltaPosition = rotation * root.position;
  m_deltaRotation = SafeNormalize(root.rotation);
  m_rootPosition = position + m_deltaPosition;
  // Multiplied on the right because the turn is relative to the character's own frame, not to the
  // world axes.
  m_rootRotation = SafeNormalize(rotation * m_deltaRotation);
  // With no time elapsed the deltas still apply, but velocities are zero instead of a division by
  // zero.
  if (deltaTime > 0.0f) {
    m_velocity = m_deltaPosition / deltaTime;
    const glm::quat d = m_deltaRotation.w < 0.0f ? -m_deltaRotation : m_deltaRotation;
    // Rounding can push w slightly past 1, where acos returns NaN; hence the clamp. With w made
    // non-negative the angle is at most pi.
    const float angle = 2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f));
    const glm::vec3 axis(d.x, d.y, d.z);
    const float s = glm::length(axis);
    m_angularVelocity = s > 1e-8f ? rotation * (axis / s) * (angle / deltaTime) : glm::vec3(0.0f);
  } else {
    m_velocity = glm::vec3(0.0f);
    m_angularVelocity = glm::vec3(0.0f);
  }
  // A component that handles OnAnimatorMove owns the move: the engine then moves nothing.
  const bool handled = GetGameObject()->SendAnimatorMove();
  if (!handled && m_applyRootMotion) self.SetPositionAndRotation(m_rootPosition, m_rootRotation);
}

namespace {
// The order is shared: GoalIndex turns the enum value into the same index, and SolveIK numbers its
// limbs 0 to 3 in this order.
constexpr HumanBodyBones kGoalBones[4] = {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot, HumanBodyBones::LeftHand,
                                          HumanBodyBones::RightHand};
// The middle joint of the limb at the same index: knees for the feet, elbows for the hands.
constexpr HumanBodyBones kHintBones[4] = {HumanBodyBones::LeftLowerLeg, HumanBodyBones::RightLowerLeg,
                                          HumanBodyBones::LeftLowerArm, HumanBodyBones::RightLowerArm};
}  // namespace

// Runs before the handlers, so a goal they leave alone already sits on the animated bone. Needs an
// avatar.
void Animator::ResetIKToAnimatedPose() {
  const Skeleton& skeleton = m_avatar->GetSkeleton();
  ComputeModelSpace(skeleton, m_pose, m_model);
  const Transform& self = *GetTransform();
  const glm::vec3 position = self.GetPosition();
  const glm::quat rotation = self.GetRotation();
  auto world = [&](int bone, glm::vec3& p, glm::quat& q) {
    // A goal whose bone is not mapped falls back to the character's own transform.
    if (bone < 0 || static_cast<size_t>(bone) >= m_model.size()) {
      p = position;
      q = rotation;
      return;
    }
    // Through the transform (scale included), so that goals match the bones' world positions.
    p = self.TransformPoint(m_model[static_cast<size_t>(bone)].position);
    q = SafeNormalize(rotation * m_model[static_cast<size_t>(bone)].rotation);
  };
  for (int i = 0; i < 4; ++i) {
    Goal& goal = m_goals[static_cast<size_t>(i)];
    world(m_avatar->GetBoneIndex(kGoalBones[i]), goal.position, goal.rotation);
    // Weights do not carry over: a handler has to set them again in every pass.
    goal.positionWeight = goal.rotationWeight = 0.0f;
    Hint& hint = m_hints[static_cast<size_t>(i)];
    glm::quat unused;
    world(m_avatar->GetBoneIndex(kHintBones[i]), hint.position, unused);
    hint.weight = 0.0f;
  }
  world(m_avatar->GetBoneIndex(HumanBodyBones::Hips), m_bodyPosition, m_bodyRotation);
  // Snapshots taken before any handler runs; SolveIK compares the body with its snapshot to see
  // whether it was moved.
  m_animatedGoals = m_goals;
  m_animatedHints = m_hints;
  m_animatedBodyPosition = m_bodyPosition;
  m_animatedBodyRotation = m_bodyRotation;
  m_boneRotationOverrides.clear();
}

bool Animator::IKPass() {
  if (!IsHuman()) return false;
  // The layers are those of the controller the played graph's controller node runs.
  const AnimatorController* controller = nullptr;
  int layers = 0;
  if (const detail::Node* node = detail::ResolveNode(FindControllerNode()); node && node->controller) {
    controller = node->controller->controller.Get();
    // The asset and the running node can hold different layer counts; the smaller one keeps the
    // layer index valid for both.
    if (controller) layers = std::min(controller->GetLayerCount(), static_cast<int>(node->controller->layers.size()));
  }
  m_inIKPass = true;
  ResetIKToAnimatedPose();
  bool handled = false;
  if (controller && layers > 0) {
    // Each handler may destroy the animator, so life is checked before every layer. The send
    // stands left of the || so that it still happens after an earlier layer was handled.
    for (int layer = 0; layer < layers && IsAlive() && !IsBeingDestroyed(); ++layer)
      if (controller->GetLayer(layer)->ikPass) handled = GetGameObject()->SendAnimatorIK(layer) || handled;
  } else if (m_ikPassWithoutController) {
    handled = GetGameObject()->SendAnimatorIK(0);
  }
  m_inIKPass = false;
  // Reports false even if a handler responded, which keeps ApplyOutput from writing bones of a
  // dead animator.
  if (!IsAlive() || IsBeingDestroyed()) return false;
  if (handled) SolveIK();
  return handled;
}

void Animator::SolveIK() {
  // The order matters: the limbs hang from the hips, so the body is placed first and the limbs
  // reach their goals from there.
  const Skeleton& skeleton = m_avatar->GetSkeleton();
  const Transform& self = *GetTransform();
  const glm::quat rotation = self.GetRotation();
  const glm::quat invRotation = glm::conjugate(rotation);

  // Body: the hips take the body's world pose.
  const int hips = m_avatar->GetBoneIndex(HumanBodyBones::Hips);
  // Exact comparison works because both values were copied from the same result. An untouched body
  // skips the conversion to model space and back, and the rounding it would bring.
  if (hips >= 0 && (m_bodyPosition != m_animatedBodyPosition || m_bodyRotation != m_animatedBodyRotation)) {
    const glm::vec3 modelPos = self.InverseTransformPoint(m_bodyPosition);
    const glm::quat modelRot = SafeNormalize(invRotation * m_bodyRotation);
    const int parent = skeleton.GetBone(hips).parent;
    BoneTransform& local = m_pose.local[static_cast<size_t>(hips)];
    if (parent >= 0) {
      const BoneTransform& p = m_model[static_cast<size_t>(parent)];
      const glm::quat invP = glm::conjugate(p.rotation);
      // Undoes the parent's translation, rotation and scale in turn. With the parent at (0, 1, 0),
      // unrotated and scaled by 2, a model position of (0, 2, 0) becomes (0, 0.5, 0).
      local.position = (invP * (modelPos - p.position)) / p.scale;
      local.rotation = SafeNormalize(invP * modelRot);
    } else {
      local.position = modelPos;
      local.rotation = modelRot;
    }
    // SolveLimb reads joint positions from m_model, which is stale once the hips have moved.
    ComputeModelSpace(skeleton, m_pose, m_model);
  }

  // The bend direction handed to the solver as a fallback: +z for knees, -z for elbows, in model
  // space.
  const glm::vec3 forward(0.0f, 0.0f, 1.0f);
  SolveLimb(0, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot, 0, forward);
  SolveLimb(1, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot, 1, forward);
  SolveLimb(2, HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand, 2, -forward);
  SolveLimb(3, HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand, 3, -forward);

  // Applied last, so an explicit bone rotation replaces what the limb solver wrote. m_model is not
  // refreshed, since WriteBones reads only m_pose.
  for (const auto& [bone, localRotation] : m_boneRotationOverrides)
    if (bone >= 0 && static_cast<size_t>(bone) < m_pose.local.size())
      m_pose.local[static_cast<size_t>(bone)].rotation = SafeNormalize(localRotation);
}

void Animator::SolveLimb(int goalIndex, HumanBodyBones upperBone, HumanBodyBones lowerBone, HumanBodyBones endBone,
                         int hintIndex, const glm::vec3& fallbackBendModel) {
  const Goal& goal = m_goals[static_cast<size_t>(goalIndex)];
  const float posW = std::clamp(goal.positionWeight, 0.0f, 1.0f);
  const float rotW = std::clamp(goal.rotationWeight, 0.0f, 1.0f);
  // With both weights at zero the animated limb stays exactly as it was.
  if (!(posW > 0.0f) && !(rotW > 0.0f)) return;
  const int a = m_avatar->GetBoneIndex(upperBone);
  const int b = m_avatar->GetBoneIndex(lowerBone);
  const int c = m_avatar->GetBoneIndex(endBone);
  // A limb with an unmapped joint is skipped whole.
  if (a < 0 || b < 0 || c < 0) return;
  const Skeleton& skeleton = m_avatar->GetSkeleton();
  const Transform& self = *GetTransform();
  const glm::quat rotation = self.GetRotation();
  const glm::quat invRotation = glm::conjugate(rotation);
  auto model = [&](int i) -> BoneTransform& { return m_model[static_cast<size_t>(i)]; };
  // Turns a model-space rotation into the bone's local one, using the parent's entry in m_model.
  // It writes only m_pose, so ComputeModelSpace has to run before m_model is read again.
  auto setGlobalRotation = [&](int bone, const glm::quat& global) {
    const int parent = skeleton.GetBone(bone).parent;
    const glm::quat parentRot = parent >= 0 ? model(parent).rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    m_pose.local[static_cast<size_t>(bone)].rotation = SafeNormalize(glm::conjugate(parentRot) * global);
  };
  // Taken before the limb turns, because those turns would carry the foot or hand along.
  const glm::quat endGlobal = model(c).rotation;

  if (posW > 0.0f) {
    const glm::vec3 goalModel = self.InverseTransformPoint(goal.position);
    // The weight blends the target position, not the joint angles: a foot at height 0 with its
    // goal at 0.4 and weight 0.25 aims for 0.1.
    const glm::vec3 target = glm::mix(model(c).position, goalModel, posW);
    const Hint& hint = m_hints[static_cast<size_t>(hintIndex)];
    const glm::vec3 hintModel = self.InverseTransformPoint(hint.position);
    const TwoBoneIKResult ik = SolveTwoBoneIK(model(a).position, model(b).position, model(c).position, target,
                                              hintModel, hint.weight, fallbackBendModel);
    if (ik.solved) {
      // The upper joint goes first and m_model is refreshed, so that midDelta is applied to the
      // lower joint's rotation after the upper one has carried it along.
      setGlobalRotation(a, ik.rootDelta * model(a).rotation);
      ComputeModelSpace(skeleton, m_pose, m_model);
      setGlobalRotation(b, ik.midDelta * model(b).rotation);
      ComputeModelSpace(skeleton, m_pose, m_model);
    }
  }
  // The end keeps the rotation it had before the limb moved, or turns toward the goal by weight.
  const glm::quat goalModelRot = SafeNormalize(invRotation * goal.rotation);
  glm::quat desired = endGlobal;
  // Of the two quaternions for the goal rotation, the one on the same side as endGlobal gives the
  // shorter turn.
  if (rotW > 0.0f)
    desired = glm::slerp(endGlobal, glm::dot(endGlobal, goalModelRot) < 0.0f ? -goalModelRot : goalModelRot, rotW);
  if (posW > 0.0f || rotW > 0.0f) {
    setGlobalRotation(c, desired);
    ComputeModelSpace(skeleton, m_pose, m_model);
  }
}

// ---- IK accessors ------------------------------------------------------------------------------------

namespace {
// An out-of-range enum value lands on the last slot instead of outside the array.
size_t GoalIndex(AvatarIKGoal goal) { return std::min<size_t>(static_cast<size_t>(goal), 3); }
size_t HintIndex(AvatarIKHint hint) { return std::min<size_t>(static_cast<size_t>(hint), 3); }
// NaN and infinity count as no influence, so a bad weight switches the effect off.
float Weight01(float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f; }
}  // namespace

glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].position; }
// Meant for use inside an IK handler: a goal set earlier is overwritten when the pass resets to
// the animated pose.
void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) {
  m_goals[GoalIndex(goal)].position = position;
}
glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].rotation; }
void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) {
  m_goals[GoalIndex(goal)].rotation = SafeNormalize(rotation);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].positionWeight; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  m_goals[GoalIndex(goal)].positionWeight = Weight01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return m_goals[GoalIndex(goal)].rotationWeight; }
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  m_goals[GoalIndex(goal)].rotationWeight = Weight01(weight);
}
glm::vec3 Animator::GetIKHintPosition(AvatarIKHint hint) const { return m_hints[HintIndex(hint)].position; }
void Animator::SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position) {
  m_hints[HintIndex(hint)].position = position;
}
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const { return m_hints[HintIndex(hint)].weight; }
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
  m_hints[HintIndex(hint)].weight = Weight01(weight);
}

// Holds at most one entry per bone, the latest call winning. The rotation is stored as given and
// normalised when SolveIK applies it, and the next pass starts with the list empty, so handlers
// repeat the call each frame.
void Animator::SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& localRotation) {
  if (!m_avatar) return;
  const int index = m_avatar->GetBoneIndex(bone);
  if (index < 0) return;
  for (auto& entry : m_boneRotationOverrides)
    if (entry.first == index) {
      entry.second = localRotation;
      return;
    }
  m_boneRotationOverrides.emplace_back(index, localRotation);
}

void RegisterAnimationComponents() { ComponentRegistry::Register<Animator>("Animator"); }

}  // namespace engine
