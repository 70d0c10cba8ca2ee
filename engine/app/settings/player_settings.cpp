/*
 * Keeps integer settings in a map in memory and moves them to and from a JSON file. Setters change
 * the map and mark the store dirty; Save writes the whole map out, and Reload replaces it with
 * what is on disk and clears the mark. The static PlayerSettings calls all go through one shared
 * store, built on first use or by SetDirectory. Nothing here takes a lock, so callers on several
 * threads must serialise their own access.
 */
#include "engine/app/settings/player_settings.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.json";
constexpr int kFormatVersion = 1;

// Reads {"version": 1, "ints": {"key": integer, ...}}; false with a reason otherwise.
bool ParseSettings(const std::string& text, std::map<std::string, int, std::less<>>& out, std::string& reason) {
  // Exceptions are off for this parse, so bad text comes back as a discarded value instead of a
  // throw.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    reason = "not valid JSON";
    return false;
  }
  if (!doc.is_object() || !doc.contains("ints") || !doc["ints"].is_object()) {
    reason = "no \"ints\" object";
    return false;
  }
  for (const auto& [key, value] : doc["ints"].items()) {
    if (!value.is_number_integer()) {
      reason = "the value of \"" + key + "\" is not an integer";
      return false;
    }
    // Read wide first, so that 3000000000 is refused instead of wrapping when narrowed to int.
    const auto wide = value.get<long long>();
    if (wide < INT32_MIN || wide > INT32_MAX) {
      reason = "the value of \"" + key + "\" is out of range";
      return false;
    }
    out[key] = static_cast<int>(wide);
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) { Reload(); }

void SettingsStore::SetInt(std::string_view key, int value) {
  auto it = m_ints.find(key);
  // Storing the value already held does not mark the store dirty.
  if (it != m_ints.end() && it->second == value) return;
  m_ints.insert_or_assign(std::string(key), value);
  m_dirty = true;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = m_ints.find(key);
  return it == m_ints.end() ? defaultValue : it->second;
}

bool SettingsStore::HasKey(std::string_view key) const { return m_ints.find(key) != m_ints.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = m_ints.find(key);
  if (it == m_ints.end()) return;
  m_ints.erase(it);
  m_dirty = true;
}

void SettingsStore::DeleteAll() {
  if (m_ints.empty()) return;
  m_ints.clear();
  m_dirty = true;
}

void SettingsStore::Reload() {
  m_ints.clear();
  m_dirty = false;
  std::error_code error;
  if (!std::filesystem::exists(m_file, error)) return;
  std::ifstream in(m_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string reason;
  // Parsed aside, because ParseSettings fills its output entry by entry and can fail after some
  // keys; a bad file then leaves no keys instead of a part of them.
  std::map<std::string, int, std::less<>> values;
  if (!in.good() && !in.eof())
    reason = "it could not be read";
  else if (ParseSettings(text.str(), values, reason)) {
    m_ints = std::move(values);
    return;
  }
  Log::Warning("PlayerSettings: the settings file " + m_file.string() + " is unreadable (" + reason +
               "); using the default settings.");
}

bool SettingsStore::Save() {
  nlohmann::json doc;
  doc["version"] = kFormatVersion;
  doc["ints"] = nlohmann::json::object();
  for (const auto& [key, value] : m_ints) doc["ints"][key] = value;
  const std::string text = doc.dump(2) + "\n";

  std::error_code error;
  if (m_file.has_parent_path()) std::filesystem::create_directories(m_file.parent_path(), error);
  std::filesystem::path temp = m_file;
  // The process id keeps two processes that save at once off each other's temporary file, and the
  // shared folder keeps the rename within one file system.
  temp += ".tmp" + std::to_string(::getpid());
  bool written = false;
  {
    // Leaving this block closes the stream before the file is synced and renamed.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    written = out.good();
  }
  if (written) {
    // Flush the data before the rename makes it the settings file.
    if (FILE* f = std::fopen(temp.c_str(), "rb")) {
      ::fsync(::fileno(f));
      std::fclose(f);
    }
    std::filesystem::rename(temp, m_file, error);
    written = !error;
  }
  // The dirty mark stays set on this path, so the changes still count as unsaved and a later Save
  // can try again.
  if (!written) {
    std::filesystem::remove(temp, error);
    Log::Error("PlayerSettings: could not write the settings file " + m_file.string() + ".");
    return false;
  }
  m_dirty = false;
  return true;
}

std::filesystem::path SettingsStore::DefaultDirectory() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "zuv";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "zuv";
  return std::filesystem::path(".");
}

namespace {
std::unique_ptr<SettingsStore>& SharedStore() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}
}  // namespace

SettingsStore& PlayerSettings::Store() {
  auto& store = SharedStore();
  if (!store) store = std::make_unique<SettingsStore>(SettingsStore::DefaultDirectory() / kFileName);
  return *store;
}

// The new store is complete before the old one is destroyed. References obtained earlier from
// Store() dangle afterwards, so fetch the store again. Called before the first use, this keeps the
// default folder's file from being read.
void PlayerSettings::SetDirectory(const std::filesystem::path& directory) {
  SharedStore() = std::make_unique<SettingsStore>(directory / kFileName);
}

}  // namespace engine
