/*
 * Builds a single-tile navigation mesh and runs the agents that walk on it. Both build functions
 * gather triangles into flat arrays and pass them to Finish, which runs Recast, replaces the
 * Detour mesh and query, and rebuilds the crowd. Agents stay in m_agents whether or not a mesh
 * exists; a crowd index of -1 marks one that has no place, and PlaceAgent tries to give it one. On
 * the world's navigation stage, Update takes over moves made to the objects, steps the crowd, then
 * writes positions and rotations back. A failed build leaves no mesh at all, not the previous one.
 */
#include "engine/navigation/navigation_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_internal.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {

using engine::math::IsFinite;

// The walkable area every built polygon gets, and its flag bit.
constexpr unsigned char kWalkableArea = 0;
// Longest route CalculatePath handles, in polygons. A longer one is cut to its first 256 and then
// treated like a partial path.
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 256;

// Appends three vertices of its own per triangle, so the second triangle gets indices 3, 4, 5.
// With eitherSide, a face wound downward is flipped: a = (0,0,0), b = (1,0,0), c = (0,0,1) has a
// normal of y = -1, so b and c swap and it counts as ground. Boxes pass false, which keeps their
// undersides from becoming walkable.
void AddTriangle(std::vector<float>& vertices, std::vector<int>& triangles, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c, bool eitherSide) {
  glm::vec3 p0 = a, p1 = b, p2 = c;
  // Recast reads the normal as (b - a) x (c - a) and walks on faces whose normal points up.
  if (eitherSide && glm::cross(p1 - p0, p2 - p0).y < 0.0f) std::swap(p1, p2);
  const int base = static_cast<int>(vertices.size() / 3);
  for (const glm::vec3& p : {p0, p1, p2}) vertices.insert(vertices.end(), {p.x, p.y, p.z});
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// An oriented box as 12 outward-facing triangles.
void AddBox(std::vector<float>& vertices, std::vector<int>& triangles, const Transform& transform,
            const glm::vec3& centre, const glm::vec3& half) {
  // The bits of i pick the side on each axis: 1 is x, 2 is y, 4 is z. Corner 5 (1 + 4) lies at +x,
  // -y, +z. The face table below relies on this numbering.
  glm::vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local =
        centre + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
    corner[i] = transform.TransformPoint(local);
  }
  // Faces as corner quads, wound so that (b - a) x (c - a) points outward in a right-handed cross
  // product (GLM's), which is what Recast computes.
  static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    AddTriangle(vertices, triangles, corner[f[0]], corner[f[1]], corner[f[2]], false);
    AddTriangle(vertices, triangles, corner[f[0]], corner[f[2]], corner[f[3]], false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

NavigationWorld::NavigationWorld(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {
  m_listener = world.Stages().navigation.AddListener([this](float dt) { Update(dt); });
}

// Agents may outlive this object. Clearing their back pointer keeps their destructor and OnDisable
// from calling into it afterwards.
NavigationWorld::~NavigationWorld() {
  m_world.Stages().navigation.RemoveListener(m_listener);
  for (NavMeshAgent* agent : m_agents) {
    agent->m_navigation = nullptr;
    agent->m_crowdIndex = -1;
  }
}

bool NavigationWorld::HasMesh() const { return m_impl->mesh != nullptr; }

int NavigationWorld::PolygonCount() const { return m_impl->polygonCount; }

// Agents stay registered and keep their destinations, so the next successful build puts them back
// on their way. Their indices are reset because the crowd they refer to is freed.
void NavigationWorld::Clear() {
  for (NavMeshAgent* agent : m_agents) agent->m_crowdIndex = -1;
  m_impl->Reset();
}

// Returns false so that callers can write return Fail(...). It also drops the mesh in use, even
// when the new build was refused for its settings alone.
bool NavigationWorld::Fail(const char* why) {
  Log::Error(std::string("Navigation mesh build failed: ") + why);
  Clear();
  return false;
}

bool NavigationWorld::BuildFromScene(const NavMeshBuildSettings& settings) {
  std::vector<Collider*> colliders;
  PhysicsWorld::Of(m_world).GetStaticColliders(colliders);
  std::vector<float> vertices;
  std::vector<int> triangles;
  for (Collider* collider : colliders) {
    GameObject& object = *collider->GetGameObject();
    // Bit n of the mask stands for layer n: an object on layer 3 is used when bit value 8 is set.
    if (!(settings.layerMask & (1u << object.GetLayer()))) continue;
    const Transform& transform = object.GetTransform();
    switch (collider->GetShapeType()) {
      case EColliderShape::Box:
        AddBox(vertices, triangles, transform, collider->GetCenter(),
               static_cast<BoxCollider*>(collider)->GetSize() * 0.5f);
        break;
      // Spheres and capsules are entered as the boxes around them, so the mesh sees a flat top and
      // square corners.
      case EColliderShape::Sphere: {
        const float r = static_cast<SphereCollider*>(collider)->GetRadius();
        AddBox(vertices, triangles, transform, collider->GetCenter(), glm::vec3(r));
        break;
      }
      case EColliderShape::Capsule: {
        const auto* capsule = static_cast<CapsuleCollider*>(collider);
        glm::vec3 half(capsule->GetRadius());
        // The enum value of the capsule's direction serves as the axis index, 0 to 2. The half
        // length is at least the radius: height 1 with radius 0.6 gives 0.6, not 0.5.
        half[static_cast<int>(capsule->GetDirection())] = std::max(capsule->GetHeight() * 0.5f, capsule->GetRadius());
        AddBox(vertices, triangles, transform, collider->GetCenter(), half);
        break;
      }
      case EColliderShape::Mesh: {
        const auto* mesh = static_cast<MeshCollider*>(collider);
        const auto& v = mesh->GetVertices();
        const auto& i = mesh->GetIndices();
        // Mesh colliders are taken with either winding. Incomplete indices at the end are skipped.
        for (size_t t = 0; t + 2 < i.size(); t += 3)
          AddTriangle(vertices, triangles, transform.TransformPoint(v[static_cast<size_t>(i[t])]),
                      transform.TransformPoint(v[static_cast<size_t>(i[t + 1])]),
                      transform.TransformPoint(v[static_cast<size_t>(i[t + 2])]), true);
        break;
      }
      case EColliderShape::Controller:
        break;
    }
  }
  return Finish(vertices, triangles, settings);
}

bool NavigationWorld::BuildFromTriangles(std::span<const glm::vec3> vertices, std::span<const int> indices,
                                         const NavMeshBuildSettings& settings) {
  // All input is checked before use, since the loop below reads vertices by index without further
  // tests.
  if (indices.size() % 3 != 0) return Fail("the index count is not a multiple of 3");
  for (const glm::vec3& v : vertices)
    if (!IsFinite(v)) return Fail("a vertex is not finite");
  for (int index : indices)
    if (index < 0 || static_cast<size_t>(index) >= vertices.size()) return Fail("an index is out of range");
  std::vector<float> flat;
  std::vector<int> triangles;
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    AddTriangle(flat, triangles, vertices[static_cast<size_t>(indices[t])],
                vertices[static_cast<size_t>(indices[t + 1])], vertices[static_cast<size_t>(indices[t + 2])], true);
  return Finish(flat, triangles, settings);
}

// The Recast pipeline for one tile: rasterise, filter, erode by the agent radius, regions,
// contours, polygons with height detail, then Detour's run-time data.
bool NavigationWorld::Finish(std::vector<float>& vertices, std::vector<int>& triangles,
                             const NavMeshBuildSettings& settings) {
  const NavMeshBuildSettings& s = settings;
  // Zero passes for the cell sizes, where it means "derive it", and for climb, slope and region
  // area. A radius of 0 is refused because the default cell size comes from it.
  if (!IsFinite(s.agentRadius) || !IsFinite(s.agentHeight) || !IsFinite(s.agentClimb) || !IsFinite(s.agentSlope) ||
      !IsFinite(s.cellSize) || !IsFinite(s.cellHeight) || !IsFinite(s.minRegionArea) || s.agentRadius <= 0.0f ||
      s.agentHeight <= 0.0f || s.agentClimb < 0.0f || s.agentSlope < 0.0f || s.agentSlope >= 90.0f ||
      s.cellSize < 0.0f || s.cellHeight < 0.0f || s.minRegionArea < 0.0f)
    return Fail("the settings are out of range");
  if (triangles.empty()) return Fail("there is no geometry");

  // From here Recast wants voxel counts. Example with cellSize 0.25 and the other defaults: ch is
  // 0.125, height 2 / 0.125 = 16 voxels, climb 0.4 / 0.125 = 3.2, so 3, and radius 0.5 / 0.25 = 2.
  // Height and radius round up and climb rounds down, so rounding makes the mesh stricter, not
  // looser.
  const float cs = s.cellSize > 0.0f ? s.cellSize : s.agentRadius / 3.0f;
  const float ch = s.cellHeight > 0.0f ? s.cellHeight : cs * 0.5f;
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // Regions are measured in cells, so square metres are divided by the cell's area: at a cell size
  // of 0.25, 2 becomes 32 cells and the merge limit of 20 becomes 320.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cs * cs));
  // Detour accepts no more than 6 vertices per polygon; a higher value would make
  // dtCreateNavMeshData fail.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;
  const int vertexCount = static_cast<int>(vertices.size() / 3);
  const int triangleCount = static_cast<int>(triangles.size() / 3);
  rcCalcBounds(vertices.data(), vertexCount, cfg.bmin, cfg.bmax);
  // Room above the highest surface for the agent to stand on it.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return Fail("the geometry has no extent");
  // The product is formed in 64 bits so that it cannot overflow before the comparison. At a cell
  // size of 0.25 the limit equals a square of 1024 m; larger cells allow more.
  if (static_cast<int64_t>(cfg.width) * cfg.height > 4096ll * 4096ll) return Fail("the area is too large for one tile");

  rcContext context(false);
  // Frees whatever has been allocated by the time any of the returns below is taken. The
  // intermediate data must last until dtCreateNavMeshData has read it.
  struct Owned {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~Owned() {
      rcFreeHeightField(solid);
      rcFreeCompactHeightfield(compact);
      rcFreeContourSet(contours);
      rcFreePolyMesh(polys);
      rcFreePolyMeshDetail(detail);
    }
  } owned;
  owned.solid = rcAllocHeightfield();
  if (!owned.solid ||
      !rcCreateHeightfield(&context, *owned.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail("out of memory for the height field");
  // Zero means not walkable; the next call marks the triangles within the slope limit. Steep ones
  // are rasterised too, so walls still block the space they fill.
  std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
  rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, vertices.data(), vertexCount, triangles.data(),
                          triangleCount, areas.data());
  if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, triangles.data(), areas.data(), triangleCount,
                            *owned.solid, cfg.walkableClimb))
    return Fail("rasterisation failed");
  // The first filter can make spans walkable, while the next two take walkability away at ledges
  // and under low ceilings. Run later, it could undo their work.
  rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *owned.solid);
  rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *owned.solid);
  rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *owned.solid);

  owned.compact = rcAllocCompactHeightfield();
  if (!owned.compact ||
      !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *owned.solid, *owned.compact))
    return Fail("out of memory for the compact height field");
  // Shrinking the walkable area by the radius lets paths treat the agent as a point. It comes
  // before the regions so that passages too narrow for the agent are already closed when they are
  // formed.
  if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *owned.compact)) return Fail("erosion failed");
  // rcBuildRegions grows its regions from this distance field, so it has to exist first. The
  // border size of 0 there fits a lone tile with no neighbours to join.
  if (!rcBuildDistanceField(&context, *owned.compact)) return Fail("the distance field failed");
  if (!rcBuildRegions(&context, *owned.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail("region building failed");
  owned.contours = rcAllocContourSet();
  if (!owned.contours ||
      !rcBuildContours(&context, *owned.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *owned.contours))
    return Fail("contour building failed");
  // Reached without an error when all ground is too steep, too low or eroded away.
  if (owned.contours->nconts == 0) return Fail("there is no walkable surface");
  owned.polys = rcAllocPolyMesh();
  if (!owned.polys || !rcBuildPolyMesh(&context, *owned.contours, cfg.maxVertsPerPoly, *owned.polys))
    return Fail("polygon building failed");
  // The polygons follow the ground only roughly; the detail mesh adds height samples about every 6
  // cells so that points on the mesh sit close to the real surface.
  owned.detail = rcAllocPolyMeshDetail();
  if (!owned.detail || !rcBuildPolyMeshDetail(&context, *owned.polys, *owned.compact, cfg.detailSampleDist,
                                              cfg.detailSampleMaxError, *owned.detail))
    return Fail("detail mesh building failed");
  rcPolyMesh& pm = *owned.polys;
  if (pm.npolys == 0) return Fail("there is no walkable surface");
  // Polygons store vertex indices in 16 bits, with 0xffff reserved to mean "none".
  if (pm.nverts >= 0xffff) return Fail("the mesh has too many vertices for one tile");
  // Recast's walkable area is 63, too high for a bit in the 16-bit flags, so it is mapped to area
  // 0 with flag 1 << 0 = 1. The queries match their area mask against these flags.
  for (int i = 0; i < pm.npolys; ++i) {
    if (pm.areas[i] == RC_WALKABLE_AREA) pm.areas[i] = kWalkableArea;
    pm.flags[i] = static_cast<unsigned short>(1u << pm.areas[i]);
  }

  // Fields left at zero mean no off-mesh links and tile position 0, 0.
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = pm.verts;
  params.vertCount = pm.nverts;
  params.polys = pm.polys;
  params.polyAreas = pm.areas;
  params.polyFlags = pm.flags;
  params.polyCount = pm.npolys;
  params.nvp = pm.nvp;
  params.detailMeshes = owned.detail->meshes;
  params.detailVerts = owned.detail->verts;
  params.detailVertsCount = owned.detail->nverts;
  params.detailTris = owned.detail->tris;
  params.detailTriCount = owned.detail->ntris;
  // These three are in metres, unlike the voxel counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pm.bmin);
  rcVcopy(params.bmax, pm.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("the run-time data could not be made");

  // Frees the old crowd while agents still hold its indices. Both ways on put that right: Fail
  // through Clear, success through RebuildCrowd.
  m_impl->Reset();
  m_impl->mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh takes over the data buffer and frees it when it is itself
  // freed.
  if (!m_impl->mesh || dtStatusFailed(m_impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (!m_impl->mesh) dtFree(data);
    return Fail("the run-time mesh could not be set up");
  }
  m_impl->query = dtAllocNavMeshQuery();
  // The node pool limits how far a search can spread; when it runs out, findPath returns a partial
  // path.
  if (!m_impl->query || dtStatusFailed(m_impl->query->init(m_impl->mesh, 4096)))
    return Fail("the mesh query could not be set up");
  m_impl->polygonCount = pm.npolys;
  m_settings = settings;
  // Agents come back onto the new mesh where their objects are, with their destinations.
  RebuildCrowd(std::max<int>(64, static_cast<int>(m_agents.size()) * 2), 0.0f);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool NavigationWorld::SamplePosition(const glm::vec3& point, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = NavMeshHit{};
  if (!IsFinite(point) || std::isnan(maxDistance)) {
    Log::Warning("NavMesh.SamplePosition: the point or the distance is not finite; no hit");
    return false;
  }
  if (!m_impl->query || maxDistance <= 0.0f) return false;
  // An infinite distance passes the check above, so the search box is capped at 10 km each way.
  const float reach = std::min(maxDistance, 1.0e4f);
  dtQueryFilter filter;
  // Flag n stands for area n, so the area mask can be used as it is: -1 keeps all 16 bits, 1
  // accepts area 0.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  const float halfExtents[3] = {reach, reach, reach};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(m_impl->query->findNearestPoly(&point.x, halfExtents, &filter, &ref, nearest)) || !ref)
    return false;
  const glm::vec3 position(nearest[0], nearest[1], nearest[2]);
  const float distance = glm::length(position - point);
  // The search box reaches further at its corners than maxDistance: with 5 m, a point offset by
  // (4, 4, 4) is inside it but 6.9 m away, and is rejected here.
  if (distance > maxDistance) return false;
  unsigned short flags = 0;
  m_impl->mesh->getPolyFlags(ref, &flags);
  hit.hit = true;
  hit.position = position;
  hit.distance = distance;
  hit.mask = flags;
  return true;
}

bool NavigationWorld::CalculatePath(const glm::vec3& start, const glm::vec3& end, int areaMask,
                                    std::vector<glm::vec3>& corners) const {
  corners.clear();
  if (!IsFinite(start) || !IsFinite(end)) {
    Log::Warning("NavMesh.CalculatePath: an end point is not finite; no path");
    return false;
  }
  if (!m_impl->query) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  // Each end may lie up to 2 m sideways and 4 m vertically from the mesh.
  const float halfExtents[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef startRef = 0, endRef = 0;
  float startPos[3], endPos[3];
  m_impl->query->findNearestPoly(&start.x, halfExtents, &filter, &startRef, startPos);
  m_impl->query->findNearestPoly(&end.x, halfExtents, &filter, &endRef, endPos);
  if (!startRef || !endRef) return false;
  dtPolyRef path[kMaxPathPolys];
  int count = 0;
  if (dtStatusFailed(
          m_impl->query->findPath(startRef, endRef, startPos, endPos, &filter, path, &count, kMaxPathPolys)) ||
      count == 0)
    return false;
  // A partial path ends at the nearest reachable point of its last polygon.
  float target[3] = {endPos[0], endPos[1], endPos[2]};
  if (path[count - 1] != endRef) m_impl->query->closestPointOnPoly(path[count - 1], endPos, target, nullptr);
  float straight[kMaxCorners * 3];
  int straightCount = 0;
  if (dtStatusFailed(m_impl->query->findStraightPath(startPos, target, path, count, straight, nullptr, nullptr,
                                                     &straightCount, kMaxCorners)))
    return false;
  for (int i = 0; i < straightCount; ++i)
    corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return !corners.empty();
}

bool NavMesh::SamplePosition(const glm::vec3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
  // Cleared here too, so a caller without a current world does not read an old result.
  hit = NavMeshHit{};
  World* world = World::Current();
  return world && NavigationWorld::Of(*world).SamplePosition(point, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const glm::vec3& start, const glm::vec3& end, int areaMask,
                            std::vector<glm::vec3>& corners) {
  corners.clear();
  World* world = World::Current();
  return world && NavigationWorld::Of(*world).CalculatePath(start, end, areaMask, corners);
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
  agent.m_navigation = this;
  agent.m_crowdIndex = -1;
  m_agents.push_back(&agent);
  // Without a crowd the agent just waits in the list; the next successful build places it.
  if (!m_impl->crowd) return;
  // The new agent still has index -1 and is not counted, hence live + 1. With 64 slots all in use,
  // 65 exceeds the capacity and the crowd is rebuilt with 128. That places the new agent along
  // with the others, but they all start again from rest and replan.
  const int live = static_cast<int>(
      std::count_if(m_agents.begin(), m_agents.end(), [](NavMeshAgent* a) { return a->m_crowdIndex >= 0; }));
  if (live + 1 > m_impl->capacity || agent.GetRadius() > m_impl->maxRadius)
    RebuildCrowd(std::max(m_impl->capacity * 2, live + 1), agent.GetRadius());
  else
    PlaceAgent(agent);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
  if (m_impl->crowd && agent.m_crowdIndex >= 0) m_impl->crowd->removeAgent(agent.m_crowdIndex);
  agent.m_crowdIndex = -1;
  agent.m_navigation = nullptr;
  m_agents.erase(std::remove(m_agents.begin(), m_agents.end(), &agent), m_agents.end());
}

// A Detour crowd has its slot count and largest radius fixed at init, so growing means making a
// new one. Indices are reset first, so if setup fails the agents simply count as off the mesh.
void NavigationWorld::RebuildCrowd(int capacity, float maxRadius) {
  if (!m_impl->mesh) return;
  for (NavMeshAgent* agent : m_agents) {
    agent->m_crowdIndex = -1;
    maxRadius = std::max(maxRadius, agent->GetRadius());
  }
  if (m_impl->crowd) dtFreeCrowd(m_impl->crowd);
  m_impl->crowd = dtAllocCrowd();
  m_impl->capacity = capacity;
  m_impl->maxRadius = std::max(maxRadius, 0.5f);
  if (!m_impl->crowd || !m_impl->crowd->init(capacity, m_impl->maxRadius, m_impl->mesh)) {
    Log::Error("Navigation agents could not be set up");
    if (m_impl->crowd) dtFreeCrowd(m_impl->crowd);
    m_impl->crowd = nullptr;
    return;
  }
  // Cheap sampling for avoidance: agents step every frame, many at once.
  dtObstacleAvoidanceParams avoidance = *m_impl->crowd->getObstacleAvoidanceParams(0);
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 1;
  m_impl->crowd->setObstacleAvoidanceParams(0, &avoidance);
  for (NavMeshAgent* agent : m_agents) PlaceAgent(*agent);
}

dtCrowdAgentParams MakeParams(const NavMeshAgent& agent, bool braking) {
  dtCrowdAgentParams params;
  std::memset(&params, 0, sizeof(params));
  params.radius = agent.GetRadius();
  params.height = agent.GetHeight();
  params.maxAcceleration = agent.GetAcceleration();
  // Stopping and braking are both a top speed of 0: the agent slows within its acceleration and
  // keeps its target.
  params.maxSpeed = agent.GetIsStopped() || braking ? 0.0f : agent.GetSpeed();
  // The ranges grow with the agent: a radius of 0.5 looks 6 m around for neighbours and 15 m ahead
  // for shortcuts.
  params.collisionQueryRange = agent.GetRadius() * 12.0f;
  params.pathOptimizationRange = agent.GetRadius() * 30.0f;
  params.separationWeight = 2.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.obstacleAvoidanceType = 0;
  params.queryFilterType = 0;
  return params;
}

bool NavigationWorld::PlaceAgent(NavMeshAgent& agent) {
  agent.m_crowdIndex = -1;
  if (!m_impl->crowd) return false;
  const glm::vec3 position = agent.GetTransform()->GetPosition();
  dtPolyRef ref = 0;
  float nearest[3];
  const float halfExtents[3] = {std::max(2.0f, agent.GetRadius() * 4.0f), std::max(4.0f, agent.GetHeight() * 2.0f),
                                std::max(2.0f, agent.GetRadius() * 4.0f)};
  m_impl->query->findNearestPoly(&position.x, halfExtents, m_impl->crowd->getFilter(0), &ref, nearest);
  if (!ref) return false;
  const dtCrowdAgentParams params = MakeParams(agent, false);
  const int index = m_impl->crowd->addAgent(nearest, &params);
  if (index < 0) return false;
  agent.m_crowdIndex = index;
  // Holds the object's own position, not the snapped one, so Update does not mistake the gap
  // between them for a move made by someone else.
  agent.m_written = position;
  agent.m_parametersDirty = false;
  agent.m_braking = false;
  // Must come after the index is set, as SetDestination refuses an agent without one. The saved
  // point is looked up again because polygon references of an earlier mesh mean nothing in this
  // one.
  if (agent.m_hasDestination) agent.SetDestination(agent.m_destination);
  return true;
}

// Runs in three steps whose order matters: take over object moves and changed parameters, step the
// crowd, write the results to the objects.
void NavigationWorld::Update(float dt) {
  dtCrowd* crowd = m_impl->crowd;
  if (!crowd || dt <= 0.0f || m_agents.empty()) return;
  for (NavMeshAgent* agent : m_agents) {
    if (agent->m_crowdIndex < 0) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(agent->m_crowdIndex);
    if (!ag || !ag->active) continue;
    // The object moved by someone else (teleport, or the object is in charge): follow it. When the
    // object is in charge the agent starts every step from it, also when it stood still (the
    // agent's own simulated step would otherwise carry it away from its object).
    const glm::vec3 position = agent->GetTransform()->GetPosition();
    const glm::vec3 reference =
        agent->GetUpdatePosition() ? agent->m_written : glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    if (glm::length(position - reference) > 1e-4f) {
      const glm::vec3 from(ag->npos[0], ag->npos[1], ag->npos[2]);
      // Small moves slide the agent along its corridor and keep the path; larger ones place it
      // afresh and replan. At radius 0.5 the limit is 1 m: a push of 0.5 m slides, a jump of 3 m
      // warps.
      if (glm::length(position - from) > 2.0f * std::max(agent->GetRadius(), 0.5f) ||
          !ag->corridor.movePosition(&position.x, m_impl->query, crowd->getFilter(0))) {
        agent->Warp(position);
        // Warp removes and re-adds the agent, so its slot may have changed and the old pointer
        // must not be used. On failure the index is -1 and the agent sits out this step.
        ag = crowd->getEditableAgent(agent->m_crowdIndex);
        if (!ag || agent->m_crowdIndex < 0) continue;
      } else {
        dtVcopy(ag->npos, ag->corridor.getPos());
      }
      agent->m_written = position;
    }
    // Brake inside the stopping distance of the final corner.
    bool braking = false;
    // The crowd lists just the next few corners. Unless the last one is flagged as the end, the
    // destination lies beyond them and the distance to it is not known here. Example: 1 m to a
    // corner plus 0.5 m to the end is 1.5, which brakes at a stopping distance of 2.
    if (agent->GetStoppingDistance() > 0.0f && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      float remaining = 0.0f;
      const float* previous = ag->npos;
      for (int i = 0; i < ag->ncorners; ++i) {
        remaining += dtVdist(previous, &ag->cornerVerts[i * 3]);
        previous = &ag->cornerVerts[i * 3];
      }
      braking = remaining <= agent->GetStoppingDistance();
    }
    if (agent->m_parametersDirty || braking != agent->m_braking) {
      const dtCrowdAgentParams params = MakeParams(*agent, braking);
      crowd->updateAgentParameters(agent->m_crowdIndex, &params);
      agent->m_parametersDirty = false;
      agent->m_braking = braking;
    }
  }
  crowd->update(dt, nullptr);
  // Indices are tested again because a failed Warp in the first loop may have taken an agent off
  // the mesh.
  for (NavMeshAgent* agent : m_agents) {
    if (agent->m_crowdIndex < 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(agent->m_crowdIndex);
    if (!ag || !ag->active) continue;
    Transform& transform = *agent->GetTransform();
    if (agent->GetUpdatePosition()) {
      transform.SetPosition(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
      // Read back, not copied from npos, so that rounding inside the transform does not look like
      // an outside move next frame.
      agent->m_written = transform.GetPosition();
    }
    if (agent->GetUpdateRotation()) {
      const glm::vec2 flat(ag->vel[0], ag->vel[2]);
      if (glm::length(flat) > 0.1f) {  // arrival jitter does not turn it
        // Yaw 0 faces +z, so a velocity along +x gives atan2(1, 0) = 90 degrees. The target is
        // pure yaw, so an object that was tilted is also set upright as it turns.
        const glm::quat target = glm::angleAxis(std::atan2(flat.x, flat.y), glm::vec3(0, 1, 0));
        const glm::quat current = transform.GetRotation();
        const float angle = glm::degrees(glm::angle(glm::inverse(current) * target));
        const float turn = agent->GetAngularSpeed() * dt;
        // The share of the turn made this step: 120 degrees per second over 0.02 s allows 2.4, so
        // 90 degrees to go gives t = 0.027. An angle within reach is finished at once, which also
        // keeps the division away from zero.
        const float t = angle <= turn || angle <= 1e-4f ? 1.0f : turn / angle;
        transform.SetRotation(glm::normalize(glm::slerp(current, target, t)));
      }
    }
  }
}

}  // namespace engine
