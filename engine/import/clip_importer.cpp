/*
 * Turns a .bvh, .gltf, .glb or .fbx file into an avatar and a set of animation clips. The file is
 * read into memory once, walked by the scan for its format, and then parsed by Assimp from those
 * same bytes through a file system limited to the input's folder; the scan has to come first
 * because it refuses input the parser does not check itself. The resulting scene becomes a
 * SceneSkeleton, whose node pointers, baked transforms and length scales are reused to resample
 * each animation onto the same bones. Problems along the way are thrown as ImportFault, which the
 * import and mapping functions at the end turn into one error line and a false return. Both
 * functions hand over their results only after everything has succeeded.
 */
#include "engine/import/clip_importer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/core/log.h"

namespace engine {

namespace {

// Carries the text of a refusal up to the entry point that knows the file name. It does not derive
// from std::exception, so each entry point needs a catch clause of its own for it.
struct ImportFault {
  std::string what;
};

// Being noreturn, it can stand as the last statement of a check: the code after it may rely on the
// checked condition.
[[noreturn]] void Fail(std::string what) { throw ImportFault{std::move(what)}; }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char gives for bytes above 127.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What a path is when it is not a regular file ("a FIFO"), for the error line.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Reads a whole regular file. FIFOs, devices and folders are refused without blocking on them: the
// file is opened non-blocking and checked on the open descriptor, so nothing can be swapped in
// between the check and the read. Returns "" or the fault ("cannot open file: <reason>", ...).
std::string ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes) {
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, so the type
  // check below gets its turn. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("cannot open file: ") + std::strerror(errno);
  // Closes the descriptor on each of the return paths below.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string("cannot open file: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file (" + KindOf(st.st_mode) + ")";
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size == 0) return "file is empty";
  if (size > maxBytes)
    return "file too large (" + std::to_string(size) + " bytes, limit " + std::to_string(maxBytes) + ")";
  // The buffer is sized from the length seen at fstat. A file that grows afterwards is read only
  // up to that length, and one that shrinks is reported below.
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  // A single read may deliver fewer bytes than asked for or be interrupted by a signal, so the
  // loop goes on until the buffer is full or the end of the file is met.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot read file: ") + std::strerror(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != bytes.size()) return "cannot read file: it shrank while being read";
  return {};
}

void ReadAll(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes) {
  const std::string fault = ReadRegularFile(file, maxBytes, bytes);
  if (!fault.empty()) Fail(fault);
}

// --- BVH scan ---------------------------------------------------------------------------------

// A strict check of the grammar, so that the parser behind it only ever sees well-formed files.
struct BvhScanner {
  // Held by reference: the views that Next returns point into this text, so it must outlive the
  // scanner and the tokens.
  const std::string& text;
  const ImportOptions& options;
  size_t pos = 0;
  int joints = 0;
  // Sum of the channel counts of all joints, which is the number of values one motion frame must
  // hold.
  long long channels = 0;

  // Splits on whitespace alone, so a brace glued to a name is part of that name. An empty view
  // means the end of the text, which is how the callers recognise a truncated file.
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
  // Reads exactly count numbers. Each token is copied because strtod needs a terminated string,
  // and the whole token has to be consumed: "1.5x" is refused. strtod also accepts "nan" and
  // "inf", hence the separate finite check.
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
  // Reads one joint from its name to its closing brace and calls itself for child joints. The
  // depth check on entry bounds that recursion, and the joint counter is shared by the whole
  // hierarchy, so a wide tree is limited as well as a deep one.
  void Joint(int depth) {
    if (depth > options.maxHierarchyDepth)
      Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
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
        // Requiring a fully consumed number from 0 to 6 bounds the loop below and keeps the
        // channel total from going down.
        if (end == count.c_str() || *end != '\0' || n < 0 || n > 6)
          Fail("bad channel count '" + count + "' in " + where);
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
        // An end site has a fixed shape, one offset and no channels, so it is read in place and
        // counts neither as a joint nor toward the depth.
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

// Checks the hierarchy, the frame count, the frame time and then the motion values, in file order,
// on one shared position. The channel total is complete only after Joint has returned, and the
// motion check depends on it.
void ScanBvh(const std::string& text, const ImportOptions& options) {
  BvhScanner scan{text, options};
  auto next = [&scan]() { return scan.Next(); };
  if (next() != "HIERARCHY") Fail("not a BVH file (no HIERARCHY)");
  const std::string_view root = next();
  if (root != "ROOT")
    Fail(root.empty() ? "no joints in the hierarchy" : "expected 'ROOT', found '" + std::string(root) + "'");
  scan.Joint(0);
  const std::string_view motion = next();
  if (motion == "}") Fail("unbalanced braces in the hierarchy");
  if (motion != "MOTION")
    Fail(motion.empty() ? "truncated file: no MOTION section"
                        : "expected 'MOTION', found '" + std::string(motion) + "'");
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
  if (end == timeText.c_str() || !std::isfinite(frameTime) || !(frameTime > 0.0))
    Fail("bad frame time '" + timeText + "'");
  if (frames == 0) Fail("zero-length clip (no frames)");
  // Two joints with 6 and 3 channels make 9 per frame, so 100 frames need 900 values. A bad value
  // at position 20 is then reported in frame 20 / 9 = 2.
  const long long needed = frames * channels;
  long long found = 0;
  // Stops as soon as the needed values are found; text after them is not looked at. Running out of
  // tokens leaves found below needed, which is reported after the loop.
  while (found < needed) {
    const std::string_view token = next();
    if (token.empty()) break;
    const std::string value(token);
    const double v = std::strtod(value.c_str(), &end);
    const long long frame = channels > 0 ? found / channels : 0;
    if (end == value.c_str() || *end != '\0')
      Fail("bad channel value '" + value + "' in frame " + std::to_string(frame));
    if (!std::isfinite(v)) Fail("non-finite channel value in frame " + std::to_string(frame));
    ++found;
  }
  if (found < needed)
    Fail("truncated motion data: " + std::to_string(frames) + " frames of " + std::to_string(channels) +
         " channels need " + std::to_string(needed) + " values, found " + std::to_string(found));
}

// --- glTF scan --------------------------------------------------------------------------------

uint32_t ReadU32(const std::string& b, size_t at) {
  // memcpy, because the offset need not be aligned for a uint32_t. The caller must have made sure
  // that four bytes exist at this offset.
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Replaces %XX by the byte it stands for, so "a%20b" becomes "a b". A percent sign without two hex
// digits after it stays as it is.
std::string PercentDecoded(const std::string& uri) {
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(uri[i]);
    }
  }
  return out;
}

// A path inside `folder` (lexically, after "." and ".." are resolved), or "" when it leaves it.
std::filesystem::path Inside(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  // An absolute path or one with a root would replace the folder when joined with it instead of
  // extending it, so it is refused before the join.
  if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    return {};
  const std::filesystem::path base = folder.lexically_normal();
  const std::filesystem::path full = (base / relative).lexically_normal();
  // Expresses the result relative to the folder again. With folder /a/b, "x/../c" gives /a/b/c and
  // the rest "c", while "x/../../c" gives /a/c and the rest "../c", which is refused.
  const std::filesystem::path rest = full.lexically_relative(base);
  if (rest.empty() || *rest.begin() == "..") return {};
  return full;
}

// Buffers and images a glTF file names by URI: data: URIs are embedded; anything else must be a
// regular file inside the asset's own folder (no absolute paths, no "..", no other schemes).
void CheckGltfUris(const nlohmann::json& doc, const std::filesystem::path& folder) {
  for (const char* kind : {"buffers", "images"}) {
    const auto list = doc.find(kind);
    if (list == doc.end()) continue;
    if (!list->is_array()) Fail(std::string("glTF '") + kind + "' is not an array");
    const std::string what = std::string(kind) == "buffers" ? "buffer" : "image";
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& entry = (*list)[i];
      if (!entry.is_object()) Fail("glTF " + what + " " + std::to_string(i) + " is not an object");
      const auto uriIt = entry.find("uri");
      if (uriIt == entry.end()) continue;
      if (!uriIt->is_string()) Fail("glTF " + what + " " + std::to_string(i) + " has a URI that is not a string");
      // The rules below are applied to the decoded form, since "%2e%2e/" names the parent folder
      // just as "../" does. The messages show the URI as written in the file.
      const std::string uri = uriIt->get<std::string>();
      if (uri.rfind("data:", 0) == 0) continue;
      const std::string label = "glTF " + what + " " + std::to_string(i) + " '" + uri + "'";
      const std::string decoded = PercentDecoded(uri);
      // A colon before the first slash marks a scheme, as does a colon with no slash at all,
      // because npos compares greater than its position. A colon further on, as in "sub/a:b.bin",
      // is an ordinary character of a file name.
      const size_t colon = decoded.find(':');
      if (colon != std::string::npos && decoded.find('/') > colon)
        Fail(label + ": only data: URIs and relative paths are supported");
      // A decoded "%00" would end the C string given to stat early, and a different path from the
      // one in the message would be checked.
      if (decoded.find('\0') != std::string::npos) Fail(label + ": bad path");
      const std::filesystem::path path = Inside(folder, decoded);
      if (path.empty()) Fail(label + " is outside the asset's folder");
      // Images are not read (only skeletons and clips are imported), but must obey the same rule.
      if (what == "image") continue;
      // stat only looks at the type and does not open the file, so a FIFO named as a buffer cannot
      // block here.
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) Fail(label + ": cannot open file: " + std::strerror(errno));
      if (!S_ISREG(st.st_mode)) Fail(label + " is not a regular file (" + KindOf(st.st_mode) + ")");
    }
  }
}

