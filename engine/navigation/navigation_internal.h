/*
 * Holds the raw Detour mesh, query and crowd that NavigationWorld and NavMeshAgent work on, and
 * frees them together.
 */
#pragma once
// Detour objects behind NavigationWorld; shared by the navigation sources only.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/navigation/navigation_world.h"

namespace engine {

class NavMeshAgent;

struct NavigationWorld::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  float maxRadius = 0.0f;
  int polygonCount = 0;

  // The crowd and the query point into the mesh, so the mesh goes last. Indices held by agents
  // become stale here; callers must reset them.
  void Reset() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    capacity = 0;
    polygonCount = 0;
  }
  ~Impl() { Reset(); }
};

dtCrowdAgentParams MakeParams(const NavMeshAgent& agent, bool braking);

}  // namespace engine
