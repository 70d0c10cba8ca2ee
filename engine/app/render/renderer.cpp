/*
 * Draws a world once per active camera. RenderWorld gathers the cameras with a target texture,
 * renders each through RenderCamera, then renders the main camera into the frame. For each camera
 * the hierarchy is turned into lists of instances, one per batch and unit mesh, and these are
 * drawn with instanced calls after the ground and before the debug lines. The lists and m_stats
 * are shared by all passes and reset at the start of each, while debug shapes last until every
 * camera has drawn them. Construction, rendering and destruction need a current OpenGL context.
 */
#include "engine/app/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/render/camera.h"
#include "engine/app/render/gl.h"
#include "engine/app/render/render_target.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Attributes 0 and 1 come from the mesh; 2 to 6 come from the instance buffer as the four columns
// of the model matrix and the colour. The locations must match those set in MakeMesh.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Rotation times scale (no shear): the inverse transpose is the matrix with each column divided
  // by its squared length.
  mat3 m = mat3(model);
  vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  vColor = iColor;
  gl_Position = uViewProj * world;
}
)";

// Light is ambient plus the rest scaled by the angle to the light: ambient 0.4 and a dot product
// of 0.5 give 0.4 + 0.6 * 0.5 = 0.7. uUnlit = 1 replaces this by full brightness. Fog starts at
// 60% of uFogEnd and is complete at uFogEnd: with an end of 100, a point 80 away is half fogged.
const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDir;
uniform float uAmbient;
uniform float uUnlit;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  float light = mix(uAmbient + (1.0 - uAmbient) * max(dot(n, uLightDir), 0.0), 1.0, uUnlit);
  float fog = clamp((length(vWorld - uEye) - 0.6 * uFogEnd) / (0.4 * uFogEnd), 0.0, 1.0);
  oColor = vec4(mix(vColor.rgb * light, uFogColor, fog), vColor.a);
}
)";

// Stretches the -1..1 corners to a square on the plane y = 0 around uCenter.
const char* kGroundVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform float uHalfSize;
out vec3 vWorld;
void main() {
  vWorld = vec3(uCenter.x + aCorner.x * uHalfSize, 0.0, uCenter.z + aCorner.y * uHalfSize);
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// gridLine measures the distance to the nearest multiple of the spacing and divides it by the
// change per pixel, so lines stay about a pixel wide at any range and fade at their edges. Lines
// every metre are drawn at 55% strength, every fifth at full. Using world coordinates keeps the
// grid in place while the square moves with the eye. The fog formula equals the one of the lit
// shader, so objects and ground fade together.
const char* kGroundFragment = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uGround;
uniform vec3 uGrid;
uniform float uGridOn;
uniform float uLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogEnd;
out vec4 oColor;
float gridLine(vec2 p, float spacing) {
  vec2 q = p / spacing;
  vec2 d = abs(fract(q - 0.5) - 0.5) / max(fwidth(q), vec2(1e-5));
  return 1.0 - min(min(d.x, d.y), 1.0);
}
void main() {
  float line = max(gridLine(vWorld.xz, 1.0) * 0.55, gridLine(vWorld.xz, 5.0)) * uGridOn;
  vec3 c = mix(uGround, uGrid, line) * uLight;
  float fog = clamp((length(vWorld - uEye) - 0.6 * uFogEnd) / (0.4 * uFogEnd), 0.0, 1.0);
  oColor = vec4(mix(c, uFogColor, fog), 1.0);
}
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// A failure is logged and the shader name is returned all the same; linking with it then fails and
// is logged too.
unsigned CompileShader(GLenum type, const char* source) {
  const unsigned shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: a shader did not compile: ") + log);
  }
  return shader;
}

unsigned LinkProgram(const char* vertex, const char* fragment) {
  const unsigned vs = CompileShader(GL_VERTEX_SHADER, vertex);
  const unsigned fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
  const unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: a shader program did not link: ") + log);
  }
  // The shaders are still attached, so this merely marks them: OpenGL frees them together with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

