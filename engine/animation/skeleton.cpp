/*
 * Stores bones in a flat list and answers name, path and ancestry queries by walking parent
 * indices. AddBone accepts only parents already in the list, so a parent's index is below its
 * child's. The upward walks rely on that order to end at a root, and the child searches to start
 * just after the parent. Validate checks the same rules again, because bones can also be changed
 * through the mutable GetBone.
 */
#include "engine/animation/skeleton.h"

#include <cmath>

#include "engine/math/quaternion.h"

namespace engine {

namespace {

using engine::math::IsFinite;

}  // namespace

int Skeleton::AddBone(Bone bone) {
  if (bone.name.empty() || BoneCount() >= kMaxBones) return -1;
  // The new bone's index will be BoneCount(), so this bars itself and later bones as parent. The
  // first bone can only be a root.
  if (bone.parent < -1 || bone.parent >= BoneCount()) return -1;
  if (FindBone(bone.name) >= 0) return -1;
  m_bones.push_back(std::move(bone));
  return BoneCount() - 1;
}

int Skeleton::FindBone(std::string_view name) const {
  for (int i = 0; i < BoneCount(); ++i)
    if (m_bones[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

int Skeleton::FindBoneByPath(std::string_view path) const {
  if (path.empty()) return -1;
  int parent = -1;
  size_t start = 0;
  // The bound includes path.size() so that a trailing slash yields an empty last part. "Hips/"
  // then finds Hips, looks for a child with an empty name and returns -1.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    int found = -1;
    // The first pass has parent = -1, so it starts at 0 and matches roots.
    for (int i = parent + 1; i < BoneCount(); ++i) {
      const Bone& bone = m_bones[static_cast<size_t>(i)];
      if (bone.parent == parent && bone.name == part) {
        found = i;
        break;
      }
    }
    if (found < 0) return -1;
    parent = found;
    if (slash == std::string_view::npos) return found;
    start = slash + 1;
  }
  return -1;
}

std::string Skeleton::GetPath(int i) const {
  if (i < 0 || i >= BoneCount()) return {};
  std::string path = m_bones[static_cast<size_t>(i)].name;
  for (int p = m_bones[static_cast<size_t>(i)].parent; p >= 0; p = m_bones[static_cast<size_t>(p)].parent)
    path = m_bones[static_cast<size_t>(p)].name + "/" + path;
  return path;
}

int Skeleton::GetDepth(int i) const {
  int depth = 0;
  if (i < 0 || i >= BoneCount()) return -1;
  for (int p = m_bones[static_cast<size_t>(i)].parent; p >= 0; p = m_bones[static_cast<size_t>(p)].parent) ++depth;
  return depth;
}

bool Skeleton::IsAncestorOrSelf(int ancestor, int i) const {
  if (ancestor < 0 || i < 0 || i >= BoneCount()) return false;
  for (int b = i; b >= 0; b = m_bones[static_cast<size_t>(b)].parent)
    if (b == ancestor) return true;
  return false;
}

std::vector<int> Skeleton::GetChildren(int i) const {
  std::vector<int> children;
  // Passing -1 scans from 0 and returns the roots.
  for (int c = i + 1; c < BoneCount(); ++c)
    if (m_bones[static_cast<size_t>(c)].parent == i) children.push_back(c);
  return children;
}

bool Skeleton::Validate(std::string* error) const {
  auto fail = [&](std::string what) {
    if (error) *error = std::move(what);
    return false;
  };
  if (BoneCount() > kMaxBones) return fail("too many bones (" + std::to_string(BoneCount()) + ")");
  for (int i = 0; i < BoneCount(); ++i) {
    const Bone& bone = m_bones[static_cast<size_t>(i)];
    if (bone.name.empty()) return fail("bone " + std::to_string(i) + " has no name");
    // Requiring a smaller index rules out self-parenting and cycles as well as wrong order.
    if (bone.parent < -1 || bone.parent >= i)
      return fail("bone '" + bone.name + "' has parent " + std::to_string(bone.parent) + " not before it");
    if (!IsFinite(bone.localPosition) || !IsFinite(bone.localRotation) || !IsFinite(bone.localScale))
      return fail("bone '" + bone.name + "' has a non-finite bind pose");
    // Comparing with earlier bones only covers each pair once; the work grows with the square of
    // the bone count.
    for (int j = 0; j < i; ++j)
      if (m_bones[static_cast<size_t>(j)].name == bone.name) return fail("bone name '" + bone.name + "' is used twice");
  }
  return true;
}

}  // namespace engine
