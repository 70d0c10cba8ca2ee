/*
 * Builds characters by adding components to one game object and handing back raw pointers to them;
 * a part the options leave out stays null in the result. The avatar belongs to the factory, and
 * the skeleton and the engine animators use that one instance.
 */
#include "samples/demo/animator_character.h"

#include "database/zuv_anim_data.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace ZuvSamples {

AnimatorCharacterFactory::AnimatorCharacterFactory()
    : m_avatar(std::make_unique<engine::Avatar>(engine::CreateSyntheticHumanoid())) {}

AnimatorCharacterFactory::AnimatorCharacterFactory(const engine::Avatar& a_avatar)
    : m_avatar(std::make_unique<engine::Avatar>(a_avatar)) {}

AnimatorCharacter AnimatorCharacterFactory::Build(engine::World& world, Zuv::ZuvAnimData* data,
                                                  const AnimatorCharacterOptions& options) {
  AnimatorCharacter character;
  engine::GameObject& object = world.CreateGameObject(options.name);
  character.object = &object;
  engine::BuildSkeletonHierarchy(world, m_avatar->GetSkeleton(), &object.GetTransform());
  if (options.addEngineAnimator) {
    character.engineAnimator = object.AddComponent<engine::Animator>();
    // The animator gets a raw pointer. The avatar lives on the heap, so moving the factory keeps
    // its address and this pointer stays valid.
    character.engineAnimator->SetAvatar(m_avatar.get());
  }
  if (options.addGoalSource) character.goal = object.AddComponent<FixedGoalSource>();
  if (options.addTrajectoryGenerator) character.generator = object.AddComponent<Zuv::ZuvTrajectoryGenerator>();
  character.zuv = object.AddComponent<Zuv::ZuvAnimator>();
  // With null data the list gets no entry from here.
  if (data) character.zuv->m_animData.emplace_back(data);
  return character;
}

}  // namespace ZuvSamples
