#include "engine/assets/asset_summary.h"

#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_registry.h"
#include "engine/assets/cbor.h"
#include "engine/assets/field_context.h"

namespace engine {

AssetSummary SummarizeAsset(const Asset& asset) {
  AssetSummary summary;
  summary.type = asset.GetTypeName();
  summary.name = asset.GetName();
  summary.id = asset.GetAssetId();
  const AssetTypeInfo* info = FindAssetType(asset.GetTypeName());
  if (info && info->type == std::type_index(typeid(asset))) info->summarize(asset, summary);
  else summary.typeRegistered = false;
  return summary;
}

std::string SummaryToText(const AssetSummary& summary) {
  std::ostringstream out;
  out << "type: " << summary.type << (summary.typeRegistered ? "" : " (not registered here; fields as stored)") << "\n";
  out << "name: " << summary.name << "\n";
  out << "id:   " << AssetIdToString(summary.id) << "\n";
  out << "fields: " << summary.fields.size() << "\n";
  size_t nameWidth = 4, kindWidth = 4;
  for (const auto& field : summary.fields) {
    nameWidth = std::max(nameWidth, field.name.size());
    kindWidth = std::max(kindWidth, field.kind.size());
  }
  for (const auto& field : summary.fields) {
    out << "  " << field.name << std::string(nameWidth - field.name.size() + 2, ' ') << field.kind;
    std::string value = field.size >= 0 ? "[" + std::to_string(field.size) + "]" : field.value;
    if (!value.empty()) out << std::string(kindWidth - field.kind.size() + 2, ' ') << value;
    out << "\n";
  }
  if (!summary.details.empty()) {
    out << "details:\n";
    for (const auto& [key, value] : summary.details) out << "  " << key << ": " << value << "\n";
  }
  return out.str();
}

nlohmann::json SummaryToJson(const AssetSummary& summary) {
  nlohmann::json root = nlohmann::json::object();
  root["type"] = summary.type;
  root["name"] = summary.name;
  root["id"] = AssetIdToString(summary.id);
  root["registered"] = summary.typeRegistered;
  nlohmann::json fields = nlohmann::json::array();
  for (const auto& field : summary.fields) {
    nlohmann::json entry = {{"name", field.name}, {"kind", field.kind}};
    if (field.size >= 0) entry["size"] = field.size;
    else if (!field.value.empty() || field.kind == "string") entry["value"] = field.value;
    fields.push_back(std::move(entry));
  }
  root["fields"] = std::move(fields);
  nlohmann::json details = nlohmann::json::object();
  for (const auto& [key, value] : summary.details) details[key] = value;
  root["details"] = std::move(details);
  return root;
}

namespace {

// Fields of an unregistered type, described from the JSON itself.
FieldSummary DescribeJson(const std::string& name, const nlohmann::json& value) {
  FieldSummary field;
  field.name = name;
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: field.kind = "bool"; field.value = value.dump(); break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: field.kind = "integer"; field.value = value.dump(); break;
    case nlohmann::json::value_t::number_float: field.kind = "number"; field.value = value.dump(); break;
    case nlohmann::json::value_t::string: field.kind = "string"; field.value = value.get<std::string>(); break;
    case nlohmann::json::value_t::array: field.kind = "list"; field.size = static_cast<int64_t>(value.size()); break;
    case nlohmann::json::value_t::object: field.kind = "record"; break;
    case nlohmann::json::value_t::null: field.kind = "null"; field.value = "null"; break;
    default: field.kind = value.type_name(); break;
  }
  return field;
}

// Fields of an unregistered type, described from the CBOR items (the reader checks every length).
FieldSummary DescribeCbor(const std::string& name, CborReader& reader) {
  FieldSummary field;
  field.name = name;
  const size_t start = reader.Position();
  switch (reader.Peek()) {
    case CborItem::False:
    case CborItem::True: field.kind = "bool"; field.value = reader.ReadBool() ? "true" : "false"; return field;
    case CborItem::Unsigned:
    case CborItem::Negative: {
      uint64_t magnitude = 0;
      const bool positive = reader.ReadIntegerRaw(magnitude);
      field.kind = "integer";
      field.value = positive ? std::to_string(magnitude) : "-" + std::to_string(magnitude + 1);
      if (!positive && magnitude == UINT64_MAX) field.value = "-18446744073709551616";
      return field;
    }
    case CborItem::Float: {
      std::ostringstream out;
      out.precision(9);
      out << reader.ReadNumber();
      field.kind = "number";
      field.value = out.str();
      return field;
    }
    case CborItem::Text: field.kind = "string"; field.value = std::string(reader.ReadText()); return field;
    case CborItem::Null: reader.ReadNull(); field.kind = "null"; field.value = "null"; return field;
    case CborItem::Array: {
      const size_t count = reader.ReadArrayHead();
      reader.Seek(start);
      reader.Skip();
      field.kind = "list";
      field.size = static_cast<int64_t>(count);
      return field;
    }
    case CborItem::Map: reader.Skip(); field.kind = "record"; return field;
    case CborItem::Tag: {
      const uint64_t tag = reader.ReadTag();
      static const std::pair<uint64_t, std::pair<const char*, size_t>> kTyped[] = {
          {64, {"uint8", 1}},  {69, {"uint16", 2}}, {70, {"uint32", 4}}, {71, {"uint64", 8}}, {72, {"int8", 1}},
          {77, {"int16", 2}},  {78, {"int32", 4}},  {79, {"int64", 8}},  {85, {"float", 4}},  {86, {"double", 8}}};
      for (const auto& [typedTag, element] : kTyped) {
        if (tag == typedTag && reader.Peek() == CborItem::Bytes) {
          const auto bytes = reader.ReadByteString();
          field.kind = std::string("list<") + element.first + ">";
          field.size = static_cast<int64_t>(bytes.size() / element.second);
          return field;
        }
      }
      reader.Skip();
      field.kind = "tag " + std::to_string(tag);
      return field;
    }
    default: reader.Skip(); field.kind = "value"; return field;
  }
}

bool SummarizeUnregistered(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error) {
  FieldContext context(bytes.size());
  summary.typeRegistered = false;
  summary.fields.clear();
  try {
    if (!cbor) {
      const nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(),
                                                        [&context](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                                          if (depth > 2 * FieldContext::kMaxNesting) context.Fail("nesting too deep");
                                                          return true;
                                                        });
      if (!root.is_object() || !root.contains("type") || !root["type"].is_string()) {
        error = "not an asset file";
        return false;
      }
      summary.type = root["type"].get<std::string>();
      if (root.contains("name") && root["name"].is_string()) summary.name = root["name"].get<std::string>();
      if (root.contains("id") && root["id"].is_string())
        summary.id = AssetIdFromString(root["id"].get<std::string>()).value_or(kNoAssetId);
      if (root.contains("fields") && root["fields"].is_object())
        for (const auto& [key, value] : root["fields"].items()) summary.fields.push_back(DescribeJson(key, value));
      return true;
    }
    CborReader reader(bytes, context);
    if (reader.Peek() == CborItem::Tag) reader.ReadTag();
    const size_t count = reader.ReadMapHead();
    for (size_t i = 0; i < count; ++i) {
      const std::string key(reader.ReadText());
      if (key == "type") summary.type = std::string(reader.ReadText());
      else if (key == "name") summary.name = std::string(reader.ReadText());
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

bool SummarizeAssetBytes(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error) {
  const EAssetFormat format = cbor ? EAssetFormat::Cbor : EAssetFormat::Json;
  std::unique_ptr<Asset> asset = ReadAssetBytes(bytes, format, error);
  if (asset) {
    summary = SummarizeAsset(*asset);
    return true;
  }
  // Only an unknown type falls back to the stored structure; every other error stands.
  if (error.rfind("unknown asset type '", 0) != 0) return false;
  std::string fallbackError;
  if (SummarizeUnregistered(bytes, cbor, summary, fallbackError)) {
    error.clear();
    return true;
  }
  error = fallbackError;
  return false;
}

}  // namespace engine