// The size of a top-level glTF array ("accessors", "bufferViews", ...); 0 when absent, a fault when it
// is there but not an array.
size_t GltfArraySize(const nlohmann::json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end()) return 0;
  if (!it->is_array()) Fail(std::string("glTF '") + key + "' is not an array");
  return it->size();
}

// Checks that `object[key]` is an index below `count`; `what` names the object in the message.
void CheckGltfIndex(const nlohmann::json& object, const char* key, size_t count, const std::string& what) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(what + " has no '" + key + "'");
  // A negative or fractional number is not of the unsigned type and fails the first test. The
  // comparison is done in 64 bits, before the value is narrowed to size_t by the callers. With a
  // count of 0 no index passes.
  if (!it->is_number_unsigned() || it->get<uint64_t>() >= count) Fail(what + " '" + key + "' is out of range");
}

// Animations are read by the parser without bounds checks of its own: every channel needs a sampler
// and a target node in range, every sampler input and output accessor in range, and those accessors
// a buffer view in range on a buffer in range.
void ScanGltfAnimations(const nlohmann::json& doc, size_t nodeCount) {
  const size_t animationCount = GltfArraySize(doc, "animations");
  // Without animations the other arrays are not examined here, not even for being arrays.
  if (animationCount == 0) return;
  const size_t accessorCount = GltfArraySize(doc, "accessors");
  const size_t viewCount = GltfArraySize(doc, "bufferViews");
  const size_t bufferCount = GltfArraySize(doc, "buffers");
  // Follows one sampler entry from accessor to buffer view to buffer. Each index is checked before
  // it is used to subscript, since nlohmann's operator[] on a const value does no bounds check of
  // its own.
  auto checkAccessor = [&](const nlohmann::json& sampler, const char* key, const std::string& what) {
    CheckGltfIndex(sampler, key, accessorCount, what);
    const size_t a = sampler[key].get<size_t>();
    const nlohmann::json& accessor = doc["accessors"][a];
    const std::string name = "glTF accessor " + std::to_string(a);
    if (!accessor.is_object()) Fail(name + " is not an object");
    CheckGltfIndex(accessor, "bufferView", viewCount, name);
    const nlohmann::json& view = doc["bufferViews"][accessor["bufferView"].get<size_t>()];
    const std::string viewName = "glTF buffer view " + std::to_string(accessor["bufferView"].get<size_t>());
    if (!view.is_object()) Fail(viewName + " is not an object");
    CheckGltfIndex(view, "buffer", bufferCount, viewName);
  };
  for (size_t ai = 0; ai < animationCount; ++ai) {
    const nlohmann::json& anim = doc["animations"][ai];
    const std::string name = "glTF animation " + std::to_string(ai);
    if (!anim.is_object()) Fail(name + " is not an object");
    const auto samplers = anim.find("samplers");
    const auto channels = anim.find("channels");
    if (samplers == anim.end() || !samplers->is_array()) Fail(name + " has no samplers array");
    if (channels == anim.end() || !channels->is_array()) Fail(name + " has no channels array");
    for (size_t si = 0; si < samplers->size(); ++si) {
      const nlohmann::json& sampler = (*samplers)[si];
      const std::string what = name + " sampler " + std::to_string(si);
      if (!sampler.is_object()) Fail(what + " is not an object");
      checkAccessor(sampler, "input", what);
      checkAccessor(sampler, "output", what);
    }
    for (size_t ci = 0; ci < channels->size(); ++ci) {
      const nlohmann::json& channel = (*channels)[ci];
      const std::string what = name + " channel " + std::to_string(ci);
      if (!channel.is_object()) Fail(what + " is not an object");
      CheckGltfIndex(channel, "sampler", samplers->size(), what);
      const auto target = channel.find("target");
      if (target == channel.end() || !target->is_object()) Fail(what + " has no target");
      CheckGltfIndex(*target, "node", nodeCount, what + " target");
      const auto path = target->find("path");
      if (path == target->end() || !path->is_string()) Fail(what + " target has no path");
    }
  }
}

// Checks the file references, then the node graph, then the skins and animations that refer to
// nodes by index. The graph must be a forest: at most one parent per node, no cycles and a limited
// depth.
void ScanGltfJson(const nlohmann::json& doc, const ImportOptions& options, const std::filesystem::path& folder) {
  if (!doc.is_object()) Fail("glTF document is not an object");
  CheckGltfUris(doc, folder);
  const auto nodesIt = doc.find("nodes");
  if (nodesIt == doc.end()) {
    // With no nodes, a count of 0 makes the target of any animation channel out of range.
    ScanGltfAnimations(doc, 0);
    return;
  }
  const nlohmann::json& nodes = *nodesIt;
  if (!nodes.is_array()) Fail("glTF 'nodes' is not an array");
  const size_t n = nodes.size();
  // A file may hold many nodes that are not bones, so the cap is 16 times the bone limit. It is
  // tested before the per-node vectors are allocated.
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
      if (!child.is_number_unsigned() || child.get<uint64_t>() >= n)
        Fail("glTF node " + std::to_string(i) + " has a child out of range");
      const size_t ci = child.get<size_t>();
      if (ci == i) Fail("node hierarchy has a cycle (node " + std::to_string(i) + " is its own child)");
      // Also catches a child listed twice under the same parent. With at most one parent each, the
      // walk below visits a node at most once and therefore ends.
      if (parent[ci] >= 0) Fail("glTF node " + std::to_string(ci) + " has two parents");
      parent[ci] = static_cast<int>(i);
      children[i].push_back(ci);
    }
  }
  // Every node must be reachable from a parentless one; the unreachable ones form cycles.
  std::vector<char> seen(n, 0);
  // Pairs of node and depth, with the parentless nodes at depth 0. An explicit stack is used so
  // that a deep hierarchy costs heap memory, not call stack, until the limit stops it.
  std::vector<std::pair<size_t, int>> stack;
  for (size_t i = 0; i < n; ++i)
    if (parent[i] < 0) stack.push_back({i, 0});
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    seen[node] = 1;
    if (depth > options.maxHierarchyDepth)
      Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
    for (size_t c : children[node]) stack.push_back({c, depth + 1});
  }
  // If node 0 lists 1 as a child and node 1 lists 0, both have a parent, neither is put on the
  // stack and both remain unseen.
  for (size_t i = 0; i < n; ++i)
    if (!seen[i]) Fail("node hierarchy has a cycle (through node " + std::to_string(i) + ")");
  auto checkIndex = [n](const nlohmann::json& v, const std::string& what) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n) Fail(what + " refers to a node out of range");
  };
  if (auto skins = doc.find("skins"); skins != doc.end() && skins->is_array())
    for (const auto& skin : *skins)
      if (skin.is_object() && skin.contains("joints") && skin["joints"].is_array())
        for (const auto& j : skin["joints"]) checkIndex(j, "a skin joint");
  ScanGltfAnimations(doc, n);
}

