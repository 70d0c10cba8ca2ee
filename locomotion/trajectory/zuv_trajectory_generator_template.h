#pragma once
// ZuvTrajectoryGeneratorTemplate: a starting point for custom goal sources. It has no per-update
// handler, so it neither records nor predicts until a subclass calls UpdatePastTrajectory; its
// prediction leaves the character where it is.

#include "database/records/foot_step_data.h"
#include "locomotion/trajectory/zuv_trajectory_generator_base.h"

class ZuvTrajectoryGeneratorTemplate : public Zuv::ZuvTrajectoryGeneratorBase {
 public:
  void Start() override {}
  void Setup(std::span<const float> predictionTimes) override {}
  // Sample 0 of the prediction: no offset, facing 0.
  void UpdatePrediction() override;
  bool HasMovementInput() override { return true; }
  void NotifyLeftFootStep(const Zuv::FootStepData& footStep) {}
  void NotifyRightFootStep(const Zuv::FootStepData& footStep) {}
};
