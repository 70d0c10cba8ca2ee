#pragma once
// The pose stream an animation-job node works on during evaluation, and handles that address one bone
// in it or one scene transform. Streams are only valid inside a job's Process* call; they point at
// graph-owned buffers. Positions and rotations are in character space (relative to the animator's own
// transform, the space the root motion is expressed in), for stream and scene handles alike, so the
// two can be compared directly.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

class Skeleton;
class Transform;
struct Pose;

class AnimationStream {
 public:
  AnimationStream() = default;
  bool IsValid() const { return m_pose != nullptr; }
  // Seconds this evaluation advances the job node.
  float GetDeltaTime() const { return m_deltaTime; }
  const Skeleton* GetSkeleton() const { return m_skeleton; }
  int GetBoneCount() const;

  // Root motion of this evaluation as velocities in character space (m/s, rad/s about the axis).
  glm::vec3 GetVelocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 GetAngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& angularVelocity);
  // The same root motion as the delta of this evaluation (exact, also when dt is 0). An invalid
  // stream (an empty input port) reads no motion and ignores writes.
  glm::vec3 GetRootDeltaPosition() const { return m_rootPosition ? *m_rootPosition : glm::vec3(0.0f); }
  glm::quat GetRootDeltaRotation() const {
    return m_rootRotation ? *m_rootRotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  void SetRootDelta(const glm::vec3& position, const glm::quat& rotation) {
    if (m_rootPosition) *m_rootPosition = position;
    if (m_rootRotation) *m_rootRotation = rotation;
  }

  int GetInputStreamCount() const { return m_inputCount; }
  // Invalid for an empty port.
  AnimationStream GetInputStream(int index) const;
  float GetInputWeight(int index) const;

  Pose* GetPose() const { return m_pose; }
  const Transform* GetCharacterTransform() const { return m_character; }

 private:
  friend struct PlayableAccess;
  const Skeleton* m_skeleton = nullptr;
  Pose* m_pose = nullptr;
  glm::vec3* m_rootPosition = nullptr;
  glm::quat* m_rootRotation = nullptr;
  float m_deltaTime = 0.0f;
  const Transform* m_character = nullptr;
  const AnimationStream* m_inputs = nullptr;  // m_inputCount entries, owned by the graph
  const float* m_inputWeights = nullptr;
  int m_inputCount = 0;
};

// One skeleton bone inside a stream.
struct TransformStreamHandle {
  int bone = -1;  // skeleton bone index; -1 is unbound

  bool IsValid(const AnimationStream& stream) const {
    return stream.IsValid() && bone >= 0 && bone < stream.GetBoneCount();
  }
  glm::vec3 GetPosition(const AnimationStream& stream) const;  // character space
  glm::quat GetRotation(const AnimationStream& stream) const;  // character space
  void SetPosition(AnimationStream& stream, const glm::vec3& position) const;
  void SetRotation(AnimationStream& stream, const glm::quat& rotation) const;
  glm::vec3 GetLocalPosition(const AnimationStream& stream) const;
  glm::quat GetLocalRotation(const AnimationStream& stream) const;
  void SetLocalPosition(AnimationStream& stream, const glm::vec3& position) const;
  void SetLocalRotation(AnimationStream& stream, const glm::quat& rotation) const;
};

// A scene transform read during evaluation (the pose the scene had before this evaluation wrote the
// bones). Read-only; must not be a transform destroyed meanwhile (reads the identity then).
struct TransformSceneHandle {
  Handle<Transform> transform;

  bool IsValid(const AnimationStream& stream) const { return stream.IsValid() && transform; }
  glm::vec3 GetPosition(const AnimationStream& stream) const;  // character space
  glm::quat GetRotation(const AnimationStream& stream) const;  // character space
};

// A job is any copyable struct with these two members; the node keeps one copy (its job data).
//   void ProcessRootMotion(AnimationStream& stream);
//   void ProcessAnimation(AnimationStream& stream);
template <class T>
concept AnimationJob = requires(T job, AnimationStream& stream) {
  job.ProcessRootMotion(stream);
  job.ProcessAnimation(stream);
};

}  // namespace engine
