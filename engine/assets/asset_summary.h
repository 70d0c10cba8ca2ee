#pragma once
// The inspect summary of an asset (used by `zuv inspect FILE [--json]`): type, name, id and one line
// per top-level field (name, kind, size for containers, value for scalars), plus details a type adds
// itself. A type adds details by declaring
//     void InspectDetails(engine::AssetSummary& summary) const;
// which the registration finds and calls after the generic fields are filled.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/asset.h"

namespace engine {

struct FieldSummary {
  std::string name;
  std::string kind;   // "float", "int32", "string", "vec3", "list<record>", "ref", "object", ...
  int64_t size = -1;  // element count for containers and strings' length is not given; -1 otherwise
  std::string value;  // scalars, ids of references; empty for containers and records
};

struct AssetSummary {
  std::string type;
  std::string name;
  AssetId id = kNoAssetId;
  // False when this program does not know the type: the fields were then described from the file's
  // own structure.
  bool typeRegistered = true;
  std::vector<FieldSummary> fields;
  std::vector<std::pair<std::string, std::string>> details;  // (key, value), in order

  void AddDetail(std::string key, std::string value) { details.emplace_back(std::move(key), std::move(value)); }
};

AssetSummary SummarizeAsset(const Asset& asset);
std::string SummaryToText(const AssetSummary& summary);
// {"type", "name", "id", "registered", "fields": [{"name", "kind", "size"?, "value"?}], "details": {}}
nlohmann::json SummaryToJson(const AssetSummary& summary);

// Summarises an asset file's bytes. Registered types are read fully (so a broken file is reported
// as it would be on load); unregistered types are described from the stored structure. False with
// `error` set ("field m_x: expected number, got string") when the bytes are not a valid asset.
bool SummarizeAssetBytes(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error);

}  // namespace engine
