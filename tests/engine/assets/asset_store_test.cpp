// The asset store: lifecycle notifications, references by stable id (dangling, late, unloaded),
// failed loads that leave nothing behind, folders, saving.

#include "engine/assets/asset_store.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/assets/asset_file.h"
#include "engine/core/log.h"
#include "tests/engine/assets/sample_assets.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using sample::SampleClip;
using sample::SampleDatabase;

// Gives each test a private folder under the system temp directory. The test name separates tests
// within one process, and the process id separates test processes running at the same time.
class AssetStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("zuv_asset_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()));
    // Process ids get reused, so a folder left by a run that died before TearDown could still be
    // here. Its stray files would change what the LoadFolder test counts.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path Path(const std::string& name) const { return m_dir / name; }
  void WriteText(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  fs::path m_dir;
};

TEST_F(AssetStoreTest, LifecycleNotifications) {
  SampleClip* clip = nullptr;
  {
    engine::AssetStore store;
    clip = store.Create<SampleClip>("walk");
    EXPECT_TRUE(clip->IsEnabled());
    EXPECT_EQ(clip->enableCount, 1);
    engine::Handle<SampleClip> handle(clip);

    ASSERT_TRUE(store.Save(*clip, Path("walk.json")));
    ASSERT_TRUE(store.Unload(clip));
    EXPECT_TRUE(handle.IsNull()) << "unloaded assets are freed";

    auto* loaded = store.Load<SampleClip>(Path("walk.json"));
    ASSERT_NE(loaded, nullptr);
    // The counters are not part of SampleClip's Fields, so the loaded clip starts from zero and
    // this 1 comes from the load itself, not from the saved object.
    EXPECT_EQ(loaded->enableCount, 1);
    EXPECT_EQ(loaded->disableCount, 0);

    // Delete: OnDisable then OnDestroy, each once; observed through a subclass that records them.
    struct Probe : SampleClip {
      std::vector<std::string>* calls = nullptr;
      void OnDisable() override { calls->push_back("disable"); }
      void OnDestroy() override { calls->push_back("destroy"); }
    };
    // Declared after `store`, so it is destroyed first. The probe must therefore leave the store
    // before the scope ends, or its OnDisable at shutdown would push into a dead vector.
    std::vector<std::string> calls;
    auto probe = std::make_unique<Probe>();
    probe->calls = &calls;
    // Taken before the move, because Add receives the unique_ptr and leaves `probe` empty.
    Probe* raw = probe.get();
    ASSERT_EQ(store.Add(std::move(probe)), raw);
    EXPECT_TRUE(store.Delete(raw));
    EXPECT_EQ(calls, (std::vector<std::string>{"disable", "destroy"}));
    EXPECT_FALSE(store.Delete(raw)) << "not in the store any more";
    // The clip read from walk.json is the one left: the first clip was unloaded and the probe
    // deleted.
    EXPECT_EQ(store.Count(), 1u);
  }
}

TEST_F(AssetStoreTest, StoreShutdownDisablesEveryAsset) {
  // Lives outside the store's scope because the three assets write through `counter` while the
  // store is being destroyed.
  int disables = 0;
  struct Counting : SampleClip {
    int* counter = nullptr;
    void OnDisable() override { ++*counter; }
  };
  {
    engine::AssetStore store;
    for (int i = 0; i < 3; ++i) {
      auto asset = std::make_unique<Counting>();
      asset->counter = &disables;
      store.Add(std::move(asset));
    }
  }
  EXPECT_EQ(disables, 3);
}

TEST_F(AssetStoreTest, ReferencesResolveByIdAndReadNullWhenMissing) {
  engine::AssetId clipId = 0;
  {
    // This store closes before the second one opens, so whatever the later lookups find must have
    // come from the two files.
    engine::AssetStore authoring;
    auto* clip = authoring.Create<SampleClip>("run");
    auto* db = authoring.Create<SampleDatabase>("db");
    db->m_mainClip = clip;
    // One element points at the real clip and one carries an id that no asset here is given, so a
    // single list holds both a reference that can bind and one that cannot.
    db->m_clips = {engine::AssetRef<SampleClip>(clip), engine::AssetRef<SampleClip>(engine::AssetId{0xDEAD})};
    clipId = clip->GetAssetId();
    EXPECT_EQ(db->m_mainClip.Get(), clip);
    ASSERT_TRUE(authoring.Save(*clip, Path("run.cbor")));
    ASSERT_TRUE(authoring.Save(*db, Path("db.json")));
  }

  engine::AssetStore store;
  // The database first: its references dangle until the clip arrives.
  auto* db = store.Load<SampleDatabase>(Path("db.json"));
  ASSERT_NE(db, nullptr);
  // The id survives loading although its target is absent. That is what lets the reference bind
  // later without reloading the database.
  EXPECT_EQ(db->m_mainClip.GetId(), clipId);
  EXPECT_EQ(db->m_mainClip.Get(), nullptr);
  EXPECT_TRUE(db->m_mainClip.IsDangling());

  auto* clip = store.Load<SampleClip>(Path("run.cbor"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(db->m_mainClip.Get(), clip) << "a later load binds waiting references";
  EXPECT_EQ(db->m_clips[0].Get(), clip);
  EXPECT_EQ(db->m_clips[1].Get(), nullptr) << "no asset has that id";
  // Of the database's three references, m_mainClip and m_clips[0] find the clip and m_clips[1]
  // does not, so the 1 matches what is still dangling.
  EXPECT_EQ(store.Resolve(*db), 1);

  store.Unload(clip);
  EXPECT_EQ(db->m_mainClip.Get(), nullptr) << "an unloaded target reads null";
  // The old pointer refers to a freed asset after Unload, so it is replaced by the new object. The
  // file carries the same id, which is how the reference finds it again.
  clip = store.Load<SampleClip>(Path("run.cbor"));
  EXPECT_EQ(db->m_mainClip.Get(), clip) << "and binds again when it comes back";

  // A reference to an asset of the wrong type reads null.
  engine::AssetRef<SampleClip> wrong{db->GetAssetId()};
  // The id does exist in this store, so the null comes from the type mismatch and not from a
  // failed lookup.
  EXPECT_EQ(wrong.Get(store), nullptr);
}

TEST_F(AssetStoreTest, FailedLoadLogsOneLineAndRegistersNothing) {
  // The first three poses are empty objects and are accepted, so the error must name index 3,
  // counted from zero, and the nested field. The id is well formed, which lets the Find(0xAA)
  // check below prove that the half-read database was not registered.
  WriteText("bad.json", R"({"type": "SampleDatabase", "id": "00000000000000aa",
      "fields": {"m_label": "x", "m_poses": [{}, {}, {}, {"m_time": "late"}]}})");
  WriteText("clip.json", R"({"type": "SampleClip", "id": "00000000000000bb"})");
  // Only regular files are read: a named pipe would wait for a writer, a device might never end.
  ASSERT_EQ(mkfifo(Path("pipe.json").c_str(), 0600), 0);
  // The link is followed: the expected message names the device behind it, not a symbolic link.
  fs::create_symlink("/dev/zero", Path("zero.cbor"));
  struct Case {
    std::string file;
    std::string error;
  };
  // The empty name makes Path return the test folder itself, which covers the folder case.
  const std::vector<Case> cases = {
      {"bad.json", "field m_poses[3].m_time: expected number, got string"},
      {"missing.json", "cannot open file: No such file or directory"},
      {"", "is a folder, not a file"},
      {"pipe.json", "is a named pipe (FIFO), not a regular file"},
      {"zero.cbor", "is a character device, not a regular file"},
  };
  engine::AssetStore store;
  for (const auto& c : cases) {
    // A fresh capture per case, so the comparison below also proves that a failure logs exactly
    // one message.
    LogCapture log;
    EXPECT_EQ(store.Load(Path(c.file)), nullptr);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{Path(c.file).string() + ": " + c.error}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Find(0xAA), nullptr);

  LogCapture log;
  // The file itself is valid. Asking for the wrong type must reject it before registration,
  // otherwise the untyped load of the same file below would find its id taken.
  EXPECT_EQ(store.Load<SampleDatabase>(Path("clip.json")), nullptr);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{Path("clip.json").string() +
                                                   ": expected a SampleDatabase asset, got SampleClip"}));
  EXPECT_EQ(store.Count(), 0u);

  ASSERT_NE(store.Load(Path("clip.json")), nullptr);
  log.Clear();
  EXPECT_EQ(store.Load(Path("clip.json")), nullptr) << "one live asset per id";
  // The quotes are empty because clip.json gives the asset no name.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{Path("clip.json").string() + ": id 00000000000000bb is already in use by ''"}));
  EXPECT_EQ(store.Count(), 1u);
}