// Gives -1 for a name the linked program does not use, and glUniform calls ignore that location.
GLint U(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// Vertex layout: position xyz, normal xyz.
void BoxMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  // A cube of edge 1 around the origin, so an instance's scale is the box's full size. Every face
  // has four vertices of its own, 24 in all, because shared corners could not carry a flat normal
  // per face.
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // `u` must not be parallel to the normal, or the cross product below would be zero; faces
    // along y therefore use the x axis.
    const glm::vec3 u = std::fabs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 w = glm::cross(n, u);
    // Six floats make one vertex, so this is the number of the face's first vertex.
    const unsigned base = static_cast<unsigned>(v.size() / 6);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      const glm::vec3 p = 0.5f * (n + c[0] * u + c[1] * w);
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// A ball of radius 1, where position and normal are the same vector. Rings run from the +y pole
// down to the -y pole. Each ring repeats its first vertex at the end, so l + 1 needs no
// wrap-around: 14 slices and 9 stacks give 10 * 15 = 150 vertices. The indices count from 0, so
// `v` must be empty on entry.
void SphereMesh(std::vector<float>& v, std::vector<unsigned>& idx, int slices, int stacks) {
  for (int s = 0; s <= stacks; ++s) {
    const float phi = kPi * static_cast<float>(s) / static_cast<float>(stacks);
    for (int l = 0; l <= slices; ++l) {
      const float theta = 2.0f * kPi * static_cast<float>(l) / static_cast<float>(slices);
      const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      v.insert(v.end(), {n.x, n.y, n.z, n.x, n.y, n.z});
    }
  }
  const unsigned row = static_cast<unsigned>(slices + 1);
  for (unsigned s = 0; s < static_cast<unsigned>(stacks); ++s)
    for (unsigned l = 0; l < static_cast<unsigned>(slices); ++l) {
      const unsigned a = s * row + l, b = a + row;
      idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
}

// Radius 1, y from -0.5 to 0.5, open ends (the capsule's balls close them).
void CylinderMesh(std::vector<float>& v, std::vector<unsigned>& idx, int slices) {
  // Vertices come in pairs, bottom at 2 * l and top at 2 * l + 1, with the first pair repeated at
  // the end to close the tube. Normals point straight outwards.
  for (int l = 0; l <= slices; ++l) {
    const float theta = 2.0f * kPi * static_cast<float>(l) / static_cast<float>(slices);
    const float x = std::cos(theta), z = std::sin(theta);
    v.insert(v.end(), {x, -0.5f, z, x, 0, z});
    v.insert(v.end(), {x, 0.5f, z, x, 0, z});
  }
  for (unsigned l = 0; l < static_cast<unsigned>(slices); ++l) {
    const unsigned a = 2 * l;
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
}

// Radius 1 in the xz plane, facing up.
void DiscMesh(std::vector<float>& v, std::vector<unsigned>& idx, int slices) {
  // Vertex 0 is the centre and the rim starts at 1. The triangles fan out from the centre, and the
  // repeated last rim vertex closes the circle.
  v.insert(v.end(), {0, 0, 0, 0, 1, 0});
  for (int l = 0; l <= slices; ++l) {
    const float theta = 2.0f * kPi * static_cast<float>(l) / static_cast<float>(slices);
    v.insert(v.end(), {std::cos(theta), 0, std::sin(theta), 0, 1, 0});
  }
  for (unsigned l = 1; l <= static_cast<unsigned>(slices); ++l) idx.insert(idx.end(), {0, l + 1, l});
}

// Rotation taking +y to `direction` (unit).
glm::quat FromUp(const glm::vec3& direction) {
  const glm::vec3 up(0, 1, 0);
  const float d = glm::dot(up, direction);
  // Near both poles the cross product below is almost zero and cannot be normalised. Straight up
  // needs no turn; straight down is a half turn about x, and any horizontal axis would serve as
  // the cylinder is round.
  if (d > 0.99999f) return glm::quat(1, 0, 0, 0);
  if (d < -0.99999f) return glm::angleAxis(kPi, glm::vec3(1, 0, 0));
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), glm::normalize(glm::cross(up, direction)));
}

}  // namespace

