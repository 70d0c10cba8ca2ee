#pragma once
// A synthetic humanoid standing still in its bind pose (ankles 0.09 m above its own position, feet
// 0.09 m either side), its animator playing a track-less looping clip so that the IK pass runs every
// frame, foot IK beside it, and static boxes for ground. Probes read the IK pass before and after
// foot IK (components run in the order they were added).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/box_collider.h"
#include "footik/foot_ik.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace footik_test {

// What the IK pass held when this probe ran.
class IKProbe final : public engine::Component {
 public:
  void OnAnimatorIK(int) override {
    auto* animator = GetComponent<engine::Animator>();
    left = animator->GetIKPosition(engine::AvatarIKGoal::LeftFoot);
    right = animator->GetIKPosition(engine::AvatarIKGoal::RightFoot);
    leftRotation = animator->GetIKRotation(engine::AvatarIKGoal::LeftFoot);
    leftWeight = animator->GetIKPositionWeight(engine::AvatarIKGoal::LeftFoot);
    leftRotationWeight = animator->GetIKRotationWeight(engine::AvatarIKGoal::LeftFoot);
    kneeWeight = animator->GetIKHintPositionWeight(engine::AvatarIKHint::LeftKnee);
    leftKnee = animator->GetIKHintPosition(engine::AvatarIKHint::LeftKnee);
    body = animator->GetBodyPosition();
    bodyRotation = animator->GetBodyRotation();
    ++passes;
  }
  glm::vec3 left{0.0f}, right{0.0f}, body{0.0f}, leftKnee{0.0f};
  glm::quat leftRotation{1, 0, 0, 0}, bodyRotation{1, 0, 0, 0};
  float leftWeight = 0.0f, leftRotationWeight = 0.0f, kneeWeight = 0.0f;
  int passes = 0;
};

constexpr float kDt = 1.0f / 60.0f;

class FootIKRig : public ::testing::Test {
 protected:
  // The ankle height of the synthetic rig, given to foot IK as its foot height.
  static constexpr float kAnkle = 0.09f;

  void TearDown() override {
    if (graph.IsValid()) graph.Destroy();
  }
  // A fresh world for the next case of a table.
  void Reset() {
    if (graph.IsValid()) graph.Destroy();
    worldOwner = std::make_unique<engine::World>();
  }
  engine::World& world() { return *worldOwner; }

  // Builds the character at `position`; `configure` sets foot IK's fields before it is created.
  void Build(const glm::vec3& position = glm::vec3(0.0f), const std::function<void(Brinkwell::FootIK&)>& configure = {},
             const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    character = &world().CreateGameObject("Character");
    character->GetTransform().SetPositionAndRotation(position, rotation);
    engine::BuildSkeletonHierarchy(world(), avatar.GetSkeleton(), &character->GetTransform());
    animator = character->AddComponent<engine::Animator>();
    animator->SetAvatar(&avatar);
    still = std::make_unique<engine::AnimationClip>("still");
    still->SetFrames(2, 10.0f);
    still->SetLooping(true);
    graph = engine::PlayableGraph::Create("Character_FootIK");
    engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", animator);
    output.SetSourcePlayable(graph.CreateClip(still.get()));
    graph.Play();
    before = character->AddComponent<IKProbe>();
    // Components are created inactive-free here: set the fields, then let Awake run by adding.
    auto prototype = std::make_unique<Brinkwell::FootIK>();
    prototype->m_ikFootHeight = kAnkle;
    if (configure) configure(*prototype);
    ik = static_cast<Brinkwell::FootIK*>(character->AddComponent(std::move(prototype)));
    after = character->AddComponent<IKProbe>();
  }

  // A static box whose top face is at `top` (y), centred on (x, z), tagged `tag`.
  engine::GameObject& Ground(float top, float x = 0.0f, float z = 0.0f, glm::vec3 size = {20.0f, 1.0f, 20.0f},
                             const std::string& tag = "Untagged") {
    auto& object = world().CreateGameObject("Ground");
    object.SetTag(tag);
    object.GetTransform().SetPosition({x, top - 0.5f * size.y, z});
    object.AddComponent<engine::BoxCollider>()->SetSize(size);
    return object;
  }

  // A 20 m square slab whose top face passes through `through`, turned by `rotation`.
  engine::GameObject& Slope(const glm::quat& rotation, const glm::vec3& through = glm::vec3(0.0f),
                            const std::string& tag = "Untagged") {
    auto& object = world().CreateGameObject("Slope");
    object.SetTag(tag);
    object.GetTransform().SetPositionAndRotation(through + rotation * glm::vec3(0.0f, -0.5f, 0.0f), rotation);
    object.AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
    return object;
  }

  void Passes(int n) {
    for (int i = 0; i < n; ++i) world().Tick(kDt);
  }

  std::unique_ptr<engine::World> worldOwner = std::make_unique<engine::World>();
  engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  engine::GameObject* character = nullptr;
  engine::Animator* animator = nullptr;
  std::unique_ptr<engine::AnimationClip> still;
  engine::PlayableGraph graph;
  IKProbe* before = nullptr;
  IKProbe* after = nullptr;
  Brinkwell::FootIK* ik = nullptr;
};

inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace footik_test
