#pragma once
// Small content for the authoring tests: the synthetic humanoid as a model asset and clips whose
// root moves analytically (straight ahead at a speed, optionally turning at a constant rate).

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace AuthoringTest {

inline std::unique_ptr<engine::AvatarAsset> MakeModel() {
  auto model = std::make_unique<engine::AvatarAsset>("synthetic");
  model->SetAvatar(engine::CreateSyntheticHumanoid());
  return model;
}

// frames = length * fps + 1, so the length is exact for whole frame counts. The root advances along
// its own facing at `speed` m/s while turning at `turnDegreesPerSecond` about +y.
inline std::unique_ptr<engine::AnimationClip> MakeRootClip(const std::string& name, float length, float speed,
                                                           float turnDegreesPerSecond = 0.0f, float fps = 30.0f,
                                                           bool humanoid = true) {
  auto clip = std::make_unique<engine::AnimationClip>(name);
  const int frames = static_cast<int>(std::lround(length * fps)) + 1;
  clip->SetFrames(frames, fps);
  clip->SetHumanoid(humanoid);
  std::vector<engine::RootSample> root(static_cast<size_t>(frames));
  // Integrate finely so that the turning path is the exact arc.
  glm::vec3 position(0.0f);
  float yaw = 0.0f;
  const int substeps = 64;
  for (int f = 0; f < frames; ++f) {
    root[static_cast<size_t>(f)].position = position;
    root[static_cast<size_t>(f)].rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    for (int s = 0; s < substeps; ++s) {
      const float dt = 1.0f / fps / static_cast<float>(substeps);
      const float mid = glm::radians(yaw + 0.5f * turnDegreesPerSecond * dt);
      position += glm::vec3(std::sin(mid), 0.0f, std::cos(mid)) * speed * dt;
      yaw += turnDegreesPerSecond * dt;
    }
  }
  clip->SetRootMotion("Hips", std::move(root));
  return clip;
}

}  // namespace AuthoringTest
