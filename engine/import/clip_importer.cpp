#include "engine/import/clip_importer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

struct ImportFault {
  std::string what;
};

[[noreturn]] void Fail(std::string what) { throw ImportFault{std::move(what)}; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ReadAll(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) Fail("cannot open file");
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) Fail("cannot open file");
  if (size == 0) Fail("file is empty");
  if (size > maxBytes) Fail("file too large (" + std::to_string(size) + " bytes, limit " + std::to_string(maxBytes) + ")");
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("cannot open file");
  bytes.resize(static_cast<size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<uint64_t>(in.gcount()) != size) Fail("cannot read file");
  return true;
}

// --- BVH scan ---------------------------------------------------------------------------------

// A strict check of the grammar, so that the parser behind it only ever sees well-formed files.
struct BvhScanner {
  const std::string& text;
  const ImportOptions& options;
  size_t pos = 0;
  int joints = 0;
  long long channels = 0;

  std::string_view Next() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    return std::string_view(text).substr(start, pos - start);
  }
  void Expect(std::string_view token, const std::string& where) {
    const std::string_view got = Next();
    if (got.empty()) Fail("truncated file: the hierarchy ends inside " + where);
    if (got != token) Fail("expected '" + std::string(token) + "' in " + where + ", found '" + std::string(got) + "'");
  }
  void Numbers(int count, const std::string& where) {
    for (int i = 0; i < count; ++i) {
      const std::string value(Next());
      if (value.empty()) Fail("truncated file: the hierarchy ends inside " + where);
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0') Fail("bad number '" + value + "' in " + where);
      if (!std::isfinite(v)) Fail("non-finite offset in " + where);
    }
  }
  void Joint(int depth) {
    if (depth > options.maxHierarchyDepth) Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
    if (++joints > options.maxBones) Fail("more than " + std::to_string(options.maxBones) + " joints");
    const std::string name(Next());
    if (name.empty() || name == "{" || name == "}") Fail("a joint has no name");
    const std::string where = "joint '" + name + "'";
    Expect("{", where);
    for (;;) {
      const std::string_view token = Next();
      if (token.empty()) Fail("truncated file: the hierarchy ends inside " + where);
      if (token == "}") return;
      if (token == "OFFSET") {
        Numbers(3, where);
      } else if (token == "CHANNELS") {
        const std::string count(Next());
        char* end = nullptr;
        const long n = std::strtol(count.c_str(), &end, 10);
        if (end == count.c_str() || *end != '\0' || n < 0 || n > 6) Fail("bad channel count '" + count + "' in " + where);
        for (long c = 0; c < n; ++c) {
          const std::string_view channel = Next();
          if (channel != "Xposition" && channel != "Yposition" && channel != "Zposition" && channel != "Xrotation" &&
              channel != "Yrotation" && channel != "Zrotation")
            Fail("unknown channel '" + std::string(channel) + "' in " + where);
        }
        channels += n;
      } else if (token == "JOINT") {
        Joint(depth + 1);
      } else if (token == "End") {
        Expect("Site", where);
        Expect("{", where);
        Expect("OFFSET", where);
        Numbers(3, where);
        Expect("}", where);
      } else if (token == "{") {
        Fail("unbalanced braces in the hierarchy");
      } else {
        Fail("unexpected '" + std::string(token) + "' in " + where);
      }
    }
  }
};

