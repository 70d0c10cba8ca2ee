#pragma once
// Builds a character model: one game object per skeleton bone, named after the bone, parented like the
// skeleton under `parent`, with the bind pose as local transforms. An Animator on `parent`'s object
// finds these bones by path.

#include <vector>

namespace engine {

class GameObject;
class Skeleton;
class Transform;
class World;

// One object per bone, in bone order. Roots are placed under parent (or at the world root when null).
std::vector<GameObject*> BuildSkeletonHierarchy(World& world, const Skeleton& skeleton, Transform* parent);

}  // namespace engine
