// `zuv author blendspace|idleset|module|preprocess` and `zuv inspect --check` end to end: a complete
// authored set (composites, a blend space, an idle set, a module with an event-naming module and a
// pre-process asset) built from the synthetic clips (always) and from a real imported clip (skips
// without ../shared/data), checked, saved and loaded back.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_store.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Builds a small library of assets by running the zuv commands one after another in a temporary
// folder, then checks what each command printed and wrote. Data flows from leaves to root: avatar
// and clips first, then composites, blend space and idle set, then the module that refers to them,
// and last the pre-process asset. Commands inside a test must therefore keep their order, since
// later ones take paths that earlier ones wrote. Results are judged by exit code and by pieces of
// the printed text; the synthetic set is also loaded through an asset store in the test itself.
// The tests share no state beyond the way the fixture sets up its folder.
class ZuvAuthorSources : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first test loads authored types such as ZuvPreProcessData in its own store, so they are
    // registered here and not just inside the tool.
    ZuvEditor::RegisterAuthoringAssetTypes();
    // Test name plus process id keeps test runs that go on at the same time out of each other's
    // folders.
    m_dir = fs::temp_directory_path() /
            ("zuv_author_sources_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(getpid()));
    // Clears what an aborted run with the same process id may have left; remove_all accepts a
    // folder that does not exist.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  // Also runs after a failed ASSERT or a skip in the test body, so the folder goes in those cases
  // too.
  void TearDown() override { fs::remove_all(m_dir); }

  // The synthetic humanoid and some of its clips as asset files in m_dir.
  void WriteSyntheticAssets() {
    // The store lives just for this helper. The commands work from the saved files, so nothing
    // needs to outlast it in memory.
    engine::AssetStore store;
    auto* avatar = store.Create<engine::AvatarAsset>("synthetic");
    avatar->SetAvatar(engine::CreateSyntheticHumanoid());
    // A failed ASSERT in a helper returns from the helper, not from the test. The caller goes on,
    // and the missing file then shows up as a failing command.
    ASSERT_TRUE(store.Save(*avatar, m_dir / "synthetic.avatar.json"));
    for (const char* name :
         {"walk_forward", "walk_left", "walk_right", "run_forward", "idle", "idle_breathe", "walk_start"}) {
      // Checked for null before the move below; afterwards the clip belongs to the store and is
      // reached through the pointer Add returns.
      std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip(name);
      ASSERT_TRUE(clip) << name;
      engine::Asset* added = store.Add(std::move(clip));
      ASSERT_TRUE(store.Save(*added, m_dir / (std::string(name) + ".clip.json")));
    }
  }

  // Takes a relative path as well, so P("composites/walk_forward.composite.json") reaches into a
  // subfolder.
  std::string P(const std::string& file) const { return (m_dir / file).string(); }

  // Uses EXPECT so that one run reports every missing text along with the full output. The order
  // in which the texts appear is not checked.
  static void ExpectAll(const RunResult& run, std::initializer_list<const char*> texts) {
    for (const char* text : texts) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }

  fs::path m_dir;
};

