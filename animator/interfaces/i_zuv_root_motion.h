#pragma once
// Root-motion handler: moves the character when the animator's root-motion mode hands the motion
// over (RootMotionApplicator modes).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Zuv {

class IZuvRootMotion {
 public:
  virtual ~IZuvRootMotion() = default;
  // Mode RootMotionApplicator: move by rootDelta + warp (metres, world axes) and rotate by
  // rootRotDelta then warpRot; the animator does not touch the root itself. deltaTime in seconds.
  virtual void HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta, const glm::vec3& warp,
                                const glm::quat& warpRot, float deltaTime) = 0;
  // Mode RootMotionApplicator_AngularErrorWarpingOnly: apply only this rotation.
  virtual void HandleAngularErrorWarping(const glm::quat& warpRot) = 0;
  // Place the character at once (events).
  virtual void SetPosition(const glm::vec3& position) = 0;
  virtual void SetRotation(const glm::quat& rotation) = 0;
  virtual void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) = 0;
};

}  // namespace Zuv
