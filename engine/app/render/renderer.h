#pragma once
// The scene renderer (OpenGL 3.3 core): a lit ground grid, every IRenderShape (boxes, spheres,
// capsules), skeletons as bone capsules, blob shadows, and the frame's debug lines and points, seen
// through the world's cameras. The current quality level sets shadows, the draw distance (far plane
// and fog) and, through the frame target the caller configures, anti-aliasing.
//
// Draws are instanced per mesh. All per-frame storage (instance lists, camera list, debug items) is
// kept between frames, so a scene that does not grow renders without touching the heap.
//
// Construct and use with a current OpenGL context; destroy before the context goes.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/render/debug_draw.h"
#include "engine/app/render/shapes.h"

namespace engine {

class Camera;
class RenderTarget;
class Transform;
class World;

struct RenderStats {
  int cameras = 0;  // cameras rendered last frame
  int drawCalls = 0;
  int instances = 0;  // shape, bone and debug instances
  int lines = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Renders every enabled camera with a target texture into it, then the main camera into `frame`
  // (the sky colour alone when there is none), then clears the debug items. Leaves `frame` bound.
  void RenderWorld(const World& world, RenderTarget& frame);
  // One camera into one target.
  void RenderCamera(const World& world, const Camera& camera, RenderTarget& target);
  // Copies a target's colour to the window (the default frame buffer), scaled to its size.
  void Present(RenderTarget& frame, int windowWidth, int windowHeight);

  DebugDraw& Debug() { return m_debug; }
  const RenderStats& Stats() const { return m_stats; }

  // Scene look.
  glm::vec3 m_groundColor{0.46f, 0.50f, 0.44f};
  glm::vec3 m_gridColor{0.30f, 0.33f, 0.29f};
  glm::vec3 m_lightDirection{0.35f, 0.85f, -0.40f};  // toward the light; normalised when used
  float m_ambient = 0.35f;                           // light on faces turned away
  bool m_drawGround = true;
  bool m_drawGrid = true;

 private:
  enum Mesh { kBox, kSphere, kCylinder, kDisc, kMeshCount };
  enum Batch { kLit, kUnlit, kShadow, kBatchCount };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
  };
  struct LineVertex {
    glm::vec3 position;
    glm::vec4 color;
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0, instanceVbo = 0;
    int indexCount = 0;
    size_t instanceCapacity = 0;  // instances the GPU buffer holds
  };

  void CollectScene(const World& world, const glm::vec3& eye, float drawDistance);
  void CollectObject(const Transform& transform, const glm::vec3& eye, float drawDistance, bool shadows);
  void CollectSkeleton(const Transform& bone, const Transform& owner, const SkeletonRenderer& skeleton);
  void AddShape(const RenderShape& shape, bool shadows);
  void AddCapsule(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec4& color, Batch batch);
  void AddShadow(const glm::vec3& position, float radius);
  void CollectDebug();
  void DrawBatches(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& fogColor, float fogEnd);
  void DrawGround(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& fogColor, float fogEnd);
  void DrawLines(const glm::mat4& viewProj);
  void CollectCameras(const Transform& transform);

  GpuMesh MakeMesh(const std::vector<float>& vertices, const std::vector<unsigned>& indices);

  std::array<GpuMesh, kMeshCount> m_meshes{};
  std::array<std::array<std::vector<Instance>, kMeshCount>, kBatchCount> m_batches;
  std::vector<LineVertex> m_lineVertices;
  std::vector<Camera*> m_cameras;
  unsigned m_litProgram = 0, m_groundProgram = 0, m_lineProgram = 0, m_blitProgram = 0;
  unsigned m_groundVao = 0, m_groundVbo = 0;
  unsigned m_lineVao = 0, m_lineVbo = 0;
  size_t m_lineCapacity = 0;
  unsigned m_emptyVao = 0;
  DebugDraw m_debug;
  RenderStats m_stats;
  bool m_shadows = true;
};

}  // namespace engine