TEST_F(AssetStoreTest, LoadFolderLoadsEveryAssetAndReportsEachBrokenFile) {
  engine::AssetStore authoring;
  auto* clip = authoring.Create<SampleClip>("idle");
  auto* db = authoring.Create<SampleDatabase>("db");
  db->m_mainClip = clip;
  fs::create_directories(Path("sub"));
  ASSERT_TRUE(authoring.Save(*db, Path("a_db.cbor")));
  ASSERT_TRUE(authoring.Save(*clip, Path("sub/z_clip.json")));
  WriteText("broken.json", "{\"type\": ");
  WriteText("notes.txt", "not an asset");

  engine::AssetStore store;
  LogCapture log;
  // Two assets load, one of them from the subfolder. The broken JSON costs one error without
  // stopping the rest, and notes.txt is passed over without a message.
  EXPECT_EQ(store.LoadFolder(m_dir), 2);
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  // rfind with position 0 is a prefix test: it returns 0 only if the text starts this way. The
  // parser's own wording after the prefix is left open.
  EXPECT_EQ(log.Texts()[0].rfind(Path("broken.json").string() + ": invalid JSON: ", 0), 0u) << log.Texts()[0];
  auto* loadedDb = store.Find<SampleDatabase>(db->GetAssetId());
  ASSERT_NE(loadedDb, nullptr);
  EXPECT_EQ(loadedDb->m_mainClip.Get(), store.FindByName("idle"));
  EXPECT_EQ(store.GetPath(loadedDb), Path("a_db.cbor"));

  log.Clear();
  // A missing folder gives -1, so the result is not purely a count of loaded assets.
  EXPECT_EQ(store.LoadFolder(Path("nowhere")), -1);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{Path("nowhere").string() + ": not a folder"}));
}

