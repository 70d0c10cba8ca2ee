#pragma once
// Deployment settings of the game: the two web links and the advertisement game identifiers with
// the test-mode flag. They come from a JSON file beside the stored settings (game.json in
// SettingsStore::DefaultDirectory()), any key optional:
//   {"links": {"vk": "https://...", "youtube": "https://..."},
//    "ads": {"androidGameID": "1234567", "iOSGameID": "7654321", "testMode": true}}
// Without a file the links are empty (a link button then opens nothing, with the opener's warning
// line) and the game identifiers are placeholders the test-mode provider accepts.

#include <filesystem>
#include <string>

namespace game {

struct GameConfig {
  std::string vkUrl;
  std::string youtubeUrl;
  std::string androidGameID = "1000001";
  std::string iOSGameID = "1000002";
  bool testMode = true;

  // The configuration in use (defaults until Set or Load).
  static const GameConfig& Current();
  static void Set(GameConfig config);
  // Reads the file over the defaults. A missing file is silent; an unreadable one, or a value of the
  // wrong type, gives one warning line and keeps the defaults for what could not be read.
  static GameConfig Load(const std::filesystem::path& file);
  static std::filesystem::path DefaultFile();
};

}  // namespace game