// Takes the JSON text out of the container if there is one and passes it on. A binary file starts
// with a 12-byte header (magic, version, total length), followed by the length and type of the
// first chunk, so the JSON begins at byte 20.
void ScanGltf(const std::string& bytes, bool binary, const ImportOptions& options,
              const std::filesystem::path& folder) {
  std::string json;
  if (binary) {
    if (bytes.size() < 20 || ReadU32(bytes, 0) != 0x46546C67u) Fail("not a GLB file (bad header)");
    if (ReadU32(bytes, 4) != 2) Fail("unsupported GLB version " + std::to_string(ReadU32(bytes, 4)));
    const uint32_t total = ReadU32(bytes, 8);
    if (total > bytes.size()) Fail("truncated GLB file (header says " + std::to_string(total) + " bytes)");
    const uint32_t chunk = ReadU32(bytes, 12);
    if (ReadU32(bytes, 16) != 0x4E4F534Au) Fail("GLB file does not start with a JSON chunk");
    // Widened to 64 bits because a chunk length near the 32-bit maximum would wrap around when 20
    // is added and pass the test.
    if (static_cast<uint64_t>(chunk) + 20 > total) Fail("truncated GLB JSON chunk");
    json = bytes.substr(20, chunk);
  } else {
    json = bytes;
  }
  // The last argument turns off parse exceptions, so bad JSON comes back as a discarded value that
  // is tested next.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) Fail("glTF JSON does not parse");
  ScanGltfJson(doc, options, folder);
}

// --- FBX scan ---------------------------------------------------------------------------------

// Assimp's FBX reader recurses once per nested scope and its converter once per level of the object
// hierarchy, and it asserts on key times it cannot place and on a model property holding a time
// (it carries a model's properties over as node metadata, which has no time type); none of that is
// checked before it runs. So the scan below walks the whole file first (ASCII and binary) without
// recursion and refuses deep nesting, long or cyclic parent chains, array counts the file cannot
// hold, times beyond a day and time properties of models.

constexpr int64_t kFbxTicksPerSecond = 46186158000;
// This is 3,990,484,051,200,000 ticks, below 2^53 (about 9.007e15), the point up to which a double
// holds every integer.
constexpr int64_t kFbxMaxTime = kFbxTicksPerSecond * 86400;  // one day, well inside a double's exact range

// The limits shared by the ASCII and binary scans. Both feed records in as they read them, and
// must call Hierarchy once at the end, because a connection may name objects whose own connections
// come later in the file.
struct FbxChecks {
  const ImportOptions& options;
  size_t fileBytes;
  std::unordered_map<int64_t, std::vector<int64_t>> parentsOf;  // object -> parents ("OO" connections)

  void Depth(size_t depth) const {
    if (depth > static_cast<size_t>(options.maxHierarchyDepth))
      Fail("FBX scopes nested deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
  }
  void Time(int64_t t, const char* what) const {
    if (t > kFbxMaxTime || t < -kFbxMaxTime)
      Fail(std::string("FBX ") + what + " " + std::to_string(t) + " is more than a day (" +
           std::to_string(kFbxMaxTime) + " ticks) from zero");
  }
  // In a file of 1000 bytes with at least 2 bytes per value, at most 500 values fit. Dividing the
  // file size avoids the overflow that multiplying the claimed count could cause.
  void Count(uint64_t count, uint64_t bytesEach) const {
    // Every element of an array takes at least `bytesEach` bytes of the (decompressed) file.
    if (count > fileBytes / bytesEach && count > 0)
      Fail("FBX array of " + std::to_string(count) + " values cannot fit in a file of " + std::to_string(fileBytes) +
           " bytes");
  }
  // An object may have several parents, so they are collected in a list; the hierarchy is a graph
  // and not a plain tree.
  void Connect(int64_t child, int64_t parent) { parentsOf[child].push_back(parent); }
  // A property record (`key` P or Property) of type `type` in scope `scope`, whose parent scope is
  // `owner`.
  void Property(std::string_view key, std::string_view scope, std::string_view owner, std::string_view name,
                std::string_view type) const {
    // The two key and scope pairs are the two spellings of a property list. The same property type
    // under an owner other than Model is let through.
    const bool property = (key == "P" && scope == "Properties70") || (key == "Property" && scope == "Properties60");
    if (property && owner == "Model" && type == "KTime")
      Fail("FBX model property '" + std::string(name) + "' is a time (KTime), which the FBX reader cannot convert");
  }

  // The longest chain of parent connections, without recursion; a cycle is refused.
  void Hierarchy() const {
    const size_t limit =
        static_cast<size_t>(options.maxHierarchyDepth) + 8;  // models plus attribute, geometry, deformer
    // Filled only once all parents of an object are done, so an object reached along several paths
    // is walked once. Parents that have no connections of their own get no entry and count as 0.
    std::unordered_map<int64_t, size_t> height;              // object -> chain length above it
    // Objects on the path being walked. Meeting one of them again as a parent closes a cycle,
    // whereas meeting a finished one only means that two paths join.
    std::unordered_set<int64_t> open;
    for (const auto& entry : parentsOf) {
      if (height.count(entry.first)) continue;
      std::vector<std::pair<int64_t, size_t>> stack{{entry.first, 0}};  // object, next parent to visit
      open.insert(entry.first);
      while (!stack.empty()) {
        auto& [object, next] = stack.back();
        const auto it = parentsOf.find(object);
        if (it != parentsOf.end() && next < it->second.size()) {
          // The position is advanced before the push below, since push_back may move the stack's
          // storage and leave the two references dangling. The loop then starts over and fetches
          // them again.
          const int64_t parent = it->second[next++];
          if (open.count(parent))
            Fail("FBX object hierarchy has a cycle (through object " + std::to_string(parent) + ")");
          if (!height.count(parent) && parentsOf.count(parent)) {
            if (stack.size() > limit) Fail("FBX object hierarchy deeper than " + std::to_string(limit) + " levels");
            open.insert(parent);
            stack.push_back({parent, 0});
          }
          continue;
        }
        // All parents are finished here. With connections 3 to 2, 2 to 1 and 1 to 0, object 0 has
        // no entry, so the heights of 1, 2 and 3 become 1, 2 and 3.
        size_t h = 0;
        if (it != parentsOf.end())
          for (int64_t parent : it->second) {
            const auto ph = height.find(parent);
            h = std::max(h, (ph == height.end() ? 0 : ph->second) + 1);
          }
        // Needed besides the stack test above: if the objects happen to be visited from the top
        // down, each walk is only one step long, yet the stored heights add up to a long chain.
        if (h > limit) Fail("FBX object hierarchy deeper than " + std::to_string(limit) + " levels");
        height[object] = h;
        open.erase(object);
        stack.pop_back();
      }
    }
  }
};

// Accepts a token only if all of it is a decimal number that fits. errno is cleared first because
// strtoll sets it on overflow but does not reset it on success. The value is left untouched on
// failure.
bool ParseInt64(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || errno == ERANGE) return false;
  value = v;
  return true;
}

// The size test keeps a lone quote character from being taken as both the opening and the closing
// one.
std::string_view Unquote(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
  return token;
}

