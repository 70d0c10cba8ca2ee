/*
 * Creates, resizes, reads and derives the per-joint search weights, whose arrays are meant to run
 * parallel to the asset's MatchBones. Initialize starts them at the defaults and Validate fits
 * them to a changed joint count, while the two accessors tolerate short arrays by falling back to
 * the defaults. Weight generation calls Validate first and then overwrites the weights with
 * inverse standard deviations taken from the tagged poses.
 */
#include "database/records/calibration_data.h"

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "database/zuv_anim_data.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {
constexpr const char* kNullAnimDataError = "Error: Trying to construct calibration data with null ZuvAnimData";
}  // namespace

void CalibrationData::Initialize(const std::string& a_name, const ZuvAnimData* a_animData) {
  // The name is stored before the null test, so a call without an asset still renames the set.
  CalibrationName = a_name;
  if (a_animData == nullptr) {
    engine::Log::Error(kNullAnimDataError);
    return;
  }
  const size_t m = a_animData->MatchBones.size();
  JointPositionWeights.assign(m, kDefaultJointPositionWeight);
  JointVelocityWeights.assign(m, kDefaultJointVelocityWeight);
}

void CalibrationData::Validate(const ZuvAnimData* a_parentAnimData) {
  if (a_parentAnimData == nullptr) {
    engine::Log::Error(kNullAnimDataError);
    return;
  }
  // Both arrays are checked: a short velocity array beside a right-sized position array would
  // otherwise survive and be read past by the weight set-up.
  const size_t m = a_parentAnimData->MatchBones.size();
  if (JointPositionWeights.size() == m && JointVelocityWeights.size() == m) return;
  // Entry i keeps both old weights when i is below the old position-weight count and is 3 / 1
  // otherwise; a velocity array shorter than the position array reads as 1 past its end.
  const size_t kept = JointPositionWeights.size();
  // The new arrays are built aside because the old ones are still being read. With two old
  // position weights, one old velocity weight and three joints, the results are p0, p1, 3 and v0,
  // 1, 1.
  std::vector<float> positions(m, kDefaultJointPositionWeight);
  std::vector<float> velocities(m, kDefaultJointVelocityWeight);
  for (size_t i = 0; i < m && i < kept; ++i) {
    positions[i] = JointPositionWeights[i];
    if (i < JointVelocityWeights.size()) velocities[i] = JointVelocityWeights[i];
  }
  JointPositionWeights = std::move(positions);
  JointVelocityWeights = std::move(velocities);
}

// Checks lengths only and, unlike Validate, neither logs nor changes anything, so a null asset is
// simply not valid.
bool CalibrationData::IsValid(const ZuvAnimData* a_parentAnimData) const {
  if (a_parentAnimData == nullptr) return false;
  const size_t m = a_parentAnimData->MatchBones.size();
  return JointPositionWeights.size() == m && JointVelocityWeights.size() == m;
}

float CalibrationData::JointPositionWeight(int j) const {
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // value.
  return j >= 0 && static_cast<size_t>(j) < JointPositionWeights.size() ? JointPositionWeights[static_cast<size_t>(j)]
                                                                        : kDefaultJointPositionWeight;
}

float CalibrationData::JointVelocityWeight(int j) const {
  return j >= 0 && static_cast<size_t>(j) < JointVelocityWeights.size() ? JointVelocityWeights[static_cast<size_t>(j)]
                                                                        : kDefaultJointVelocityWeight;
}

namespace {
// 1 / sigma, or nullopt-like false when sigma gives no finite positive weight.
bool InverseDeviation(double sumSquares, double d, float& weight) {
  // A sum of squares of 8 over 2 poses gives a sigma of 2 and so a weight of 0.5.
  const double sigma = std::sqrt(sumSquares / d);
  const double inverse = 1.0 / sigma;
  // Written as a negated comparison so that a NaN sigma is refused along with zero. The output is
  // assigned only after this test, which is what lets callers keep their old weight on failure.
  if (!(sigma > 0.0) || !std::isfinite(inverse)) return false;
  weight = static_cast<float>(inverse);
  return true;
}
}  // namespace

void CalibrationData::GenerateStandardStandardDeviationWeights(const ZuvAnimData* a_animData, ETags a_tagSet) {
  if (a_animData == nullptr) {
    engine::Log::Info("Cannot generate standard deviation weights with null animData. Aborting operation.");
    return;
  }
  // The joint loop below indexes both weight arrays directly up to m, so they must have that
  // length before it starts. Weights already present survive this step and remain wherever no
  // deviation can be computed.
  Validate(a_animData);
  const size_t m = a_animData->MatchBones.size();
  std::vector<const PoseData*> set;
  // Only the tags decide membership, by exact equality; the asset's pose mask is not consulted
  // here. The pointers refer into the asset's own pose array.
  for (const PoseData& pose : a_animData->Poses)
    if (pose.Tags == a_tagSet) set.push_back(&pose);
  // With no matching pose the divisor is 1 and the sums stay 0, so sigma is 0 and every weight is
  // kept with a warning instead of a division by zero.
  const double d = static_cast<double>(std::max<size_t>(set.size(), 1));

  auto warnZero = [&](const std::string& what) {
    engine::Log::Warning("CalibrationData: the " + what + " does not vary over the poses of tag set " +
                         std::to_string(static_cast<std::uint32_t>(a_tagSet)) +
                         "; its weight is left unchanged instead of becoming infinite.");
  };

  // Sums run in double precision, and the mean needs its own pass before deviations can be taken.
  // The squared deviation is a dot product, so the three axes share one sigma: velocities 1 and 5
  // along x have mean 3, sum 8, sigma 2 and weight 0.5.
  glm::dvec3 mean(0.0);
  for (const PoseData* p : set) mean += glm::dvec3(p->LocalVelocity);
  mean /= d;
  double sum = 0.0;
  for (const PoseData* p : set) {
    const glm::dvec3 delta = glm::dvec3(p->LocalVelocity) - mean;
    sum += glm::dot(delta, delta);
  }
  if (!InverseDeviation(sum, d, PoseVelocityWeight)) warnZero("body velocity");

  for (size_t j = 0; j < m; ++j) {
    glm::dvec3 meanPos(0.0), meanVel(0.0);
    for (const PoseData* p : set) {
      // Keeps a pose with fewer joints from being read past its end; the second pass repeats the
      // test so that both passes cover the same poses.
      if (j >= p->JointsData.size()) continue;
      meanPos += glm::dvec3(p->JointsData[j].Position);
      meanVel += glm::dvec3(p->JointsData[j].Velocity);
    }
    meanPos /= d;
    meanVel /= d;
    double sumPos = 0.0, sumVel = 0.0;
    for (const PoseData* p : set) {
      if (j >= p->JointsData.size()) continue;
      const glm::dvec3 dp = glm::dvec3(p->JointsData[j].Position) - meanPos;
      const glm::dvec3 dv = glm::dvec3(p->JointsData[j].Velocity) - meanVel;
      sumPos += glm::dot(dp, dp);
      sumVel += glm::dot(dv, dv);
    }
    // Position and velocity are judged separately, so a joint that moves at constant velocity gets
    // a new position weight while its velocity weight stays as it was.
    if (!InverseDeviation(sumPos, d, JointPositionWeights[j])) warnZero("position of joint " + std::to_string(j));
    if (!InverseDeviation(sumVel, d, JointVelocityWeights[j])) warnZero("velocity of joint " + std::to_string(j));
  }
}

}  // namespace Zuv
