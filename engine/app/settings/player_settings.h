#pragma once
// Stored player settings: integer values under string keys, kept in a JSON file under the user's
// configuration folder ($XDG_CONFIG_HOME/zuv/settings.json, else ~/.config/zuv/settings.json).
//
// Persistence: changes live in memory until Save() (game code calls it after a change it wants to
// keep; the main loop also saves on quit). Save writes a temporary file beside the settings file
// and renames it over the old one, so a crash mid-write leaves the previous file whole. A file that
// cannot be read (bad JSON, wrong shape) gives one warning line and the defaults (no keys); the next
// Save replaces it.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
 public:
  // Reads the file at once (a missing file is an empty store, silently).
  explicit SettingsStore(std::filesystem::path file);

  void SetInt(std::string_view key, int value);
  // defaultValue when the key is absent.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // False, with an error line, when the file could not be written (the old file is kept).
  bool Save();
  // Drops the values in memory and reads the file again.
  void Reload();

  bool HasUnsavedChanges() const { return m_dirty; }
  const std::filesystem::path& FilePath() const { return m_file; }

  // ($XDG_CONFIG_HOME or $HOME/.config)/zuv; "." when neither variable is set.
  static std::filesystem::path DefaultDirectory();

 private:
  std::filesystem::path m_file;
  std::map<std::string, int, std::less<>> m_ints;
  bool m_dirty = false;
};

// The process-wide store the game reads and writes.
class PlayerSettings {
 public:
  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static bool Save() { return Store().Save(); }

  // Created on first use in DefaultDirectory().
  static SettingsStore& Store();
  // Points the shared store at settings.json in another folder (tests, portable installs), reading
  // it at once. Unsaved changes of the previous store are dropped.
  static void SetDirectory(const std::filesystem::path& directory);
};

}  // namespace engine
