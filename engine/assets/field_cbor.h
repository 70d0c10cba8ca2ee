/*
 * Converts C++ values to and from CBOR by choosing an encoding from the static type at compile
 * time. WriteCbor and ReadCbor are the entry points and recurse through containers, records and
 * polymorphic pointers. A record's own Fields method drives both directions: it hands each field's
 * name and reference to a visitor that counts, writes or reads. Both directions must choose the
 * same encoding for a type, so a change to a branch in one needs its match in the other. Name,
 * index and depth scopes wrap the recursion so that an error can say where in the asset it arose.
 */
#pragma once
// CBOR reading and writing of declared fields: streaming visitors over a byte buffer. A record is a
// map from field name to value, written in declaration order; the reader takes entries in that
// order without searching and falls back to a scan of the map when a file's order or field set
// differs (older or newer files). See fields.h for the format and the rule on missing fields.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset_registry.h"
#include "engine/assets/cbor.h"
#include "engine/assets/field_context.h"
#include "engine/assets/field_traits.h"

namespace engine::detail {

// Declared first because the recursion is mutual: the field visitors call these for each value,
// and these call the record functions for nested records.
template <class T> void WriteCbor(CborWriter& writer, const T& value, FieldContext& context);
template <class T> void ReadCbor(CborReader& reader, T& value);

template <class T> void WriteCborFields(CborWriter& writer, const T& record, FieldContext& context);
template <class T> void ReadCborFields(CborReader& reader, T& record);

// A map's head holds its entry count and comes before the entries, so the fields are counted in a
// pass of their own.
struct FieldCounter {
  size_t count = 0;
  template <class T> void operator()(const char*, T&) { ++count; }
};

// Writes one map entry per visited field, key first and then value.
struct CborFieldWriter {
  CborWriter& writer;
  FieldContext& context;
  template <class T> void operator()(const char* name, T& value) {
    FieldNameScope scope(context, name);
    writer.Text(name);
    WriteCbor(writer, value, context);
  }
};

// Matches the record's fields to the map's entries. m_next and m_nextPos mark the first entry not
// yet taken in order; a lookup through the index does not move them. If the record has a, b, c and
// the file has a, c, then b misses and builds the index, but c is still taken in order. If the
// file has an extra entry instead, the mark stays there and later fields go through the index.
class CborFieldReader {
 public:
  CborFieldReader(CborReader& reader, size_t count)
      : m_reader(reader), m_count(count), m_entriesStart(reader.Position()), m_nextPos(reader.Position()) {}

  template <class T> void operator()(const char* name, T& value) {
    const std::string_view wanted(name);
    if (m_next < m_count) {
      // An earlier lookup may have left the reader elsewhere in the map, so the position is
      // restored each time.
      m_reader.Seek(m_nextPos);
      if (Key() == wanted) {
        ReadValue(name, value);
        ++m_next;
        m_nextPos = m_reader.Position();
        return;
      }
    }
    // The file's order differs (an older or newer file): index the map once, so that each later
    // lookup costs a search of the keys and never another pass over the values.
    if (!m_indexed) BuildIndex();
    // The first entry with the name wins if a key is repeated.
    for (const auto& [key, position] : m_index) {
      if (key == wanted) {
        m_reader.Seek(position);
        ReadValue(name, value);
        return;
      }
    }
    // missing: keep the constructor's value
  }

  // Leaves the reader just after the map.
  void Finish() {
    // Building the index has already walked over every entry, so the end is known. Without an
    // index, the entries no field asked for still have to be skipped, or the enclosing value would
    // go on reading inside this map.
    if (m_indexed) {
      m_reader.Seek(m_endPos);
      return;
    }
    m_reader.Seek(m_nextPos);
    for (size_t i = m_next; i < m_count; ++i) SkipValue(Key());
  }