void ScanBvh(const std::string& text, const ImportOptions& options) {
  BvhScanner scan{text, options};
  auto next = [&scan]() { return scan.Next(); };
  if (next() != "HIERARCHY") Fail("not a BVH file (no HIERARCHY)");
  const std::string_view root = next();
  if (root != "ROOT") Fail(root.empty() ? "no joints in the hierarchy" : "expected 'ROOT', found '" + std::string(root) + "'");
  scan.Joint(0);
  const std::string_view motion = next();
  if (motion == "}") Fail("unbalanced braces in the hierarchy");
  if (motion != "MOTION") Fail(motion.empty() ? "truncated file: no MOTION section" : "expected 'MOTION', found '" + std::string(motion) + "'");
  const long long channels = scan.channels;
  if (next() != "Frames:") Fail("truncated file: no frame count");
  const std::string framesText(next());
  char* end = nullptr;
  const long long frames = std::strtoll(framesText.c_str(), &end, 10);
  if (end == framesText.c_str() || *end != '\0' || frames < 0) Fail("bad frame count '" + framesText + "'");
  if (frames > options.maxFrames) Fail("more than " + std::to_string(options.maxFrames) + " frames");
  if (next() != "Frame" || next() != "Time:") Fail("truncated file: no frame time");
  const std::string timeText(next());
  const double frameTime = std::strtod(timeText.c_str(), &end);
  if (end == timeText.c_str() || !std::isfinite(frameTime) || !(frameTime > 0.0)) Fail("bad frame time '" + timeText + "'");
  if (frames == 0) Fail("zero-length clip (no frames)");
  const long long needed = frames * channels;
  long long found = 0;
  while (found < needed) {
    const std::string_view token = next();
    if (token.empty()) break;
    const std::string value(token);
    const double v = std::strtod(value.c_str(), &end);
    const long long frame = channels > 0 ? found / channels : 0;
    if (end == value.c_str() || *end != '\0') Fail("bad channel value '" + value + "' in frame " + std::to_string(frame));
    if (!std::isfinite(v)) Fail("non-finite channel value in frame " + std::to_string(frame));
    ++found;
  }
  if (found < needed)
    Fail("truncated motion data: " + std::to_string(frames) + " frames of " + std::to_string(channels) + " channels need " +
         std::to_string(needed) + " values, found " + std::to_string(found));
}

// --- glTF scan --------------------------------------------------------------------------------

uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void ScanGltfJson(const nlohmann::json& doc, const ImportOptions& options) {
  if (!doc.is_object()) Fail("glTF document is not an object");
  const auto nodesIt = doc.find("nodes");
  if (nodesIt == doc.end()) return;
  const nlohmann::json& nodes = *nodesIt;
  if (!nodes.is_array()) Fail("glTF 'nodes' is not an array");
  const size_t n = nodes.size();
  if (n > static_cast<size_t>(options.maxBones) * 16) Fail("too many nodes (" + std::to_string(n) + ")");
  std::vector<int> parent(n, -1);
  std::vector<std::vector<size_t>> children(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& node = nodes[i];
    if (!node.is_object()) Fail("glTF node " + std::to_string(i) + " is not an object");
    const auto c = node.find("children");
    if (c == node.end()) continue;
    if (!c->is_array()) Fail("glTF node " + std::to_string(i) + " has bad children");
    for (const auto& child : *c) {
      if (!child.is_number_unsigned() || child.get<uint64_t>() >= n) Fail("glTF node " + std::to_string(i) + " has a child out of range");
      const size_t ci = child.get<size_t>();
      if (ci == i) Fail("node hierarchy has a cycle (node " + std::to_string(i) + " is its own child)");
      if (parent[ci] >= 0) Fail("glTF node " + std::to_string(ci) + " has two parents");
      parent[ci] = static_cast<int>(i);
      children[i].push_back(ci);
    }
  }
  // Every node must be reachable from a parentless one; the unreachable ones form cycles.
  std::vector<char> seen(n, 0);
  std::vector<std::pair<size_t, int>> stack;
  for (size_t i = 0; i < n; ++i)
    if (parent[i] < 0) stack.push_back({i, 0});
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    seen[node] = 1;
    if (depth > options.maxHierarchyDepth) Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
    for (size_t c : children[node]) stack.push_back({c, depth + 1});
  }
  for (size_t i = 0; i < n; ++i)
    if (!seen[i]) Fail("node hierarchy has a cycle (through node " + std::to_string(i) + ")");
  auto checkIndex = [n](const nlohmann::json& v, const std::string& what) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n) Fail(what + " refers to a node out of range");
  };
  if (auto skins = doc.find("skins"); skins != doc.end() && skins->is_array())
    for (const auto& skin : *skins)
      if (skin.is_object() && skin.contains("joints") && skin["joints"].is_array())
        for (const auto& j : skin["joints"]) checkIndex(j, "a skin joint");
  if (auto anims = doc.find("animations"); anims != doc.end() && anims->is_array())
    for (const auto& anim : *anims)
      if (anim.is_object() && anim.contains("channels") && anim["channels"].is_array())
        for (const auto& ch : anim["channels"])
          if (ch.is_object() && ch.contains("target") && ch["target"].is_object() && ch["target"].contains("node"))
            checkIndex(ch["target"]["node"], "an animation channel");
}

