#pragma once
// The settings assets that name tags and events, and the default name tables.
//
// TagNamingModule: the names of the 32 require-tag, favour-tag and user-tag bits (name n-1 belongs to
// bit n-1). Loading or enabling it resets every list that does not hold exactly 32 names to its
// defaults; a list of exactly 32 names is kept whatever the names.
// EventNamingModule: the event names; an event's id is the index of its name.

#include <string>
#include <vector>

#include "database/records/tags.h"
#include "engine/assets/asset.h"
#include "engine/assets/fields.h"

namespace engine {
struct AssetSummary;
}

namespace ZuvEditor {

inline constexpr size_t kTagNameCount = 32;

// "Tag 1" .. "Tag 30", "DoNotUse", "Reserved" (bits 30 and 31).
std::vector<std::string> DefaultTagNames();
// "Favour Tag 1" .. "Favour Tag 32".
std::vector<std::string> DefaultFavourTagNames();
// "User Tag 1" .. "User Tag 32".
std::vector<std::string> DefaultUserTagNames();

// The name at a_id clamped into the list; "" for an empty list.
std::string ClampedName(const std::vector<std::string>& a_names, int a_id);
// The user-tag flag 1 << i of the first name equal to a_name. Only the first 32 names name a bit
// (a 32-bit flag word has no more): a match at index 32 or later, or none, gives no flag.
Zuv::EUserTags UserTagIdOf(const std::vector<std::string>& a_names, const std::string& a_name);

class TagNamingModule : public engine::Asset {
  ENGINE_ASSET_TYPE(TagNamingModule, "TagNamingModule")

  explicit TagNamingModule(std::string name = {}) : engine::Asset(std::move(name)) {}

  const std::vector<std::string>& TagNames() const { return m_tagNames; }
  const std::vector<std::string>& FavourTagNames() const { return m_favourTagNames; }
  const std::vector<std::string>& UserTagNames() const { return m_userTagNames; }

  // Resets each list that does not hold exactly 32 names.
  void EnsureNameTables();
  void OnEnable() override { EnsureNameTables(); }

  template <class V> void Fields(V& v) {
    v("m_tagNames", m_tagNames);
    v("m_favourTagNames", m_favourTagNames);
    v("m_userTagNames", m_userTagNames);
  }
  void InspectDetails(engine::AssetSummary& summary) const;

  std::vector<std::string> m_tagNames;
  std::vector<std::string> m_favourTagNames;
  std::vector<std::string> m_userTagNames;
};

class EventNamingModule : public engine::Asset {
  ENGINE_ASSET_TYPE(EventNamingModule, "EventNamingModule")

  explicit EventNamingModule(std::string name = {}) : engine::Asset(std::move(name)) {}

  const std::vector<std::string>& EventNames() const { return m_eventNames; }

  template <class V> void Fields(V& v) { v("m_eventNames", m_eventNames); }
  void InspectDetails(engine::AssetSummary& summary) const;

  std::vector<std::string> m_eventNames;
};

}  // namespace ZuvEditor