TEST_F(ZuvAuthorSources, CompleteSetOnSyntheticClipsIsAuthoredCheckedSavedAndLoaded) {
  WriteSyntheticAssets();
  const std::string avatar = P("synthetic.avatar.json");
  // With two clips, --out names a folder, and each composite is named after its clip. The module
  // and pre-process commands below rely on those names.
  const RunResult composites = RunZuv("author composite " + P("walk_forward.clip.json") + " " +
                                      P("run_forward.clip.json") + " --model " + avatar + " --out " + P("composites"));
  ASSERT_EQ(composites.exitCode, 0) << composites.out;

  // The --at positions pair with the clips by order: walk_left at (-1, 0), walk_forward at (0, 0),
  // walk_right at (1, 0). ScatterX with an x spacing of 0.5 over -1 to 1 gives (1 + 1) / 0.5 + 1 =
  // 5 positions.
  const RunResult space =
      RunZuv("author blendspace " + P("walk_left.clip.json") + " " + P("walk_forward.clip.json") + " " +
             P("walk_right.clip.json") + " --at -1,0 --at 0,0 --at 1,0 --scatter ScatterX --spacing 0.5,1" +
             " --name Strafe --model " + avatar + " --out " + P("strafe.blendspace.json"));
  ASSERT_EQ(space.exitCode, 0) << space.out;
  ExpectAll(space, {"blend space 'Strafe' of 3 clips (target clip walk_forward, ScatterX), 5 scatter positions"});

  // The plain argument is the primary clip, the others carry their role as an option, and --traits
  // splits at the comma, hence 2 traits.
  const RunResult idle =
      RunZuv("author idleset " + P("idle.clip.json") + " --secondary " + P("idle_breathe.clip.json") +
             " --transition " + P("walk_start.clip.json") + " --traits Bored,Tired --out " + P("idle.idleset.json"));
  ASSERT_EQ(idle.exitCode, 0) << idle.out;
  ExpectAll(idle, {"idle set on idle", "1 secondary, 1 transition, 2 traits"});

  // --events makes this one command write a second asset, locomotion.events.json, beside the
  // module; it is inspected further down.
  const RunResult module = RunZuv("author module --out " + P("locomotion.module.json") + " --composite " +
                                  P("composites/walk_forward.composite.json") + " --idleset " + P("idle.idleset.json") +
                                  " --blendspace " + P("strafe.blendspace.json") + " --events Vault,Slide");
  ASSERT_EQ(module.exitCode, 0) << module.out;
  ExpectAll(module, {"event-naming module with 2 events",
                     "animation module with 1 category (1 composite), 1 idle set, 1 blend space"});

  // run_forward is attached directly, while walk_forward comes in through the module. The summary
  // counts just the direct part: 1 composite, no idle sets or blend spaces, and 1 module.
  const RunResult pre = RunZuv("author preprocess --model " + avatar + " --out " + P("hero.preprocess.json") +
                               " --module " + P("locomotion.module.json") + " --composite " +
                               P("composites/run_forward.composite.json") + " --events Attack");
  ASSERT_EQ(pre.exitCode, 0) << pre.out;
  // The command named no joints, times or interval, so these are the tool's defaults.
  ExpectAll(pre, {"joints LeftFoot, RightFoot, Hips; trajectory times -0.5, -0.2, 0.2, 0.5, 1 s; pose interval 0.1 s; "
                  "1 category (1 composite), 0 idle sets, 0 blend spaces; 1 modules"});

  // Inspect shows each with its own details.
  struct Shown {
    std::string file;
    std::vector<std::string> texts;
  };
  // At (0, 0) the whole weight falls on the second clip, because walk_forward was placed exactly
  // there. The pre-process asset shows 1 event, its own Attack; Vault and Slide stay with the
  // module's naming asset, with ids in the order given.
  const Shown shown[] = {
      {"hero.preprocess.json",
       {"type: ZuvPreProcessData", "trajectory times: -0.5, -0.2, 0.2, 0.5, 1 s", "animation modules: 1",
        "names: 32 tags, 32 favour tags, 32 user tags, 1 events"}},
      {"strafe.blendspace.json",
       {"type: ZuvBlendSpace", "kind: BlendSpace", "weights at (0, 0): [0, 1, 0]",
        "scatter: ScatterX, spacing (0.5, 1), 5 positions", "generic track 4: 'Enable Root Motion'"}},
      {"idle.idleset.json",
       {"type: ZuvAnimationIdleSet", "clips: primary, 1 secondary, 1 transition", "traits: 'Bored', 'Tired'"}},
      {"locomotion.module.json",
       {"type: AnimationModule", "category 0: 'Composite Category', 1 composites", "events set"}},
      {"locomotion.events.json", {"type: EventNamingModule", "events: 0 'Vault', 1 'Slide'"}},
  };
  for (const Shown& s : shown) {
    const RunResult run = RunZuv("inspect " + P(s.file));
    EXPECT_EQ(run.exitCode, 0) << s.file << "\n" << run.out;
    for (const std::string& text : s.texts) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }

  // Typed values in the JSON form.
  const RunResult spaceJson = RunZuv("inspect --json " + P("strafe.blendspace.json"));
  // Asserted before parsing, because an error text instead of JSON would make parse throw and hide
  // the output.
  ASSERT_EQ(spaceJson.exitCode, 0) << spaceJson.out;
  const nlohmann::json spaceDetails = nlohmann::json::parse(spaceJson.out)["details"];
  EXPECT_EQ(spaceDetails["scatter_positions"], 5);
  // nlohmann compares integers and floating-point numbers by value, so this also matches 0.0, 1.0,
  // 0.0.
  EXPECT_EQ(spaceDetails["weights_at_origin"], nlohmann::json::array({0, 1, 0}));
  const RunResult preJson = RunZuv("inspect --json " + P("hero.preprocess.json"));
  ASSERT_EQ(preJson.exitCode, 0) << preJson.out;
  // An exact comparison: a float 0.2 widened to double is about 0.200000003 and would not match,
  // so the output must carry the plain decimal value.
  EXPECT_EQ(nlohmann::json::parse(preJson.out)["details"]["trajectory_times_s"],
            nlohmann::json::array({-0.5, -0.2, 0.2, 0.5, 1.0}));

  // The checks pass for each of the set.
  const RunResult check = RunZuv("inspect --check " + P("hero.preprocess.json"));
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectAll(check, {"ValidateData: 1 category (1 composite), 0 idle sets, 0 blend spaces verified",
                    "ValidateEventMarkers: 1 event names, 0 markers name no event",
                    "CheckAnimationCompatibility(humanoid): true", "module 'locomotion'", "can be pre-processed"});
  // Each part must also pass when it is checked alone, not just as something the pre-process asset
  // refers to.
  for (const char* file : {"locomotion.module.json", "strafe.blendspace.json", "idle.idleset.json"}) {
    const RunResult run = RunZuv("inspect --check " + P(file));
    EXPECT_EQ(run.exitCode, 0) << file << "\n" << run.out;
    EXPECT_NE(run.out.find("can be pre-processed"), std::string::npos) << run.out;
  }

  // Loaded back: every reference resolves.
  engine::AssetStore store;
  // The whole folder is loaded since the asset leads to other files: from hero to the module, and
  // from there to the blend space and its clips.
  EXPECT_GT(store.LoadFolder(m_dir), 0);
  // The asset's name is the file name without its endings. The cast gives null for a missing name
  // as well as for a wrong type, so one assert covers both.
  auto* data = dynamic_cast<ZuvEditor::ZuvPreProcessData*>(store.FindByName("hero"));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->FindPreProcessProblems().empty());
  ASSERT_EQ(data->AnimationModules().size(), 1u);
  const ZuvEditor::AnimationModule* loaded = data->AnimationModules()[0].Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->AreZuvAnimsValid());
  ASSERT_EQ(loaded->BlendSpaces().size(), 1u);
  const Zuv::ZuvBlendSpace* blend = loaded->BlendSpaces()[0].Get();
  ASSERT_NE(blend, nullptr);
  // The name comes from --name, not from the file, which is spelled 'strafe'.
  EXPECT_EQ(blend->BlendSpaceName(), "Strafe");
  EXPECT_EQ(blend->Clips().size(), 3u);
  EXPECT_EQ(blend->ScatterPositions().size(), 5u);
  EXPECT_FALSE(blend->m_rootPosLookupTable.empty());
  ASSERT_NE(loaded->EventNames(), nullptr);
  EXPECT_EQ(*loaded->EventNames(), (std::vector<std::string>{"Vault", "Slide"}));
  // The id is not the number in the name: 'User Tag 3' gives 4, which fits one bit per tag counted
  // from 1 (1 << 2).
  EXPECT_EQ(data->GetUserTagId("User Tag 3"), static_cast<Zuv::EUserTags>(4u));
}

