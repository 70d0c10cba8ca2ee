#pragma once
// Small import inputs written by the tests: a glTF with named animations, ASCII FBX files with
// chosen nesting, object chains and key times, and a binary FBX record writer.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ImportTestFiles {

inline std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// The 32-byte buffer of SmallGltf: key times 0 and 1 s, then the hips' translations (0,1,0), (0,1,2).
inline std::vector<uint8_t> SmallGltfBuffer() {
  const float values[] = {0, 1, 0, 1, 0, 0, 1, 2};
  std::vector<uint8_t> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  return bytes;
}

// Hips with a Spine child; one animation per name, each moving the hips 2 m along +z in 1 s. The
// buffer is embedded as a data: URI unless `bufferUri` names it.
inline std::string SmallGltf(const std::vector<std::string>& animations, const std::string& bufferUri = {}) {
  const std::string uri =
      bufferUri.empty() ? "data:application/octet-stream;base64," + Base64(SmallGltfBuffer()) : bufferUri;
  std::string text =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
      R"("nodes":[{"name":"Hips","children":[1],"translation":[0,1,0]},{"name":"Spine","translation":[0,0.2,0]}],)"
      R"("buffers":[{"byteLength":32,"uri":")" +
      uri +
      R"("}],)"
      R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
      R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],"animations":[)";
  for (size_t i = 0; i < animations.size(); ++i) {
    if (i) text += ",";
    text +=
        R"({"name":")" + animations[i] +
        R"(","samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]})";
  }
  return text + "]}";
}

struct FbxShape {
  int nestedScopes = 0;           // extra scopes nested inside one another
  int modelChain = 0;             // models each parented to the previous one
  bool cycle = false;             // the last model of the chain also parents the first
  int64_t keyTime = 46186158000;  // the last key, in FBX ticks (46186158000 per second)
  std::string arrayCount = "2";   // the KeyTime array's declared count
};

// An ASCII FBX 7.4 file: a Hips model whose x translation is keyed at 0 and `keyTime`.
inline std::string AsciiFbx(const FbxShape& shape = {}) {
  const std::string t = std::to_string(shape.keyTime);
  std::string s = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n";
  s += "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
       "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",100\n\t}\n}\n";
  if (shape.nestedScopes > 0) {
    s += "Deep: ";
    for (int i = 0; i < shape.nestedScopes; ++i) s += "{\nN: ";
    s += "1\n";
    for (int i = 0; i < shape.nestedScopes; ++i) s += "}\n";
  }
  s += "Objects:  {\n\tModel: 1000, \"Model::Hips\", \"LimbNode\" {\n\t\tVersion: 232\n\t}\n";
  for (int i = 0; i < shape.modelChain; ++i)
    s += "\tModel: " + std::to_string(10000 + i) + ", \"Model::J" + std::to_string(i) + "\", \"LimbNode\" {\n\t}\n";
  s += "\tAnimationStack: 2000, \"AnimStack::Take1\", \"\" {\n\t\tProperties70:  {\n"
       "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," +
       t + "\n\t\t}\n\t}\n";
  s += "\tAnimationLayer: 3000, \"AnimLayer::Base\", \"\" {\n\t}\n";
  s += "\tAnimationCurveNode: 4000, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
       "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
       "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",0\n\t\t}\n\t}\n";
  s += "\tAnimationCurve: 5000, \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4008\n\t\tKeyTime: *" +
       shape.arrayCount + " {\n\t\t\ta: 0," + t +
       "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0,1\n\t\t}\n"
       "\t\tKeyAttrFlags: *1 {\n\t\t\ta: 24836\n\t\t}\n\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,218434821,0\n\t\t}\n"
       "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n}\n";
  s += "Connections:  {\n\tC: \"OO\",1000,0\n\tC: \"OO\",3000,2000\n\tC: \"OO\",4000,3000\n"
       "\tC: \"OP\",4000,1000, \"Lcl Translation\"\n\tC: \"OP\",5000,4000, \"d|X\"\n";
  int64_t parent = 1000;
  for (int i = 0; i < shape.modelChain; ++i) {
    s += "\tC: \"OO\"," + std::to_string(10000 + i) + "," + std::to_string(parent) + "\n";
    parent = 10000 + i;
  }
  if (shape.cycle && shape.modelChain > 0) s += "\tC: \"OO\",1000," + std::to_string(parent) + "\n";
  return s + "}\n";
}

// Binary FBX (version 7400: 32-bit offsets). Records are built bottom-up; Finish() lays them out.
struct BinaryFbx {
  struct Record {
    std::string name;
    std::string properties;  // encoded
    uint32_t propertyCount = 0;
    std::vector<Record> children;
  };

  static void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
  static void Put64(std::string& out, int64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

  static Record Make(std::string name) { return Record{std::move(name), {}, 0, {}}; }
  static void AddString(Record& r, const std::string& s) {
    r.properties += 'S';
    Put32(r.properties, static_cast<uint32_t>(s.size()));
    r.properties += s;
    ++r.propertyCount;
  }
  static void AddLong(Record& r, int64_t v) {
    r.properties += 'L';
    Put64(r.properties, v);
    ++r.propertyCount;
  }
  // An array property written raw (encoding 0) with a declared count and the given payload.
  static void AddLongArray(Record& r, uint32_t declaredCount, const std::vector<int64_t>& values) {
    r.properties += 'l';
    Put32(r.properties, declaredCount);
    Put32(r.properties, 0);
    Put32(r.properties, static_cast<uint32_t>(values.size() * 8));
    for (int64_t v : values) Put64(r.properties, v);
    ++r.propertyCount;
  }

  static void Write(std::string& out, const Record& r) {
    const size_t start = out.size();
    Put32(out, 0);  // end offset, patched below
    Put32(out, r.propertyCount);
    Put32(out, static_cast<uint32_t>(r.properties.size()));
    out += static_cast<char>(r.name.size());
    out += r.name;
    out += r.properties;
    if (!r.children.empty()) {
      for (const Record& child : r.children) Write(out, child);
      out.append(13, '\0');
    }
    const uint32_t end = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + start, &end, 4);
  }

  static std::string File(const std::vector<Record>& top) {
    std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
    Put32(out, 7400);
    for (const Record& r : top) Write(out, r);
    out.append(13, '\0');
    return out;
  }
};

}  // namespace ImportTestFiles
