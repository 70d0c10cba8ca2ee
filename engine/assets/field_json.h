/*
 * Converts records to and from a JSON DOM by having a record's Fields method hand its fields to a
 * visitor. Writing goes from WriteJsonFields through JsonFieldWriter to ToJson, reading from
 * ReadJsonFields through JsonFieldReader to FromJson; both pick a branch by type at compile time
 * and recurse into containers, nested records and pointers. The shared FieldContext carries the
 * path for error text and, when reading, also the depth and the budget. A failed check ends in
 * context.Fail, which throws, so the code after it can rely on the condition.
 */
#pragma once
// JSON reading and writing of declared fields (nlohmann-json DOM). See fields.h for the format and
// the rule on missing fields.

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_registry.h"
#include "engine/assets/field_context.h"
#include "engine/assets/field_traits.h"

namespace engine::detail {

// Declared ahead because these templates call each other, and argument-dependent lookup alone
// would not find them: FieldContext lives in engine, not in engine::detail.
template <class T> nlohmann::json ToJson(const T& value, FieldContext& context);
template <class T> void FromJson(const nlohmann::json& json, T& value, FieldContext& context);

template <class T> void WriteJsonFields(const T& record, nlohmann::json& out, FieldContext& context);
template <class T> void ReadJsonFields(const nlohmann::json& in, T& record, FieldContext& context);

struct JsonFieldWriter {
  nlohmann::json& out;
  FieldContext& context;
  template <class T> void operator()(const char* name, T& value) {
    FieldNameScope scope(context, name);
    out[name] = ToJson(value, context);
  }
};

struct JsonFieldReader {
  const nlohmann::json& in;
  FieldContext& context;
  // Lookup goes from the declared name to the JSON key, so keys that no field declares are
  // ignored.
  template <class T> void operator()(const char* name, T& value) {
    auto it = in.find(name);
    if (it == in.end()) return;  // missing: keep the constructor's value
    FieldNameScope scope(context, name);
    FromJson(*it, value, context);
  }
};

template <class T> void WriteJsonFields(const T& record, nlohmann::json& out, FieldContext& context) {
  // Starting from an empty object makes a record without fields come out as {}; ReadJsonFields
  // would reject the null of a default json.
  out = nlohmann::json::object();
  JsonFieldWriter writer{out, context};
  const_cast<T&>(record).Fields(writer);
}

template <class T> void ReadJsonFields(const nlohmann::json& in, T& record, FieldContext& context) {
  if (!in.is_object()) context.Fail(std::string("expected object, got ") + in.type_name());
  // Records and vectors each take a level. Starting from depth 0, a record holding a vector of its
  // own type uses levels 1 and 2, so the 33rd record down would need level 65 and fails.
  FieldDepthScope depth(context);
  JsonFieldReader reader{in, context};
  record.Fields(reader);
}

// JSON has no literals for NaN and the infinities, so they are written as strings that
// FloatFromJson turns back. Finite floats widen to double without loss.
template <class F> nlohmann::json FloatToJson(F value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return static_cast<double>(value);
}

template <class F> F FloatFromJson(const nlohmann::json& json, FieldContext& context) {
  if (json.is_number()) {
    const double d = json.get<double>();
    // Casting a finite double beyond the float range is undefined, so 1e39 has to fail first.
    // Infinities skip the test because they convert to float infinities.
    if constexpr (std::is_same_v<F, float>) {
      if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        context.Fail("value " + json.dump() + " out of range for float");
    }
    return static_cast<F>(d);
  }
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "nan") return std::numeric_limits<F>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<F>::infinity();
    if (text == "-inf") return -std::numeric_limits<F>::infinity();
  }
  context.Fail(std::string("expected number, got ") + json.type_name());
}

