/*
 * Describes an asset for display, first as an AssetSummary, then as aligned text or JSON.
 * SummarizeAsset gets the fields from the registered type's table entry, while SummarizeAssetBytes
 * decodes the bytes first and, for a type that is not registered, describes the stored JSON or
 * CBOR structure instead. Values travel as SummaryValue, where `kind` says which member counts. A
 * detail with an empty `key` is left out of the text, and one with an empty `jsonKey` out of the
 * JSON.
 */
#include "engine/assets/asset_summary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_registry.h"
#include "engine/assets/cbor.h"
#include "engine/assets/field_context.h"

namespace engine {

SummaryValue SummaryValue::MakeNull() {
  SummaryValue v;
  v.kind = EKind::Null;
  return v;
}
SummaryValue SummaryValue::MakeBool(bool value) {
  SummaryValue v;
  v.kind = EKind::Bool;
  v.boolean = value;
  return v;
}
SummaryValue SummaryValue::MakeInteger(int64_t value) {
  SummaryValue v;
  v.kind = EKind::Integer;
  v.integer = value;
  return v;
}
SummaryValue SummaryValue::MakeUnsigned(uint64_t value) {
  SummaryValue v;
  v.kind = EKind::Unsigned;
  v.unsignedInteger = value;
  return v;
}
SummaryValue SummaryValue::MakeNumber(double value) {
  SummaryValue v;
  v.kind = EKind::Number;
  v.number = value;
  return v;
}
// Takes the shortest decimal text that reads back as the same float and parses it as a double, so
// 0.1f is shown as 0.1; a plain cast would show 0.10000000149011612.
SummaryValue SummaryValue::MakeFloat(float value) {
  if (!std::isfinite(value)) return MakeNumber(static_cast<double>(value));
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double number = static_cast<double>(value);
  std::from_chars(buffer, written.ptr, number);
  return MakeNumber(number);
}
SummaryValue SummaryValue::MakeText(std::string value) {
  SummaryValue v;
  v.kind = EKind::Text;
  v.text = std::move(value);
  return v;
}
SummaryValue SummaryValue::MakeList(std::vector<SummaryValue> values) {
  SummaryValue v;
  v.kind = EKind::List;
  v.list = std::move(values);
  return v;
}
// Keys and values go to two parallel vectors, so keys[i] names list[i]; order and repeated keys
// are kept.
SummaryValue SummaryValue::MakeObject(std::vector<std::pair<std::string, SummaryValue>> values) {
  SummaryValue v;
  v.kind = EKind::Object;
  for (auto& [key, value] : values) {
    v.keys.push_back(std::move(key));
    v.list.push_back(std::move(value));
  }
  return v;
}

// Recursive for lists and objects: integers 1 and 2 give (1, 2), and an object with x = 1 gives
// {x: 1}. Text is put in without quotes or escapes, so the result is for reading, not parsing.
// None gives an empty string, which SummaryToText takes as no value.
std::string SummaryValue::ToText() const {
  switch (kind) {
    case EKind::None:
      return {};
    case EKind::Null:
      return "null";
    case EKind::Bool:
      return boolean ? "true" : "false";
    case EKind::Integer:
      return std::to_string(integer);
    case EKind::Unsigned:
      return std::to_string(unsignedInteger);
    case EKind::Number: {
      if (std::isnan(number)) return "nan";
      if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
      // The shortest form of a double, such as -2.2250738585072014e-308, has at most 24
      // characters, so the buffer cannot be too small.
      char buffer[32];
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
      return std::string(buffer, written.ptr);
    }
    case EKind::Text:
      return text;
    case EKind::List: {
      std::string out = "(";
      for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i].ToText();
      return out + ")";
    }
    case EKind::Object: {
      std::string out = "{";
      for (size_t i = 0; i < list.size() && i < keys.size(); ++i)
        out += (i ? ", " : "") + keys[i] + ": " + list[i].ToText();
      return out + "}";
    }
  }
  return {};
}