void ScanGltf(const std::string& bytes, bool binary, const ImportOptions& options) {
  std::string json;
  if (binary) {
    if (bytes.size() < 20 || ReadU32(bytes, 0) != 0x46546C67u) Fail("not a GLB file (bad header)");
    if (ReadU32(bytes, 4) != 2) Fail("unsupported GLB version " + std::to_string(ReadU32(bytes, 4)));
    const uint32_t total = ReadU32(bytes, 8);
    if (total > bytes.size()) Fail("truncated GLB file (header says " + std::to_string(total) + " bytes)");
    const uint32_t chunk = ReadU32(bytes, 12);
    if (ReadU32(bytes, 16) != 0x4E4F534Au) Fail("GLB file does not start with a JSON chunk");
    if (static_cast<uint64_t>(chunk) + 20 > total) Fail("truncated GLB JSON chunk");
    json = bytes.substr(20, chunk);
  } else {
    json = bytes;
  }
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) Fail("glTF JSON does not parse");
  ScanGltfJson(doc, options);
}

// --- scene to skeleton ------------------------------------------------------------------------

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const aiQuaternion& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool FiniteMatrix(const aiMatrix4x4& m) {
  const float* p = &m.a1;
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

BoneTransform ToTransform(const aiMatrix4x4& m) {
  aiVector3D s, p;
  aiQuaternion q;
  m.Decompose(s, q, p);
  BoneTransform t;
  t.position = glm::vec3(p.x, p.y, p.z);
  t.rotation = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
  t.scale = glm::vec3(s.x, s.y, s.z);
  return t;
}

const aiNodeAnim* ChannelFor(const aiAnimation* anim, const std::string& name) {
  for (unsigned c = 0; c < anim->mNumChannels; ++c)
    if (anim->mChannels[c] && name == anim->mChannels[c]->mNodeName.C_Str()) return anim->mChannels[c];
  return nullptr;
}

template <class Key>
size_t KeyIndex(const Key* keys, unsigned count, double t) {
  // Last key with time <= t.
  size_t lo = 0, hi = count;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (keys[mid].mTime <= t) lo = mid;
    else hi = mid;
  }
  return lo;
}

glm::vec3 SampleVec(const aiVectorKey* keys, unsigned count, double t, glm::vec3 fallback) {
  if (count == 0) return fallback;
  const size_t i = KeyIndex(keys, count, t);
  const aiVector3D& a = keys[i].mValue;
  if (i + 1 >= count || t <= keys[i].mTime) return glm::vec3(a.x, a.y, a.z);
  const aiVector3D& b = keys[i + 1].mValue;
  const double span = keys[i + 1].mTime - keys[i].mTime;
  const float u = span > 0.0 ? static_cast<float>((t - keys[i].mTime) / span) : 0.0f;
  return glm::vec3(a.x, a.y, a.z) + (glm::vec3(b.x, b.y, b.z) - glm::vec3(a.x, a.y, a.z)) * u;
}

glm::quat SampleQuat(const aiQuatKey* keys, unsigned count, double t, glm::quat fallback) {
  if (count == 0) return fallback;
  const size_t i = KeyIndex(keys, count, t);
  const aiQuaternion& a = keys[i].mValue;
  glm::quat qa = glm::normalize(glm::quat(a.w, a.x, a.y, a.z));
  if (i + 1 >= count || t <= keys[i].mTime) return qa;
  const aiQuaternion& b = keys[i + 1].mValue;
  glm::quat qb = glm::normalize(glm::quat(b.w, b.x, b.y, b.z));
  const double span = keys[i + 1].mTime - keys[i].mTime;
  const float u = span > 0.0 ? static_cast<float>((t - keys[i].mTime) / span) : 0.0f;
  if (glm::dot(qa, qb) < 0.0f) qb = -qb;
  return glm::normalize(glm::slerp(qa, qb, u));
}