// ASCII FBX: "Key: value, value { ... }" with ';' comments and quoted strings, as Assimp tokenises it.
void ScanFbxAscii(const std::string& text, const ImportOptions& options) {
  // Tokens are gathered into the current key and its values, and an element is judged only when
  // something shows that it is complete: the next key, a brace or the end of the text.
  FbxChecks checks{options, text.size(), {}};
  std::vector<std::string> scopes;  // keys of the open scopes
  std::string key;                  // element being read
  // Views into the text, with the quotes kept. A quoted value that starts with a star therefore
  // begins with a quote character and is not mistaken for an array count.
  std::vector<std::string_view> values;
  // Judges the element just read against the scopes open at that moment, then clears it. It must
  // run before a brace changes the scope list, or the element would be checked under the wrong
  // parent.
  auto finish = [&] {
    if (key.empty()) return;
    static const std::string kTopLevel;
    const std::string& scope = scopes.empty() ? kTopLevel : scopes.back();
    const std::string& owner = scopes.size() < 2 ? kTopLevel : scopes[scopes.size() - 2];
    if (values.size() >= 2) checks.Property(key, scope, owner, Unquote(values[0]), Unquote(values[1]));
    // A value such as "*12" announces an array of 12 numbers, which follow in the nested scope.
    for (std::string_view v : values)
      if (v.size() > 1 && v[0] == '*') {
        int64_t count = 0;
        if (!ParseInt64(v.substr(1), count) || count < 0) Fail("bad FBX array count '" + std::string(v) + "'");
        checks.Count(static_cast<uint64_t>(count), 2);  // "0," at least
      }
    // Key times are the "a" element inside a KeyTime scope; each value has to be an integer within
    // the time limit.
    if (key == "a" && scope == "KeyTime") {
      for (std::string_view v : values) {
        int64_t t = 0;
        if (!ParseInt64(v, t)) Fail("bad FBX key time '" + std::string(v) + "'");
        checks.Time(t, "key time");
      }
    } else if (key == "P" && values.size() >= 5 && Unquote(values[1]) == "KTime") {
      // A P element holds four descriptive values first, the name and the type among them, so the
      // numbers start at index 4.
      for (size_t i = 4; i < values.size(); ++i) {
        int64_t t = 0;
        if (!ParseInt64(values[i], t))
          Fail("bad FBX time '" + std::string(values[i]) + "' in " + std::string(values[0]));
        checks.Time(t, "time");
      }
    } else if (key == "C" && values.size() >= 3 && Unquote(values[0]) == "OO") {
      // The first id is the child and the second its parent. Connections whose ids are not
      // integers are passed over.
      int64_t child = 0, parent = 0;
      if (ParseInt64(values[1], child) && ParseInt64(values[2], parent)) checks.Connect(child, parent);
    }
    key.clear();
    values.clear();
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == ';') {
      while (i < n && text[i] != '\n') ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++i;
    } else if (c == '{') {
      // Copied first, because finish clears the key, and that key becomes the name of the scope
      // opened here. A brace without a key opens a scope with an empty name.
      const std::string name = key;
      finish();
      scopes.push_back(name);
      checks.Depth(scopes.size());
      ++i;
    } else if (c == '}') {
      finish();
      if (scopes.empty()) Fail("unbalanced braces in the FBX file");
      scopes.pop_back();
      ++i;
    } else if (c == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) Fail("unterminated string in the FBX file");
      values.push_back(std::string_view(text).substr(i, close + 1 - i));
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',' && text[i] != '{' &&
             text[i] != '}' && text[i] != '"' && text[i] != ';' && text[i] != ':')
        ++i;
      const std::string_view token = std::string_view(text).substr(start, i - start);
      // Only the character after a token tells what it is: "Key:" ends the previous element and
      // starts a new one, anything else is a value of the current element.
      if (i < n && text[i] == ':') {
        finish();
        key = std::string(token);
        ++i;
      } else {
        values.push_back(token);
      }
    }
  }
  // The last element has no key or brace after it to complete it.
  finish();
  if (!scopes.empty()) Fail("truncated FBX file: " + std::to_string(scopes.size()) + " scopes left open");
  checks.Hierarchy();
}

