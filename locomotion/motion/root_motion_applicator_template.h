#pragma once
// RootMotionApplicatorTemplate: the smallest root-motion handler, a starting point for custom ones.
// It writes root motion and warps straight to the root transform: the animation root of the
// ZuvAnimator on its own object, or its own transform when there is no animator or it has no root
// yet.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/interfaces/i_zuv_root_motion.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class RootMotionApplicatorTemplate : public engine::Component, public Zuv::IZuvRootMotion {
 public:
  engine::Handle<engine::Transform> m_rootTransform;

  void Awake() override;

  void HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta, const glm::vec3& warp,
                        const glm::quat& warpRot, float deltaTime) override;
  void HandleAngularErrorWarping(const glm::quat& warpRot) override;
  void SetPosition(const glm::vec3& position) override;
  void SetRotation(const glm::quat& rotation) override;
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) override;

 private:
  engine::Transform& Root() const;
};