// Records the buffers and attribute layout in a vertex array, so that drawing needs to bind just
// that. The vectors are copied to the GPU and may be reused by the caller. The instance buffer
// gets its storage later, in DrawBatches.
Renderer::GpuMesh Renderer::MakeMesh(const std::vector<float>& vertices, const std::vector<unsigned>& indices) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glGenBuffers(1, &mesh.ebo);
  // The vertex array remembers this binding, so it must be made while the array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
               GL_STATIC_DRAW);
  mesh.indexCount = static_cast<int>(indices.size());
  glGenBuffers(1, &mesh.instanceVbo);
  // glVertexAttribPointer records the buffer bound at the time of the call, so the instance buffer
  // has to be bound before the loop.
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceVbo);
  // A matrix attribute takes up one location per column. Instance is thus read as five vec4 in a
  // row: four columns, then the colour. Changing the struct's order or size means changing this
  // loop and the shader.
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(2 + i));
    glVertexAttribPointer(static_cast<GLuint>(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(static_cast<size_t>(i) * sizeof(glm::vec4)));
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(static_cast<GLuint>(2 + i), 1);
  }
  glBindVertexArray(0);
  return mesh;
}

Renderer::Renderer() {
  m_litProgram = LinkProgram(kLitVertex, kLitFragment);
  m_groundProgram = LinkProgram(kGroundVertex, kGroundFragment);
  m_lineProgram = LinkProgram(kLineVertex, kLineFragment);

  std::vector<float> v;
  std::vector<unsigned> idx;
  BoxMesh(v, idx);
  m_meshes[kBox] = MakeMesh(v, idx);
  // The mesh builders append, so both vectors are emptied before the next one; leftovers would
  // shift the vertices the new indices refer to.
  v.clear();
  idx.clear();
  SphereMesh(v, idx, 14, 9);
  m_meshes[kSphere] = MakeMesh(v, idx);
  v.clear();
  idx.clear();
  CylinderMesh(v, idx, 14);
  m_meshes[kCylinder] = MakeMesh(v, idx);
  v.clear();
  idx.clear();
  DiscMesh(v, idx, 24);
  m_meshes[kDisc] = MakeMesh(v, idx);

  // Two triangles covering -1..1, scaled and placed by the ground's vertex shader.
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &m_groundVao);
  glBindVertexArray(m_groundVao);
  glGenBuffers(1, &m_groundVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_groundVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  glGenVertexArrays(1, &m_lineVao);
  glBindVertexArray(m_lineVao);
  glGenBuffers(1, &m_lineVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
  glEnableVertexAttribArray(0);
  // The position is read from the start of LineVertex and the colour from its own offset. Storage
  // for this buffer is allocated in DrawLines.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                        reinterpret_cast<void*>(offsetof(LineVertex, color)));
  glBindVertexArray(0);

  // Reserving up front, together with clearing instead of recreating the lists, spares ordinary
  // frames from reallocating them.
  for (auto& batch : m_batches)
    for (auto& list : batch) list.reserve(4096);
  m_lineVertices.reserve(4096);
  m_cameras.reserve(16);
}

Renderer::~Renderer() {
  for (GpuMesh& mesh : m_meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
    glDeleteBuffers(1, &mesh.instanceVbo);
  }
  glDeleteVertexArrays(1, &m_groundVao);
  glDeleteBuffers(1, &m_groundVbo);
  glDeleteVertexArrays(1, &m_lineVao);
  glDeleteBuffers(1, &m_lineVbo);
  glDeleteProgram(m_litProgram);
  glDeleteProgram(m_groundProgram);
  glDeleteProgram(m_lineProgram);
}

// Appends the cameras that render into a texture, in hierarchy order. An inactive object ends the
// walk for its whole subtree. Camera::Main applies the opposite test on the target, so no camera
// is drawn by both paths.
void Renderer::CollectCameras(const Transform& transform) {
  const GameObject& object = transform.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components()) {
    auto* camera = dynamic_cast<Camera*>(component.get());
    if (camera && camera->GetEnabled() && !camera->IsBeingDestroyed() && camera->m_targetTexture)
      m_cameras.push_back(camera);
  }
  for (int i = 0; i < transform.ChildCount(); ++i) CollectCameras(*transform.GetChild(i));
}

