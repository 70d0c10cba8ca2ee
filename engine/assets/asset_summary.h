#pragma once
// The inspect summary of an asset (used by `zuv inspect FILE [--json]`): type, name, id and one line
// per top-level field (name, kind, size for containers, value for scalars), plus details a type adds
// itself and the invariants it breaks. A type adds details by declaring
//     void InspectDetails(engine::AssetSummary& summary) const;
// and states its invariants by declaring
//     bool Validate(std::string* error) const;   // false with the first fault in *error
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

// A typed value of the summary, as the JSON form shows it: a number, a boolean, a string, null, an
// array or an object. The text form writes it for people (ToText).
struct SummaryValue {
  enum class EKind : uint8_t { None, Null, Bool, Integer, Unsigned, Number, Text, List, Object };
  EKind kind = EKind::None;  // None: no value (containers and records show a size instead)
  bool boolean = false;
  int64_t integer = 0;
  uint64_t unsignedInteger = 0;
  double number = 0.0;  // non-finite numbers are null in JSON
  std::string text;
  std::vector<SummaryValue> list;  // lists' elements; objects' member values
  std::vector<std::string> keys;   // objects' member names, parallel to `list`

  static SummaryValue MakeNull();
  static SummaryValue MakeBool(bool value);
  static SummaryValue MakeInteger(int64_t value);
  static SummaryValue MakeUnsigned(uint64_t value);
  static SummaryValue MakeNumber(double value);
  // The float's shortest decimal form (0.1f is 0.1, not 0.100000001).
  static SummaryValue MakeFloat(float value);
  static SummaryValue MakeText(std::string value);
  static SummaryValue MakeList(std::vector<SummaryValue> values);
  static SummaryValue MakeObject(std::vector<std::pair<std::string, SummaryValue>> values);

  bool HasValue() const { return kind != EKind::None; }
  // "7", "0.1", "true", "null", "(1.5, -2)" for lists, a string as it stands; empty without a value.
  std::string ToText() const;
};

struct FieldSummary {
  std::string name;
  std::string kind;    // "float", "int32", "string", "vec3", "list<record>", "ref", "object", ...
  int64_t size = -1;   // element count for containers (strings' length is not given); -1 otherwise
  SummaryValue value;  // scalars, vectors (as lists), ids of references; none for containers and records
};

// One type-specific detail. People read `key: text`; the JSON form has `jsonKey: value`, the key in
// snake case with its unit ("duration_s", "root_turn_deg"). Either side may be left out.
struct SummaryDetail {
  std::string key;  // empty: JSON only
  std::string text;
  std::string jsonKey;  // empty: text only
  SummaryValue value;
};

struct AssetSummary {
  std::string type;
  std::string name;
  AssetId id = kNoAssetId;
  // False when this program does not know the type: the fields were then described from the file's
  // own structure.
  bool typeRegistered = true;
  std::vector<FieldSummary> fields;
  std::vector<SummaryDetail> details;  // in order
  // Broken invariants of a registered type (a clip with frame rate 0, a parent after its child):
  // the file reads, but the asset is invalid. Empty for a valid asset.
  std::vector<std::string> errors;

  // Both forms; the JSON form gets the text as a string under the key in snake case.
  void AddDetail(std::string key, std::string text);
  void AddDetail(std::string key, std::string text, std::string jsonKey, SummaryValue value);
  void AddText(std::string key, std::string text);
  void AddValue(std::string jsonKey, SummaryValue value);
  // The text of the first detail with this key for people; empty when there is none.
  std::string DetailText(std::string_view key) const;
  // The typed value of the first detail with this JSON key; none when there is none.
  const SummaryValue* DetailValue(std::string_view jsonKey) const;
};

AssetSummary SummarizeAsset(const Asset& asset);
std::string SummaryToText(const AssetSummary& summary);
// {"type", "name", "id", "registered", "fields": [{"name", "kind", "size"?, "value"?}], "details": {},
//  "errors": []}; values typed (see SummaryValue).
nlohmann::json SummaryToJson(const AssetSummary& summary);
nlohmann::json SummaryValueToJson(const SummaryValue& value);

// Summarises an asset file's bytes. Registered types are read fully (so a broken file is reported
// as it would be on load); unregistered types are described from the stored structure. False with
// `error` set ("field m_x: expected number, got string") when the bytes are not a valid asset.
bool SummarizeAssetBytes(std::span<const uint8_t> bytes, bool cbor, AssetSummary& summary, std::string& error);

}  // namespace engine
