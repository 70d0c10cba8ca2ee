/*
 * Supplies the default name tables, the lookups from id to name and from name to flag, and the
 * summary text of the two naming assets. The lookups are free functions over a plain list, so the
 * pre-process asset uses them on its own lists as well as on a module's.
 */
#include "authoring/modules/naming_modules.h"

#include <algorithm>

#include "engine/assets/asset_summary.h"

namespace ZuvEditor {

namespace {

std::vector<std::string> Numbered(const std::string& a_prefix, int a_count) {
  std::vector<std::string> names;
  // Room for a full table whatever a_count is, so DefaultTagNames can append its two special names
  // to 30 without regrowing.
  names.reserve(kTagNameCount + 1);
  for (int i = 1; i <= a_count; ++i) names.push_back(a_prefix + std::to_string(i));
  return names;
}

std::string NamesText(const std::vector<std::string>& a_names) {
  if (a_names.empty()) return "none";
  std::string text = std::to_string(a_names.size()) + " (";
  for (size_t i = 0; i < a_names.size(); ++i) {
    // Up to four names are written in full. The default tag names shorten to "32 ('Tag 1', 'Tag
    // 2', 'Tag 3', ... 'Reserved')".
    if (i == 3 && a_names.size() > 4) {
      text += ", ... '" + a_names.back() + "'";
      break;
    }
    text += (i ? ", '" : "'") + a_names[i] + "'";
  }
  return text + ")";
}

}  // namespace

std::vector<std::string> DefaultTagNames() {
  std::vector<std::string> names = Numbered("Tag ", 30);
  names.emplace_back("DoNotUse");
  names.emplace_back("Reserved");
  return names;
}

std::vector<std::string> DefaultFavourTagNames() { return Numbered("Favour Tag ", 32); }

std::vector<std::string> DefaultUserTagNames() { return Numbered("User Tag ", 32); }

std::string ClampedName(const std::vector<std::string>& a_names, int a_id) {
  // Must come before the clamp: an empty list would make last -1, and std::clamp is undefined when
  // the upper bound is below the lower.
  if (a_names.empty()) return {};
  const int last = static_cast<int>(a_names.size()) - 1;
  return a_names[static_cast<size_t>(std::clamp(a_id, 0, last))];
}

Zuv::EUserTags UserTagIdOf(const std::vector<std::string>& a_names, const std::string& a_name) {
  // Keeps the shift below 32, the width of the flag word; a larger shift would be undefined. A
  // match at index 5 gives 1 << 5 = 32.
  const size_t count = std::min(a_names.size(), kTagNameCount);
  for (size_t i = 0; i < count; ++i)
    if (a_names[i] == a_name) return static_cast<Zuv::EUserTags>(std::uint32_t{1} << i);
  return Zuv::EUserTags::None;
}

void TagNamingModule::EnsureNameTables() {
  if (m_tagNames.size() != kTagNameCount) m_tagNames = DefaultTagNames();
  if (m_favourTagNames.size() != kTagNameCount) m_favourTagNames = DefaultFavourTagNames();
  if (m_userTagNames.size() != kTagNameCount) m_userTagNames = DefaultUserTagNames();
}

void TagNamingModule::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("tag names", NamesText(m_tagNames));
  summary.AddDetail("favour tag names", NamesText(m_favourTagNames));
  summary.AddDetail("user tag names", NamesText(m_userTagNames));
}

void EventNamingModule::InspectDetails(engine::AssetSummary& summary) const {
  std::string text;
  for (size_t i = 0; i < m_eventNames.size(); ++i)
    text += (i ? ", " : "") + std::to_string(i) + " '" + m_eventNames[i] + "'";
  summary.AddDetail("events", text.empty() ? "none" : text);
}

}  // namespace ZuvEditor