// Copies the bytes in the host's order, which equals the file's order on a little-endian machine.
// The caller checks the bounds beforehand.
template <class T> T ReadLE(const std::string& b, size_t at) {
  T v{};
  std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

// Binary FBX: a tree of records, each with its end offset, property list and nested records closed
// by a zero record.
void ScanFbxBinary(const std::string& bytes, const ImportOptions& options) {
  // The version number takes the last four bytes of this header, at offset 23, and the first
  // record follows directly.
  constexpr size_t kHeader = 27;
  if (bytes.size() < kHeader) Fail("truncated FBX file (no header)");
  const uint32_t version = ReadLE<uint32_t>(bytes, 23);
  const bool wide = version >= 7500;
  // Files from version 7500 on store the three counters in 8 bytes each instead of 4, followed by
  // one byte for the name length: 3 * 8 + 1 = 25, or 3 * 4 + 1 = 13.
  const size_t recordHead = wide ? 25 : 13;  // end, property count, property bytes, name length
  FbxChecks checks{options, bytes.size(), {}};
  // Grows and shrinks together with the list of names below and takes the place of recursion. Each
  // end lies within the one before it.
  std::vector<uint64_t> ends;      // end offsets of the open records
  std::vector<std::string> names;  // and their names
  size_t pos = kHeader;
  // Checks that count bytes from a position fit below a limit. The subtraction form cannot wrap,
  // while adding a huge 64-bit count from the file to the position could.
  auto need = [&](size_t at, uint64_t count, uint64_t limit) {
    if (at > limit || count > limit - at) Fail("truncated FBX file at byte " + std::to_string(at));
  };
  for (;;) {
    // When no more than the size of a record head is left in the open record, that rest is its
    // closing record. Several nested records may end at the same place, so the loop tests again
    // after each one.
    if (!ends.empty() && pos + recordHead >= ends.back()) {
      pos = static_cast<size_t>(ends.back());  // the zero record closing the nested list
      ends.pop_back();
      names.pop_back();
      continue;
    }
    const uint64_t limit = ends.empty() ? bytes.size() : ends.back();
    // At the top level the data may also simply run out, without a closing record.
    if (ends.empty() && pos + recordHead > bytes.size()) break;
    need(pos, recordHead, limit);
    const uint64_t end = wide ? ReadLE<uint64_t>(bytes, pos) : ReadLE<uint32_t>(bytes, pos);
    const uint64_t propCount = wide ? ReadLE<uint64_t>(bytes, pos + 8) : ReadLE<uint32_t>(bytes, pos + 4);
    const uint64_t propBytes = wide ? ReadLE<uint64_t>(bytes, pos + 16) : ReadLE<uint32_t>(bytes, pos + 8);
    const uint8_t nameLength = static_cast<uint8_t>(bytes[pos + recordHead - 1]);
    if (end == 0) {
      if (ends.empty()) break;  // the top-level list's closing record
      Fail("FBX record list closed early at byte " + std::to_string(pos));
    }
    // An end beyond the current position makes the loop advance with each record, and an end
    // within the parent keeps the records properly nested.
    if (end <= pos || end > limit) Fail("FBX record at byte " + std::to_string(pos) + " ends outside its parent");
    const size_t nameAt = pos + recordHead;
    need(nameAt, nameLength, end);
    const std::string name = bytes.substr(nameAt, nameLength);
    size_t at = nameAt + nameLength;
    need(at, propBytes, end);
    const size_t propsEnd = at + static_cast<size_t>(propBytes);
    // Each property takes at least its type byte. This refuses an impossible count before the loop
    // below starts on it.
    if (propCount > propBytes) Fail("FBX record '" + name + "' has more properties than bytes");
    // Properties: the values that matter are read, the rest only bounds-checked.
    std::vector<std::string> strings;
    std::vector<int64_t> longs;
    for (uint64_t k = 0; k < propCount; ++k) {
      need(at, 1, propsEnd);
      const char type = bytes[at++];
      size_t scalar = 0;
      switch (type) {
        case 'C':
          scalar = 1;
          break;
        case 'Y':
          scalar = 2;
          break;
        case 'I':
        case 'F':
          scalar = 4;
          break;
        case 'D':
        case 'L':
          scalar = 8;
          break;
        default:
          break;
      }
      if (scalar) {
        need(at, scalar, propsEnd);
        // Only 64-bit integers are kept, since object ids and property times are stored in that
        // type. They are gathered in file order, regardless of the other properties between them.
        if (type == 'L') longs.push_back(ReadLE<int64_t>(bytes, at));
        at += scalar;
        continue;
      }
      if (type == 'S' || type == 'R') {
        need(at, 4, propsEnd);
        const uint32_t length = ReadLE<uint32_t>(bytes, at);
        at += 4;
        need(at, length, propsEnd);
        // Cut to 64 characters to avoid copying large text. The comparisons below are with much
        // shorter words, so the cut cannot turn a different string into a match.
        if (type == 'S') strings.push_back(bytes.substr(at, std::min<uint32_t>(length, 64)));
        at += length;
        continue;
      }
      // The lower-case types are arrays with elements of this size. Their 12-byte head gives the
      // element count, the encoding (0 plain, 1 compressed) and the number of stored bytes.
      const size_t each = type == 'b' ? 1 : (type == 'i' || type == 'f') ? 4 : (type == 'l' || type == 'd') ? 8 : 0;
      if (!each)
        Fail("FBX record '" + name + "' has a property of unknown type " + std::to_string(static_cast<int>(type)));
      need(at, 12, propsEnd);
      const uint32_t count = ReadLE<uint32_t>(bytes, at);
      const uint32_t encoding = ReadLE<uint32_t>(bytes, at + 4);
      const uint32_t stored = ReadLE<uint32_t>(bytes, at + 8);
      at += 12;
      need(at, stored, propsEnd);
      // Multiplied in 64 bits: a 32-bit count times 8 does not fit in 32 bits.
      const uint64_t raw = static_cast<uint64_t>(count) * each;
      if (encoding == 0 && raw != stored)
        Fail("FBX array in '" + name + "' has " + std::to_string(count) + " values in " + std::to_string(stored) +
             " bytes");
      // For 100 stored bytes the limit is 100 * 1032 + 64 = 103264 bytes, or 12908 values of 8
      // bytes.
      if (encoding == 1 && raw > static_cast<uint64_t>(stored) * 1032 + 64)  // beyond what deflate can reach
        Fail("FBX array in '" + name + "' claims " + std::to_string(count) + " values from " + std::to_string(stored) +
             " compressed bytes");
      if (encoding > 1) Fail("FBX array in '" + name + "' has unknown encoding " + std::to_string(encoding));
      // Must come before the key times are unpacked, as it bounds the vector allocated for them.
      if (raw > options.maxFileBytes) Fail("FBX array in '" + name + "' is larger than the file limit");
      if (name == "KeyTime" && type == 'l' && count > 0) {
        std::vector<int64_t> times(count);
        if (encoding == 0) {
          std::memcpy(times.data(), bytes.data() + at, raw);
        } else {
          // On input this is the room in the buffer, on return the number of bytes written. A
          // stream that unpacks to fewer bytes than claimed succeeds in zlib's eyes, so the length
          // is compared as well.
          uLongf length = static_cast<uLongf>(raw);
          if (uncompress(reinterpret_cast<Bytef*>(times.data()), &length,
                         reinterpret_cast<const Bytef*>(bytes.data() + at), stored) != Z_OK ||
              length != raw)
            Fail("FBX key times do not decompress");
        }
        for (int64_t t : times) checks.Time(t, "key time");
      }
      at += stored;
    }
    // The bounds checks keep the reads inside the list; this one makes sure that the listed
    // properties also fill it.
    if (at != propsEnd) Fail("FBX record '" + name + "' has a property list of the wrong size");
    if (strings.size() >= 2) {
      static const std::string kTopLevel;
      // The record itself is not on the stack yet, so the last open name is its scope and the one
      // before that is the scope's owner.
      checks.Property(name, names.empty() ? kTopLevel : names.back(),
                      names.size() < 2 ? kTopLevel : names[names.size() - 2], strings[0], strings[1]);
    }
    if (name == "P" && strings.size() >= 2 && strings[1] == "KTime")
      for (int64_t t : longs) checks.Time(t, "time");
    if (name == "C" && !strings.empty() && strings[0] == "OO" && longs.size() >= 2) checks.Connect(longs[0], longs[1]);
    // Bytes left after the properties are nested records. The walk goes into them by continuing
    // right behind the properties, and jumps to the record's end otherwise.
    if (propsEnd < end) {
      if (end - propsEnd < recordHead) Fail("FBX record '" + name + "' has no room for its closing record");
      ends.push_back(end);
      names.push_back(name);
      checks.Depth(ends.size());
      pos = propsEnd;
    } else {
      pos = static_cast<size_t>(end);
    }
  }
  checks.Hierarchy();
}

// --- file access for Assimp -------------------------------------------------------------------

// A read-only stream over bytes already in memory.
class MemoryStream : public Assimp::IOStream {
 public:
  // Shares ownership of the bytes, so the stream stays valid however long the parser keeps it, and
  // opening the input file again costs no copy.
  explicit MemoryStream(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}
  // Follows fread: it returns the number of whole items copied. With 10 bytes left and items of 4
  // bytes, 2 items are copied and the position advances by 8.
  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0 || m_pos >= m_bytes->size()) return 0;
    const size_t items = std::min(count, (m_bytes->size() - m_pos) / size);
    std::memcpy(buffer, m_bytes->data() + m_pos, items * size);
    m_pos += items * size;
    return items;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  // The position stays between 0 and the size, which is what keeps the subtractions here and in
  // Read from wrapping. From the end, only an offset of 0 is supported. A refused seek leaves the
  // position unchanged.
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const size_t size = m_bytes->size();
    if (origin == aiOrigin_SET && offset <= size)
      m_pos = offset;
    else if (origin == aiOrigin_CUR && offset <= size - m_pos)
      m_pos += offset;
    else if (origin == aiOrigin_END && offset == 0)
      m_pos = size;
    else
      return aiReturn_FAILURE;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return m_pos; }
  size_t FileSize() const override { return m_bytes->size(); }
  void Flush() override {}

 private:
  std::shared_ptr<const std::string> m_bytes;
  size_t m_pos = 0;
};

// What Assimp may open: the input (from the bytes already read and scanned) and regular files inside
// the input's folder (glTF buffers). Nothing is written, nothing outside the folder is opened, and
// no FIFO or device can block the import. The first refusal is kept for the error line.
class ConfinedIOSystem : public Assimp::IOSystem {
 public:
  // The path is made absolute and normal so that it can be compared with resolved paths as plain
  // text. The byte limit applies to each further file separately.
  ConfinedIOSystem(const std::filesystem::path& file, std::shared_ptr<const std::string> bytes, uint64_t maxBytes)
      : m_file(std::filesystem::absolute(file).lexically_normal()),
        m_folder(m_file.parent_path()),
        m_bytes(std::move(bytes)),
        m_maxBytes(maxBytes) {}

