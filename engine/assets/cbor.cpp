/*
 * Encodes items into a growing byte vector and decodes them from a byte buffer with one forward
 * cursor, m_pos. Integers, lengths, counts and tags share one head format, so writing goes through
 * Head and reading through Argument. A typed read peeks at the item's kind without moving, fails
 * with the kind it found if that is wrong, then consumes the head and any payload. Lengths and
 * counts are compared with the remaining bytes before they are used, so corrupt input ends in a
 * FieldError instead of a read past the buffer.
 */
#include "engine/assets/cbor.h"

#include <cmath>
#include <cstring>

namespace engine {

// Writes the major type in the top three bits and the argument in its shortest form, high byte
// first. Below 24 it sits in the head byte itself; 24 to 27 there announce 1, 2, 4 or 8 following
// bytes. For example, unsigned 500 becomes 0x19 0x01 0xF4.
void CborWriter::Head(uint8_t major, uint64_t argument) {
  const uint8_t type = static_cast<uint8_t>(major << 5);
  if (argument < 24) {
    m_bytes.push_back(static_cast<uint8_t>(type | argument));
  } else if (argument <= 0xFF) {
    m_bytes.push_back(type | 24);
    m_bytes.push_back(static_cast<uint8_t>(argument));
  } else if (argument <= 0xFFFF) {
    m_bytes.push_back(type | 25);
    for (int shift = 8; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(argument >> shift));
  } else if (argument <= 0xFFFFFFFFull) {
    m_bytes.push_back(type | 26);
    for (int shift = 24; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(argument >> shift));
  } else {
    m_bytes.push_back(type | 27);
    for (int shift = 56; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(argument >> shift));
  }
}

// CBOR stores a negative number n as -1 - n. Adding 1 before negating keeps INT64_MIN from
// overflowing: it becomes 2^63 - 1, while -1 becomes 0 and -500 becomes 499.
void CborWriter::Signed(int64_t value) {
  if (value >= 0)
    Head(cbor::kUnsigned, static_cast<uint64_t>(value));
  else
    Head(cbor::kNegative, static_cast<uint64_t>(-(value + 1)));
}

void CborWriter::Float(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  m_bytes.push_back(0xFA);
  for (int shift = 24; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void CborWriter::Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  m_bytes.push_back(0xFB);
  for (int shift = 56; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void CborWriter::Text(std::string_view text) {
  Head(cbor::kText, text.size());
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void CborWriter::ByteString(const void* data, size_t size) {
  Head(cbor::kBytes, size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An empty container may pass a null pointer, so nothing is done with it when size is 0; the
  // head alone is a complete empty string.
  if (size) m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

const char* CborItemName(CborItem item) {
  switch (item) {
    case CborItem::Unsigned:
    case CborItem::Negative:
      return "integer";
    case CborItem::Bytes:
      return "byte string";
    case CborItem::Text:
      return "string";
    case CborItem::Array:
      return "array";
    case CborItem::Map:
      return "map";
    case CborItem::Tag:
      return "tag";
    case CborItem::False:
    case CborItem::True:
      return "boolean";
    case CborItem::Null:
      return "null";
    case CborItem::Undefined:
      return "undefined";
    case CborItem::Float:
      return "number";
    case CborItem::OtherSimple:
      return "simple value";
  }
  return "unknown item";
}

// Compares with the bytes left instead of computing m_pos + bytes, which could wrap for a huge
// request. This relies on m_pos never exceeding m_size, so Seek must be given positions inside the
// buffer.
void CborReader::Need(size_t bytes) {
  if (bytes > m_size - m_pos) Fail("unexpected end of data at byte " + std::to_string(m_size));
}

uint8_t CborReader::Byte() {
  Need(1);
  return m_data[m_pos++];
}

// Expects the head byte to be consumed already, which is why the messages report m_pos - 1. Codes
// 24 to 27 mean 1, 2, 4 or 8 bytes: 25 gives 1 << 1 = 2. Arguments longer than necessary are
// accepted, so 0x18 0x05 reads as 5.
uint64_t CborReader::Argument(uint8_t initial) {
  const uint8_t info = initial & 0x1F;
  if (info < 24) return info;
  if (info == 31) Fail("indefinite-length item at byte " + std::to_string(m_pos - 1) + " (not supported)");
  if (info > 27) Fail("malformed item at byte " + std::to_string(m_pos - 1));
  const size_t size = size_t{1} << (info - 24);
  Need(size);
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value = (value << 8) | m_data[m_pos++];
  return value;
}

// Leaves the cursor in place, so a caller can test the kind and still report or read the same
// item. It fails at the end of the data.
CborItem CborReader::Peek() {
  Need(1);
  const uint8_t initial = m_data[m_pos];
  switch (initial >> 5) {
    case cbor::kUnsigned:
      return CborItem::Unsigned;
    case cbor::kNegative:
      return CborItem::Negative;
    case cbor::kBytes:
      return CborItem::Bytes;
    case cbor::kText:
      return CborItem::Text;
    case cbor::kArray:
      return CborItem::Array;
    case cbor::kMap:
      return CborItem::Map;
    case cbor::kTag:
      return CborItem::Tag;
    default:
      break;
  }
  // Major type 7 is told apart by the low five bits. A break code (31) also lands in OtherSimple,
  // and Skip rejects it.
  switch (initial & 0x1F) {
    case 20:
      return CborItem::False;
    case 21:
      return CborItem::True;
    case 22:
      return CborItem::Null;
    case 23:
      return CborItem::Undefined;
    case 25:
    case 26:
    case 27:
      return CborItem::Float;
    default:
      return CborItem::OtherSimple;
  }
}

// Call it before the item is consumed, since the message names whatever is next at the cursor.
void CborReader::Expected(const char* what) {
  const CborItem item = Peek();
  Fail(std::string("expected ") + what + ", got " + CborItemName(item));
}

void CborReader::ReadNull() {
  if (Peek() != CborItem::Null) Expected("null");
  // Null, like true and false, is a single byte with no argument.
  ++m_pos;
}

bool CborReader::ReadBool() {
  const CborItem item = Peek();
  if (item != CborItem::True && item != CborItem::False) Expected("boolean");
  ++m_pos;
  return item == CborItem::True;
}

bool CborReader::ReadIntegerRaw(uint64_t& magnitude) {
  const CborItem item = Peek();
  if (item != CborItem::Unsigned && item != CborItem::Negative) Expected("integer");
  magnitude = Argument(Byte());
  return item == CborItem::Unsigned;
}

namespace {
// Subnormals are mantissa * 2^-24; normal values add the hidden bit, 1024, and scale by
// 2^(exponent - 25). For example, 0xC000 has exponent 16 and mantissa 0, so 1024 * 2^-9 = 2,
// negated by the sign bit to -2.
double HalfToDouble(uint16_t half) {
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  double value;
  if (exponent == 0)
    value = std::ldexp(mantissa, -24);
  else if (exponent != 31)
    value = std::ldexp(mantissa + 1024, exponent - 25);
  else
    value = mantissa == 0 ? INFINITY : NAN;
  return (half & 0x8000) ? -value : value;
}
}  // namespace

double CborReader::ReadNumber() {
  const CborItem item = Peek();
  if (item == CborItem::Unsigned || item == CborItem::Negative) {
    uint64_t magnitude = 0;
    const bool positive = ReadIntegerRaw(magnitude);
    // The subtraction is done in double, because 1 + magnitude would wrap to 0 for the largest
    // uint64.
    return positive ? static_cast<double>(magnitude) : -1.0 - static_cast<double>(magnitude);
  }
  if (item != CborItem::Float) Expected("number");
  const uint8_t info = Byte() & 0x1F;
  // The float's bits follow the head just as an integer argument does, so Argument reads them;
  // info then tells which width they have.
  const uint64_t bits = Argument(static_cast<uint8_t>(info));
  if (info == 25) return HalfToDouble(static_cast<uint16_t>(bits));
  if (info == 26) {
    const uint32_t bits32 = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &bits32, sizeof value);
    return value;
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The result points into the reader's buffer without copying and is valid only while that buffer
// lives.
std::string_view CborReader::ReadText() {
  if (Peek() != CborItem::Text) Expected("string");
  const uint64_t size = Argument(Byte());
  // Checked in 64 bits before the cast to size_t, so a huge length cannot be cut down to a small
  // one that passes.
  if (size > Remaining()) Fail("string of " + std::to_string(size) + " bytes runs past the end of the data");
  std::string_view text(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(size));
  m_pos += static_cast<size_t>(size);
  return text;
}

std::span<const uint8_t> CborReader::ReadByteString() {
  if (Peek() != CborItem::Bytes) Expected("byte string");
  const uint64_t size = Argument(Byte());
  if (size > Remaining()) Fail("byte string of " + std::to_string(size) + " bytes runs past the end of the data");
  std::span<const uint8_t> bytes(m_data + m_pos, static_cast<size_t>(size));
  m_pos += static_cast<size_t>(size);
  return bytes;
}

uint64_t CborReader::ReadTag() {
  if (Peek() != CborItem::Tag) Expected("tag");
  return Argument(Byte());
}

size_t CborReader::ReadArrayHead(size_t minElementBytes) {
  if (Peek() != CborItem::Array) Expected("array");
  const uint64_t count = Argument(Byte());
  // Guards the division below against zero.
  if (minElementBytes == 0) minElementBytes = 1;
  // Dividing avoids the overflow that count * minElementBytes could have. With 10 bytes left and 4
  // per element, at most 2 elements pass, so callers can size containers from the count.
  if (count > Remaining() / minElementBytes)
    Fail("array of " + std::to_string(count) + " items is longer than the remaining " + std::to_string(Remaining()) +
         " bytes");
  return static_cast<size_t>(count);
}

size_t CborReader::ReadMapHead() {
  if (Peek() != CborItem::Map) Expected("map");
  const uint64_t count = Argument(Byte());
  // An entry takes at least two bytes, one for the key and one for the value. The bound also keeps
  // count * 2 in Skip from overflowing.
  if (count > Remaining() / 2)
    Fail("map of " + std::to_string(count) + " entries is longer than the remaining " + std::to_string(Remaining()) +
         " bytes");
  return static_cast<size_t>(count);
}

void CborReader::Skip() {
  const CborItem item = Peek();
  switch (item) {
    case CborItem::Unsigned:
    case CborItem::Negative:
      Argument(Byte());
      return;
    case CborItem::Bytes:
      ReadByteString();
      return;
    case CborItem::Text:
      ReadText();
      return;
    case CborItem::Array: {
      // Each level of Skip's recursion through arrays, maps and tags is counted, so deeply nested
      // input fails before it can exhaust the stack.
      FieldDepthScope depth(m_context);
      const size_t count = ReadArrayHead();
      for (size_t i = 0; i < count; ++i) Skip();
      return;
    }
    case CborItem::Map: {
      FieldDepthScope depth(m_context);
      const size_t count = ReadMapHead();
      for (size_t i = 0; i < count * 2; ++i) Skip();
      return;
    }
    case CborItem::Tag: {
      FieldDepthScope depth(m_context);
      ReadTag();
      Skip();
      return;
    }
    default: {
      const uint8_t initial = Byte();
      // Caught here because Argument would report the break code as an indefinite-length item.
      if ((initial & 0x1F) == 31) Fail("unexpected break code at byte " + std::to_string(m_pos - 1));
      // Steps over whatever follows the head: nothing for true or null, 1 byte for an extended
      // simple value, 2, 4 or 8 for a float.
      Argument(initial);
      return;
    }
  }
}

}  // namespace engine
