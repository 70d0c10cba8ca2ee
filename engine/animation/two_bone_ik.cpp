/*
 * Solves a two-segment chain analytically: it places the end on the line to the target, finds the
 * middle joint from the triangle of segment lengths, and picks the side it bends to. The bend
 * direction comes from the hint, the current bend or a fallback, and is kept perpendicular to the
 * target line. FromTo then turns the old and new segment directions into delta rotations.
 */
#include "engine/animation/two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

glm::vec3 Perpendicular(const glm::vec3& v, const glm::vec3& axis) { return v - axis * glm::dot(v, axis); }

bool TryNormalize(const glm::vec3& v, glm::vec3& out) {
  const float len = glm::length(v);
  // Written negated so that a NaN length fails too; out is left untouched on failure.
  if (!(len > 1e-6f)) return false;
  out = v / len;
  return true;
}

// Shortest rotation taking direction a to direction b (both non-zero).
glm::quat FromTo(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 na = glm::normalize(a);
  const glm::vec3 nb = glm::normalize(b);
  const float d = glm::dot(na, nb);
  if (d > 0.999999f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // For opposite directions the cross product vanishes and gives no axis, so any perpendicular one
  // serves for the half turn. The second cross product covers na lying along x.
  if (d < -0.999999f) {
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), na);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0, 1, 0), na);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(na, nb);
  // 1 + cos and sin of the full angle are in the ratio of cos and sin of half of it, so
  // normalising gives the rotation without trigonometry.
  return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

TwoBoneIKResult SolveTwoBoneIK(const glm::vec3& root, const glm::vec3& mid, const glm::vec3& end,
                               const glm::vec3& target, const glm::vec3& bendHint, float hintWeight,
                               const glm::vec3& fallbackBend) {
  TwoBoneIKResult result;
  result.mid = mid;
  result.end = end;
  const float upper = glm::length(mid - root);
  const float lower = glm::length(end - mid);
  glm::vec3 dir;
  if (!(upper > 1e-6f) || !(lower > 1e-6f) || !TryNormalize(target - root, dir)) return result;
  const float distance = glm::length(target - root);
  const float reach = upper + lower;
  const float fold = std::abs(upper - lower);
  // A target too far away straightens the chain towards it, and one too close folds it fully; both
  // still count as solved but not reached.
  const float d = std::clamp(distance, fold, reach);
  result.reached = distance <= reach && distance >= fold;

  // The current bend: the mid joint's offset from the root-end line, carried to the new line.
  glm::vec3 pole;
  glm::vec3 chain;
  bool hasCurrent = TryNormalize(end - root, chain) && TryNormalize(Perpendicular(mid - root, chain), pole) &&
                    TryNormalize(Perpendicular(pole, dir), pole);
  glm::vec3 hintPole;
  const float w = std::clamp(hintWeight, 0.0f, 1.0f);
  if (w > 0.0f && TryNormalize(Perpendicular(bendHint - root, dir), hintPole)) {
    glm::vec3 blended;
    // With no usable current bend, or when the two cancel out, the hint applies in full whatever
    // its weight.
    pole = hasCurrent && TryNormalize(pole * (1.0f - w) + hintPole * w, blended) ? blended : hintPole;
  } else if (!hasCurrent) {
    if (!TryNormalize(Perpendicular(fallbackBend, dir), pole)) {
      // Picks an axis well away from dir so that the cross product cannot vanish.
      glm::vec3 axis = std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
      pole = glm::normalize(glm::cross(dir, axis));
    }
  }

  // Law of cosines at the root. Lengths 3 and 4 with d = 5 give cosA = 18 / 30 = 0.6 and sinA =
  // 0.8, so the joint sits 1.8 along dir and 2.4 along pole.
  const float cosA = std::clamp((upper * upper + d * d - lower * lower) / (2.0f * upper * d), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const glm::vec3 newMid = root + dir * (upper * cosA) + pole * (upper * sinA);
  const glm::vec3 newEnd = root + dir * d;

  result.rootDelta = FromTo(mid - root, newMid - root);
  // midDelta is measured after the root's turn has carried the lower segment, so it must be
  // applied on top of rootDelta.
  const glm::vec3 carriedLower = result.rootDelta * (end - mid);
  result.midDelta = FromTo(carriedLower, newEnd - newMid);
  result.mid = newMid;
  result.end = newEnd;
  result.solved = true;
  return result;
}

}  // namespace engine