bool ChannelIsConstant(const aiNodeAnim* ch) {
  auto same3 = [](const aiVector3D& a, const aiVector3D& b) { return (a - b).SquareLength() < 1e-12f; };
  for (unsigned k = 1; k < ch->mNumPositionKeys; ++k)
    if (!same3(ch->mPositionKeys[k].mValue, ch->mPositionKeys[0].mValue)) return false;
  for (unsigned k = 1; k < ch->mNumScalingKeys; ++k)
    if (!same3(ch->mScalingKeys[k].mValue, ch->mScalingKeys[0].mValue)) return false;
  for (unsigned k = 1; k < ch->mNumRotationKeys; ++k) {
    const aiQuaternion& a = ch->mRotationKeys[k].mValue;
    const aiQuaternion& b = ch->mRotationKeys[0].mValue;
    if (std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 1.0f - 1e-6f) return false;
  }
  return true;
}

struct SceneBone {
  const aiNode* node;
  int parent;          // skeleton index
  std::string name;    // unique
  BoneTransform above; // for roots: the baked transform of everything above (identity otherwise)
  float scale;         // length scale applied to this bone's local positions (file unit and baked scales)
};

struct SceneSkeleton {
  std::vector<SceneBone> bones;
  Skeleton skeleton;
};

// The static local transform of a node: its first animation key when animation 0 drives it (a
// constant channel on an axis node is what the file means), else its node transform.
BoneTransform StaticLocal(const aiScene* scene, const aiNode* node) {
  BoneTransform t = ToTransform(node->mTransformation);
  if (scene->mNumAnimations > 0) {
    if (const aiNodeAnim* ch = ChannelFor(scene->mAnimations[0], node->mName.C_Str())) {
      t.position = SampleVec(ch->mPositionKeys, ch->mNumPositionKeys, 0.0, t.position);
      t.rotation = SampleQuat(ch->mRotationKeys, ch->mNumRotationKeys, 0.0, t.rotation);
      t.scale = SampleVec(ch->mScalingKeys, ch->mNumScalingKeys, 0.0, t.scale);
    }
  }
  return t;
}

float UniformScale(const glm::vec3& s) { return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f; }