 private:
  std::string_view Key() {
    if (m_reader.Peek() != CborItem::Text) m_reader.Expected("field name (string)");
    return m_reader.ReadText();
  }
  // Skipping the values also checks their structure, so a malformed entry fails here even if no
  // field wants it.
  void BuildIndex() {
    m_reader.Seek(m_entriesStart);
    m_index.reserve(m_count);
    for (size_t i = 0; i < m_count; ++i) {
      const std::string_view key = Key();
      m_index.emplace_back(key, m_reader.Position());
      SkipValue(key);
    }
    m_endPos = m_reader.Position();
    m_indexed = true;
  }
  // The scope puts the key into the error path, so damage inside an unknown field is reported
  // under that field's name.
  void SkipValue(std::string_view key) {
    FieldNameScope scope(m_reader.Context(), key);
    m_reader.Skip();
  }
  template <class T> void ReadValue(const char* name, T& value) {
    FieldNameScope scope(m_reader.Context(), name);
    ReadCbor(m_reader, value);
  }

  CborReader& m_reader;
  size_t m_count;
  size_t m_entriesStart;
  size_t m_next = 0;
  size_t m_nextPos;
  bool m_indexed = false;
  size_t m_endPos = 0;
  // The keys are views into the reader's buffer, not copies.
  std::vector<std::pair<std::string_view, size_t>> m_index;  // key, position of its value
};

template <class T> void WriteCborFields(CborWriter& writer, const T& record, FieldContext& context) {
  // Fields takes non-const references because the same method also serves reading. The two
  // visitors used here only read the values.
  T& mutableRecord = const_cast<T&>(record);
  FieldCounter counter;
  mutableRecord.Fields(counter);
  // The count must equal the number of entries written next, so Fields has to visit the same
  // fields in both passes.
  writer.MapHead(counter.count);
  CborFieldWriter fieldWriter{writer, context};
  mutableRecord.Fields(fieldWriter);
}

// Fills the record in place: fields absent from the map keep the value they had, and a failure
// partway leaves earlier fields already changed.
template <class T> void ReadCborFields(CborReader& reader, T& record) {
  if (reader.Peek() != CborItem::Map) reader.Expected("map");
  FieldDepthScope depth(reader.Context());
  const size_t count = reader.ReadMapHead();
  CborFieldReader fieldReader(reader, count);
  record.Fields(fieldReader);
  // Moves the reader past the whole map, as the enclosing container expects.
  fieldReader.Finish();
}

// A negative value is -1 - magnitude, so its digits are magnitude + 1. For UINT64_MAX that sum
// would wrap to 0, hence the literal.
template <class I> [[noreturn]] void IntegerOutOfRange(CborReader& reader, bool positive, uint64_t magnitude) {
  reader.Fail("value " +
              (positive                 ? std::to_string(magnitude)
               : magnitude < UINT64_MAX ? "-" + std::to_string(magnitude + 1)
                                        : std::string("-18446744073709551616")) +
              " out of range for " + IntegerKindName<I>());
}

template <class I> I ReadCborInteger(CborReader& reader) {
  const CborItem item = reader.Peek();
  if (item != CborItem::Unsigned && item != CborItem::Negative) reader.Expected("integer");
  uint64_t magnitude = 0;
  const bool positive = reader.ReadIntegerRaw(magnitude);
  if (positive) {
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<I>::max()))
      IntegerOutOfRange<I>(reader, positive, magnitude);
    return static_cast<I>(magnitude);
  }
  // A negative item is at most -1, so no unsigned type can hold it.
  if constexpr (std::is_unsigned_v<I>) {
    IntegerOutOfRange<I>(reader, positive, magnitude);
  } else {
    // The value is -1 - magnitude; it fits when magnitude <= -(min + 1).
    if (magnitude > static_cast<uint64_t>(-(static_cast<int64_t>(std::numeric_limits<I>::min()) + 1)))
      IntegerOutOfRange<I>(reader, positive, magnitude);
    // The check above keeps magnitude within int64_t, so the cast and subtraction are exact. For
    // int8_t the limit is 127: magnitude 127 gives -128, and 128 is rejected.
    return static_cast<I>(-1 - static_cast<int64_t>(magnitude));
  }
}