// Starts from assets the tool wrote itself and then breaks four things, so that each reported
// problem can be traced to one edit.
TEST_F(ZuvAuthorSources, CheckReportsWhyAnAssetCannotBePreProcessed) {
  WriteSyntheticAssets();
  const std::string avatar = P("synthetic.avatar.json");
  ASSERT_EQ(RunZuv("author blendspace " + P("walk_left.clip.json") + " " + P("walk_right.clip.json") +
                   " --at -1,0 --at 1,0 --out " + P("bs.json"))
                .exitCode,
            0);
  ASSERT_EQ(RunZuv("author preprocess --model " + avatar + " --out " + P("pre.json") + " --blendspace " + P("bs.json"))
                .exitCode,
            0);

  // A hand-edited asset: no pose interval, no trajectory times, a joint the model lacks.
  std::ifstream in(P("pre.json"));
  nlohmann::json file = nlohmann::json::parse(in);
  // Closed before the same path is opened for writing below.
  in.close();
  file["fields"]["m_poseInterval"] = 0.0;
  file["fields"]["m_trajectoryTimes"] = nlohmann::json::array();
  // Appended to the joints already there, which stay valid, so this edit adds exactly one problem.
  file["fields"]["m_poseJoints"].push_back({{"BoneName", "RightIndexIntermediate"}, {"BoneId", 43}});
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next command reads it.
  std::ofstream(P("pre.json")) << file.dump(2);
  // The blend space's first clip goes missing.
  fs::remove(m_dir / "walk_left.clip.json");

  const RunResult check = RunZuv("inspect --check " + P("pre.json"));
  // Exit code 1 means that problems were found; the clip at the end of this test gives 2, since
  // its type is not one the check handles.
  EXPECT_EQ(check.exitCode, 1) << check.out;
  ExpectAll(check, {"problem: the pose interval 0.000000 s is not positive",
                    "problem: there are 0 trajectory times; 1 to 12 are supported",
                    "problem: the asset: blend space 'bs' refers to clip ", "cannot be pre-processed (4 problems)"});
  EXPECT_NE(check.out.find("problem: the model has no bone for matched joint 'RightIndexIntermediate'"),
            std::string::npos)
      << check.out;

  // The blend space alone: the missing clip is reported; VerifyData then drops it with its position.
  const RunResult space = RunZuv("inspect --check " + P("bs.json"));
  EXPECT_EQ(space.exitCode, 1) << space.out;
  // Two clips were authored with two positions; dropping the missing one leaves 1 of each, so
  // clips and positions stay paired.
  ExpectAll(space,
            {"VerifyData: 1 clips; 1 scatter positions", "problem: the blend space: blend space 'bs' refers to clip "});

  // Not an authored source.
  const RunResult other = RunZuv("inspect --check " + P("walk_right.clip.json"));
  EXPECT_EQ(other.exitCode, 2) << other.out;
}