TEST_F(AssetStoreTest, FailedSaveKeepsThePreviousFile) {
  // Derives from a registered record type but is not registered itself, so saving reaches an
  // object whose type has no name to write.
  struct Stranger : sample::TagTrackBase {};
  engine::AssetStore store;
  auto* db = store.Create<SampleDatabase>("db");
  ASSERT_TRUE(store.Save(*db, Path("db.json")));
  std::vector<uint8_t> before, after;
  std::string error;
  ASSERT_TRUE(engine::ReadFileBytes(Path("db.json"), before, error));

  db->m_tracks.push_back(std::make_unique<Stranger>());
  LogCapture log;
  EXPECT_FALSE(store.Save(*db, Path("db.json")));
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Texts()[0].rfind(Path("db.json").string() + ": field m_tracks[0]: record type '", 0), 0u);
  ASSERT_TRUE(engine::ReadFileBytes(Path("db.json"), after, error));
  EXPECT_EQ(before, after);
  // A failed save must leave neither a damaged target nor a temporary file beside it.
  EXPECT_FALSE(fs::exists(Path("db.json.tmp")));

  log.Clear();
  // Save does not create missing parent folders; it fails with one error.
  EXPECT_FALSE(store.Save(*db, Path("no/such/dir/db.json")));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(AssetStoreTest, AddRefusesATakenId) {
  engine::AssetStore store;
  auto* first = store.Create<SampleClip>("first");
  auto twin = std::make_unique<SampleClip>();
  twin->SetName("twin");
  twin->SetAssetId(first->GetAssetId());
  LogCapture log;
  // The refused asset is reported by name, as it has no file path, and `first` keeps its place in
  // the store.
  EXPECT_EQ(store.Add(std::move(twin)), nullptr);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"asset 'twin': id " + engine::AssetIdToString(first->GetAssetId()) +
                                                   " is already in use by 'first'"}));
  EXPECT_EQ(store.Count(), 1u);
}

TEST(AssetId, TextForm) {
  // Ids print as 16 lower-case hex digits padded with zeros; parsing also takes upper case.
  EXPECT_EQ(engine::AssetIdToString(0xFF), "00000000000000ff");
  EXPECT_EQ(engine::AssetIdFromString("00000000000000FF"), engine::AssetId{0xFF});
  EXPECT_EQ(engine::AssetIdFromString("ffffffffffffffff"), UINT64_MAX);
  // Rejected in turn: no digits, 17 digits where 64 bits hold 16, a 0x prefix, a non-hex letter
  // and a leading space. The C library's strtoull would take the prefix and the space, so the
  // parser has to be stricter.
  for (const char* bad : {"", "12345678901234567", "0x12", "g", " 1"})
    EXPECT_FALSE(engine::AssetIdFromString(bad)) << bad;
  EXPECT_NE(engine::GenerateAssetId(), engine::GenerateAssetId());
}

}  // namespace
