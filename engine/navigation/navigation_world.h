#pragma once
// The navigation of one World: its navigation mesh, the Detour query on it, and the crowd that
// moves the world's NavMeshAgents. Created on first use; destroyed with the world.
//
// Agents advance once per frame in the world's navigation stage: after Update and routines (so
// destinations set this frame count), before the animators and LateUpdate (so the animation and
// the cameras see this frame's agent positions). Frame time 0 (paused) moves nothing.
//
// Building a new mesh replaces the old one: agents are placed again where their objects are and
// keep their destinations. Clearing the mesh (or a build that fails) stops every agent.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

class NavMeshAgent;

class NavigationWorld final : public WorldExtension {
 public:
  explicit NavigationWorld(World& world);
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  static NavigationWorld& Of(World& world) { return world.GetExtension<NavigationWorld>(); }

  // From the enabled, non-trigger colliders without a rigid body of the world's physics (boxes,
  // spheres and capsules as their bounding boxes, meshes as they are). False with one error line
  // when no mesh can be built (no walkable geometry, bad settings, too large for one tile); the
  // world then has no mesh.
  bool BuildFromScene(const NavMeshBuildSettings& settings = {});
  // From world-space triangles (three indices each). Triangles count as floors from either side.
  // Same failures, plus bad indices or non-finite vertices.
  bool BuildFromTriangles(std::span<const glm::vec3> vertices, std::span<const int> indices,
                          const NavMeshBuildSettings& settings = {});
  void Clear();
  bool HasMesh() const;
  int PolygonCount() const;
  const NavMeshBuildSettings& GetSettings() const { return m_settings; }

  bool SamplePosition(const glm::vec3& point, NavMeshHit& hit, float maxDistance, int areaMask) const;
  bool CalculatePath(const glm::vec3& start, const glm::vec3& end, int areaMask, std::vector<glm::vec3>& corners) const;

  // Advances every agent by dt seconds; the world's navigation stage calls it.
  void Update(float dt);

  // Detour objects, for the navigation sources (navigation_internal.h defines them).
  struct Impl;
  Impl& GetImpl() const { return *m_impl; }

 private:
  friend class NavMeshAgent;

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  bool PlaceAgent(NavMeshAgent& agent);
  void RebuildCrowd(int capacity, float maxRadius);
  bool Fail(const char* why);
  bool Finish(std::vector<float>& vertices, std::vector<int>& triangles, const NavMeshBuildSettings& settings);

  World& m_world;
  std::unique_ptr<Impl> m_impl;
  NavMeshBuildSettings m_settings;
  std::vector<NavMeshAgent*> m_agents;  // enabled agents, in the order they were enabled
  uint64_t m_listener = 0;
};

}  // namespace engine