  // Answers false for a path outside the folder without recording a refusal, since asking about a
  // file is not yet an attempt to open it.
  bool Exists(const char* path) const override {
    const std::filesystem::path full = Resolve(path);
    if (full.empty()) return false;
    if (full == m_file) return true;
    struct stat st {};
    return ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* path, const char* mode) override {
    // Modes with "w", "a" or "+" are those that could write; plain reading modes such as "rb"
    // pass.
    if (!mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
      return Refuse(path, "writing is not allowed");
    const std::filesystem::path full = Resolve(path);
    if (full.empty()) return Refuse(path, "outside the input's folder");
    // Serves the bytes that were scanned and does not read the disk again, so the parser sees the
    // content that was checked even if the file has changed since.
    if (full == m_file) return new MemoryStream(m_bytes);
    auto bytes = std::make_shared<std::string>();
    const std::string fault = ReadRegularFile(full, m_maxBytes, *bytes);
    // An empty file beside the input is opened as an empty stream, unlike the input itself, for
    // which being empty is a fault.
    if (!fault.empty() && fault != "file is empty") return Refuse(path, fault);
    return new MemoryStream(std::move(bytes));
  }
  void Close(Assimp::IOStream* stream) override { delete stream; }

  const std::string& Refusal() const { return m_refusal; }

 private:
  // Makes the path absolute against the working directory and normal, then applies the same folder
  // rule as the URI check. An empty result means that the path must not be opened.
  std::filesystem::path Resolve(const char* path) const {
    if (!path || !*path) return {};
    std::filesystem::path p(path);
    p = (p.is_absolute() ? p : std::filesystem::absolute(p)).lexically_normal();
    if (p == m_file) return p;
    return Inside(m_folder, p.lexically_relative(m_folder));
  }
  Assimp::IOStream* Refuse(const char* path, const std::string& why) {
    // Later refusals are often only a consequence of the first one, so the first is the one kept.
    if (m_refusal.empty()) m_refusal = std::string("'") + (path ? path : "") + "': " + why;
    return nullptr;
  }

  // The order matters: members are initialised in the order of declaration, and the folder is
  // computed from the file.
  std::filesystem::path m_file, m_folder;
  std::shared_ptr<const std::string> m_bytes;
  uint64_t m_maxBytes;
  std::string m_refusal;
};

// --- scene to skeleton ------------------------------------------------------------------------

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const aiQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool FiniteMatrix(const aiMatrix4x4& m) {
  // Reads the matrix as 16 consecutive floats starting at its first element.
  const float* p = &m.a1;
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

// Splits a matrix into position, rotation and scale. Decompose fills scale, rotation and position
// in that order, and glm::quat takes w first. The caller must have checked the matrix for
// non-finite values.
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

// Channels refer to nodes by name only. The first match wins, and null means that the animation
// does not drive the node.
const aiNodeAnim* ChannelFor(const aiAnimation* anim, const std::string& name) {
  for (unsigned c = 0; c < anim->mNumChannels; ++c)
    if (anim->mChannels[c] && name == anim->mChannels[c]->mNodeName.C_Str()) return anim->mChannels[c];
  return nullptr;
}

// Binary search that needs at least one key and ascending times. With keys at 0, 10 and 20 and t =
// 15 it returns 1. A time before the first key gives 0, so callers have to handle that case
// themselves.
template <class Key> size_t KeyIndex(const Key* keys, unsigned count, double t) {
  // Last key with time <= t.
  size_t lo = 0, hi = count;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (keys[mid].mTime <= t)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// Interpolates linearly and holds the first and last values outside the keyed range. With 2 at
// time 0 and 4 at time 10, t = 5 gives u = 0.5 and the value 3. The fallback is used only when
// there are no keys.
glm::vec3 SampleVec(const aiVectorKey* keys, unsigned count, double t, glm::vec3 fallback) {
  if (count == 0) return fallback;
  const size_t i = KeyIndex(keys, count, t);
  const aiVector3D& a = keys[i].mValue;
  if (i + 1 >= count || t <= keys[i].mTime) return glm::vec3(a.x, a.y, a.z);
  const aiVector3D& b = keys[i + 1].mValue;
  const double span = keys[i + 1].mTime - keys[i].mTime;
  // Two keys at the same time have a span of 0; the first value is then used instead of dividing
  // by zero.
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
  // q and -q describe the same rotation. Flipping the second key to the side of the first makes
  // the blend follow the shorter arc.
  if (glm::dot(qa, qb) < 0.0f) qb = -qb;
  return glm::normalize(glm::slerp(qa, qb, u));
}

// Compares each key with the first one and not with its neighbour, so a slow drift made of tiny
// steps still counts as movement. A channel with one key or none is constant.
bool ChannelIsConstant(const aiNodeAnim* ch) {
  auto same3 = [](const aiVector3D& a, const aiVector3D& b) { return (a - b).SquareLength() < 1e-12f; };
  for (unsigned k = 1; k < ch->mNumPositionKeys; ++k)
    if (!same3(ch->mPositionKeys[k].mValue, ch->mPositionKeys[0].mValue)) return false;
  for (unsigned k = 1; k < ch->mNumScalingKeys; ++k)
    if (!same3(ch->mScalingKeys[k].mValue, ch->mScalingKeys[0].mValue)) return false;
  for (unsigned k = 1; k < ch->mNumRotationKeys; ++k) {
    const aiQuaternion& a = ch->mRotationKeys[k].mValue;
    const aiQuaternion& b = ch->mRotationKeys[0].mValue;
    // The absolute value treats q and -q as equal. For unit quaternions the dot product is the
    // cosine of half the angle between them, so the tolerance is about 0.16 degrees.
    if (std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 1.0f - 1e-6f) return false;
  }
  return true;
}

// Ties a scene node to its bone. The node pointer belongs to the Assimp scene, so it is valid only
// as long as the importer that loaded it.
struct SceneBone {
  const aiNode* node;
  int parent;           // skeleton index
  std::string name;     // unique
  BoneTransform above;  // for roots: the baked transform of everything above (identity otherwise)
  float scale;          // length scale applied to this bone's local positions (file unit and baked scales)
};

// The two lists run in parallel: the bone at an index here is the bone at the same index in the
// skeleton.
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
      // A component without keys keeps the value from the node's own matrix. If the keys start
      // after time 0, the first key is used.
      t.position = SampleVec(ch->mPositionKeys, ch->mNumPositionKeys, 0.0, t.position);
      t.rotation = SampleQuat(ch->mRotationKeys, ch->mNumRotationKeys, 0.0, t.rotation);
      t.scale = SampleVec(ch->mScalingKeys, ch->mNumScalingKeys, 0.0, t.scale);
    }
  }
  return t;
}

// The mean of the absolute values, so a mirrored axis does not make lengths negative: (2, 2, 2)
// and (-2, 2, 2) both give 2.
float UniformScale(const glm::vec3& s) { return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f; }

