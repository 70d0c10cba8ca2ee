#pragma once
// A temporary copy of a character model template for sampling: the avatar asset's skeleton built
// as game objects under a root object, with an engine Animator (root motion on, always animating),
// in a world of its own so that nothing in a running scene sees it. Destroyed at once, with its
// world, when this object goes.

#include <memory>
#include <string>

#include "engine/animation/humanoid.h"

namespace engine {
class Animator;
class AvatarAsset;
class GameObject;
class World;
}  // namespace engine

namespace ZuvEditor {

class CharacterModelInstance {
 public:
  // Null with the reason in *error when the model's skeleton or humanoid map is not valid.
  static std::unique_ptr<CharacterModelInstance> Create(const engine::AvatarAsset& a_model, const std::string& a_name,
                                                        std::string* error = nullptr);
  ~CharacterModelInstance();
  CharacterModelInstance(const CharacterModelInstance&) = delete;
  CharacterModelInstance& operator=(const CharacterModelInstance&) = delete;

  engine::GameObject& Root() const { return *m_root; }
  engine::Animator& GetAnimator() const { return *m_animator; }
  const engine::Avatar& GetAvatar() const { return *m_avatar; }
  // The instance's own world, for helper objects that must go with it.
  engine::World& GetWorld() const { return *m_world; }

 private:
  CharacterModelInstance() = default;

  std::unique_ptr<engine::Avatar> m_avatar;  // the animator points at it; outlives the world
  std::unique_ptr<engine::World> m_world;
  engine::GameObject* m_root = nullptr;
  engine::Animator* m_animator = nullptr;
};

}  // namespace ZuvEditor
