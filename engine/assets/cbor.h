#pragma once
// A small streaming CBOR (RFC 8949) writer and reader over a byte buffer, for asset files. Only
// definite lengths are written and accepted. Arithmetic arrays use the typed-array tags of RFC 8746
// (little-endian), so a vector<float> is one byte string copied in one go.
//
// The reader checks every read against the end of the buffer, every count against the bytes that
// remain, and nesting against FieldContext::kMaxNesting; problems throw FieldError through the
// context (caught at the asset-file boundary).

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/field_context.h"

namespace engine {

static_assert(std::endian::native == std::endian::little, "typed arrays are copied as little-endian bytes");

namespace cbor {
enum Major : uint8_t {
  kUnsigned = 0,
  kNegative = 1,
  kBytes = 2,
  kText = 3,
  kArray = 4,
  kMap = 5,
  kTag = 6,
  kSimple = 7
};
inline constexpr uint64_t kSelfDescribeTag = 55799;

// Typed-array tag for an arithmetic element type (0 for bool, which has none).
template <class T> constexpr uint64_t TypedArrayTag() {
  if constexpr (std::is_same_v<T, float>)
    return 85;
  else if constexpr (std::is_same_v<T, double>)
    return 86;
  else if constexpr (std::is_same_v<T, bool>)
    return 0;
  else if constexpr (std::is_integral_v<T>) {
    constexpr uint64_t size = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3;
    constexpr uint64_t little = sizeof(T) == 1 ? 0 : 4;
    return 64 + (std::is_signed_v<T> ? 8 : 0) + little + size;
  } else
    return 0;
}
}  // namespace cbor

class CborWriter {
 public:
  std::vector<uint8_t>& Buffer() { return m_bytes; }

  void Head(uint8_t major, uint64_t argument);
  void Unsigned(uint64_t value) { Head(cbor::kUnsigned, value); }
  void Signed(int64_t value);
  void Bool(bool value) { m_bytes.push_back(value ? 0xF5 : 0xF4); }
  void Null() { m_bytes.push_back(0xF6); }
  void Float(float value);
  void Double(double value);
  void Text(std::string_view text);
  void ByteString(const void* data, size_t size);
  void ArrayHead(size_t count) { Head(cbor::kArray, count); }
  void MapHead(size_t count) { Head(cbor::kMap, count); }
  void Tag(uint64_t tag) { Head(cbor::kTag, tag); }
  void TypedArray(uint64_t tag, const void* data, size_t size) {
    Tag(tag);
    ByteString(data, size);
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// The kind of the next item, for "expected X, got Y" messages and dispatch.
enum class CborItem {
  Unsigned,
  Negative,
  Bytes,
  Text,
  Array,
  Map,
  Tag,
  False,
  True,
  Null,
  Undefined,
  Float,
  OtherSimple
};
const char* CborItemName(CborItem item);  // "integer", "byte string", "string", "array", "map", ...

class CborReader {
 public:
  CborReader(std::span<const uint8_t> bytes, FieldContext& context)
      : m_data(bytes.data()), m_size(bytes.size()), m_context(context) {}

  FieldContext& Context() { return m_context; }
  [[noreturn]] void Fail(const std::string& what) const { m_context.Fail(what); }
  [[noreturn]] void Expected(const char* what);  // "expected <what>, got <next item>"

  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  void Seek(size_t position) { m_pos = position; }
  bool AtEnd() const { return m_pos >= m_size; }

  CborItem Peek();
  bool PeekNull() { return Peek() == CborItem::Null; }

  void ReadNull();
  bool ReadBool();
  // Integers, with the sign kept apart so that the full uint64 and int64 ranges are exact.
  // Returns false for a negative value -1 - magnitude.
  bool ReadIntegerRaw(uint64_t& magnitude);
  // Any integer or float item as a double (integers above 2^53 lose precision).
  double ReadNumber();
  std::string_view ReadText();
  std::span<const uint8_t> ReadByteString();
  uint64_t ReadTag();
  // Count checked against the remaining bytes (each element needs at least `minElementBytes`).
  size_t ReadArrayHead(size_t minElementBytes = 1);
  size_t ReadMapHead();
  // Skips one complete item (nesting checked).
  void Skip();

 private:
  uint8_t Byte();
  uint64_t Argument(uint8_t initial);
  void Need(size_t bytes);

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  FieldContext& m_context;
};

}  // namespace engine