// Works in stages: flatten the tree, decide which nodes are bones, bake away unmoving heads, then
// number and name the rest and build the bind pose. The flattened order has parents before
// children, and the later stages rely on that.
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
    if (!visited.insert(node).second)
      Fail("node hierarchy has a cycle (at '" + std::string(node->mName.C_Str()) + "')");
    if (order.size() > static_cast<size_t>(options.maxBones) * 16) Fail("too many nodes in the hierarchy");
    if (!FiniteMatrix(node->mTransformation))
      Fail("node '" + std::string(node->mName.C_Str()) + "' has a non-finite transform");
    order.push_back(node);
    const int depth = depthOf[node];
    if (depth > options.maxHierarchyDepth)
      Fail("hierarchy deeper than " + std::to_string(options.maxHierarchyDepth) + " levels");
    // Pushed in reverse so that the first child is popped first, which keeps the file's order of
    // siblings in the bone numbering.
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
  // Counts how often each name occurs in the tree, which the rule for mesh nodes below needs.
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
  // Runs backwards through the parents-first order, so the children's answers are ready when a
  // node asks for them.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    bool below = false;
    for (unsigned i = 0; i < (*it)->mNumChildren; ++i)
      if ((*it)->mChildren[i] && (isBone((*it)->mChildren[i]) || hasBoneBelow[(*it)->mChildren[i]])) below = true;
    hasBoneBelow[*it] = below;
  }
  std::unordered_set<const aiNode*> included;
  for (const aiNode* node : order) {
    // A node that is no bone is kept only when it has a bone both above and below it. Helper nodes
    // above the first bone and below the last ones are left out.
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
      // With several children the node holds the branches together, so it stays. Since a removed
      // node leaves exactly one included child behind, the set cannot become empty.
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
    // The length scale starts as the file unit and is replaced below, either by the parent's scale
    // or by one that includes the baked nodes above a root.
    SceneBone bone{node, -1, node->mName.C_Str(), BoneTransform{}, unit};
    const aiNode* p = parentOf[node];
    BoneTransform above;
    std::vector<const aiNode*> chain;
    // Collected from the nearest ancestor upwards, hence the reverse loops below, which compose
    // from the top down.
    for (; p && !included.count(p); p = parentOf[p]) chain.push_back(p);
    if (p) {
      bone.parent = indexOf[p];
      // Inherited, so one length scale holds for all bones below the same root.
      bone.scale = out.bones[static_cast<size_t>(bone.parent)].scale;
      // Non-bone nodes between two bones: their transforms fold into the child's bind pose.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        above = BoneTransform::Compose(above, StaticLocal(scene, *it));
      above.position *= bone.scale;
    } else {
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        above = BoneTransform::Compose(above, StaticLocal(scene, *it));
      // A uniform scale above the root scales every length below it instead of living in a bone.
      bone.scale = unit * UniformScale(above.scale);
      above.position *= unit;
      // Reset because the scale has just moved into the length scale; leaving it here would apply
      // it twice. With a unit of 1 and an armature scaled by 0.01, a bone 100 units up ends 1 unit
      // up. The position above was already composed with the scales over it, so it takes only the
      // unit.
      above.scale = glm::vec3(1.0f);
      // The up-axis turn goes outermost and is applied to roots only; the other bones get it
      // through their parents.
      above = BoneTransform::Compose(BoneTransform{glm::vec3(0.0f), upFix, glm::vec3(1.0f)}, above);
    }
    bone.above = above;
    if (bone.name.empty()) bone.name = "bone";
    // Tracks name their bones, so names must be unique. A second "Arm" becomes "Arm_2", or "Arm_3"
    // if "Arm_2" is already taken. Animation channels are still looked up by the node's own name.
    if (usedNames.count(bone.name)) {
      int suffix = 2;
      while (usedNames.count(bone.name + "_" + std::to_string(suffix))) ++suffix;
      bone.name += "_" + std::to_string(suffix);
    }
    usedNames.insert(bone.name);
    indexOf[node] = static_cast<int>(out.bones.size());
    out.bones.push_back(bone);
  }
  // Bones are added in list order, so parent indices refer to bones already present. The result
  // uses the composed position and rotation but the node's own scale, and BuildClip does the same,
  // so that tracks and bind pose agree.
  for (const SceneBone& bone : out.bones) {
    BoneTransform local = ToTransform(bone.node->mTransformation);
    local.position *= bone.scale;
    const BoneTransform baked = BoneTransform::Compose(bone.above, local);
    if (out.skeleton.AddBone(
            Bone{bone.name, bone.parent, baked.position, glm::normalize(baked.rotation), local.scale}) < 0)
      Fail("bone '" + bone.name + "' cannot be added to the skeleton");
  }
  std::string error;
  if (!out.skeleton.Validate(&error)) Fail(error);
  return out;
}

// Keeps the part after the last bar: "Armature|Walk" becomes "Walk". If nothing is left, the
// file's stem is used for animation 0 and "stem_1" for animation 1.
std::string ClipName(const aiAnimation* anim, size_t index, const std::string& stem) {
  std::string name = anim->mName.C_Str();
  const size_t bar = name.rfind('|');
  if (bar != std::string::npos) name = name.substr(bar + 1);
  if (name.empty()) name = index == 0 ? stem : stem + "_" + std::to_string(index);
  return name;
}