namespace {

// "Frame Count" and "frame-count" both become frame_count; capitals are lowered without a break,
// so FrameCount becomes framecount. The cast to unsigned char is needed because tolower is
// undefined for most negative values.
std::string SnakeCase(std::string_view key) {
  std::string out;
  for (const char c : key)
    out += (c == ' ' || c == '-') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void AssetSummary::AddDetail(std::string key, std::string text) {
  // The JSON key and value are made before `key` and `text` are moved from; the same text serves
  // both outputs.
  std::string jsonKey = SnakeCase(key);
  SummaryValue value = SummaryValue::MakeText(text);
  details.push_back({std::move(key), std::move(text), std::move(jsonKey), std::move(value)});
}

void AssetSummary::AddDetail(std::string key, std::string text, std::string jsonKey, SummaryValue value) {
  details.push_back({std::move(key), std::move(text), std::move(jsonKey), std::move(value)});
}

void AssetSummary::AddText(std::string key, std::string text) {
  details.push_back({std::move(key), std::move(text), {}, {}});
}

void AssetSummary::AddValue(std::string jsonKey, SummaryValue value) {
  details.push_back({{}, {}, std::move(jsonKey), std::move(value)});
}

// The first entry with this key wins. An empty key never matches, and a missing key gives the same
// empty string as a detail with empty text.
std::string AssetSummary::DetailText(std::string_view key) const {
  for (const SummaryDetail& detail : details)
    if (!detail.key.empty() && detail.key == key) return detail.text;
  return {};
}

// The pointer refers into `details`, so adding another detail may invalidate it.
const SummaryValue* AssetSummary::DetailValue(std::string_view jsonKey) const {
  for (const SummaryDetail& detail : details)
    if (!detail.jsonKey.empty() && detail.jsonKey == jsonKey) return &detail.value;
  return nullptr;
}

AssetSummary SummarizeAsset(const Asset& asset) {
  AssetSummary summary;
  summary.type = asset.GetTypeName();
  summary.name = asset.GetName();
  summary.id = asset.GetAssetId();
  const AssetTypeInfo* info = FindAssetType(asset.GetTypeName());
  // The table function casts to the registered type, so the name and the exact dynamic type must
  // both match; otherwise only type, name and id are filled.
  if (info && info->type == std::type_index(typeid(asset))) {
    info->summarize(asset, summary);
    std::string error;
    if (info->validate && !info->validate(asset, error))
      summary.errors.push_back(error.empty() ? "invalid asset" : error);
  } else {
    summary.typeRegistered = false;
  }
  return summary;
}

std::string SummaryToText(const AssetSummary& summary) {
  std::string out;
  out += "type: " + summary.type + (summary.typeRegistered ? "" : " (not registered here; fields as stored)") + "\n";
  out += "name: " + summary.name + "\n";
  out += "id:   " + AssetIdToString(summary.id) + "\n";
  out += "fields: " + std::to_string(summary.fields.size()) + "\n";
  // Widths start at 4 and grow to the longest entry. With names of 4 and 7 characters the width is
  // 7, and the gaps are 7 - 4 + 2 = 5 and 7 - 7 + 2 = 2 spaces.
  size_t nameWidth = 4, kindWidth = 4;
  for (const auto& field : summary.fields) {
    nameWidth = std::max(nameWidth, field.name.size());
    kindWidth = std::max(kindWidth, field.kind.size());
  }
  for (const auto& field : summary.fields) {
    out += "  ";
    out += field.name;
    out.append(nameWidth - field.name.size() + 2, ' ');
    out += field.kind;
    // A size of 0 or more is shown as [n] in place of a value. The padding after the kind is
    // written only if something follows, so a bare kind leaves no trailing spaces.
    const std::string value = field.size >= 0 ? "[" + std::to_string(field.size) + "]" : field.value.ToText();
    if (!value.empty()) {
      out.append(kindWidth - field.kind.size() + 2, ' ');
      out += value;
    }
    out += '\n';
  }
  bool anyText = false;
  for (const auto& detail : summary.details) anyText = anyText || !detail.key.empty();
  if (anyText) {
    out += "details:\n";
    for (const auto& detail : summary.details)
      if (!detail.key.empty()) out += "  " + detail.key + ": " + detail.text + "\n";
  }
  return out;
}

nlohmann::json SummaryValueToJson(const SummaryValue& value) {
  switch (value.kind) {
    case SummaryValue::EKind::None:
    case SummaryValue::EKind::Null:
      return nullptr;
    case SummaryValue::EKind::Bool:
      return value.boolean;
    case SummaryValue::EKind::Integer:
      return value.integer;
    case SummaryValue::EKind::Unsigned:
      return value.unsignedInteger;
    case SummaryValue::EKind::Number:
      // JSON cannot express infinity or NaN, so they become null, while ToText spells them out.
      if (!std::isfinite(value.number)) return nullptr;
      return value.number;
    case SummaryValue::EKind::Text:
      return value.text;
    case SummaryValue::EKind::List: {
      nlohmann::json list = nlohmann::json::array();
      for (const SummaryValue& element : value.list) list.push_back(SummaryValueToJson(element));
      return list;
    }
    case SummaryValue::EKind::Object: {
      nlohmann::json object = nlohmann::json::object();
      for (size_t i = 0; i < value.list.size() && i < value.keys.size(); ++i)
        object[value.keys[i]] = SummaryValueToJson(value.list[i]);
      return object;
    }
  }
  return nullptr;
}

nlohmann::json SummaryToJson(const AssetSummary& summary) {
  nlohmann::json root = nlohmann::json::object();
  root["type"] = summary.type;
  root["name"] = summary.name;
  root["id"] = AssetIdToString(summary.id);
  root["registered"] = summary.typeRegistered;
  nlohmann::json fields = nlohmann::json::array();
  for (const auto& field : summary.fields) {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    nlohmann::json entry = {{"name", field.name}, {"kind", field.kind}};
    if (field.size >= 0)
      entry["size"] = field.size;
    else if (field.value.HasValue())
      entry["value"] = SummaryValueToJson(field.value);
    fields.push_back(std::move(entry));
  }
  root["fields"] = std::move(fields);
  nlohmann::json details = nlohmann::json::object();
  for (const auto& detail : summary.details)
    if (!detail.jsonKey.empty()) details[detail.jsonKey] = SummaryValueToJson(detail.value);
  root["details"] = std::move(details);
  root["errors"] = summary.errors;
  return root;
}

namespace {

// Fields of an unregistered type, described from the JSON itself.
FieldSummary DescribeJson(const std::string& name, const nlohmann::json& value) {
  // Gives a scalar with its value, a list with its length and a nested object by kind alone;
  // nothing is descended into.
  FieldSummary field;
  field.name = name;
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      field.kind = "bool";
      field.value = SummaryValue::MakeBool(value.get<bool>());
      break;
    // The parser keeps a number with a minus sign as signed and other integers as unsigned, so -5
    // comes here and 5 goes to the next case. An integer beyond 64 bits arrives as a float.
    case nlohmann::json::value_t::number_integer:
      field.kind = "integer";
      field.value = SummaryValue::MakeInteger(value.get<int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      field.kind = "integer";
      field.value = SummaryValue::MakeUnsigned(value.get<uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      field.kind = "number";
      field.value = SummaryValue::MakeNumber(value.get<double>());
      break;
    case nlohmann::json::value_t::string:
      field.kind = "string";
      field.value = SummaryValue::MakeText(value.get<std::string>());
      break;
    case nlohmann::json::value_t::array:
      field.kind = "list";
      field.size = static_cast<int64_t>(value.size());
      break;
    case nlohmann::json::value_t::object:
      field.kind = "record";
      break;
    case nlohmann::json::value_t::null:
      field.kind = "null";
      field.value = SummaryValue::MakeNull();
      break;
    default:
      field.kind = value.type_name();
      break;
  }
  return field;
}

// Fields of an unregistered type, described from the CBOR items (the reader checks every length).
FieldSummary DescribeCbor(const std::string& name, CborReader& reader) {
  // Every path must leave the reader just after the whole item, since SummarizeUnregistered reads
  // the next field name from there.
  FieldSummary field;
  field.name = name;
  const size_t start = reader.Position();
  switch (reader.Peek()) {
    case CborItem::False:
    case CborItem::True:
      field.kind = "bool";
      field.value = SummaryValue::MakeBool(reader.ReadBool());
      return field;
    case CborItem::Unsigned:
    case CborItem::Negative: {
      // For -5 the magnitude is 4, and -1 - 4 = -5. A magnitude of INT64_MAX gives exactly
      // INT64_MIN, the last value that fits; anything larger goes to double.
      uint64_t magnitude = 0;
      const bool positive = reader.ReadIntegerRaw(magnitude);
      field.kind = "integer";
      // CBOR negatives are -1 - magnitude; below the 64-bit range they are only approximately numbers.
      if (positive)
        field.value = SummaryValue::MakeUnsigned(magnitude);
      else if (magnitude <= static_cast<uint64_t>(INT64_MAX))
        field.value = SummaryValue::MakeInteger(-1 - static_cast<int64_t>(magnitude));
      else
        field.value = SummaryValue::MakeNumber(-1.0 - static_cast<double>(magnitude));
      return field;
    }
    case CborItem::Float: {
      field.kind = "number";
      field.value = SummaryValue::MakeNumber(reader.ReadNumber());
      return field;
    }
    case CborItem::Text:
      field.kind = "string";
      field.value = SummaryValue::MakeText(std::string(reader.ReadText()));
      return field;
    case CborItem::Null:
      reader.ReadNull();
      field.kind = "null";
      field.value = SummaryValue::MakeNull();
      return field;
    case CborItem::Array: {
      const size_t count = reader.ReadArrayHead();
      // Reading the head moved the reader inside the array; going back to the start lets Skip pass
      // the head and all elements at once.
      reader.Seek(start);
      reader.Skip();
      field.kind = "list";
      field.size = static_cast<int64_t>(count);
      return field;
    }
    case CborItem::Map:
      reader.Skip();
      field.kind = "record";
      return field;
    case CborItem::Tag: {
      const uint64_t tag = reader.ReadTag();
      // Tags of packed numeric arrays, with the element's name and its size in bytes. Tag 85 on 12
      // bytes gives list<float> with 12 / 4 = 3 elements.
      static const std::pair<uint64_t, std::pair<const char*, size_t>> kTyped[] = {
          {64, {"uint8", 1}}, {69, {"uint16", 2}}, {70, {"uint32", 4}}, {71, {"uint64", 8}}, {72, {"int8", 1}},
          {77, {"int16", 2}}, {78, {"int32", 4}},  {79, {"int64", 8}},  {85, {"float", 4}},  {86, {"double", 8}}};
      for (const auto& [typedTag, element] : kTyped) {
        if (tag == typedTag && reader.Peek() == CborItem::Bytes) {
          const auto bytes = reader.ReadByteString();
          field.kind = std::string("list<") + element.first + ">";
          field.size = static_cast<int64_t>(bytes.size() / element.second);
          return field;
        }
      }
      // The tag itself is consumed already, so this skips the item it applies to. Also reached
      // when a listed tag is not followed by a byte string.
      reader.Skip();
      field.kind = "tag " + std::to_string(tag);
      return field;
    }
    default:
      reader.Skip();
      field.kind = "value";
      return field;
  }
}

// Describes the fields from their encoding alone, without a C++ type. On failure it returns false
// with `error` set, and `summary` may be partly filled, as entries are stored while reading.
bool SummarizeUnregistered(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error) {
  FieldContext context(bytes.size());
  summary.typeRegistered = false;
  summary.fields.clear();
  try {
    if (!cbor) {
      // The callback runs while the text is being parsed, so the depth is tested before a complete
      // tree exists; returning true keeps each value.
      const nlohmann::json root = nlohmann::json::parse(
          bytes.begin(), bytes.end(), [&context](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > 2 * FieldContext::kMaxNesting) context.Fail("nesting too deep");
            return true;
          });
      // `contains` comes before each [] because `root` is const, and [] on a const object with a
      // missing key is undefined.
      if (!root.is_object() || !root.contains("type") || !root["type"].is_string()) {
        error = "not an asset file";
        return false;
      }
      summary.type = root["type"].get<std::string>();
      if (root.contains("name") && root["name"].is_string()) summary.name = root["name"].get<std::string>();
      // An id that is not a string is ignored and one that does not parse counts as no id; neither
      // fails the summary.
      if (root.contains("id") && root["id"].is_string())
        summary.id = AssetIdFromString(root["id"].get<std::string>()).value_or(kNoAssetId);
      if (root.contains("fields") && root["fields"].is_object())
        for (const auto& [key, value] : root["fields"].items()) summary.fields.push_back(DescribeJson(key, value));
      return true;
    }
    CborReader reader(bytes, context);
    if (reader.Peek() == CborItem::Tag) reader.ReadTag();
    const size_t count = reader.ReadMapHead();
    // The keys may come in any order, which is why the type is tested only after the loop. Values
    // of unknown keys are skipped whole, as is a `fields` value that is not a map.
    for (size_t i = 0; i < count; ++i) {
      const std::string key(reader.ReadText());
      if (key == "type")
        summary.type = std::string(reader.ReadText());
      else if (key == "name")
        summary.name = std::string(reader.ReadText());
      else if (key == "id") {
        uint64_t id = 0;
        reader.ReadIntegerRaw(id);
        summary.id = id;
      } else if (key == "fields" && reader.Peek() == CborItem::Map) {
        FieldDepthScope depth(context);
        const size_t fieldCount = reader.ReadMapHead();
        for (size_t f = 0; f < fieldCount; ++f) {
          const std::string name(reader.ReadText());
          summary.fields.push_back(DescribeCbor(name, reader));
        }
      } else {
        reader.Skip();
      }
    }
    if (summary.type.empty()) {
      error = "no asset type";
      return false;
    }
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace

// The decoded asset exists only during this call and enters no store. An unregistered type still
// counts as success, with typeRegistered false in the summary.
bool SummarizeAssetBytes(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error) {
  const EAssetFormat format = cbor ? EAssetFormat::Cbor : EAssetFormat::Json;
  std::unique_ptr<Asset> asset = ReadAssetBytes(bytes, format, error);
  if (asset) {
    summary = SummarizeAsset(*asset);
    return true;
  }
  // Only an unknown type falls back to the stored structure; every other error stands.
  if (error.rfind("unknown asset type '", 0) != 0) return false;
  // Getting here depends on the wording of ReadAssetBytes: changing the start of that message
  // would turn unknown types into plain failures.
  std::string fallbackError;
  if (SummarizeUnregistered(bytes, cbor, summary, fallbackError)) {
    // ReadAssetBytes left its message here, and it must not reach the caller together with a
    // success.
    error.clear();
    return true;
  }
  error = fallbackError;
  return false;
}

}  // namespace engine
