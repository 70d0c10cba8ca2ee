/*
 * Steps a clip through a playable graph, recording the root as position, rotation and speed rows,
 * and reads those rows back by time. SampleRootRows fills the tables; RootAt and AverageRootSpeed
 * turn times into row indices. The tables don't store their spacing, so readers must be given the
 * one used for sampling.
 */
#include "authoring/composites/root_lookup_rows.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "authoring/model/character_model_instance.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace ZuvEditor {

// Pass empty tables: rows are appended, but speeds are computed over the whole of a_positions,
// leftovers included.
void SampleRootRows(const std::string& a_graphName, CharacterModelInstance& a_instance, engine::AnimationClip* a_clip,
                    double a_step, std::vector<glm::vec3>& a_positions, std::vector<glm::quat>& a_rotations,
                    std::vector<float>& a_speeds) {
  engine::PlayableGraph graph = engine::PlayableGraph::Create(a_graphName);
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &a_instance.GetAnimator());
  engine::PlayableHandle mixer = graph.CreateMixer(1);
  output.SetSourcePlayable(mixer);
  engine::PlayableHandle node = graph.CreateClip(a_clip);
  node.SetApplyFootIK(true);
  graph.Connect(node, 0, mixer, 0);
  mixer.SetInputWeight(0, 1.0f);
  node.SetTime(0.0);

  engine::Transform& root = a_instance.Root().GetTransform();
  // Starting at the origin keeps the instance's earlier placement out of the rows; the zero-length
  // evaluation then applies time 0 before row 0 is read.
  root.SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
  graph.Evaluate(0.0f);
  const float stepF = static_cast<float>(a_step);
  const double length = a_clip->GetLength();
  // a_step must be above 0, or the loop never ends. Reading before advancing makes row i the state
  // after i steps.
  for (double t = 0.0; t <= length; t += a_step) {
    a_positions.push_back(root.GetPosition());
    a_rotations.push_back(root.GetRotation());
    graph.Evaluate(stepF);
  }
  graph.Destroy();

  const size_t rows = a_positions.size();
  if (rows > 1) {
    for (size_t i = 1; i < rows; ++i) a_speeds.push_back(glm::distance(a_positions[i], a_positions[i - 1]) / stepF);
  } else {
    a_speeds.push_back(0.0f);
  }
  // Positions 0, 1 and 3 m at a 0.5 s step give speeds 2 and 4, which become 2, 2, 4 here, so
  // speed i matches position i.
  a_speeds.insert(a_speeds.begin(), a_speeds.front());
}

std::pair<glm::vec3, glm::quat> RootAt(const std::vector<glm::vec3>& a_positions,
                                       const std::vector<glm::quat>& a_rotations, float a_clipLength, float a_time,
                                       float a_rowStep) {
  const size_t rows = std::min(a_positions.size(), a_rotations.size());
  const float t = std::clamp(a_time, 0.0f, std::max(a_clipLength, 0.0f));
  const size_t last = rows - 1;
  // With a 0.5 s row step, time 0.75 gives lower 1, upper 2 and f 0.5.
  const size_t lower = std::min(static_cast<size_t>(std::floor(t / a_rowStep)), last);
  const size_t upper = std::min(lower + 1, last);
  const float f = std::clamp(std::fmod(t, a_rowStep) / a_rowStep, 0.0f, 1.0f);
  return {glm::mix(a_positions[lower], a_positions[upper], f), glm::slerp(a_rotations[lower], a_rotations[upper], f)};
}

float AverageRootSpeed(const std::vector<float>& a_speeds, float a_clipLength, float a_startTime, float a_endTime,
                       float a_rowsPerSecond) {
  const float length = std::max(a_clipLength, 0.0f);
  const float earlier = std::clamp(std::min(a_startTime, a_endTime), 0.0f, length);
  const float later = std::clamp(std::max(a_startTime, a_endTime), 0.0f, length);
  const size_t rows = a_speeds.size();
  const size_t first = std::min(static_cast<size_t>(std::floor(earlier * a_rowsPerSecond)), rows - 1);
  // The end row is excluded: 0.5 s to 1 s at 30 rows a second averages rows 15 to 29.
  const size_t end = std::min(static_cast<size_t>(std::floor(later * a_rowsPerSecond)), rows);
  // Both times in one row: that row's speed (there is nothing to average).
  if (end <= first) return a_speeds[first];
  float sum = 0.0f;
  for (size_t i = first; i < end; ++i) sum += a_speeds[i];
  return sum / static_cast<float>(end - first);
}

}  // namespace ZuvEditor
