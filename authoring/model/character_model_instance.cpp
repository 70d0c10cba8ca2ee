/*
 * Builds an avatar, then a world whose skeleton and animator use it, and takes the world down
 * before the avatar.
 */
#include "authoring/model/character_model_instance.h"

#include "engine/animation/animator.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/world.h"

namespace ZuvEditor {

std::unique_ptr<CharacterModelInstance> CharacterModelInstance::Create(const engine::AvatarAsset& a_model,
                                                                       const std::string& a_name, std::string* error) {
  std::unique_ptr<CharacterModelInstance> instance(new CharacterModelInstance());
  instance->m_avatar = std::make_unique<engine::Avatar>();
  // A refused model returns before a world exists, which is why the destructor tests m_world and
  // m_root.
  if (!a_model.GetAvatar(*instance->m_avatar, error)) return nullptr;
  instance->m_world = std::make_unique<engine::World>();
  engine::GameObject& root = instance->m_world->CreateGameObject(a_name);
  engine::BuildSkeletonHierarchy(*instance->m_world, instance->m_avatar->GetSkeleton(), &root.GetTransform());
  engine::Animator* animator = root.AddComponent<engine::Animator>();
  animator->SetAvatar(instance->m_avatar.get());
  animator->SetApplyRootMotion(true);
  animator->SetCullingMode(engine::EAnimatorCullingMode::AlwaysAnimate);
  instance->m_root = &root;
  instance->m_animator = animator;
  return instance;
}

CharacterModelInstance::~CharacterModelInstance() {
  // The root and its animator go while the avatar they point at is still alive; m_avatar is
  // declared first, so it is destroyed last.
  if (m_world && m_root) m_world->DestroyImmediate(m_root);
  m_world.reset();
}

}  // namespace ZuvEditor
