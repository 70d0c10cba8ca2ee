/*
 * Writes only prediction sample 0, without scheduling a job, and skips empty buffers.
 */
#include "locomotion/trajectory/zuv_trajectory_generator_template.h"

void ZuvTrajectoryGeneratorTemplate::UpdatePrediction() {
  if (p_trajPositions.Length() == 0 || p_trajFacingAngles.Length() == 0) return;
  p_trajPositions[0] = glm::vec3(0.0f);
  p_trajFacingAngles[0] = 0.0f;
}
