/*
 * Turns one C++ type into a table of plain function pointers, each of which casts a base reference
 * back to the concrete type and runs a field visitor on it. The casts are unchecked, so an entry
 * may be used only on an object whose dynamic type equals its `type`. JSON readers get their
 * context from the caller and CBOR readers carry it in the reader, while writers share one context
 * per thread.
 */
#pragma once
// Registration of asset and record types: instantiates the field visitors of a type behind the
// type-erased tables of asset_registry.h. Include this in the ONE .cpp that holds a type's
// ENGINE_REGISTER_ASSET / ENGINE_REGISTER_RECORD lines (see fields.h); it is heavy (nlohmann-json).

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/assets/asset.h"
#include "engine/assets/asset_registry.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/field_cbor.h"
#include "engine/assets/field_copy.h"
#include "engine/assets/field_json.h"
#include "engine/assets/field_summary.h"
#include "engine/assets/fields.h"

namespace engine {

namespace detail {
// Writers have no file, but keep a path for their own errors (unregistered polymorphic elements).
inline FieldContext& WriterContext() {
  // One object per thread, built on first use. A polymorphic element's writer, reached through a
  // table entry that takes no context, thus gets the same one as the writer around it.
  static thread_local FieldContext context(0);
  return context;
}
}  // namespace detail

// Idempotent; returns true (for the static registrar).
template <class T> bool RegisterAssetType() {
  static_assert(std::is_base_of_v<Asset, T>, "asset types derive from engine::Asset");
  static_assert(HasFields<T>, "asset types declare template <class V> void Fields(V&)");
  static_assert(std::is_default_constructible_v<T>, "asset types are default-constructible");
  AssetTypeInfo info;
  info.name = T::kTypeName;
  info.type = typeid(T);
  // Without captures these lambdas convert to plain function pointers; T lives in the instantiated
  // code, not in data.
  info.create = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
  info.writeJson = [](const Asset& asset, nlohmann::json& fields) {
    detail::WriteJsonFields(static_cast<const T&>(asset), fields, detail::WriterContext());
  };
  info.readJson = [](Asset& asset, const nlohmann::json& fields, FieldContext& context) {
    detail::ReadJsonFields(fields, static_cast<T&>(asset), context);
  };
  info.writeCbor = [](const Asset& asset, CborWriter& writer) {
    detail::WriteCborFields(writer, static_cast<const T&>(asset), detail::WriterContext());
  };
  info.readCbor = [](Asset& asset, CborReader& reader) { detail::ReadCborFields(reader, static_cast<T&>(asset)); };
  info.copy = [](const Asset& from, Asset& to) {
    detail::CopyFields(static_cast<const T&>(from), static_cast<T&>(to), detail::WriterContext());
  };
  info.resolve = [](Asset& asset, const AssetStore& store) {
    return detail::ResolveValue(static_cast<T&>(asset), store);
  };
  info.summarize = [](const Asset& asset, AssetSummary& summary) {
    const T& typed = static_cast<const T&>(asset);
    detail::FieldSummarizer summarizer{summary};
    // Fields is a non-const member because readers fill the object through the same declaration,
    // so the const is cast away here; the summarizer must therefore only read.
    const_cast<T&>(typed).Fields(summarizer);
    // Runs after the field visitor, so a type's own details can build on summary.fields.
    if constexpr (requires(const T& t, AssetSummary& s) { t.InspectDetails(s); }) typed.InspectDetails(summary);
  };
  // Only a Validate callable on a const T with a std::string* and a result convertible to bool is
  // picked up. With another signature `validate` stays null, without a compile error, and
  // SummarizeAsset skips the check.
  if constexpr (requires(const T& t, std::string* e) {
                  { t.Validate(e) } -> std::convertible_to<bool>;
                }) {
    info.validate = [](const Asset& asset, std::string& error) {
      return static_cast<const T&>(asset).Validate(&error);
    };
  }
  // The result is ignored: a second registration under the same name is refused and the first
  // entry stays.
  AddAssetType(info);
  return true;
}

// Idempotent per (Derived, Base); returns true (for the static registrar).
template <class Derived, class Base> bool RegisterRecordType(const char* name) {
  static_assert(std::is_base_of_v<Base, Derived>, "a record type derives from its list's base");
  // Elements are created and destroyed through unique_ptr<Base>, and a virtual function is also
  // what makes typeid in RecordRegistry::FindFor give the concrete type.
  static_assert(std::has_virtual_destructor_v<Base>, "a polymorphic record base needs a virtual destructor");
  static_assert(HasFields<Derived>, "record types declare template <class V> void Fields(V&)");
  RecordTypeInfo<Base> info;
  // Only the pointer is kept, so the string must outlive the registry; a literal does.
  info.name = name;
  info.type = typeid(Derived);
  info.create = []() -> std::unique_ptr<Base> { return std::make_unique<Derived>(); };
  info.writeJson = [](const Base& record, nlohmann::json& fields) {
    detail::WriteJsonFields(static_cast<const Derived&>(record), fields, detail::WriterContext());
  };
  info.readJson = [](Base& record, const nlohmann::json& fields, FieldContext& context) {
    detail::ReadJsonFields(fields, static_cast<Derived&>(record), context);
  };
  info.writeCbor = [](const Base& record, CborWriter& writer) {
    detail::WriteCborFields(writer, static_cast<const Derived&>(record), detail::WriterContext());
  };
  info.readCbor = [](Base& record, CborReader& reader) {
    detail::ReadCborFields(reader, static_cast<Derived&>(record));
  };
  info.copy = [](const Base& from, Base& to) {
    detail::CopyFields(static_cast<const Derived&>(from), static_cast<Derived&>(to), detail::WriterContext());
  };
  info.resolve = [](Base& record, const AssetStore& store) {
    return detail::ResolveValue(static_cast<Derived&>(record), store);
  };
  // Each Base has its own table, and Add refuses a name or a C++ type already in it, so a Derived
  // has one stored name per base.
  RecordRegistry<Base>::Add(info);
  return true;
}

}  // namespace engine