// Texture cameras go first, so their images are up to date once the frame is shown or the UI draws
// them. RenderCamera resets m_stats, hence the totals are summed in a local and stored at the end.
void Renderer::RenderWorld(const World& world, RenderTarget& frame) {
  RenderStats stats;
  m_cameras.clear();
  for (GameObject* root : world.Roots()) CollectCameras(root->GetTransform());
  for (Camera* camera : m_cameras) {
    RenderCamera(world, *camera, *camera->m_targetTexture);
    stats.cameras++;
    stats.drawCalls += m_stats.drawCalls;
    stats.instances += m_stats.instances;
    stats.lines += m_stats.lines;
  }
  if (const Camera* main = Camera::Main(world)) {
    RenderCamera(world, *main, frame);
    stats.cameras++;
    stats.drawCalls += m_stats.drawCalls;
    stats.instances += m_stats.instances;
    stats.lines += m_stats.lines;
  } else {
    // Without a main camera the frame is still cleared, so the previous image does not linger. The
    // colour equals the default background of Camera.
    frame.BindForDrawing();
    glClearColor(0.58f, 0.70f, 0.84f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  m_stats = stats;
  // Cleared after the last camera, since clearing inside RenderCamera would hide debug shapes from
  // all but the first.
  m_debug.Clear();
  // Resolving a multisampled target leaves the window's buffer bound, so the frame is bound again
  // for whatever is drawn next.
  frame.BindForDrawing();
}

// Runs one full pass: fills the lists for this eye point, sets the OpenGL state, draws, and
// resolves so that the target's texture holds the result.
void Renderer::RenderCamera(const World& world, const Camera& camera, RenderTarget& target) {
  const QualityLevel& quality = QualitySettings::Current();
  m_shadows = quality.shadows;
  // This one distance limits the far plane, the collection of objects, the ground's size and the
  // fog. A far clip of 500 with a quality limit of 200 gives 200; the lower bound of 1 keeps the
  // fog's division valid.
  const float drawDistance = std::max(1.0f, std::min(camera.m_farClip, quality.drawDistance));
  const glm::vec3 eye = camera.GetTransform()->GetPosition();
  const float aspect = static_cast<float>(target.Width()) / static_cast<float>(target.Height());
  const glm::mat4 viewProj = camera.ProjectionMatrix(aspect, drawDistance) * camera.ViewMatrix();
  const glm::vec3 fogColor(camera.m_backgroundColor);

  m_stats = {};
  // The lists still hold what the previous camera saw, at its own distance limit, and would
  // otherwise be drawn again here.
  for (auto& batch : m_batches)
    for (auto& list : batch) list.clear();
  m_lineVertices.clear();
  CollectScene(world, eye, drawDistance);
  CollectDebug();

  target.BindForDrawing();
  // Clearing to the colour that also serves as fog colour lets distant ground and objects fade
  // into the background without a visible edge.
  glClearColor(camera.m_backgroundColor.x, camera.m_backgroundColor.y, camera.m_backgroundColor.z, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // open cylinders and ground are seen from both sides
  if (target.Samples() > 1) glEnable(GL_MULTISAMPLE);

  // The ground goes first because the shadows are blended over it and need its colour already in
  // place.
  if (m_drawGround) DrawGround(viewProj, eye, fogColor, drawDistance);
  DrawBatches(viewProj, eye, fogColor, drawDistance);
  DrawLines(viewProj);
  target.Resolve();
}

void Renderer::CollectScene(const World& world, const glm::vec3& eye, float drawDistance) {
  for (GameObject* root : world.Roots()) CollectObject(root->GetTransform(), eye, drawDistance, m_shadows);
}

// Adds the shapes and skeletons of an object and its descendants to the batches. Inactive or dying
// objects are skipped along with everything below them.
void Renderer::CollectObject(const Transform& transform, const glm::vec3& eye, float drawDistance, bool shadows) {
  const GameObject& object = transform.GetGameObject();
  if (!object.ActiveInHierarchy() || object.IsBeingDestroyed()) return;
  // Measured from the object's origin, with 10 metres to spare for shapes that reach towards the
  // eye. Being far away skips just this object's own shapes: the children are still visited, as
  // they may be closer.
  const bool near = glm::length(transform.GetPosition() - eye) < drawDistance + 10.0f;
  for (const auto& component : object.Components()) {
    if (!component->GetEnabled() || component->IsBeingDestroyed()) continue;
    // A component that offers a shape is drawn as that shape; the skeleton branch is tried for the
    // others. GetRenderShape may decline by returning false.
    if (const auto* source = dynamic_cast<const IRenderShape*>(component.get())) {
      RenderShape shape;
      if (near && source->GetRenderShape(shape)) AddShape(shape, shadows);
    } else if (const auto* skeleton = dynamic_cast<const SkeletonRenderer*>(component.get())) {
      if (!near) continue;
      // The bones are the object's children, so the object itself gets no joint ball.
      for (int i = 0; i < transform.ChildCount(); ++i) CollectSkeleton(*transform.GetChild(i), transform, *skeleton);
      if (shadows) AddShadow(transform.GetPosition(), 0.38f);
    }
  }
  for (int i = 0; i < transform.ChildCount(); ++i) CollectObject(*transform.GetChild(i), eye, drawDistance, shadows);
}

// Puts a ball at the bone and a capsule towards each active child, then descends into that child.
// An inactive bone hides its whole branch. Capsules bring end balls of the bone's radius, so a
// joint ball shows only where its radius is larger.
void Renderer::CollectSkeleton(const Transform& bone, const Transform& owner, const SkeletonRenderer& skeleton) {
  if (!bone.GetGameObject().ActiveInHierarchy()) return;
  const glm::vec3 at = bone.GetPosition();
  m_batches[kLit][kSphere].push_back(
      {glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(skeleton.m_jointRadius)), skeleton.m_jointColor});
  for (int i = 0; i < bone.ChildCount(); ++i) {
    const Transform& child = *bone.GetChild(i);
    if (!child.GetGameObject().ActiveInHierarchy()) continue;
    AddCapsule(at, child.GetPosition(), skeleton.m_boneRadius, skeleton.m_color, kLit);
    CollectSkeleton(child, owner, skeleton);
  }
}

// Builds a capsule from a ball at each end and an open cylinder between them, three instances in
// the given batch.
void Renderer::AddCapsule(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec4& color, Batch batch) {
  const glm::vec3 d = b - a;
  const float length = glm::length(d);
  const glm::mat4 ballA = glm::scale(glm::translate(glm::mat4(1.0f), a), glm::vec3(radius));
  m_batches[batch][kSphere].push_back({ballA, color});
  // Ends that coincide leave one ball; dividing by the length below would give no usable
  // direction.
  if (length < 1e-5f) return;
  const glm::mat4 ballB = glm::scale(glm::translate(glm::mat4(1.0f), b), glm::vec3(radius));
  m_batches[batch][kSphere].push_back({ballB, color});
  // The unit cylinder is scaled, turned from +y to the direction and moved to the middle. From
  // (0,0,0) to (0,2,0) the centre is y = 1 and the stretched tube spans 0 to 2, so it meets both
  // balls' centres.
  const glm::mat4 body = glm::translate(glm::mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(FromUp(d / length)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(radius, length, radius));
  m_batches[batch][kCylinder].push_back({body, color});
}

void Renderer::AddShadow(const glm::vec3& position, float radius) {
  // Positions below the ground or more than 3 metres above it cast no blob.
  if (position.y < -0.05f || position.y > 3.0f) return;
  // The disc lies flat on the ground under the position, raised by 4 millimetres so that it does
  // not coincide with the ground plane.
  const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(position.x, 0.004f, position.z)),
                                 glm::vec3(radius, 1.0f, radius));
  m_batches[kShadow][kDisc].push_back({m, glm::vec4(0.0f, 0.0f, 0.0f, 0.32f)});
}

void Renderer::AddShape(const RenderShape& shape, bool shadows) {
  // The centre offset is applied in the object's own space, so it turns and scales with the
  // object.
  const glm::mat4 local = shape.transform * glm::translate(glm::mat4(1.0f), shape.center);
  switch (shape.kind) {
    case ShapeKind::Box:
      m_batches[kLit][kBox].push_back({local * glm::scale(glm::mat4(1.0f), shape.size), shape.color});
      break;
    case ShapeKind::Sphere:
      // The ball mesh has radius 1, so size.x is the sphere's radius, whereas a box's size holds
      // full edge lengths.
      m_batches[kLit][kSphere].push_back({local * glm::scale(glm::mat4(1.0f), glm::vec3(shape.size.x)), shape.color});
      break;
    case ShapeKind::Capsule: {
      const float radius = shape.size.x;
      // Distance from the middle to each ball's centre, with size.y as the total height: height
      // 1.8 and radius 0.3 give 0.6. A height below two radii gives 0, which AddCapsule draws as a
      // single ball.
      const float half = std::max(0.0f, shape.size.y * 0.5f - radius);
      const glm::vec3 a(local * glm::vec4(0, -half, 0, 1)), b(local * glm::vec4(0, half, 0, 1));
      // World radius follows the object's scale along x (uniform scale assumed for capsules).
      const float scale = glm::length(glm::vec3(local[0]));
      AddCapsule(a, b, radius * scale, shape.color, kLit);
      break;
    }
  }
  if (shadows) {
    // A blob under shapes that stand on (or hover just above) the ground.
    const glm::vec3 center(local[3]);
    const float radius = shape.kind == ShapeKind::Box ? 0.6f * std::max(shape.size.x, shape.size.z) : shape.size.x;
    // How far the shape reaches below its centre. A sphere of radius 0.5 centred at 0.9 has its
    // bottom at 0.4 and gets a shadow; centred at 1.2 it ends at 0.7 and gets none.
    const float below = shape.kind == ShapeKind::Sphere ? shape.size.x : shape.size.y * 0.5f;
    if (center.y - below < 0.5f) AddShadow(center, radius * 1.2f);
  }
}

// Copies the debug shapes into this pass's lists: tubes and balls join the unlit batch as ordinary
// instances, and each line becomes two vertices. The source is left untouched for the next camera.
void Renderer::CollectDebug() {
  for (const DebugDraw::Segment& s : m_debug.Segments()) AddCapsule(s.a, s.b, s.radius, s.color, kUnlit);
  for (const DebugDraw::Point& p : m_debug.Points())
    m_batches[kUnlit][kSphere].push_back(
        {glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(p.radius)), p.color});
  for (const DebugDraw::Line& l : m_debug.Lines()) {
    m_lineVertices.push_back({l.a, l.color});
    m_lineVertices.push_back({l.b, l.color});
  }
}