// Resamples the animation at a constant rate, because its channels may each have their own key
// times. All keys are checked for non-finite values before the first sample, as the key search
// compares their times.
std::unique_ptr<AnimationClip> BuildClip(const aiAnimation* anim, size_t index, const std::string& stem,
                                         const SceneSkeleton& sk, const ImportOptions& options) {
  const std::string name = ClipName(anim, index, stem);
  // Key times are in ticks. A file that gives no tick rate is read at 25 ticks per second.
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
    // Gaps of practically zero are ignored, or a doubled key would drive the rate up to its limit.
    // Scale keys have no influence on the rate.
    auto consider = [&](double dt) {
      if (dt > 1e-9 && (spacing == 0.0 || dt < spacing)) spacing = dt;
    };
    for (unsigned k = 1; k < ch->mNumRotationKeys; ++k)
      consider(ch->mRotationKeys[k].mTime - ch->mRotationKeys[k - 1].mTime);
    for (unsigned k = 1; k < ch->mNumPositionKeys; ++k)
      consider(ch->mPositionKeys[k].mTime - ch->mPositionKeys[k - 1].mTime);
  }
  // With 1000 ticks per second and a spacing of 33.333 the rate is 30.0003, which is rounded to 30
  // below. Without any gap between keys it is 30.
  double fps = spacing > 0.0 ? tps / spacing : 30.0;
  if (std::fabs(fps - std::round(fps)) < 0.01) fps = std::round(fps);
  fps = std::clamp(fps, 1.0, 1000.0);
  const double seconds = anim->mDuration / tps;
  // The extra sample covers both ends: 2 seconds at 30 frames per second make 61 frames. The
  // number stays a double until the limit has been checked, because converting a value too large
  // for an int is undefined.
  const double frameCount = std::round(seconds * fps) + 1.0;
  if (!(seconds > 0.0) || frameCount < 2.0) Fail("animation '" + name + "' has zero length");
  if (frameCount > options.maxFrames)
    Fail("animation '" + name + "' has more than " + std::to_string(options.maxFrames) + " frames");
  const int frames = static_cast<int>(frameCount);

  auto clip = std::make_unique<AnimationClip>(name);
  clip->SetFrames(frames, static_cast<float>(fps));
  clip->SetLooping(options.loop);
  for (size_t b = 0; b < sk.bones.size(); ++b) {
    const SceneBone& bone = sk.bones[b];
    const aiNodeAnim* ch = ChannelFor(anim, bone.node->mName.C_Str());
    // A bone that the animation does not drive gets no track.
    if (!ch) continue;
    const BoneTransform bind = ToTransform(bone.node->mTransformation);
    BoneTrack track{bone.name, {}, {}, {}};
    // Set when any scale key differs noticeably from 1. Otherwise the track stores no scales at
    // all.
    bool scaled = false;
    for (unsigned k = 0; k < ch->mNumScalingKeys; ++k) {
      const aiVector3D& s = ch->mScalingKeys[k].mValue;
      if (std::fabs(s.x - 1.0f) > 1e-4f || std::fabs(s.y - 1.0f) > 1e-4f || std::fabs(s.z - 1.0f) > 1e-4f)
        scaled = true;
    }
    track.positions.reserve(static_cast<size_t>(frames));
    track.rotations.reserve(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
      // The rounded frame rate can place the last sample slightly behind the end of the animation,
      // so the time is capped at the duration.
      const double t = std::min(static_cast<double>(f) / fps * tps, anim->mDuration);
      BoneTransform local;
      // Keys and bind position are both in file units, so the length scale is applied after
      // sampling. Components without keys fall back to the bind pose.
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

// Returns an empty string for an acceptable scale, otherwise a phrase that callers append to their
// own message. The negated comparison also covers NaN.
std::string UnitScaleFault(double scale) {
  if (!std::isfinite(scale) || !(scale > 0.0)) return "must be a positive number";
  if (scale < kMinUnitScale) return "below the smallest supported scale 1e-6";
  if (scale > kMaxUnitScale) return "above the largest supported scale 1e6";
  return {};
}

// Runs the whole import for one file. The result is cleared at the start and again on failure, so
// a false return leaves it empty. The caller's options are copied because the name prefix may
// replace the unit scale for this file.
bool ImportAnimationFile(const std::filesystem::path& file, const ImportOptions& optionsIn, ImportResult& out) {
  out = ImportResult{};
  ImportOptions options = optionsIn;
  const std::string label = file.string();
  try {
    const std::string ext = Lower(file.extension().string());
    const std::string stem = file.stem().string();
    // If several prefixes match, the last one in the list wins. The comparison is case-sensitive,
    // unlike that of the file extension. The scale is validated afterwards, so one taken from a
    // prefix is covered too.
    for (const auto& [prefix, scale] : options.unitScaleByNamePrefix)
      if (!prefix.empty() && file.filename().string().rfind(prefix, 0) == 0) options.unitScale = scale;
    const std::string scaleFault = UnitScaleFault(options.unitScale);
    if (!scaleFault.empty()) Fail("unit scale " + std::to_string(options.unitScale) + ": " + scaleFault);
    if (ext != ".bvh" && ext != ".gltf" && ext != ".glb" && ext != ".fbx")
      Fail("unsupported file type '" + ext + "' (expected .bvh, .gltf, .glb or .fbx)");
    // Shared ownership, since the same bytes are used by the scan and then by the streams that
    // Assimp reads.
    auto bytesOwner = std::make_shared<std::string>();
    std::string& bytes = *bytesOwner;
    ReadAll(file, options.maxFileBytes, bytes);
    const std::filesystem::path folder = std::filesystem::absolute(file).lexically_normal().parent_path();
    // FBX comes in two forms that share an extension and are told apart by content: the binary one
    // by its opening text, the ASCII one by a section name found anywhere in the file.
    if (ext == ".bvh")
      ScanBvh(bytes, options);
    else if (ext == ".gltf")
      ScanGltf(bytes, false, options, folder);
    else if (ext == ".glb")
      ScanGltf(bytes, true, options, folder);
    else if (bytes.rfind("Kaydara FBX Binary", 0) == 0)
      ScanFbxBinary(bytes, options);
    else if (bytes.find("FBXHeaderExtension") != std::string::npos)
      ScanFbxAscii(bytes, options);
    else
      Fail("not an FBX file");

    // Owns the scene. The skeleton built below keeps pointers to its nodes, so the importer has to
    // live until the last clip is finished.
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
    // Assimp reads the scanned bytes, and glTF buffers beside the file, through a confined file system.
    auto* io = new ConfinedIOSystem(file, bytesOwner, options.maxFileBytes);
    importer.SetIOHandler(io);  // the importer owns it
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_ValidateDataStructure);
    if (!scene) {
      std::string why = importer.GetErrorString();
      // A refused file is the more precise cause, so it replaces the parser's own message.
      if (!io->Refusal().empty()) why = io->Refusal();
      if (why.empty()) why = "unknown reason";
      Fail("cannot read the file (" + why + ")");
    }
    float unit = options.unitScale;
    // FBX files say which axis is up; a z-up file is turned so that its up becomes +y.
    glm::quat upFix = glm::identity<glm::quat>();
    if (ext == ".fbx" && scene->mMetaData) {
      // A file that does not state its axes is taken as y-up, for which the turn remains the
      // identity.
      int upAxis = 1, upSign = 1;
      scene->mMetaData->Get("UpAxis", upAxis);
      scene->mMetaData->Get("UpAxisSign", upSign);
      // Turning by -90 degrees about x takes +z to +y. The x-up case turns by +90 degrees about z,
      // which takes +x to +y, and a negative sign reverses the turn.
      if (upAxis == 2)
        upFix = glm::angleAxis(glm::radians(upSign >= 0 ? -90.0f : 90.0f), glm::vec3(1, 0, 0));
      else if (upAxis == 0)
        upFix = glm::angleAxis(glm::radians(upSign >= 0 ? 90.0f : -90.0f), glm::vec3(0, 0, 1));
      else if (upSign < 0)
        upFix = glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0));
    }
    if (ext == ".fbx" && scene->mMetaData) {
      // The metadata entry has a fixed type and Get fails when asked for another one, so float is
      // tried first and then double. The factor is in centimetres: 1 gives 0.01 per unit, 100
      // gives 1.
      float cmPerUnit = 1.0f;
      double cmPerUnitD = 1.0;
      if (scene->mMetaData->Get("UnitScaleFactor", cmPerUnit))
        unit *= cmPerUnit * 0.01f;
      else if (scene->mMetaData->Get("UnitScaleFactor", cmPerUnitD))
        unit *= static_cast<float>(cmPerUnitD * 0.01);
      // The factor comes from the file and was not covered by the earlier check of the options, so
      // the product is tested again.
      if (!std::isfinite(unit) || !(unit > 0.0f)) Fail("bad unit scale in the file");
    }
    if (scene->mNumAnimations == 0) Fail("no animations in the file");
    SceneSkeleton sk = BuildSkeleton(scene, options, unit, upFix);

    // The automatic mapping comes first, so that the user's entries are applied on top of it.
    HumanBoneMap map = AutoMapHumanoid(sk.skeleton);
    std::string error;
    if (!ApplyUserHumanMapping(sk.skeleton, options.humanMapping, map, &error)) Fail("mapping: " + error);
    Avatar avatar(sk.skeleton, map);

    std::string rootBone = options.rootMotionBone;
    if (rootBone.empty()) {
      const int hips = avatar.GetBoneIndex(HumanBodyBones::Hips);
      // With no bone named in the options, the hips are used, or the first bone when the avatar
      // has none. A bone named by the user may be given as a name or as a path and must exist.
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
      // Two animations called "Walk" become "Walk" and "Walk_2". Each suffix is added to the
      // original name, so the numbers do not pile up.
      for (int k = 2; names.count(name); ++k) name = clip->GetName() + "_" + std::to_string(k);
      names.insert(name);
      clip->SetName(name);
      clip->SetHumanoid(avatar.IsHuman());
      if (options.extractRootMotion && !clip->ExtractRootMotion(sk.skeleton, rootBone, &error)) Fail(error);
      // Comes after root-motion extraction, so the clip is validated in the form in which it is
      // delivered.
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

// Reads import settings from a JSON object. Bone entries stand either in a "bones" object or
// directly at the top level next to the settings. On any fault the given options stay as they
// were.
bool LoadImportMappingFile(const std::filesystem::path& file, ImportOptions& options) {
  const std::string label = file.string();
  try {
    std::string bytes;
    ReadAll(file, 16u << 20, bytes);
    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Fail("mapping file is not a JSON object");
    // The changes are made on a copy that replaces the options at the very end, so a file that is
    // wrong halfway through has no partial effect.
    ImportOptions result = options;
    const nlohmann::json* bones = &doc;
    if (doc.contains("bones")) {
      bones = &doc["bones"];
      if (!bones->is_object()) Fail("'bones' is not an object");
    }
    std::vector<std::pair<std::string, std::string>> mapping;
    for (auto it = bones->begin(); it != bones->end(); ++it) {
      // In the flat form the settings share the object with the bones and must be skipped here.
      // Inside "bones" the same words would be reported as unknown bones.
      if (bones == &doc && (it.key() == "unitScale" || it.key() == "rootBone" || it.key() == "loop" ||
                            it.key() == "unitScaleByNamePrefix"))
        continue;
      if (!ParseHumanBodyBones(it.key())) Fail("unknown humanoid bone '" + it.key() + "'");
      if (!it->is_string()) Fail("bone for '" + it.key() + "' is not a string");
      mapping.emplace_back(it.key(), it->get<std::string>());
    }
    // A file without bone entries keeps the mapping already in the options; a file with entries
    // replaces it as a whole.
    if (!mapping.empty()) result.humanMapping = std::move(mapping);
    if (doc.contains("unitScale")) {
      const auto& v = doc["unitScale"];
      if (!v.is_number()) Fail("'unitScale' must be a positive number");
      // Checked as a double, before the value is narrowed to float.
      const std::string fault = UnitScaleFault(v.get<double>());
      if (!fault.empty()) Fail("'unitScale' " + v.dump() + ": " + fault);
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
      // The list in the file replaces the earlier one; the two are not merged. An empty object
      // therefore removes all prefixes.
      result.unitScaleByNamePrefix.clear();
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it->is_number()) Fail("scale for prefix '" + it.key() + "' must be a positive number");
        const std::string fault = UnitScaleFault(it->get<double>());
        if (!fault.empty()) Fail("scale for prefix '" + it.key() + "' " + it->dump() + ": " + fault);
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