// Integer items are accepted too, so a stored 3 reads as 3.0.
template <class F> F ReadCborFloat(CborReader& reader) {
  const CborItem item = reader.Peek();
  if (item != CborItem::Float && item != CborItem::Unsigned && item != CborItem::Negative) reader.Expected("number");
  const double d = reader.ReadNumber();
  if constexpr (std::is_same_v<F, float>) {
    // A finite double beyond float's range, such as 1e39, is an error instead of turning into
    // infinity. Stored infinities and NaN pass through.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      reader.Fail("value " + std::to_string(d) + " out of range for float");
  }
  return static_cast<F>(d);
}

template <class S> void ReadCborScalar(CborReader& reader, S& value) {
  if constexpr (std::is_floating_point_v<S>)
    value = ReadCborFloat<S>(reader);
  else
    value = ReadCborInteger<S>(reader);
}

// Width is kept for floats, while integers of any size take the shortest form. Bool is arithmetic
// as well, so callers must handle it before coming here.
template <class S> void WriteCborScalar(CborWriter& writer, S value) {
  if constexpr (std::is_same_v<S, float>)
    writer.Float(value);
  else if constexpr (std::is_same_v<S, double>)
    writer.Double(value);
  else if constexpr (std::is_signed_v<S>)
    writer.Signed(static_cast<int64_t>(value));
  else
    writer.Unsigned(static_cast<uint64_t>(value));
}

// Reads a typed array of E (packable) into `out`; false when the next item is not a typed array
// (the caller then accepts a plain array).
template <class E, class Container> bool ReadCborTypedArray(CborReader& reader, Container& out, bool fixedSize) {
  using S = typename PackTraits<E>::Scalar;
  constexpr size_t elementBytes = sizeof(S) * PackTraits<E>::kComponents;
  // Nothing has been consumed yet, so the caller can go on to read the same item as a plain array.
  if (reader.Peek() != CborItem::Tag) return false;
  const size_t tagPos = reader.Position();
  const uint64_t tag = reader.ReadTag();
  // The tag must match exactly, because the bytes are copied without conversion: a float array
  // (tag 85) is refused for a double element (tag 86).
  if (tag != cbor::TypedArrayTag<S>()) {
    reader.Seek(tagPos);
    reader.Fail("expected typed array tag " + std::to_string(cbor::TypedArrayTag<S>()) + ", got tag " +
                std::to_string(tag));
  }
  if (reader.Peek() != CborItem::Bytes) reader.Expected("byte string");
  const auto bytes = reader.ReadByteString();
  // For an element of three floats, elementBytes is 12, so 24 bytes give 2 elements and 30 bytes
  // fail.
  if (bytes.size() % elementBytes != 0)
    reader.Fail("typed array of " + std::to_string(bytes.size()) + " bytes is not a whole number of " +
                std::to_string(elementBytes) + "-byte elements");
  const size_t count = bytes.size() / elementBytes;
  if (fixedSize) {
    if (count != out.size())
      reader.Fail("expected " + std::to_string(out.size()) + " elements, got " + std::to_string(count));
  } else {
    // Charged before the resize, so that a refusal by the context comes before the allocation.
    reader.Context().Charge(count * sizeof(E));
    // A std::array has no resize, and this branch is also compiled for it, so the call must
    // disappear there.
    if constexpr (requires { out.resize(count); }) out.resize(count);
  }
  // An empty vector's data() may be null, which memcpy must not be given. The copy needs no
  // alignment in the file, but it does need E to have no padding, so that sizeof(E) equals
  // elementBytes.
  if (count) std::memcpy(static_cast<void*>(out.data()), bytes.data(), bytes.size());
  return true;
}

