#pragma once
// The Animator component: plays an animation graph on a character (a game object whose descendants
// are the skeleton's bones), then runs the root-motion pass, the IK pass and writes the bones.
//
// Per evaluation (World stage "animators", or each fixed step in AnimatePhysics mode, or Evaluate()):
//   1. the graph is evaluated (script nodes' PrepareFrame first, on this thread);
//   2. root-motion pass: deltaPosition / deltaRotation / rootRotation / velocity are set; when any
//      component on this object overrides OnAnimatorMove it is called and the animator moves nothing,
//      otherwise with apply-root-motion on the animator moves its own transform by the delta;
//   3. IK pass (humanoid avatars): goals, hints and the body are reset to this frame's animated pose,
//      OnAnimatorIK(layer) runs for each IK layer, then the solve (body, two-bone IK of legs and arms
//      toward goals by weight bending toward hints, then SetBoneLocalRotation overrides);
//   4. bones are written to the bone transforms (before the graph's Evaluate returns).
// Without apply-root-motion the root track is simply not applied: the character animates in place.
// Culling modes are kept for callers; with no renderers every animator counts as visible.

#include <array>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animator_controller.h"
#include "engine/animation/animator_state_info.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/pose.h"
#include "engine/core/component.h"

namespace engine {

class Animator;
namespace detail {
void BindAnimatorOutput(Animator& animator, const PlayableGraph& graph);
void UnbindAnimatorOutput(Animator& animator, const PlayableGraph& graph);
void ApplyGraphOutput(Animator& animator, const Pose& pose, const RootMotionDelta& root, float deltaTime);
}  // namespace detail

enum class EAnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };
enum class EAnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

class Animator : public Component {
 public:
  Animator() = default;
  ~Animator() override;
  std::unique_ptr<Component> Clone() const override;

  static int StringToHash(std::string_view name) { return engine::StringToHash(name); }

  // --- set-up -----------------------------------------------------------------------------------
  // Not owned; must outlive the animator. Changing it re-binds the bones.
  void SetAvatar(const Avatar* avatar);
  const Avatar* GetAvatar() const { return m_avatar; }
  bool IsHuman() const { return m_avatar && m_avatar->IsHuman(); }
  bool GetApplyRootMotion() const { return m_applyRootMotion; }
  void SetApplyRootMotion(bool on) { m_applyRootMotion = on; }
  EAnimatorUpdateMode GetUpdateMode() const { return m_updateMode; }
  void SetUpdateMode(EAnimatorUpdateMode mode) { m_updateMode = mode; }
  EAnimatorCullingMode GetCullingMode() const { return m_cullingMode; }
  void SetCullingMode(EAnimatorCullingMode mode) { m_cullingMode = mode; }
  // Multiplies the step of the graph this animator evaluates: its own controller graph, and any graph
  // bound to it that follows the animator's speed (PlayableGraph::SetFollowsAnimatorSpeed).
  float GetSpeed() const { return m_speed; }
  void SetSpeed(float speed);
  // Not owned. The animator builds its own graph "<object name>" (controller node -> output
  // "Animation") for it; a graph bound to this animator through an output takes precedence.
  void SetController(AnimatorController* controller);
  AnimatorController* GetController() const { return m_controller.Get(); }
  bool HasController() const { return m_controller.Get() != nullptr; }
  // Without a controller, the IK pass calls OnAnimatorIK(0) when this is on (default on).
  void SetIKPassWithoutController(bool on) { m_ikPassWithoutController = on; }

  // The graph this animator plays: the latest graph with an output bound to it, else its own.
  PlayableGraph GetPlayableGraph() const;
  // Evaluates the played graph now by deltaTime * speed, or by deltaTime for a graph that does not
  // follow the animator's speed (as the world stage does each frame).
  // deltaTime stays the frame time of the evaluation (velocity, GetDeltaTime).
  void Evaluate(float deltaTime);

  // --- controller (the first animator-controller node of the played graph) ----------------------
  int GetLayerCount() const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  bool Play(int stateHash, int layer = 0, float normalizedTime = 0.0f);
  bool CrossFade(std::string_view stateName, float durationSeconds, int layer = 0, float normalizedTime = 0.0f);
  bool CrossFade(int stateHash, float durationSeconds, int layer = 0, float normalizedTime = 0.0f);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // All zero when the layer is not in a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // --- results of the last evaluation ---------------------------------------------------------------
  glm::vec3 GetDeltaPosition() const { return m_deltaPosition; }      // world, metres
  glm::quat GetDeltaRotation() const { return m_deltaRotation; }      // local turn of this evaluation
  glm::quat GetRootRotation() const { return m_rootRotation; }        // world, after this root motion
  glm::vec3 GetRootPosition() const { return m_rootPosition; }        // world, after this root motion
  glm::vec3 GetVelocity() const { return m_velocity; }                // world, m/s of frame time (0 when dt is 0)
  glm::vec3 GetAngularVelocity() const { return m_angularVelocity; }  // world, rad/s
  // Frame seconds of the last evaluation (also inside OnAnimatorMove / OnAnimatorIK): the step the
  // animator was evaluated with, before its speed scaled the graph's step.
  float GetDeltaTime() const { return m_lastDeltaTime; }
  const Pose& GetPose() const { return m_pose; }