TEST_F(ZuvAuthorSources, UsageErrors) {
  struct Case {
    std::string args;
    int exitCode;
    std::string text;
  };
  // The test creates none of the files named here. Exit code 2 with an argument message shows that
  // the arguments are judged before a file is opened.
  const Case cases[] = {
      {"author blendspace --out x.json", 2, "no clip given"},
      {"author blendspace a.json b.json --at 0,0 --out x.json", 2, "2 clips need as many --at X,Y positions (got 1)"},
      {"author blendspace a.json --at 0:0 --out x.json", 2, "--at '0:0': expected X,Y"},
      {"author blendspace a.json --at 0,0 --spacing 0,1 --out x.json", 2, "expected two positive numbers"},
      {"author blendspace a.json --at 0,0 --scatter Diagonal --out x.json", 2,
       "expected Standard, Scatter, ScatterX or ScatterY"},
      {"author idleset --out x.json", 2, "one primary clip is required"},
      {"author module", 2, "--out FILE is required"},
      {"author preprocess --out x.json", 2, "--model AVATAR is required"},
      {"author preprocess --model m.json --out x.json --bogus 1", 2, "unknown option '--bogus'"},
      {"inspect x.json --assets d", 2, "--assets goes with --check"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunZuv(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << c.args << "\n" << run.out;
  }
}

TEST_F(ZuvAuthorSources, SetOnARealClip) {
  const fs::path bvh = fs::path(ZUV_SHARED_DATA_DIR) / "cmu_bvh11/131_01.bvh";
  if (!fs::exists(bvh)) GTEST_SKIP() << "no shared data at " << bvh;
  const RunResult import = RunZuv("import " + bvh.string() + " --out " + m_dir.string() + " --scale 0.0564");
  ASSERT_EQ(import.exitCode, 0) << import.out;
  fs::path clip;
  // The clip's file name depends on the take's name and on the format chosen for it, so it is
  // searched for; '.clip.' matches both the .json and the .cbor ending.
  for (const auto& entry : fs::directory_iterator(m_dir))
    if (entry.path().filename().string().find(".clip.") != std::string::npos) clip = entry.path();
  // An empty path would leave the later commands without their clip argument, and they would fail
  // with a misleading message.
  ASSERT_FALSE(clip.empty());
  const std::string avatar = P("131_01.avatar.json");
  ASSERT_EQ(RunZuv("author composite " + clip.string() + " --model " + avatar + " --out " + P("walk.composite.json"))
                .exitCode,
            0);
  const RunResult space = RunZuv("author blendspace " + clip.string() + " --at 0,0 --model " + avatar + " --out " +
                                 P("walk.blendspace.json"));
  ASSERT_EQ(space.exitCode, 0) << space.out;
  // One row per frame of the 120 fps take (8.275 s, 993 frame steps).
  EXPECT_NE(space.out.find("1 scatter positions, 993 root rows"), std::string::npos) << space.out;
  ASSERT_EQ(RunZuv("author idleset " + clip.string() + " --out " + P("walk.idleset.json")).exitCode, 0);
  // Comes after the three assets it refers to. The pre-process asset then names just this module
  // and reaches the clip through it.
  ASSERT_EQ(RunZuv("author module --out " + P("walk.module.json") + " --composite " + P("walk.composite.json") +
                   " --blendspace " + P("walk.blendspace.json") + " --idleset " + P("walk.idleset.json"))
                .exitCode,
            0);
  ASSERT_EQ(RunZuv("author preprocess --model " + avatar + " --out " + P("walk.preprocess.json") + " --module " +
                   P("walk.module.json"))
                .exitCode,
            0);
  const RunResult check = RunZuv("inspect --check " + P("walk.preprocess.json"));
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("can be pre-processed"), std::string::npos) << check.out;
}

}  // namespace