// Writes null for an empty pointer, otherwise a two-item array of registered name and fields, from
// which the reader finds the concrete type to create.
template <class P> void WritePolymorphicCbor(CborWriter& writer, const P& pointer, FieldContext& context) {
  using Base = typename P::element_type;
  if (!pointer) {
    writer.Null();
    return;
  }
  const auto* info = RecordRegistry<Base>::FindFor(*pointer);
  if (!info) context.Fail(std::string("record type '") + typeid(*pointer).name() + "' is not registered");
  writer.ArrayHead(2);
  writer.Text(info->name);
  info->writeCbor(*pointer, writer);
}

// The name has to be read and looked up before the fields, because the registry entry both creates
// the object and knows how to read it.
template <class Base> std::unique_ptr<Base> ReadPolymorphicCbor(CborReader& reader) {
  if (reader.PeekNull()) {
    reader.ReadNull();
    return nullptr;
  }
  if (reader.Peek() != CborItem::Array) reader.Expected("[type, fields] or null");
  FieldDepthScope depth(reader.Context());
  if (reader.ReadArrayHead() != 2) reader.Fail("expected [type, fields] of 2 items");
  if (reader.Peek() != CborItem::Text) reader.Expected("record type name (string)");
  const std::string_view name = reader.ReadText();
  const auto* info = RecordRegistry<Base>::FindByName(name);
  if (!info) reader.Fail("unknown record type '" + std::string(name) + "'");
  // Based on sizeof(Base), so the amount is the same whichever registered type is created.
  reader.Context().Charge(sizeof(Base) * 2);
  // Held in a local owner: if reading the fields throws, the half-read object is destroyed and the
  // caller's pointer stays as it was.
  std::unique_ptr<Base> record = info->create();
  info->readCbor(*record, reader);
  return record;
}