SceneSkeleton BuildSkeleton(const aiScene* scene, const ImportOptions& options, float unit, const glm::quat& upFix) {
  if (!scene->mRootNode) Fail("no node hierarchy");
  // Walk the node tree once (iteratively; hostile files may nest deeply), checking for cycles.
  std::vector<const aiNode*> order;
  std::unordered_map<const aiNode*, const aiNode*> parentOf;
  std::unordered_map<const aiNode*, int> depthOf;
  std::unordered_set<const aiNode*> visited;
  std::vector<const aiNode*> stack{scene->mRootNode};
  parentOf[scene->mRootNode] = nullptr;
  depthOf[scene->mRootNode] = 0;
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    if (!visited.insert(node).second) Fail("node hierarchy has a cycle (at '" + std::string(node->mName.C_Str()) + "')");
    if (order.size() > static_cast<size_t>(options.maxBones) * 16) Fail("too many nodes in the hierarchy");
    if (!FiniteMatrix(node->mTransformation)) Fail("node '" + std::string(node->mName.C_Str()) + "' has a non-finite transform");
    order.push_back(node);
    const int depth = depthOf[node];
    if (depth > options.maxHierarchyDepth) Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      const aiNode* child = node->mChildren[i];
      if (!child) continue;
      parentOf[child] = node;
      depthOf[child] = depth + 1;
      stack.push_back(child);
    }
  }

  std::unordered_set<std::string> boneNames;
  std::unordered_set<std::string> meshBoneNames;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    if (!mesh) continue;
    for (unsigned b = 0; b < mesh->mNumBones; ++b)
      if (mesh->mBones[b]) meshBoneNames.insert(mesh->mBones[b]->mName.C_Str());
  }
  std::unordered_set<std::string> animated;
  for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
    const aiAnimation* anim = scene->mAnimations[a];
    if (!anim) continue;
    for (unsigned c = 0; c < anim->mNumChannels; ++c)
      if (anim->mChannels[c]) animated.insert(anim->mChannels[c]->mNodeName.C_Str());
  }
  std::unordered_map<std::string, int> nameCount;
  for (const aiNode* node : order) ++nameCount[node->mName.C_Str()];
  auto isBone = [&](const aiNode* node) {
    const std::string name = node->mName.C_Str();
    // Channels and skins name their nodes; where a mesh node shares a bone's name, the bone is the
    // node without meshes.
    if (node->mNumMeshes > 0 && nameCount[name] > 1) return false;
    if (animated.count(name)) return true;
    // BVH end sites are markers, not joints.
    return meshBoneNames.count(name) && name.rfind("EndSite_", 0) != 0;
  };
  // Include bones and the nodes between them.
  std::unordered_map<const aiNode*, bool> hasBoneBelow;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    bool below = false;
    for (unsigned i = 0; i < (*it)->mNumChildren; ++i)
      if ((*it)->mChildren[i] && (isBone((*it)->mChildren[i]) || hasBoneBelow[(*it)->mChildren[i]])) below = true;
    hasBoneBelow[*it] = below;
  }
  std::unordered_set<const aiNode*> included;
  for (const aiNode* node : order) {
    bool boneAbove = false;
    for (const aiNode* p = parentOf[node]; p; p = parentOf[p])
      if (isBone(p)) {
        boneAbove = true;
        break;
      }
    if (isBone(node) || (boneAbove && hasBoneBelow[node])) included.insert(node);
  }
  if (included.empty()) Fail("no skeleton (no animated or skinned nodes)");
  // An axis or armature node that heads the skeleton alone, is no skin joint and does not move is
  // baked into the transform above rather than kept as a bone.
  for (bool changed = true; changed;) {
    changed = false;
    for (const aiNode* node : order) {
      if (!included.count(node)) continue;
      const aiNode* p = parentOf[node];
      bool isRoot = true;
      for (; p; p = parentOf[p])
        if (included.count(p)) isRoot = false;
      if (!isRoot || meshBoneNames.count(node->mName.C_Str())) continue;
      int includedChildren = 0;
      for (unsigned i = 0; i < node->mNumChildren; ++i) includedChildren += included.count(node->mChildren[i]) ? 1 : 0;
      if (includedChildren != 1) continue;
      bool moves = false;
      for (unsigned a = 0; a < scene->mNumAnimations; ++a)
        if (const aiNodeAnim* ch = ChannelFor(scene->mAnimations[a], node->mName.C_Str()))
          if (!ChannelIsConstant(ch)) moves = true;
      if (moves) continue;
      included.erase(node);
      changed = true;
      break;
    }
  }
  if (static_cast<int>(included.size()) > options.maxBones)
    Fail("more than " + std::to_string(options.maxBones) + " bones (" + std::to_string(included.size()) + ")");

  SceneSkeleton out;
  std::unordered_map<const aiNode*, int> indexOf;
  std::set<std::string> usedNames;
  for (const aiNode* node : order) {  // pre-order: parents first
    if (!included.count(node)) continue;
    SceneBone bone{node, -1, node->mName.C_Str(), BoneTransform{}, unit};
    const aiNode* p = parentOf[node];
    BoneTransform above;
    std::vector<const aiNode*> chain;
    for (; p && !included.count(p); p = parentOf[p]) chain.push_back(p);
    if (p) {
      bone.parent = indexOf[p];
      bone.scale = out.bones[static_cast<size_t>(bone.parent)].scale;
      // Non-bone nodes between two bones: their transforms fold into the child's bind pose.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) above = BoneTransform::Compose(above, StaticLocal(scene, *it));
      above.position *= bone.scale;
    } else {
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) above = BoneTransform::Compose(above, StaticLocal(scene, *it));
      // A uniform scale above the root scales every length below it instead of living in a bone.
      bone.scale = unit * UniformScale(above.scale);
      above.position *= unit;
      above.scale = glm::vec3(1.0f);
      above = BoneTransform::Compose(BoneTransform{glm::vec3(0.0f), upFix, glm::vec3(1.0f)}, above);
    }
    bone.above = above;
    if (bone.name.empty()) bone.name = "bone";
    if (usedNames.count(bone.name)) {
      int suffix = 2;
      while (usedNames.count(bone.name + "_" + std::to_string(suffix))) ++suffix;
      bone.name += "_" + std::to_string(suffix);
    }
    usedNames.insert(bone.name);
    indexOf[node] = static_cast<int>(out.bones.size());
    out.bones.push_back(bone);
  }
  for (const SceneBone& bone : out.bones) {
    BoneTransform local = ToTransform(bone.node->mTransformation);
    local.position *= bone.scale;
    const BoneTransform baked = BoneTransform::Compose(bone.above, local);
    if (out.skeleton.AddBone(Bone{bone.name, bone.parent, baked.position, glm::normalize(baked.rotation), local.scale}) < 0)
      Fail("bone '" + bone.name + "' cannot be added to the skeleton");
  }
  std::string error;
  if (!out.skeleton.Validate(&error)) Fail(error);
  return out;
}