template <class I> I IntegerFromJson(const nlohmann::json& json, FieldContext& context) {
  // A number written with a fraction or exponent is stored as floating point, so 3.0 is refused
  // here and not rounded.
  if (!json.is_number_integer()) {
    context.Fail(std::string("expected integer, got ") +
                 (json.is_number() ? "number " + json.dump() : json.type_name()));
  }
  // The parser stores integers without a minus sign as unsigned. Comparing in uint64_t before the
  // cast keeps large values from wrapping: 200 for int8_t exceeds 127 and fails.
  if (json.is_number_unsigned()) {
    const uint64_t u = json.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<I>::max()))
      context.Fail("value " + json.dump() + " out of range for " + IntegerKindName<I>());
    return static_cast<I>(u);
  }
  const int64_t s = json.get<int64_t>();
  // Parsed negative numbers arrive here: -1 fails for an unsigned target, and -129 fails for
  // int8_t, whose minimum is -128.
  if constexpr (std::is_unsigned_v<I>) {
    if (s < 0) context.Fail("value " + json.dump() + " out of range for " + IntegerKindName<I>());
  } else {
    if (s < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        s > static_cast<int64_t>(std::numeric_limits<I>::max()))
      context.Fail("value " + json.dump() + " out of range for " + IntegerKindName<I>());
  }
  return static_cast<I>(s);
}

// The registered name is stored beside the fields because the static type only says Base;
// PolymorphicFromJson needs that name to create the right record. A null pointer becomes JSON null
// and reads back as null.
template <class P> nlohmann::json PolymorphicToJson(const P& pointer, FieldContext& context) {
  using Base = typename P::element_type;
  if (!pointer) return nullptr;
  const auto* info = RecordRegistry<Base>::FindFor(*pointer);
  if (!info) context.Fail(std::string("record type '") + typeid(*pointer).name() + "' is not registered");
  nlohmann::json element = nlohmann::json::object();
  element["type"] = info->name;
  info->writeJson(*pointer, element["fields"]);
  return element;
}

template <class Base> std::unique_ptr<Base> PolymorphicFromJson(const nlohmann::json& json, FieldContext& context) {
  if (json.is_null()) return nullptr;
  if (!json.is_object()) context.Fail(std::string("expected object or null, got ") + json.type_name());
  auto type = json.find("type");
  if (type == json.end()) context.Fail("element has no type");
  if (!type->is_string()) context.Fail(std::string("element type: expected string, got ") + type->type_name());
  const auto& name = type->get_ref<const std::string&>();
  const auto* info = RecordRegistry<Base>::FindByName(name);
  if (!info) context.Fail("unknown record type '" + name + "'");
  // Charged before create, so a spent budget stops the allocation. Only the size of Base is known
  // here, so the charge is twice that and not the concrete size.
  context.Charge(sizeof(Base) * 2);
  std::unique_ptr<Base> record = info->create();
  auto fields = json.find("fields");
  // Passing the same context keeps path, depth and budget running through the nested record.
  // Without "fields" the record stays as create made it.
  if (fields != json.end()) info->readJson(*record, *fields, context);
  return record;
}