// The order of the branches matters: bool counts as arithmetic and must come first to be written
// as true or false.
template <class T> void WriteCbor(CborWriter& writer, const T& value, FieldContext& context) {
  if constexpr (std::is_same_v<T, bool>)
    writer.Bool(value);
  else if constexpr (std::is_arithmetic_v<T>)
    WriteCborScalar(writer, value);
  else if constexpr (std::is_enum_v<T>)
    WriteCborScalar(writer, static_cast<std::underlying_type_t<T>>(value));
  else if constexpr (std::is_same_v<T, std::string>)
    writer.Text(value);
  else if constexpr (GlmTraits<T>::value) {
    writer.ArrayHead(GlmTraits<T>::kComponents);
    for (size_t i = 0; i < GlmTraits<T>::kComponents; ++i) WriteCborScalar(writer, GlmTraits<T>::At(value, i));
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) {
    using E = typename T::value_type;
    if constexpr (IsPackable<E>()) {
      using S = typename PackTraits<E>::Scalar;
      // Packable elements go out as one block of raw memory, which is why the size uses sizeof(E)
      // and the tag names the scalar, not the element.
      writer.TypedArray(cbor::TypedArrayTag<S>(), value.data(), value.size() * sizeof(E));
    } else if constexpr (std::is_same_v<E, bool>) {
      writer.ArrayHead(value.size());
      // std::vector<bool> stores bits and has no data() to copy from, so the elements are written
      // one by one.
      for (bool element : value) writer.Bool(element);
    } else {
      writer.ArrayHead(value.size());
      size_t index = 0;
      for (const auto& element : value) {
        FieldIndexScope scope(context, index++);
        WriteCbor(writer, element, context);
      }
    }
  } else if constexpr (AssetRefTraits<T>::value) {
    if (value.GetId() == kNoAssetId)
      writer.Null();
    else
      writer.Unsigned(value.GetId());
  } else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    // The pointed-to object is written in full each time. Two shared pointers to one object are
    // therefore stored twice and read back as two separate objects.
    WritePolymorphicCbor(writer, value, context);
  } else if constexpr (HasFields<T>) {
    WriteCborFields(writer, value, context);
  } else {
    // The condition depends on T, so it fires when an unsupported type is used and not when the
    // template is merely parsed.
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

template <class T> void ReadCbor(CborReader& reader, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = reader.ReadBool();
  } else if constexpr (std::is_arithmetic_v<T>) {
    ReadCborScalar(reader, value);
  } else if constexpr (std::is_enum_v<T>) {
    // The number is checked against the underlying type's range, not against the list of
    // enumerators.
    value = static_cast<T>(ReadCborInteger<std::underlying_type_t<T>>(reader));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (reader.Peek() != CborItem::Text) reader.Expected("string");
    const std::string_view text = reader.ReadText();
    value.assign(text.data(), text.size());
  } else if constexpr (GlmTraits<T>::value) {
    constexpr size_t n = GlmTraits<T>::kComponents;
    if (reader.Peek() != CborItem::Array) reader.Expected(("array of " + std::to_string(n) + " numbers").c_str());
    const size_t count = reader.ReadArrayHead();
    // The count must match exactly; a shorter array is not padded with defaults.
    if (count != n)
      reader.Fail("expected array of " + std::to_string(n) + " numbers, got array of " + std::to_string(count));
    for (size_t i = 0; i < n; ++i) {
      FieldIndexScope scope(reader.Context(), i);
      ReadCborScalar(reader, GlmTraits<T>::At(value, i));
    }
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) {
    using E = typename T::value_type;
    constexpr bool fixed = StdArrayTraits<T>::value;
    if constexpr (IsPackable<E>()) {
      if constexpr (fixed) {
        // A false return means the item is not tagged, and control falls through to the
        // plain-array path below, so [1, 2, 3] is also accepted for packable elements.
        if (ReadCborTypedArray<E>(reader, value, true)) return;
      } else {
        // Read into a local and moved at the end, so a failure leaves the caller's vector
        // unchanged.
        T result;
        if (ReadCborTypedArray<E>(reader, result, false)) {
          value = std::move(result);
          return;
        }
      }
    }
    if (reader.Peek() != CborItem::Array) reader.Expected("array");
    FieldDepthScope depth(reader.Context());
    const size_t count = reader.ReadArrayHead();
    if constexpr (fixed) {
      if (count != value.size())
        reader.Fail("expected " + std::to_string(value.size()) + " elements, got " + std::to_string(count));
      for (size_t i = 0; i < count; ++i) {
        FieldIndexScope scope(reader.Context(), i);
        ReadCbor(reader, value[i]);
      }
    } else {
      // ReadArrayHead bounds the count by one byte per item, but an element can take far more in
      // memory: 1000 one-byte items for a 64-byte E need 64000 bytes.
      reader.Context().Charge(count * sizeof(E));
      T result;
      // The elements are constructed before they are read, so fields missing from a record in the
      // file keep its constructor's values.
      result.resize(count);
      for (size_t i = 0; i < count; ++i) {
        FieldIndexScope scope(reader.Context(), i);
        // Indexing a std::vector<bool> yields a proxy object, which cannot bind to the T& that
        // ReadCbor takes.
        if constexpr (std::is_same_v<E, bool>) {
          result[i] = reader.ReadBool();
        } else {
          ReadCbor(reader, result[i]);
        }
      }
      value = std::move(result);
    }
  } else if constexpr (AssetRefTraits<T>::value) {
    // Null stands for no asset, mirroring the writer.
    if (reader.PeekNull()) {
      reader.ReadNull();
      value.SetId(kNoAssetId);
      return;
    }
    value.SetId(ReadCborInteger<uint64_t>(reader));
  } else if constexpr (UniquePtrTraits<T>::value) {
    value = ReadPolymorphicCbor<typename UniquePtrTraits<T>::Element>(reader);
  } else if constexpr (SharedPtrTraits<T>::value) {
    // The unique pointer converts to a shared one, and the old object is released only once the
    // new one has been read completely.
    value = ReadPolymorphicCbor<typename SharedPtrTraits<T>::Element>(reader);
  } else if constexpr (HasFields<T>) {
    ReadCborFields(reader, value);
  } else {
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

}  // namespace engine::detail
