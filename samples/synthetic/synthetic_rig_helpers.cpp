/*
 * Sets up clips, solves leg poses and collects bone tracks for the synthetic clip generators. A
 * generator lowers the hips with ReachLimitedHipsHeight before calling SolveLeg, which turns hip
 * and ankle positions into two BoneFrame rotations. Those go into AnimatedTracks, and MoveInto
 * ends the filling.
 */
#include "samples/synthetic/synthetic_rig_helpers.h"

#include <cmath>

namespace engine::synthetic_rig {

std::unique_ptr<AnimationClip> NewClip(std::string name, float seconds, bool looping) {
  // Rounding absorbs float error, and the extra frame puts a sample on the end time: 2.8 s gives
  // 84 + 1 = 85 frames.
  const int frames = static_cast<int>(std::lround(seconds * kFrameRate)) + 1;
  auto clip = std::make_unique<AnimationClip>(std::move(name));
  clip->SetFrames(frames, kFrameRate);
  clip->SetLooping(looping);
  clip->SetHumanoid(true);
  return clip;
}

glm::quat BoneFrame(const glm::vec3& down, const glm::vec3& forward) {
  const glm::vec3 y = -glm::normalize(down);
  glm::vec3 z = forward - glm::dot(forward, y) * y;
  // A forward parallel to the bone leaves no perpendicular part to normalise, so +z takes its
  // place.
  if (glm::dot(z, z) < 1e-10f) z = glm::vec3(0, 0, 1) - y.z * y;
  z = glm::normalize(z);
  const glm::vec3 x = glm::cross(y, z);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

LegSolution SolveLeg(const glm::vec3& hip, const glm::vec3& target, float a, float b, const glm::vec3& pole) {
  glm::vec3 d = target - hip;
  float c = glm::length(d);
  const glm::vec3 dir = c > 1e-6f ? d / c : glm::vec3(0, -1, 0);
  const float maxReach = (a + b) * 0.9999f;
  // Keeping c above |a - b| also keeps the division by 2ac away from zero when the bones are
  // equally long.
  const float minReach = std::fabs(a - b) + 1e-4f;
  const bool reached = c <= maxReach && c >= minReach;
  c = std::clamp(c, minReach, maxReach);
  glm::vec3 bend = pole - glm::dot(pole, dir) * dir;
  if (glm::dot(bend, bend) < 1e-10f) bend = glm::vec3(0, 0, 1) - dir.z * dir;
  bend = glm::normalize(bend);
  // Law of cosines for the angle at the hip: a = b = 0.43 and c = 0.6 put the knee 0.30 along dir
  // and about 0.31 toward the pole.
  const float cosA = std::clamp((a * a + c * c - b * b) / (2.0f * a * c), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const glm::vec3 knee = hip + a * (cosA * dir + sinA * bend);
  const glm::vec3 ankle = hip + c * dir;
  return LegSolution{BoneFrame(knee - hip, bend), BoneFrame(ankle - knee, bend), reached};
}

float ReachLimitedHipsHeight(float height, const glm::vec3& hip, const glm::vec3& ankle, float hipDrop,
                             float legReach) {
  const float dx = ankle.x - hip.x;
  const float dz = ankle.z - hip.z;
  const float horizontal2 = dx * dx + dz * dz;
  // With legReach 0.5, horizontal distance 0.3, ankle.y 0.1 and hipDrop -0.05 the limit is 0.1 +
  // 0.4 + 0.05 = 0.55. The min only ever lowers, so the legs can be applied in turn.
  if (horizontal2 < legReach * legReach)
    height = std::min(height, ankle.y + std::sqrt(legReach * legReach - horizontal2) - hipDrop);
  return height;
}

// m_tracks[i] belongs to m_bones[i]; operator() relies on this pairing.
AnimatedTracks::AnimatedTracks(const Avatar& avatar, std::initializer_list<HumanBodyBones> bones) : m_bones(bones) {
  const Skeleton& skeleton = avatar.GetSkeleton();
  for (HumanBodyBones b : m_bones)
    m_tracks.push_back(BoneTrack{skeleton.GetBone(avatar.GetBoneIndex(b)).name, {}, {}, {}});
}

BoneTrack& AnimatedTracks::operator()(HumanBodyBones bone) {
  for (size_t i = 0; i < m_bones.size(); ++i)
    if (m_bones[i] == bone) return m_tracks[i];
  return m_tracks[0];
}

// Leaves the table empty, so operator() must not be called afterwards.
void AnimatedTracks::MoveInto(AnimationClip& clip) {
  for (BoneTrack& t : m_tracks) clip.SetTrack(std::move(t));
  m_tracks.clear();
  m_bones.clear();
}

}  // namespace engine::synthetic_rig
