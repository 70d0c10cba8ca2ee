#pragma once
// A named set of search cost weights. The cost-job set-ups turn it into lane weights.

#include <string>
#include <vector>

#include "database/records/tags.h"

namespace Zuv {

class ZuvAnimData;

class CalibrationData {
 public:
  static constexpr float kDefaultJointPositionWeight = 3.0f;
  static constexpr float kDefaultJointVelocityWeight = 1.0f;

  std::string CalibrationName;                   // empty when unnamed
  float PoseTrajectoryRatio = 0.6f;              // pose side x (1 - ratio) x 2, trajectory side x ratio x 2
  float PoseVelocityWeight = 3.0f;               // joint- and body-velocity terms
  float PoseAspectMultiplier = 1.0f;             // joint-position terms
  float PoseResultantVelocityMultiplier = 0.2f;  // resultant-velocity terms (velocity costing)
  float TrajPosMultiplier = 5.0f;                // per metre of trajectory position distance
  float TrajFAngleMultiplier = 0.04f;            // per degree of facing difference
  std::vector<float> JointPositionWeights;       // one per matched joint (MatchBones order)
  std::vector<float> JointVelocityWeights;       // one per matched joint

  CalibrationData() = default;
  // Deep copy (std::vector members); each array keeps its own length.
  CalibrationData(const CalibrationData&) = default;
  CalibrationData& operator=(const CalibrationData&) = default;
  virtual ~CalibrationData() = default;

  // Names the set and gives it M weights of 3 and 1. A null asset logs an error and keeps the arrays.
  void Initialize(const std::string& a_name, const ZuvAnimData* a_animData);

  // Resizes both arrays to M: entry i keeps its old position and velocity weights when i is below
  // the old position-weight count, and is 3 / 1 otherwise. Does nothing when both already have M
  // entries; a null asset logs an error.
  void Validate(const ZuvAnimData* a_parentAnimData);

  // Both arrays have exactly M entries.
  bool IsValid(const ZuvAnimData* a_parentAnimData) const;

  // Joint weights of joint j, or the default when the array is short (never reads past it).
  float JointPositionWeight(int j) const;
  float JointVelocityWeight(int j) const;

  // Sets PoseVelocityWeight and the per-joint weights to 1 / sigma over the poses whose Tags equal
  // a_tagSet (sums divided by max(count, 1)). A deviation of 0 (or a non-finite one) would give an
  // infinite weight: that weight is left unchanged and a warning names it. Arrays without M entries are
  // validated (resized to M) first.
  void GenerateStandardStandardDeviationWeights(const ZuvAnimData* a_animData, ETags a_tagSet);

  template <class V> void Fields(V& v) {
    v("CalibrationName", CalibrationName);
    v("PoseTrajectoryRatio", PoseTrajectoryRatio);
    v("PoseVelocityWeight", PoseVelocityWeight);
    v("PoseAspectMultiplier", PoseAspectMultiplier);
    v("PoseResultantVelocityMultiplier", PoseResultantVelocityMultiplier);
    v("TrajPosMultiplier", TrajPosMultiplier);
    v("TrajFAngleMultiplier", TrajFAngleMultiplier);
    v("JointPositionWeights", JointPositionWeights);
    v("JointVelocityWeights", JointVelocityWeights);
  }
};

}  // namespace Zuv