std::string ClipName(const aiAnimation* anim, size_t index, const std::string& stem) {
  std::string name = anim->mName.C_Str();
  const size_t bar = name.rfind('|');
  if (bar != std::string::npos) name = name.substr(bar + 1);
  if (name.empty()) name = index == 0 ? stem : stem + "_" + std::to_string(index);
  return name;
}

std::unique_ptr<AnimationClip> BuildClip(const aiAnimation* anim, size_t index, const std::string& stem, const SceneSkeleton& sk,
                                         const ImportOptions& options) {
  const std::string name = ClipName(anim, index, stem);
  const double tps = anim->mTicksPerSecond > 0.0 ? anim->mTicksPerSecond : 25.0;
  if (!std::isfinite(tps) || !std::isfinite(anim->mDuration) || anim->mDuration < 0.0)
    Fail("animation '" + name + "' has a bad duration");
  // Frame rate from the tightest key spacing (BVH and FBX key every frame, glTF every sample).
  double spacing = 0.0;
  for (unsigned c = 0; c < anim->mNumChannels; ++c) {
    const aiNodeAnim* ch = anim->mChannels[c];
    if (!ch) continue;
    for (unsigned k = 0; k < ch->mNumPositionKeys; ++k)
      if (!Finite(ch->mPositionKeys[k].mValue) || !std::isfinite(ch->mPositionKeys[k].mTime))
        Fail("animation '" + name + "' has a non-finite position key on '" + ch->mNodeName.C_Str() + "'");
    for (unsigned k = 0; k < ch->mNumRotationKeys; ++k)
      if (!Finite(ch->mRotationKeys[k].mValue) || !std::isfinite(ch->mRotationKeys[k].mTime))
        Fail("animation '" + name + "' has a non-finite rotation key on '" + ch->mNodeName.C_Str() + "'");
    for (unsigned k = 0; k < ch->mNumScalingKeys; ++k)
      if (!Finite(ch->mScalingKeys[k].mValue) || !std::isfinite(ch->mScalingKeys[k].mTime))
        Fail("animation '" + name + "' has a non-finite scale key on '" + ch->mNodeName.C_Str() + "'");
    auto consider = [&](double dt) {
      if (dt > 1e-9 && (spacing == 0.0 || dt < spacing)) spacing = dt;
    };
    for (unsigned k = 1; k < ch->mNumRotationKeys; ++k) consider(ch->mRotationKeys[k].mTime - ch->mRotationKeys[k - 1].mTime);
    for (unsigned k = 1; k < ch->mNumPositionKeys; ++k) consider(ch->mPositionKeys[k].mTime - ch->mPositionKeys[k - 1].mTime);
  }
  double fps = spacing > 0.0 ? tps / spacing : 30.0;
  if (std::fabs(fps - std::round(fps)) < 0.01) fps = std::round(fps);
  fps = std::clamp(fps, 1.0, 1000.0);
  const double seconds = anim->mDuration / tps;
  const double frameCount = std::round(seconds * fps) + 1.0;
  if (!(seconds > 0.0) || frameCount < 2.0) Fail("animation '" + name + "' has zero length");
  if (frameCount > options.maxFrames) Fail("animation '" + name + "' has more than " + std::to_string(options.maxFrames) + " frames");
  const int frames = static_cast<int>(frameCount);

  auto clip = std::make_unique<AnimationClip>(name);
  clip->SetFrames(frames, static_cast<float>(fps));
  clip->SetLooping(options.loop);
  for (size_t b = 0; b < sk.bones.size(); ++b) {
    const SceneBone& bone = sk.bones[b];
    const aiNodeAnim* ch = ChannelFor(anim, bone.node->mName.C_Str());
    if (!ch) continue;
    const BoneTransform bind = ToTransform(bone.node->mTransformation);
    BoneTrack track{bone.name, {}, {}, {}};
    bool scaled = false;
    for (unsigned k = 0; k < ch->mNumScalingKeys; ++k) {
      const aiVector3D& s = ch->mScalingKeys[k].mValue;
      if (std::fabs(s.x - 1.0f) > 1e-4f || std::fabs(s.y - 1.0f) > 1e-4f || std::fabs(s.z - 1.0f) > 1e-4f) scaled = true;
    }
    track.positions.reserve(static_cast<size_t>(frames));
    track.rotations.reserve(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
      const double t = std::min(static_cast<double>(f) / fps * tps, anim->mDuration);
      BoneTransform local;
      local.position = SampleVec(ch->mPositionKeys, ch->mNumPositionKeys, t, bind.position) * bone.scale;
      local.rotation = SampleQuat(ch->mRotationKeys, ch->mNumRotationKeys, t, bind.rotation);
      local.scale = SampleVec(ch->mScalingKeys, ch->mNumScalingKeys, t, bind.scale);
      const BoneTransform baked = BoneTransform::Compose(bone.above, local);
      track.positions.push_back(baked.position);
      track.rotations.push_back(glm::normalize(baked.rotation));
      if (scaled) track.scales.push_back(local.scale);
    }
    clip->SetTrack(std::move(track));
  }
  return clip;
}

}  // namespace

