#pragma once
// The generic inspect summary of declared fields (top level only).

#include <sstream>
#include <string>

#include "engine/assets/asset_registry.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/field_traits.h"

namespace engine::detail {

template <class F>
std::string FloatText(F value) {
  std::ostringstream out;
  out.precision(std::is_same_v<F, float> ? 9 : 17);
  out << value;
  return out.str();
}

template <class T>
FieldSummary SummarizeField(const char* name, const T& value) {
  FieldSummary field;
  field.name = name;
  field.kind = KindName<T>();
  if constexpr (std::is_same_v<T, bool>) field.value = value ? "true" : "false";
  else if constexpr (std::is_floating_point_v<T>) field.value = FloatText(value);
  else if constexpr (std::is_integral_v<T>) field.value = std::to_string(value);
  else if constexpr (std::is_enum_v<T>) field.value = std::to_string(static_cast<std::underlying_type_t<T>>(value));
  else if constexpr (std::is_same_v<T, std::string>) field.value = value;
  else if constexpr (GlmTraits<T>::value) {
    std::string text = "(";
    for (size_t i = 0; i < GlmTraits<T>::kComponents; ++i) {
      if (i) text += ", ";
      const auto component = GlmTraits<T>::At(value, i);
      if constexpr (std::is_floating_point_v<std::decay_t<decltype(component)>>) text += FloatText(component);
      else text += std::to_string(component);
    }
    field.value = text + ")";
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) field.size = static_cast<int64_t>(value.size());
  else if constexpr (AssetRefTraits<T>::value) field.value = value.GetId() ? AssetIdToString(value.GetId()) : "null";
  else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    if (!value) {
      field.value = "null";
    } else {
      const auto* info = RecordRegistry<typename T::element_type>::FindFor(*value);
      field.value = info ? info->name : "unregistered type";
    }
  }
  return field;
}

struct FieldSummarizer {
  AssetSummary& summary;
  template <class T>
  void operator()(const char* name, T& value) {
    summary.fields.push_back(SummarizeField(name, value));
  }
};

}  // namespace engine::detail
