/*
 * Builds a flat list with one entry for each field that a record hands to the visitor. The
 * record's Fields method calls FieldSummarizer, which has SummarizeField fill in name, kind and a
 * value or size, with ScalarValue turning numbers into a SummaryValue. Nothing recurses: a nested
 * record gets only its name and kind.
 */
#pragma once
// The generic inspect summary of declared fields (top level only).

#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/asset_registry.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/field_traits.h"

namespace engine::detail {

// The order of the tests matters: bool and float would otherwise fall into the unsigned and double
// branches. An int8_t of -5 becomes the integer -5 and a uint8_t of 200 the unsigned 200, not
// characters.
template <class S> SummaryValue ScalarValue(S value) {
  if constexpr (std::is_same_v<S, bool>)
    return SummaryValue::MakeBool(value);
  else if constexpr (std::is_same_v<S, float>)
    return SummaryValue::MakeFloat(value);
  else if constexpr (std::is_floating_point_v<S>)
    return SummaryValue::MakeNumber(static_cast<double>(value));
  else if constexpr (std::is_signed_v<S>)
    return SummaryValue::MakeInteger(static_cast<int64_t>(value));
  else
    return SummaryValue::MakeUnsigned(static_cast<uint64_t>(value));
}

// Vectors and arrays report just their element count in size and leave value at its default.
template <class T> FieldSummary SummarizeField(const char* name, const T& value) {
  FieldSummary field;
  field.name = name;
  field.kind = KindName<T>();
  if constexpr (std::is_arithmetic_v<T>)
    field.value = ScalarValue(value);
  else if constexpr (std::is_enum_v<T>)
    field.value = ScalarValue(static_cast<std::underlying_type_t<T>>(value));
  else if constexpr (std::is_same_v<T, std::string>)
    field.value = SummaryValue::MakeText(value);
  else if constexpr (GlmTraits<T>::value) {
    std::vector<SummaryValue> components;
    for (size_t i = 0; i < GlmTraits<T>::kComponents; ++i)
      components.push_back(ScalarValue(GlmTraits<T>::At(value, i)));
    field.value = SummaryValue::MakeList(std::move(components));
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value)
    field.size = static_cast<int64_t>(value.size());
  else if constexpr (AssetRefTraits<T>::value)
    field.value = value.GetId() ? SummaryValue::MakeText(AssetIdToString(value.GetId())) : SummaryValue::MakeNull();
  else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    if (!value) {
      field.value = SummaryValue::MakeNull();
    } else {
      // An unregistered type becomes a text here, where PolymorphicToJson would fail, so the
      // summary can still be completed.
      const auto* info = RecordRegistry<typename T::element_type>::FindFor(*value);
      field.value = SummaryValue::MakeText(info ? info->name : "unregistered type");
    }
  }
  return field;
}

struct FieldSummarizer {
  AssetSummary& summary;
  template <class T> void operator()(const char* name, T& value) {
    summary.fields.push_back(SummarizeField(name, value));
  }
};

}  // namespace engine::detail