bool ImportAnimationFile(const std::filesystem::path& file, const ImportOptions& optionsIn, ImportResult& out) {
  out = ImportResult{};
  ImportOptions options = optionsIn;
  const std::string label = file.string();
  try {
    const std::string ext = Lower(file.extension().string());
    const std::string stem = file.stem().string();
    for (const auto& [prefix, scale] : options.unitScaleByNamePrefix)
      if (!prefix.empty() && file.filename().string().rfind(prefix, 0) == 0) options.unitScale = scale;
    if (!std::isfinite(options.unitScale) || !(options.unitScale > 0.0f)) Fail("unit scale must be a positive number");
    std::string bytes;
    ReadAll(file, options.maxFileBytes, bytes);
    if (ext == ".bvh") ScanBvh(bytes, options);
    else if (ext == ".gltf") ScanGltf(bytes, false, options);
    else if (ext == ".glb") ScanGltf(bytes, true, options);
    else if (ext == ".fbx") {
      const bool binary = bytes.rfind("Kaydara FBX Binary", 0) == 0;
      const bool ascii = bytes.find("FBXHeaderExtension") != std::string::npos;
      if (!binary && !ascii) Fail("not an FBX file");
    } else {
      Fail("unsupported file type '" + ext + "' (expected .bvh, .gltf, .glb or .fbx)");
    }

    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
    // From the path, not from memory: glTF files may refer to buffers beside them.
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_ValidateDataStructure);
    if (!scene) {
      std::string why = importer.GetErrorString();
      if (why.empty()) why = "unknown reason";
      Fail("cannot read the file (" + why + ")");
    }
    float unit = options.unitScale;
    // FBX files say which axis is up; a z-up file is turned so that its up becomes +y.
    glm::quat upFix = glm::identity<glm::quat>();
    if (ext == ".fbx" && scene->mMetaData) {
      int upAxis = 1, upSign = 1;
      scene->mMetaData->Get("UpAxis", upAxis);
      scene->mMetaData->Get("UpAxisSign", upSign);
      if (upAxis == 2) upFix = glm::angleAxis(glm::radians(upSign >= 0 ? -90.0f : 90.0f), glm::vec3(1, 0, 0));
      else if (upAxis == 0) upFix = glm::angleAxis(glm::radians(upSign >= 0 ? 90.0f : -90.0f), glm::vec3(0, 0, 1));
      else if (upSign < 0) upFix = glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0));
    }
    if (ext == ".fbx" && scene->mMetaData) {
      float cmPerUnit = 1.0f;
      double cmPerUnitD = 1.0;
      if (scene->mMetaData->Get("UnitScaleFactor", cmPerUnit)) unit *= cmPerUnit * 0.01f;
      else if (scene->mMetaData->Get("UnitScaleFactor", cmPerUnitD)) unit *= static_cast<float>(cmPerUnitD * 0.01);
      if (!std::isfinite(unit) || !(unit > 0.0f)) Fail("bad unit scale in the file");
    }
    if (scene->mNumAnimations == 0) Fail("no animations in the file");
    SceneSkeleton sk = BuildSkeleton(scene, options, unit, upFix);

    HumanBoneMap map = AutoMapHumanoid(sk.skeleton);
    std::string error;
    if (!ApplyUserHumanMapping(sk.skeleton, options.humanMapping, map, &error)) Fail("mapping: " + error);
    Avatar avatar(sk.skeleton, map);

    std::string rootBone = options.rootMotionBone;
    if (rootBone.empty()) {
      const int hips = avatar.GetBoneIndex(HumanBodyBones::Hips);
      rootBone = sk.skeleton.GetPath(hips >= 0 ? hips : 0);
    } else if (sk.skeleton.FindBone(rootBone) < 0 && sk.skeleton.FindBoneByPath(rootBone) < 0) {
      Fail("root-motion bone '" + rootBone + "' is not in the skeleton");
    }

    std::vector<std::unique_ptr<AnimationClip>> clips;
    std::set<std::string> names;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
      if (!scene->mAnimations[a]) Fail("animation " + std::to_string(a) + " is missing");
      auto clip = BuildClip(scene->mAnimations[a], a, stem, sk, options);
      std::string name = clip->GetName();
      for (int k = 2; names.count(name); ++k) name = clip->GetName() + "_" + std::to_string(k);
      names.insert(name);
      clip->SetName(name);
      clip->SetHumanoid(avatar.IsHuman());
      if (options.extractRootMotion && !clip->ExtractRootMotion(sk.skeleton, rootBone, &error)) Fail(error);
      if (!clip->Validate(&error)) Fail("animation '" + name + "': " + error);
      clips.push_back(std::move(clip));
    }
    out.avatar = std::move(avatar);
    out.clips = std::move(clips);
    return true;
  } catch (const ImportFault& fault) {
    Log::Error(label + ": " + fault.what);
  } catch (const std::exception& e) {
    Log::Error(label + ": " + e.what());
  }
  out = ImportResult{};
  return false;
}

