#pragma once
// Measures how closely the demo hero follows its goal: each frame it keeps where the goal read in
// that frame put the hero `lookAhead` seconds later (the goal interpolated at that time, on top of
// where the hero stood when it was read), and at the end compares that with where the hero stood
// `lookAhead` seconds later. Optionally keeps the whole frame log for the trace and the plot.

#include <vector>

#include <glm/vec3.hpp>

#include "samples/demo/demo_scene.h"

namespace Zuv {
class ZuvAnimator;
class ZuvTrajectoryGenerator;
}  // namespace Zuv

namespace ZuvSamples {

class DemoTrajectoryRecorder {
 public:
  DemoTrajectoryRecorder(float frameSeconds, bool keepFrames, float lookAhead = 0.5f);

  // After a tick: `time` the world time, `position` and `yaw` where the hero stood and faced when
  // the goal was read (before the frame's root motion).
  void Record(float time, const glm::vec3& position, float yaw, const Zuv::ZuvTrajectoryGenerator& generator,
              const Zuv::ZuvAnimator& animator, bool searched, bool transition);
  // Fills the following figures (and the frame log) of the summary.
  void Finish(DemoSummary& summary);

 private:
  struct Sample {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    bool predicted = false;
    glm::vec3 predictedPosition{0.0f};  // world
    float predictedYaw = 0.0f;
  };

  float m_frameSeconds;
  bool m_keepFrames;
  float m_lookAhead;
  std::vector<Sample> m_samples;
  std::vector<DemoFrame> m_frames;
  std::vector<float> m_predictionTimes;
};

}  // namespace ZuvSamples