// Draws the ground as one square that follows the eye. Its edges are at least fogEnd away, where
// the fog is complete, so the end of the square cannot be seen.
void Renderer::DrawGround(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& fogColor, float fogEnd) {
  glUseProgram(m_groundProgram);
  glUniformMatrix4fv(U(m_groundProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(U(m_groundProgram, "uCenter"), eye.x, 0.0f, eye.z);
  glUniform1f(U(m_groundProgram, "uHalfSize"), fogEnd);
  glUniform3fv(U(m_groundProgram, "uGround"), 1, glm::value_ptr(m_groundColor));
  glUniform3fv(U(m_groundProgram, "uGrid"), 1, glm::value_ptr(m_gridColor));
  glUniform1f(U(m_groundProgram, "uGridOn"), m_drawGrid ? 1.0f : 0.0f);
  const glm::vec3 light = glm::normalize(m_lightDirection);
  // The same light formula as for objects, worked out once: the ground's normal is +y, so the dot
  // product with the light is just light.y. A light from below leaves the ambient part.
  glUniform1f(U(m_groundProgram, "uLight"), m_ambient + (1.0f - m_ambient) * std::max(light.y, 0.0f));
  glUniform3fv(U(m_groundProgram, "uEye"), 1, glm::value_ptr(eye));
  glUniform3fv(U(m_groundProgram, "uFogColor"), 1, glm::value_ptr(fogColor));
  glUniform1f(U(m_groundProgram, "uFogEnd"), fogEnd);
  glBindVertexArray(m_groundVao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++m_stats.drawCalls;
}

// Draws the collected instances with one call per non-empty list. Relies on the depth test and
// depth writing set up by RenderCamera, and puts back what the shadow batch changes.
void Renderer::DrawBatches(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& fogColor, float fogEnd) {
  glUseProgram(m_litProgram);
  glUniformMatrix4fv(U(m_litProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  const glm::vec3 light = glm::normalize(m_lightDirection);
  glUniform3fv(U(m_litProgram, "uLightDir"), 1, glm::value_ptr(light));
  glUniform1f(U(m_litProgram, "uAmbient"), m_ambient);
  glUniform3fv(U(m_litProgram, "uEye"), 1, glm::value_ptr(eye));
  glUniform3fv(U(m_litProgram, "uFogColor"), 1, glm::value_ptr(fogColor));
  glUniform1f(U(m_litProgram, "uFogEnd"), fogEnd);
  const GLint unlit = U(m_litProgram, "uUnlit");
  // Shadows first (on the ground, under everything), blended without writing depth.
  const Batch order[] = {kShadow, kLit, kUnlit};
  for (Batch batch : order) {
    // Shadows count as unlit, so their black is not shaded.
    glUniform1f(unlit, batch == kLit ? 0.0f : 1.0f);
    if (batch == kShadow) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pulls the discs slightly towards the viewer in depth, so they win against the ground even
      // where 4 millimetres are too little for the depth buffer's precision.
      glPolygonOffset(-1.0f, -1.0f);
    }
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
      const std::vector<Instance>& list = m_batches[batch][static_cast<size_t>(mesh)];
      if (list.empty()) continue;
      GpuMesh& gpu = m_meshes[static_cast<size_t>(mesh)];
      glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceVbo);
      // Capacity at least doubles when it grows, so a slowly growing scene seldom needs a bigger
      // buffer: with room for 100, a list of 120 raises it to 200 and a list of 500 to 500.
      if (list.size() > gpu.instanceCapacity) gpu.instanceCapacity = std::max(list.size(), gpu.instanceCapacity * 2);
      // Orphan and refill: the driver hands out fresh storage, no wait on the previous draw.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.instanceCapacity * sizeof(Instance)), nullptr,
                   GL_STREAM_DRAW);
      // Only the filled part is uploaded. The vertex array refers to the buffer by name, so its
      // attributes stay valid after the storage was replaced.
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data());
      glBindVertexArray(gpu.vao);
      glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(list.size()));
      ++m_stats.drawCalls;
      m_stats.instances += static_cast<int>(list.size());
    }
    // Restored before the lit batch, which must write depth and must not be blended.
    if (batch == kShadow) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }
  glBindVertexArray(0);
}

// Draws the debug lines last, still depth-tested, so nearer objects hide them. The buffer grows
// and is refilled in the same way as the instance buffers.
void Renderer::DrawLines(const glm::mat4& viewProj) {
  if (m_lineVertices.empty()) return;
  glUseProgram(m_lineProgram);
  glUniformMatrix4fv(U(m_lineProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(m_lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
  if (m_lineVertices.size() > m_lineCapacity) m_lineCapacity = std::max(m_lineVertices.size(), m_lineCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_lineCapacity * sizeof(LineVertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_lineVertices.size() * sizeof(LineVertex)),
                  m_lineVertices.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_lineVertices.size()));
  ++m_stats.drawCalls;
  // Two vertices make one line.
  m_stats.lines += static_cast<int>(m_lineVertices.size() / 2);
  glBindVertexArray(0);
}

// Copies the resolved frame to the window's own buffer, stretched to the window's size if the two
// differ. Resolving first matters twice: it brings in samples not copied yet, and scaling with a
// linear filter needs a single-sampled source. Showing the result is left to the caller, as no
// buffers are swapped here.
void Renderer::Present(RenderTarget& frame, int windowWidth, int windowHeight) {
  frame.Resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.ResolvedFramebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frame.Width(), frame.Height(), 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
