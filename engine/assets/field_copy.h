#pragma once
// Deep copy and reference binding through the field declarations. A record is copied field by field
// (its undeclared, run-time members keep the destination's values); polymorphic elements are
// recreated with their concrete registered type; references copy their id and binding.

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_registry.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/field_context.h"
#include "engine/assets/field_traits.h"

namespace engine::detail {

template <class T> void CopyValue(const T& from, T& to, FieldContext& context);

// Collects the addresses of a record's fields in declaration order.
struct FieldAddressCollector {
  std::vector<void*>& addresses;
  template <class T> void operator()(const char*, T& value) { addresses.push_back(&value); }
};

// Walks the source record; the i-th field of the destination has the same type by construction.
struct FieldCopier {
  const std::vector<void*>& addresses;
  FieldContext& context;
  size_t next = 0;
  template <class T> void operator()(const char* name, T& value) {
    FieldNameScope scope(context, name);
    CopyValue(value, *static_cast<T*>(addresses[next++]), context);
  }
};

template <class T> void CopyFields(const T& from, T& to, FieldContext& context) {
  std::vector<void*> addresses;
  FieldAddressCollector collector{addresses};
  to.Fields(collector);
  FieldCopier copier{addresses, context};
  const_cast<T&>(from).Fields(copier);
}

template <class P> P ClonePolymorphic(const P& from, FieldContext& context) {
  using Base = typename P::element_type;
  if (!from) return nullptr;
  const auto* info = RecordRegistry<Base>::FindFor(*from);
  if (!info) context.Fail(std::string("record type '") + typeid(*from).name() + "' is not registered");
  std::unique_ptr<Base> copy = info->create();
  info->copy(*from, *copy);
  return P(std::move(copy));
}

template <class T> void CopyValue(const T& from, T& to, FieldContext& context) {
  if constexpr (IsLeaf<T>() || AssetRefTraits<T>::value) {
    to = from;
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) {
    if constexpr (VectorTraits<T>::value) {
      to.clear();
      to.resize(from.size());
    }
    for (size_t i = 0; i < from.size(); ++i) {
      FieldIndexScope scope(context, i);
      CopyValue(from[i], to[i], context);
    }
  } else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    to = ClonePolymorphic(from, context);
  } else if constexpr (HasFields<T>) {
    CopyFields(from, to, context);
  } else {
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

// Reference binding through the store; returns the number of references left dangling.
template <class T> int ResolveValue(T& value, const AssetStore& store);

struct FieldResolver {
  const AssetStore& store;
  int dangling = 0;
  template <class T> void operator()(const char*, T& value) { dangling += ResolveValue(value, store); }
};

template <class T> int ResolveValue(T& value, const AssetStore& store) {
  if constexpr (IsLeaf<T>()) {
    return 0;
  } else if constexpr (AssetRefTraits<T>::value) {
    if (value.GetId() == kNoAssetId) return 0;
    value.Bind(store.Find(value.GetId()));
    return value.Get() ? 0 : 1;
  } else if constexpr (VectorTraits<T>::value || StdArrayTraits<T>::value) {
    int dangling = 0;
    for (auto& element : value) dangling += ResolveValue(element, store);
    return dangling;
  } else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value) {
    using Base = typename T::element_type;
    if (!value) return 0;
    const auto* info = RecordRegistry<Base>::FindFor(*value);
    return info ? info->resolve(*value, store) : 0;
  } else if constexpr (HasFields<T>) {
    FieldResolver resolver{store};
    value.Fields(resolver);
    return resolver.dangling;
  } else {
    static_assert(kUnsupportedField<T>, "unsupported field type");
  }
}

}  // namespace engine::detail