template <class T> nlohmann::json ToJson(const T& value, FieldContext& context) {
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>)
    return value;
  else if constexpr (std::is_floating_point_v<T>)
    return FloatToJson(value);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<std::underlying_type_t<T>>(value);
  else if constexpr (std::is_same_v<T, std::string>)
    return value;
  else if constexpr (GlmTraits<T>::value) {
    nlohmann::json array = nlohmann::json::array();
    for (size_t i = 0; i < GlmTraits<T>::kComponents; ++i) array.push_back(ToJson(GlmTraits<T>::At(value, i), context));
    return array;
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) {
    nlohmann::json array = nlohmann::json::array();
    array.get_ref<nlohmann::json::array_t&>().reserve(value.size());
    size_t index = 0;
    for (const auto& element : value) {
      FieldIndexScope scope(context, index++);
      if constexpr (std::is_same_v<typename T::value_type, bool>)
        array.push_back(static_cast<bool>(element));
      else
        array.push_back(ToJson(element, context));
    }
    return array;
  } else if constexpr (AssetRefTraits<T>::value) {
    if (value.GetId() == kNoAssetId) return nullptr;
    return AssetIdToString(value.GetId());
  } else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    return PolymorphicToJson(value, context);
  } else if constexpr (HasFields<T>) {
    nlohmann::json object;
    WriteJsonFields(value, object, context);
    return object;
  } else {
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

template <class T> void FromJson(const nlohmann::json& json, T& value, FieldContext& context) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) context.Fail(std::string("expected boolean, got ") + json.type_name());
    value = json.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    value = IntegerFromJson<T>(json, context);
  } else if constexpr (std::is_floating_point_v<T>) {
    value = FloatFromJson<T>(json, context);
  } else if constexpr (std::is_enum_v<T>) {
    value = static_cast<T>(IntegerFromJson<std::underlying_type_t<T>>(json, context));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) context.Fail(std::string("expected string, got ") + json.type_name());
    value = json.get_ref<const std::string&>();
  } else if constexpr (GlmTraits<T>::value) {
    constexpr size_t n = GlmTraits<T>::kComponents;
    if (!json.is_array() || json.size() != n)
      context.Fail("expected array of " + std::to_string(n) + " numbers, got " +
                   (json.is_array() ? "array of " + std::to_string(json.size()) : std::string(json.type_name())));
    for (size_t i = 0; i < n; ++i) {
      FieldIndexScope scope(context, i);
      FromJson(json[i], GlmTraits<T>::At(value, i), context);
    }
  } else if constexpr (VectorTraits<T>::value) {
    using E = typename VectorTraits<T>::Element;
    if (!json.is_array()) context.Fail(std::string("expected array, got ") + json.type_name());
    FieldDepthScope depth(context);
    // Charged before resize, so the budget is tested before the memory is taken: 1000 elements of
    // 16 bytes cost 16000.
    context.Charge(json.size() * sizeof(E));
    T result;
    result.resize(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      FieldIndexScope scope(context, i);
      // The elements of a vector<bool> are packed bits that a bool& cannot bind to, so each one
      // goes through a local.
      if constexpr (std::is_same_v<E, bool>) {
        bool element = false;
        FromJson(json[i], element, context);
        result[i] = element;
      } else {
        FromJson(json[i], result[i], context);
      }
    }
    // Filling a local vector first leaves value untouched when an element fails.
    value = std::move(result);
  } else if constexpr (StdArrayTraits<T>::value) {
    constexpr size_t n = StdArrayTraits<T>::kSize;
    if (!json.is_array()) context.Fail(std::string("expected array, got ") + json.type_name());
    if (json.size() != n)
      context.Fail("expected " + std::to_string(n) + " elements, got " + std::to_string(json.size()));
    // The size is fixed, so the array itself needs no charge and its elements are read in place;
    // if one fails, those before it are already overwritten.
    FieldDepthScope depth(context);
    for (size_t i = 0; i < n; ++i) {
      FieldIndexScope scope(context, i);
      FromJson(json[i], value[i], context);
    }
  } else if constexpr (AssetRefTraits<T>::value) {
    // Mirrors the null that ToJson writes for a reference without an id. A string yields only the
    // id here; ResolveValue binds the reference.
    if (json.is_null()) {
      value.SetId(kNoAssetId);
      return;
    }
    if (!json.is_string()) context.Fail(std::string("expected asset id or null, got ") + json.type_name());
    const auto id = AssetIdFromString(json.get_ref<const std::string&>());
    if (!id) context.Fail("invalid asset id '" + json.get<std::string>() + "'");
    value.SetId(*id);
  } else if constexpr (UniquePtrTraits<T>::value) {
    FieldDepthScope depth(context);
    value = PolymorphicFromJson<typename UniquePtrTraits<T>::Element>(json, context);
  } else if constexpr (SharedPtrTraits<T>::value) {
    FieldDepthScope depth(context);
    value = PolymorphicFromJson<typename SharedPtrTraits<T>::Element>(json, context);
  } else if constexpr (HasFields<T>) {
    ReadJsonFields(json, value, context);
  } else {
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

}  // namespace engine::detail
