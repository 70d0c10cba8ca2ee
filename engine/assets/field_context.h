#pragma once
// What the field readers share while reading one file: the path of the field being read (for the
// error line, e.g. "m_poses[3].m_time"), the nesting depth and an allocation budget. Hostile files
// can claim huge element counts or nest without end; every count is checked against the bytes that
// remain, nesting stops at kMaxNesting, and elements created from the file are charged to a budget
// proportional to the file size, so a small file can never make the reader allocate gigabytes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Thrown inside the readers and writers and caught at the asset-file boundary (ReadAsset,
// WriteAsset, AssetStore); it never leaves the engine_assets API.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FieldContext {
 public:
  static constexpr int kMaxNesting = 64;

  // `inputBytes` sizes the allocation budget: 64 MiB plus 64 bytes of memory per byte of input.
  explicit FieldContext(size_t inputBytes);

  void PushName(std::string_view name) { m_path.push_back({name, 0, false}); }
  void PushIndex(size_t index) { m_path.push_back({{}, index, true}); }
  void Pop() { m_path.pop_back(); }
  // "m_poses[3].m_time"; empty at the top level.
  std::string PathText() const;

  void Enter();  // one nesting level deeper; throws past kMaxNesting
  void Leave() { --m_depth; }

  // Charges memory about to be allocated for file content; throws when the budget is spent.
  void Charge(size_t bytes);

  // Throws FieldError "field <path>: <what>" (or just "<what>" at the top level).
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  struct Segment {
    std::string_view name;  // not owned: a field name literal or a key inside the file's bytes
    size_t index;
    bool isIndex;
  };
  std::vector<Segment> m_path;
  int m_depth = 0;
  size_t m_budget;
};

// RAII helpers for the readers.
struct FieldNameScope {
  FieldNameScope(FieldContext& c, std::string_view name) : context(c) { c.PushName(name); }
  ~FieldNameScope() { context.Pop(); }
  FieldContext& context;
};
struct FieldIndexScope {
  FieldIndexScope(FieldContext& c, size_t index) : context(c) { c.PushIndex(index); }
  ~FieldIndexScope() { context.Pop(); }
  FieldContext& context;
};
struct FieldDepthScope {
  explicit FieldDepthScope(FieldContext& c) : context(c) { c.Enter(); }
  ~FieldDepthScope() { context.Leave(); }
  FieldContext& context;
};

}  // namespace engine
