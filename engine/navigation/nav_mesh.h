#pragma once
// The navigation mesh of a world: built with Recast from the static colliders of the scene or from
// triangles given by code, answered by Detour. One mesh per World (see NavigationWorld); the static
// NavMesh functions use the mesh of World::Current().
//
// Areas: the builder marks every walkable polygon as area 0 ("Walkable"); an area mask selects
// areas by bit (bit n = area n), kAllAreas every one.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace engine {

// How the mesh is built. All lengths in metres; non-finite or out-of-range values fail the build.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;                        // > 0; the mesh keeps this far from walls and edges
  float agentHeight = 2.0f;                        // > 0; clearance needed above a walkable surface
  float agentClimb = 0.4f;                         // >= 0; ledges up to this high are climbed
  float agentSlope = 45.0f;                        // degrees in [0, 90); steeper surfaces are not walkable
  float cellSize = 0.0f;                           // voxel width; 0: agentRadius / 3
  float cellHeight = 0.0f;                         // voxel height; 0: cellSize / 2
  float minRegionArea = 2.0f;                      // square metres; smaller islands are dropped
  uint32_t layerMask = PhysicsLayers::kAllLayers;  // colliders of these layers (scene builds)
};

struct NavMeshHit {
  bool hit = false;
  glm::vec3 position{0.0f};  // on the mesh surface
  float distance = 0.0f;     // metres from the query point
  int mask = 0;              // area mask of the polygon found (1 << area)
};

class NavMesh {
 public:
  static constexpr int kAllAreas = -1;

  // The nearest point of the mesh within maxDistance (metres, straight line) of point, on areas
  // in areaMask. Non-finite inputs are refused with a warning line; no mesh, a distance <= 0 or
  // nothing in reach answer no hit.
  static bool SamplePosition(const glm::vec3& point, NavMeshHit& hit, float maxDistance, int areaMask);
  // Path corners from start to end (both snapped to the mesh), start and end included; false and
  // no corners when either end is off the mesh. A target that cannot be reached gives the corners
  // to the nearest reachable point (and true).
  static bool CalculatePath(const glm::vec3& start, const glm::vec3& end, int areaMask,
                            std::vector<glm::vec3>& corners);
};

}  // namespace engine
