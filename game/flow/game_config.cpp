/*
 * Holds the one configuration the game reads and builds configurations from a JSON file. Load
 * starts from the defaults and overwrites only the values it finds with the right type; it returns
 * the result without installing it, so the caller has to pass it to Set before Current shows it.
 */
#include "game/flow/game_config.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/settings/player_settings.h"
#include "engine/core/log.h"

namespace game {

namespace {

GameConfig& Storage() {
  // Made on first use. Set assigns into this same object, so a reference obtained earlier from
  // Current sees the new values.
  static GameConfig config;
  return config;
}

void ReadString(const nlohmann::json& object, const char* key, std::string& out, const std::string& file) {
  // An absent key is normal and gives no warning. The test also has to come first because
  // operator[] on a const JSON object requires the key to exist.
  if (!object.contains(key)) return;
  if (object[key].is_string())
    out = object[key].get<std::string>();
  else
    engine::Log::Warning("GameConfig: '" + std::string(key) + "' in " + file + " is not a string; kept the default.");
}

}  // namespace

const GameConfig& GameConfig::Current() { return Storage(); }

void GameConfig::Set(GameConfig config) { Storage() = std::move(config); }

std::filesystem::path GameConfig::DefaultFile() { return engine::SettingsStore::DefaultDirectory() / "game.json"; }

GameConfig GameConfig::Load(const std::filesystem::path& file) {
  GameConfig config;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return config;
  std::ifstream in(file);
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // check below catches both broken JSON and a valid file such as [].
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) {
    engine::Log::Warning("GameConfig: " + file.string() + " is not a JSON object; using the defaults.");
    return config;
  }
  const std::string name = file.string();
  if (root.contains("links") && root["links"].is_object()) {
    ReadString(root["links"], "vk", config.vkUrl, name);
    ReadString(root["links"], "youtube", config.youtubeUrl, name);
  }
  if (root.contains("ads") && root["ads"].is_object()) {
    const nlohmann::json& ads = root["ads"];
    ReadString(ads, "androidGameID", config.androidGameID, name);
    ReadString(ads, "iOSGameID", config.iOSGameID, name);
    if (ads.contains("testMode")) {
      if (ads["testMode"].is_boolean())
        config.testMode = ads["testMode"].get<bool>();
      else
        engine::Log::Warning("GameConfig: 'testMode' in " + name + " is not true or false; kept the default.");
    }
  }
  return config;
}

}  // namespace game
