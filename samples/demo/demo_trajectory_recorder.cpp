/*
 * Pairs each goal prediction with the position the hero really reached, using the sample index as
 * the clock. Record has to run once per frame, because Finish finds the later sample by stepping a
 * fixed number of entries through the same list. Finish also moves the frame log out into the
 * summary, so it belongs after the last Record.
 */
#include "samples/demo/demo_trajectory_recorder.h"

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/records/trajectory_point.h"
#include "engine/math/scalar.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

namespace ZuvSamples {

namespace {

// The goal at `time` seconds ahead: linear between the future points around it (from "now", the
// character itself, before the first), the last point beyond the horizon.
Zuv::TrajectoryPoint GoalAt(const std::vector<Zuv::TrajectoryPoint>& goal, const std::vector<float>& times, float time,
                            float currentYaw) {
  // Goal positions are offsets from the hero but facings are absolute yaws, so "now" is a zero
  // offset with the hero's current yaw.
  Zuv::TrajectoryPoint before(glm::vec3(0.0f), currentYaw);
  float beforeTime = 0.0f;
  for (size_t i = 0; i < goal.size() && i < times.size(); ++i) {
    if (times[i] <= 0.0f) continue;
    if (times[i] >= time) {
      Zuv::TrajectoryPoint at;
      const float span = times[i] - beforeTime;
      // With points at 0.4 s and 0.8 s and a time of 0.5 s, the fraction is (0.5 - 0.4) / 0.4 =
      // 0.25, a quarter of the way to the later point.
      Zuv::TrajectoryPoint::Lerp(before, goal[i], span > 0.0f ? (time - beforeTime) / span : 1.0f, at);
      return at;
    }
    before = goal[i];
    beforeTime = times[i];
  }
  return before;
}

}  // namespace

DemoTrajectoryRecorder::DemoTrajectoryRecorder(float frameSeconds, bool keepFrames, float lookAhead)
    : m_frameSeconds(frameSeconds), m_keepFrames(keepFrames), m_lookAhead(lookAhead) {}

void DemoTrajectoryRecorder::Record(float time, const glm::vec3& position, float yaw,
                                    const Zuv::ZuvTrajectoryGenerator& generator, const Zuv::ZuvAnimator& animator,
                                    bool searched, bool transition) {
  Sample sample;
  sample.position = position;
  sample.yaw = yaw;
  const std::vector<Zuv::TrajectoryPoint>& goal = generator.Goal();
  // The times are taken once and reused for the whole run, which relies on the generator keeping
  // them the same; while they come back empty, the next frame tries again.
  if (m_predictionTimes.empty()) {
    const std::span<const float> times = generator.PredictionTimes();
    m_predictionTimes.assign(times.begin(), times.end());
  }
  const bool goalRead = generator.ExtractedThisFrame() && !goal.empty();
  if (goalRead) {
    const Zuv::TrajectoryPoint ahead = GoalAt(goal, m_predictionTimes, m_lookAhead, yaw);
    sample.predicted = true;
    sample.predictedPosition = position + ahead.Position;
    sample.predictedYaw = ahead.FacingAngle;
  }
  // Frames without a fresh goal are stored too, since leaving them out would shift the indices
  // that Finish compares.
  m_samples.push_back(sample);
  if (!m_keepFrames) return;

  DemoFrame frame;
  frame.time = time;
  frame.position = position;
  frame.facing = yaw;
  frame.goalRead = goalRead;
  if (goalRead) {
    for (const Zuv::TrajectoryPoint& point : goal) {
      frame.goal.push_back(position + point.Position);
      frame.goalFacings.push_back(point.FacingAngle);
    }
  }
  frame.searched = searched;
  frame.transition = transition;
  frame.chosenPose = animator.LastSearchWinner();
  if (const Zuv::ZuvNativeAnimData* native = animator.CurrentNativeAnimData(); native && frame.chosenPose >= 0) {
    const int packed = native->PackedIndexOf(frame.chosenPose);
    // The cost arrays are indexed by packed index, not by pose id. A pose without a valid packed
    // index leaves both costs at their defaults.
    if (packed >= 0 && packed < animator.PoseCosts().Length() && packed < animator.TrajCosts().Length()) {
      frame.poseCost = animator.PoseCosts()[packed];
      frame.trajectoryCost = animator.TrajCosts()[packed];
    }
  }
  m_frames.push_back(std::move(frame));
}

void DemoTrajectoryRecorder::Finish(DemoSummary& summary) {
  summary.lookAhead = m_lookAhead;
  // A look-ahead of 0.5 s at 1/60 s per frame is 30 samples. Of 100 samples, 0 to 69 can then be
  // compared and the last 30 have no later partner. Adding on the left of the loop's test avoids
  // unsigned wrap-around when the run is shorter than the look-ahead.
  const size_t ahead = static_cast<size_t>(std::lround(m_lookAhead / m_frameSeconds));
  double distanceSum = 0.0;
  double facingSum = 0.0;
  double distanceMax = 0.0;
  long count = 0;
  for (size_t f = 0; f + ahead < m_samples.size(); ++f) {
    const Sample& then = m_samples[f];
    if (!then.predicted) continue;
    const Sample& later = m_samples[f + ahead];
    const double distance = glm::length(later.position - then.predictedPosition);
    distanceSum += distance;
    distanceMax = std::max(distanceMax, distance);
    facingSum += std::fabs(engine::math::DeltaAngle(then.predictedYaw, later.yaw));
    ++count;
  }
  summary.followSamples = count;
  summary.followErrorMean = count > 0 ? distanceSum / static_cast<double>(count) : 0.0;
  summary.followErrorMax = distanceMax;
  summary.facingErrorMean = count > 0 ? facingSum / static_cast<double>(count) : 0.0;
  summary.predictionTimes = m_predictionTimes;
  summary.frameLog = std::move(m_frames);
}

}  // namespace ZuvSamples
