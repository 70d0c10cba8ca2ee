#pragma once
// Field declarations: every asset type and every record struct it stores declares its serialised
// fields ONCE, in a member template `Fields(V& v)`. JSON read/write, CBOR read/write, cloning,
// reference binding and the inspect summary are all generated from that declaration.
//
// Example (header):
//
//   #include "engine/assets/fields.h"
//
//   struct PoseRecord {                          // a plain record: no base class, no registration
//     float m_time = 0.f;                        // seconds
//     int32_t m_clipId = -1;
//     std::vector<glm::vec3> m_jointPositions;   // metres, model space
//     template <class V> void Fields(V& v) {
//       v("m_time", m_time);
//       v("m_clipId", m_clipId);
//       v("m_jointPositions", m_jointPositions);
//     }
//   };
//
//   struct TagTrackBase {                         // base of a polymorphic list: needs a virtual dtor
//     virtual ~TagTrackBase() = default;
//     std::string m_name;
//     std::vector<glm::vec2> m_ranges;            // (start, end) seconds
//     template <class V> void Fields(V& v) { v("m_name", m_name); v("m_ranges", m_ranges); }
//   };
//   struct FloatTagTrack : TagTrackBase {
//     std::vector<float> m_values;
//     template <class V> void Fields(V& v) { TagTrackBase::Fields(v); v("m_values", m_values); }
//   };
//
//   class PoseSet : public engine::Asset {
//     ENGINE_ASSET_TYPE(PoseSet, "PoseSet")      // first in the class body; leaves access public
//     float m_poseInterval = 0.1f;
//     std::vector<PoseRecord> m_poses;
//     std::vector<std::unique_ptr<TagTrackBase>> m_tracks;  // elements keep their concrete type
//     engine::AssetRef<OtherAsset> m_source;      // stable id; Get() null when missing
//     template <class V> void Fields(V& v) {
//       v("m_poseInterval", m_poseInterval);
//       v("m_poses", m_poses);
//       v("m_tracks", m_tracks);
//       v("m_source", m_source);
//     }
//   };
//
// Registration (in ONE .cpp, which must include "engine/assets/asset_registration.h"):
//
//   ENGINE_REGISTER_ASSET(PoseSet);                               // namespaced: ENGINE_REGISTER_ASSET(Zuv::PoseSet)
//   ENGINE_REGISTER_RECORD(TagTrackBase, TagTrackBase, "TagTrackBase");   // (Derived, Base, stored name)
//   ENGINE_REGISTER_RECORD(FloatTagTrack, TagTrackBase, "FloatTagTrack");
//
// ENGINE_REGISTER_ASSET also defines GetTypeName(), so the registration is linked into every program
// that constructs the type. A program that only LOADS a type by name (a tool) and never constructs
// it must make sure the registering .cpp is linked, e.g. by calling a function defined in it, or by
// calling engine::RegisterAssetType<T>() itself (idempotent). Put ENGINE_REGISTER_RECORD in the .cpp
// of the asset that owns the list, so that it is linked whenever the asset is. Every concrete
// element type of a polymorphic list must be registered (writing an unregistered one fails, and the
// save reports it).
//
// Optional fields (the rule for reading, both formats): a field missing from the file keeps the
// value the constructor gave it, so assets can gain fields; a field in the file that the type no
// longer declares is ignored; a field that is present with the wrong kind or an out-of-range value
// is an error and the whole load fails.
//
// Supported field types: bool; int8..int64, uint8..uint64; float, double (NaN and infinities are
// kept: JSON writes them as "nan", "inf", "-inf"); enums (stored as their underlying integer);
// std::string; glm vec2/3/4 (float, int, uint), quat (stored x, y, z, w), mat2/3/4 (column by column);
// std::vector and std::array of any supported type (vectors of vectors too); records with Fields;
// engine::AssetRef<T>; std::unique_ptr<Base> / std::shared_ptr<Base> (alone or in vectors) to a
// registered record type, null allowed. Vectors of numbers and of float glm types are stored in
// CBOR as one typed array (a byte string), read with one copy.
//
// Files: JSON  {"type": "PoseSet", "name": "...", "id": "<16 hex>", "fields": {...}}
//        CBOR  the self-describe tag, then the same map ("id" an unsigned integer).
// A record is an object/map of its fields; a polymorphic element is {"type": .., "fields": {..}} in
// JSON and [type, {fields}] in CBOR; an AssetRef is the id (hex string / unsigned) or null.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"

namespace engine {

struct AssetSummary;  // engine/assets/asset_summary.h, for a type's optional InspectDetails

namespace detail {
// A visitor that accepts every field; used to detect types that declare Fields.
struct FieldProbe {
  template <class T> void operator()(const char*, T&) {}
};
}  // namespace detail

// A type with a `template <class V> void Fields(V&)` member.
template <class T>
concept HasFields = requires(T& t, detail::FieldProbe& probe) {
  t.Fields(probe);
};

}  // namespace engine

#define ENGINE_ASSET_TYPE(Type, NameLiteral)            \
 public:                                                \
  static constexpr const char* kTypeName = NameLiteral; \
  const char* GetTypeName() const override;

#define ENGINE_ASSET_CAT2(a, b) a##b
#define ENGINE_ASSET_CAT(a, b) ENGINE_ASSET_CAT2(a, b)

#define ENGINE_REGISTER_ASSET(Type)                                 \
  const char* Type::GetTypeName() const { return Type::kTypeName; } \
  static const bool ENGINE_ASSET_CAT(s_engineAssetRegistered_, __LINE__) = ::engine::RegisterAssetType<Type>()

#define ENGINE_REGISTER_RECORD(Derived, Base, NameLiteral)                  \
  static const bool ENGINE_ASSET_CAT(s_engineRecordRegistered_, __LINE__) = \
      ::engine::RegisterRecordType<Derived, Base>(NameLiteral)
