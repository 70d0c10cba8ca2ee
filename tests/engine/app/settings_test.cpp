// Stored settings (file round trip, corrupted files, atomic writes) and quality levels.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/settings/player_settings.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests apart, also when several test processes run at
    // once.
    dir = fs::temp_directory_path() / ("zuv-settings-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can be reused, so an earlier run that was cut short may have left this folder
    // behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Replaces the whole file. The stream closes when the function returns, so a store opened next
  // reads the complete text.
  void Write(const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }

  fs::path dir, file;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  {
    // The inner block ends this store's life before the second one opens the file, which stands in
    // for a program restart.
    engine::SettingsStore store(file);
    EXPECT_FALSE(store.HasKey("HighGraphics"));
    EXPECT_EQ(store.GetInt("HighGraphics", 7), 7);
    store.SetInt("HighGraphics", 3);
    store.SetInt("MediumGraphics", 3);
    store.SetInt("Negative", -12);
    // Set and deleted before the save, so the key must not reach the file.
    store.DeleteKey("MediumGraphics");
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    // Also shows that destroying a store does not save it.
    store.SetInt("Unsaved", 1);  // never saved: gone after the restart
  }
  // Capturing starts before the store is built, because problems with the file are reported while
  // it loads.
  engine::LogCapture log;
  engine::SettingsStore again(file);
  EXPECT_EQ(again.GetInt("HighGraphics"), 3);
  EXPECT_EQ(again.GetInt("Negative"), -12);
  EXPECT_FALSE(again.HasKey("MediumGraphics"));
  EXPECT_FALSE(again.HasKey("Unsaved"));
  EXPECT_TRUE(log.Lines().empty());
  // The write went through a temporary file that is gone now.
  int files = 0;
  // Each regular file adds 1, so a leftover temporary file would make the total 2.
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, TheSharedStoreFollowsItsDirectory) {
  engine::PlayerSettings::SetDirectory(dir);
  engine::PlayerSettings::SetInt("LowGraphics", 3);
  EXPECT_TRUE(engine::PlayerSettings::Save());
  EXPECT_EQ(engine::PlayerSettings::Store().FilePath(), file);
  // Setting the directory again must read the saved value back from disk.
  engine::PlayerSettings::SetDirectory(dir);  // a restart
  EXPECT_EQ(engine::PlayerSettings::GetInt("LowGraphics"), 3);
  // The shared store outlives this test, so its values are cleared for whatever runs next in the
  // process.
  engine::PlayerSettings::DeleteAll();
  engine::PlayerSettings::Save();
}

TEST_F(SettingsTest, DefaultFolderIsUnderTheUsersConfiguration) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned. From here on, old only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(engine::SettingsStore::DefaultDirectory(), dir / "zuv");
  ::unsetenv("XDG_CONFIG_HOME");
  // The fallback can be checked only where HOME is set and not empty.
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(engine::SettingsStore::DefaultDirectory(), fs::path(home) / ".config" / "zuv");
  }
  // The variable is already unset at this point, so it needs restoring only if it existed before.
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(SettingsTest, UnreadableFilesGiveOneWarningAndDefaults) {
  // Covers broken JSON, valid JSON of the wrong shape, and values of the wrong kind. 99999999999
  // is an integer but exceeds 2147483647, the largest 32-bit int, so its reason is the range and
  // not the type.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{\"ints\": {\"LowGraphics\": 3", "not valid JSON"},
      {"\x01\x02garbage", "not valid JSON"},
      {"[1, 2, 3]", "no \"ints\" object"},
      {"{\"version\": 1}", "no \"ints\" object"},
      {"{\"ints\": {\"LowGraphics\": \"three\"}}", "the value of \"LowGraphics\" is not an integer"},
      {"{\"ints\": {\"LowGraphics\": 1.5}}", "the value of \"LowGraphics\" is not an integer"},
      {"{\"ints\": {\"LowGraphics\": 99999999999}}", "the value of \"LowGraphics\" is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    // A fresh capture for each case, so the count of one warning is not mixed with earlier cases.
    engine::LogCapture log;
    engine::SettingsStore store(file);
    EXPECT_FALSE(store.HasKey("LowGraphics"));
    EXPECT_EQ(store.GetInt("LowGraphics", 5), 5);
    // Compares the complete log, so a second line of any level would fail too.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"PlayerSettings: the settings file " + file.string() +
                                                    " is unreadable (" + c.reason + "); using the default settings."});
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  }
  // The next save replaces the bad file with a good one.
  engine::LogCapture badFile;
  // The last bad text is still on disk, so opening it warns once more.
  engine::SettingsStore store(file);
  EXPECT_EQ(badFile.Count(engine::LogLevel::Warning), 1);
  store.SetInt("LowGraphics", 3);
  ASSERT_TRUE(store.Save());
  engine::LogCapture log;
  EXPECT_EQ(engine::SettingsStore(file).GetInt("LowGraphics"), 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  engine::SettingsStore store(file);
  store.SetInt("Kept", 1);
  ASSERT_TRUE(store.Save());
  // Without write permission on the folder no new file can be created in it, so the temporary file
  // fails. The existing settings file can still be read.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  store.SetInt("Kept", 2);
  engine::LogCapture log;
  EXPECT_FALSE(store.Save());
  // Restored before the remaining checks, so that TearDown can delete the folder.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"PlayerSettings: could not write the settings file " + file.string() + "."});
  // A new store reads from disk and finds 1, while the first store already held 2.
  EXPECT_EQ(engine::SettingsStore(file).GetInt("Kept"), 1);
}

TEST_F(SettingsTest, AFailedWriteIntoAFolderBlockedByAFileKeepsValuesInMemory) {
  // The settings "folder" is a plain file: nothing can be written (also as root).
  { std::ofstream(dir / "blocker") << "x"; }
  // The parent of this path is a regular file, so it can never be created as a folder.
  engine::SettingsStore store(dir / "blocker" / "settings.json");
  store.SetInt("Value", 4);
  engine::LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  // A failed save keeps the changes marked as unsaved, so a later Save can try again.
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(store.GetInt("Value"), 4);
}

TEST(QualitySettingsTest, LevelsHaveNamesAndTheRendererSettings) {
  // The levels are process-wide and other tests change them, so the defaults are set first.
  engine::QualitySettings::ResetToDefaults();
  EXPECT_EQ(engine::QualitySettings::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  engine::QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(engine::QualitySettings::Current().name, "Low");
  EXPECT_FALSE(engine::QualitySettings::Current().shadows);
  EXPECT_EQ(engine::QualitySettings::Current().antiAliasing, 0);
  engine::LogCapture log;
  // Only 0 to 2 exist here. A level outside that range is ignored with a warning, not clamped: 3
  // does not become 2.
  engine::QualitySettings::SetQualityLevel(3);
  engine::QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
            (std::vector<std::string>{"QualitySettings: there is no quality level 3; the level stays Low.",
                                      "QualitySettings: there is no quality level -1; the level stays Low."}));
  // Replaces the whole list; the last value in the entry is the draw distance read back below.
  engine::QualitySettings::SetLevels({{"Only", true, 8, 30.0f}});
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  EXPECT_FLOAT_EQ(engine::QualitySettings::Current().drawDistance, 30.0f);
  engine::QualitySettings::ResetToDefaults();
}

}  // namespace