  // --- bones ----------------------------------------------------------------------------------------
  // Null for a bone the avatar lacks or whose game object was not found below this object.
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  Transform* GetBoneTransformByIndex(int skeletonBone) const;
  // Finds the bone objects again (by "/"-path below this object, else by name depth-first).
  void RebindBones();
  // Handles for animation jobs. A stream handle addresses the skeleton bone whose game object is
  // `transform` (unbound, bone -1, when it is none of this animator's bones); a scene handle reads
  // any transform during evaluation. Both work in this animator's character space.
  TransformStreamHandle BindStreamTransform(const Transform& transform) const;
  TransformSceneHandle BindSceneTransform(Transform& transform) const;

  // --- IK pass (meaningful inside OnAnimatorIK; world space) -------------------------------------
  glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
  glm::quat GetIKRotation(AvatarIKGoal goal) const;
  void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);  // [0, 1]
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);  // [0, 1]
  glm::vec3 GetIKHintPosition(AvatarIKHint hint) const;
  void SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position);
  float GetIKHintPositionWeight(AvatarIKHint hint) const;
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);  // [0, 1]
  // The body is the hips bone.
  glm::vec3 GetBodyPosition() const { return m_bodyPosition; }
  void SetBodyPosition(const glm::vec3& position) { m_bodyPosition = position; }
  glm::quat GetBodyRotation() const { return m_bodyRotation; }
  void SetBodyRotation(const glm::quat& rotation) { m_bodyRotation = rotation; }
  // Overrides a human bone's local rotation after the limb solve (this pass only).
  void SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& localRotation);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend void detail::BindAnimatorOutput(Animator&, const PlayableGraph&);
  friend void detail::UnbindAnimatorOutput(Animator&, const PlayableGraph&);
  friend void detail::ApplyGraphOutput(Animator&, const Pose&, const RootMotionDelta&, float);

  struct Goal {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
  };
  struct Hint {
    glm::vec3 position{0.0f};
    float weight = 0.0f;
  };

  void BuildOwnGraph();
  void DestroyOwnGraph();
  PlayableHandle FindControllerNode() const;
  void ApplyOutput(const Pose& pose, const RootMotionDelta& root, float deltaTime);
  void RootMotionPass(const RootMotionDelta& root, float deltaTime);
  bool IKPass();  // true when a handler ran (and the solve changed the pose)
  void ResetIKToAnimatedPose();
  void SolveIK();
  void SolveLimb(int goalIndex, HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones end, int hintIndex,
                 const glm::vec3& fallbackBendModel);
  void WriteBones();
  void EnsureBones();

  const Avatar* m_avatar = nullptr;
  bool m_applyRootMotion = false;
  EAnimatorUpdateMode m_updateMode = EAnimatorUpdateMode::Normal;
  EAnimatorCullingMode m_cullingMode = EAnimatorCullingMode::AlwaysAnimate;
  float m_speed = 1.0f;
  Handle<AnimatorController> m_controller;
  bool m_ikPassWithoutController = true;

  PlayableGraph m_ownGraph;
  PlayableHandle m_ownControllerNode;
  std::vector<PlayableGraph> m_boundGraphs;  // graphs with an output to this animator, oldest first

  glm::vec3 m_deltaPosition{0.0f};
  glm::quat m_deltaRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat m_rootRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_rootPosition{0.0f};
  glm::vec3 m_velocity{0.0f};
  glm::vec3 m_angularVelocity{0.0f};
  float m_lastDeltaTime = 0.0f;
  float m_frameDeltaTime = -1.0f;  // during Evaluate(): its deltaTime; -1 otherwise

  Pose m_pose;
  std::vector<BoneTransform> m_model;  // scratch: model space of m_pose
  std::vector<Handle<Transform>> m_bones;
  const Avatar* m_bonesAvatar = nullptr;
  int m_bonesCount = -1;

  std::array<Goal, 4> m_goals{};
  std::array<Hint, 4> m_hints{};
  std::array<Goal, 4> m_animatedGoals{};
  std::array<Hint, 4> m_animatedHints{};
  glm::vec3 m_bodyPosition{0.0f};
  glm::quat m_bodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_animatedBodyPosition{0.0f};
  glm::quat m_animatedBodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<std::pair<int, glm::quat>> m_boneRotationOverrides;
  bool m_inIKPass = false;
  bool m_registered = false;
};

// Registers the animation layer's components ("Animator") with the component registry. Call once at
// start-up (static libraries drop unreferenced registrations); calling again is harmless.
void RegisterAnimationComponents();

}  // namespace engine
