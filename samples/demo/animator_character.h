#pragma once
// A motion-matching character for animator tests and the demo: a game object "Hero" with the
// synthetic humanoid's bones below it, an engine Animator, a goal source (a FixedGoalSource by
// default, or a player ZuvTrajectoryGenerator) and a ZuvAnimator using the given data.
// Nothing is initialised until the world's first Tick (the ZuvAnimator starts in its start stage),
// so a test may change the animator's settings after Build.

#include <memory>
#include <string>
#include <vector>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/demo/animator_fixed_goal.h"

namespace ZuvSamples {

struct AnimatorCharacterOptions {
  std::string name = "Hero";
  bool addGoalSource = true;
  // A player generator, added before the animator so that its update (prediction) runs before the
  // animator reads the goal in the same frame.
  bool addTrajectoryGenerator = false;
  bool addEngineAnimator = true;
};

struct AnimatorCharacter {
  engine::GameObject* object = nullptr;
  engine::Animator* engineAnimator = nullptr;
  FixedGoalSource* goal = nullptr;
  Zuv::ZuvTrajectoryGenerator* generator = nullptr;
  Zuv::ZuvAnimator* zuv = nullptr;
};

// Owns the avatar every character's engine animator points at; keep it alive as long as the world.
class AnimatorCharacterFactory {
 public:
  AnimatorCharacterFactory();
  // Characters of another avatar (copied).
  explicit AnimatorCharacterFactory(const engine::Avatar& a_avatar);
  AnimatorCharacterFactory(AnimatorCharacterFactory&&) = default;
  AnimatorCharacter Build(engine::World& world, Zuv::ZuvAnimData* data, const AnimatorCharacterOptions& options = {});
  const engine::Avatar& GetAvatar() const { return *m_avatar; }

 private:
  std::unique_ptr<engine::Avatar> m_avatar;
};

}  // namespace ZuvSamples
