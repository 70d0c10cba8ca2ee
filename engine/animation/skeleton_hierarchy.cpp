/*
 * Turns a skeleton into game objects in one pass, creating each object under its parent's
 * transform and then writing the bind pose to it.
 */
#include "engine/animation/skeleton_hierarchy.h"

#include "engine/animation/skeleton.h"
#include "engine/core/world.h"

namespace engine {

std::vector<GameObject*> BuildSkeletonHierarchy(World& world, const Skeleton& skeleton, Transform* parent) {
  std::vector<GameObject*> objects;
  objects.reserve(static_cast<size_t>(skeleton.BoneCount()));
  for (int i = 0; i < skeleton.BoneCount(); ++i) {
    const Bone& bone = skeleton.GetBone(i);
    // The parent's object is already in the list because parents precede children, and list
    // positions equal bone indices.
    Transform* boneParent = bone.parent >= 0 ? &objects[static_cast<size_t>(bone.parent)]->GetTransform() : parent;
    GameObject& object = world.CreateGameObject(bone.name, boneParent);
    Transform& t = object.GetTransform();
    t.SetLocalPosition(bone.localPosition);
    t.SetLocalRotation(bone.localRotation);
    t.SetLocalScale(bone.localScale);
    objects.push_back(&object);
  }
  return objects;
}

}  // namespace engine
