#pragma once
// A skeleton: bones in parent-before-child order with their bind pose in local (parent) space.
// Bones are found by name or by "/"-path from the root ("Hips/Spine/Chest"). Positions are metres.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Bone {
  std::string name;                                      // unique within the skeleton
  int parent = -1;                                       // index of the parent, -1 for a root; < own index
  glm::vec3 localPosition{0.0f};                         // bind pose, metres, parent space
  glm::quat localRotation = glm::identity<glm::quat>();  // bind pose, unit, parent space
  glm::vec3 localScale{1.0f};                            // bind pose

  template <class V> void Fields(V& v) {
    v("m_name", name);
    v("m_parent", parent);
    v("m_localPosition", localPosition);
    v("m_localRotation", localRotation);
    v("m_localScale", localScale);
  }
};

class Skeleton {
 public:
  // Most bones a skeleton may hold; importers refuse larger hierarchies.
  static constexpr int kMaxBones = 1024;

  // Appends a bone. Returns its index, or -1 (nothing added) when the parent is not an earlier bone,
  // the name is empty or taken, or the skeleton is full.
  int AddBone(Bone bone);

  int BoneCount() const { return static_cast<int>(m_bones.size()); }
  bool IsEmpty() const { return m_bones.empty(); }
  // i must be in [0, BoneCount()).
  const Bone& GetBone(int i) const { return m_bones[static_cast<size_t>(i)]; }
  Bone& GetBone(int i) { return m_bones[static_cast<size_t>(i)]; }
  const std::vector<Bone>& Bones() const { return m_bones; }

  // -1 when absent.
  int FindBone(std::string_view name) const;
  // Full path from a root, e.g. "Hips/Spine/Chest"; -1 when absent.
  int FindBoneByPath(std::string_view path) const;
  // Path from the root to bone i; empty for an invalid index.
  std::string GetPath(int i) const;
  // Depth of bone i below its root (a root is 0).
  int GetDepth(int i) const;
  // True when bone `ancestor` is bone i or one of its ancestors.
  bool IsAncestorOrSelf(int ancestor, int i) const;
  std::vector<int> GetChildren(int i) const;

  // Checks the invariants (parents earlier, unique non-empty names, finite bind pose). On failure
  // returns false and names the first fault in *error.
  bool Validate(std::string* error = nullptr) const;

 private:
  std::vector<Bone> m_bones;
};

}  // namespace engine
