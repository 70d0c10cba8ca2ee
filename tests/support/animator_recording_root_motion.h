/*
 * Appends the arguments of each call to public vectors that a test reads back afterwards. Nothing
 * here clears them, so entries pile up in call order for the life of the object.
 */
#pragma once
// A root-motion handler for animator tests: records every call and moves nothing.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/interfaces/i_zuv_root_motion.h"
#include "engine/core/component.h"

namespace ZuvTest {

class RecordingRootMotion : public engine::Component, public Zuv::IZuvRootMotion {
 public:
  // The defaults mean no motion: glm takes w first, so {1, 0, 0, 0} is the identity rotation.
  struct Call {
    glm::vec3 rootDelta{0.0f};
    glm::quat rootRotDelta{1, 0, 0, 0};
    glm::vec3 warp{0.0f};
    glm::quat warpRot{1, 0, 0, 0};
    float deltaTime = 0.0f;
  };
  std::vector<Call> rootMotion;
  std::vector<glm::quat> angularWarps;
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;

  void HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta, const glm::vec3& warp,
                        const glm::quat& warpRot, float deltaTime) override {
    // Filled by position, so the arguments must keep the field order of Call.
    rootMotion.push_back({rootDelta, rootRotDelta, warp, warpRot, deltaTime});
  }
  void HandleAngularErrorWarping(const glm::quat& warpRot) override { angularWarps.push_back(warpRot); }
  void SetPosition(const glm::vec3& position) override { positions.push_back(position); }
  void SetRotation(const glm::quat& rotation) override { rotations.push_back(rotation); }
  // Feeds the same two lists as the single setters, so one combined call records the same as
  // SetPosition then SetRotation.
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) override {
    positions.push_back(position);
    rotations.push_back(rotation);
  }
};

}  // namespace ZuvTest