bool LoadImportMappingFile(const std::filesystem::path& file, ImportOptions& options) {
  const std::string label = file.string();
  try {
    std::string bytes;
    ReadAll(file, 16u << 20, bytes);
    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Fail("mapping file is not a JSON object");
    ImportOptions result = options;
    const nlohmann::json* bones = &doc;
    if (doc.contains("bones")) {
      bones = &doc["bones"];
      if (!bones->is_object()) Fail("'bones' is not an object");
    }
    std::vector<std::pair<std::string, std::string>> mapping;
    for (auto it = bones->begin(); it != bones->end(); ++it) {
      if (bones == &doc && (it.key() == "unitScale" || it.key() == "rootBone" || it.key() == "loop" ||
                            it.key() == "unitScaleByNamePrefix"))
        continue;
      if (!ParseHumanBodyBones(it.key())) Fail("unknown humanoid bone '" + it.key() + "'");
      if (!it->is_string()) Fail("bone for '" + it.key() + "' is not a string");
      mapping.emplace_back(it.key(), it->get<std::string>());
    }
    if (!mapping.empty()) result.humanMapping = std::move(mapping);
    if (doc.contains("unitScale")) {
      const auto& v = doc["unitScale"];
      if (!v.is_number() || !std::isfinite(v.get<double>()) || !(v.get<double>() > 0.0)) Fail("'unitScale' must be a positive number");
      result.unitScale = v.get<float>();
    }
    if (doc.contains("rootBone")) {
      if (!doc["rootBone"].is_string()) Fail("'rootBone' is not a string");
      result.rootMotionBone = doc["rootBone"].get<std::string>();
    }
    if (doc.contains("loop")) {
      if (!doc["loop"].is_boolean()) Fail("'loop' is not true or false");
      result.loop = doc["loop"].get<bool>();
    }
    if (doc.contains("unitScaleByNamePrefix")) {
      const auto& v = doc["unitScaleByNamePrefix"];
      if (!v.is_object()) Fail("'unitScaleByNamePrefix' is not an object");
      result.unitScaleByNamePrefix.clear();
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it->is_number() || !std::isfinite(it->get<double>()) || !(it->get<double>() > 0.0))
          Fail("scale for prefix '" + it.key() + "' must be a positive number");
        result.unitScaleByNamePrefix.emplace_back(it.key(), it->get<float>());
      }
    }
    options = std::move(result);
    return true;
  } catch (const ImportFault& fault) {
    Log::Error(label + ": " + fault.what);
  } catch (const std::exception& e) {
    Log::Error(label + ": " + e.what());
  }
  return false;
}

}  // namespace engine
