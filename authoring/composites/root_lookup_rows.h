#pragma once
// Sampling and reading of root lookup tables, shared by composites (one row every 1/60 s) and blend
// spaces (one row per frame of the target clip): row i holds the character root's position (metres),
// rotation and speed (metres per second) at i row steps into the clip.

#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {
class AnimationClip;
}

namespace ZuvEditor {

class CharacterModelInstance;

// Plays a_clip on a_instance through a manually updated graph named a_graphName and appends one row
// every a_step seconds (the time runs in double precision, the graph is stepped in single precision)
// while the time is within the clip. Speeds are the distance to the previous row over the step; row
// 0 repeats row 1's speed (0 with a single row).
void SampleRootRows(const std::string& a_graphName, CharacterModelInstance& a_instance, engine::AnimationClip* a_clip,
                    double a_step, std::vector<glm::vec3>& a_positions, std::vector<glm::quat>& a_rotations,
                    std::vector<float>& a_speeds);

// Position and rotation at a_time (clamped to [0, a_clipLength]), interpolated between the rows
// around it; rows past a table's end read its last row. The tables must not be empty.
std::pair<glm::vec3, glm::quat> RootAt(const std::vector<glm::vec3>& a_positions,
                                       const std::vector<glm::quat>& a_rotations, float a_clipLength, float a_time,
                                       float a_rowStep);

// The mean speed of the rows from the earlier to the later time (both clamped to [0, a_clipLength]),
// a_rowsPerSecond rows a second; the one row's speed when both fall in one row. a_speeds must not be
// empty; tables kept from an earlier, shorter clip are not read past their end.
float AverageRootSpeed(const std::vector<float>& a_speeds, float a_clipLength, float a_startTime, float a_endTime,
                       float a_rowsPerSecond);

}  // namespace ZuvEditor
