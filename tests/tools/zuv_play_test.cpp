// zuv play and zuv demo --capture draw: they run in a hidden window (Xvfb in CI) and skip without a
// display outside CI. play --inspect reads its composite before opening a window, so its input errors
// are checked everywhere.

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "engine/app/window/window.h"
#include "engine/assets/asset_store.h"
#include "tests/authoring/authoring_fixtures.h"
#include "tests/tools/run_zuv.h"

namespace {

namespace fs = std::filesystem;

// Ends the calling test when there is no display: as a failure where CI is set, so that a broken
// setup there cannot pass as a skip, and as a skip elsewhere. FAIL and GTEST_SKIP return from the
// function they stand in, so use the macro directly in a test body and before the first run that
// draws. The do/while makes it a single statement.
#define ZUV_REQUIRE_DISPLAY()                                                  \
  do {                                                                         \
    if (!::engine::Window::DisplayAvailable()) {                               \
      if (std::getenv("CI")) FAIL() << "no display for an OpenGL 3.3 context"; \
      GTEST_SKIP() << "no display for an OpenGL 3.3 context";                  \
    }                                                                          \
  } while (0)

// Gives each test a folder of its own, named after the process and the test and removed
// afterwards. Besides output files it serves as XDG_CONFIG_HOME for runs that open a window. Tests
// that need no display use it too, so the display check stands in the tests and not in SetUp.
class ZuvDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zuv-play-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ZuvDrawingTest, PlayRunsTheDefaultSceneForTheFramesAsked) {
  ZUV_REQUIRE_DISPLAY();
  // Its settings file goes to the test's folder, not the user's.
  const RunResult run =
      RunZuv("play --scene demo --hidden --frames 12 --characters 3 --stats", "XDG_CONFIG_HOME=" + dir.string());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // Both numbers come from the command line, so this shows that --frames and --characters took
  // effect.
  EXPECT_NE(run.out.find("zuv play: 12 frames, 3 characters"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("stats: frame "), std::string::npos) << run.out;
  // The file under the test's folder shows that XDG_CONFIG_HOME was followed and that even a short
  // hidden run leaves settings behind.
  EXPECT_TRUE(fs::exists(dir / "zuv" / "settings.json"));
}

TEST_F(ZuvDrawingTest, PlayOpensTheGameByDefaultAndAnyOfItsScenesByName) {
  ZUV_REQUIRE_DISPLAY();
  const std::string env = "XDG_CONFIG_HOME=" + dir.string();
  // No --scene is given, so the scene named in the output is the default one.
  const RunResult start = RunZuv("play --hidden --frames 3", env);
  EXPECT_EQ(start.exitCode, 0) << start.out;
  EXPECT_NE(start.out.find("zuv play: 3 frames, scene Start"), std::string::npos) << start.out;
  const fs::path shot = dir / "game.png";
  const RunResult game = RunZuv("play --hidden --scene Game --frames 3 --screenshot " + shot.string(), env);
  EXPECT_EQ(game.exitCode, 0) << game.out;
  EXPECT_NE(game.out.find("zuv play: 3 frames, scene Game"), std::string::npos) << game.out;
  // file_size throws when the file is missing, so this line checks that the screenshot exists as
  // well as that it is not close to empty.
  EXPECT_GT(fs::file_size(shot), 1000u);
}

// There is no display check: these command lines must be refused with code 2 before a window is
// needed.
TEST_F(ZuvDrawingTest, PlayRefusesBadArguments) {
  const RunResult scene = RunZuv("play --scene Nowhere");
  EXPECT_EQ(scene.exitCode, 2);
  EXPECT_NE(scene.out.find("no scene 'Nowhere'"), std::string::npos) << scene.out;
  // 3 is within the allowed range, so the only thing wrong is the missing --scene demo.
  const RunResult crowd = RunZuv("play --characters 3");
  EXPECT_EQ(crowd.exitCode, 2);
  EXPECT_NE(crowd.out.find("--characters goes with --scene demo"), std::string::npos) << crowd.out;
  // This lacks --scene demo too, yet the message must be about the number: the range is checked
  // before the combination of options.
  const RunResult bad = RunZuv("play --characters 101");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.out.find("--characters needs a whole number from 1 to 100, got '101'"), std::string::npos) << bad.out;
  const RunResult help = RunZuv("play --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: zuv play"), std::string::npos);
}

// A 2 s clip "walk" and a composite on it with one require track and one marker, saved as
// <clipDir>/walk.clip.json and <compositeDir>/walk.composite.json; returns the composite's path.
fs::path WriteComposite(const fs::path& clipDir, const fs::path& compositeDir) {
  // A test may call this function twice in one process, so registering the types again has to be
  // harmless.
  engine::RegisterAnimationAssetTypes();
  ZuvEditor::RegisterAuthoringAssetTypes();
  // The store owns both assets. The raw pointers below are valid only while it lives, so the
  // function returns a path and not an object.
  engine::AssetStore store;
  // The cast is unchecked and relies on MakeRootClip making an AnimationClip.
  auto* clip = static_cast<engine::AnimationClip*>(store.Add(AuthoringTest::MakeRootClip("walk", 2.0f, 1.0f)));
  auto* composite = store.Create<ZuvEditor::ZuvAnimationClipComposite>("walk");
  composite->CompositeName = "walk";
  composite->PrimaryClip = clip;
  composite->ValidateBaseData();
  ZuvEditor::TagTrack stand(Zuv::ETags::Tag2, 2.0f);
  stand.SetTagName("Stand");
  stand.AddTag(0.5f, 1.0f);
  // push_back stores a copy, so the name and the tag have to be set before it; later changes to
  // stand would not reach the composite.
  composite->TagTracks.push_back(stand);
  composite->Events.emplace_back(0, 0.8f, std::vector<Zuv::EventContact>{}, std::vector<float>{0.2f}, 0.0f, 0.0f, 0.0f);
  // The name is not among the constructor's arguments, so it is set on the element just added.
  composite->Events.back().EventName = "Vault";
  fs::create_directories(clipDir);
  fs::create_directories(compositeDir);
  // The composite file refers to its clip by id, not by path. The two files may therefore lie in
  // different folders, as long as the reader is told where to look for the clip.
  EXPECT_TRUE(store.Save(*clip, clipDir / "walk.clip.json"));
  EXPECT_TRUE(store.Save(*composite, compositeDir / "walk.composite.json"));
  return compositeDir / "walk.composite.json";
}

// Counts the places where part occurs. The search goes on one character after each match, so
// overlapping matches count: "aa" is found twice in "aaa". An empty part would match at every
// position, size + 1 times.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(ZuvDrawingTest, PlayInspectDrawsACompositesTimelineOverTheScene) {
  ZUV_REQUIRE_DISPLAY();
  const std::string config = "XDG_CONFIG_HOME=" + dir.string();
  // Clips next to the composite, and in a folder of their own given with --assets.
  const fs::path beside = WriteComposite(dir / "a", dir / "a");
  // The clip lies outside the composite's folder here, so this run has to pass --assets. The one
  // before passes none, which shows that the composite's own folder is searched by default.
  const fs::path apart = WriteComposite(dir / "clips", dir / "b");
  for (const std::string& arguments :
       {"--inspect " + beside.string(), "--inspect " + apart.string() + " --assets " + (dir / "clips").string()}) {
    const RunResult run = RunZuv("play --hidden --frames 5 " + arguments, config);
    EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.out;
    // 1 require track and the 8 generic tracks; the marker.
    EXPECT_EQ(Count(run.out, "timeline: walk, 9 tracks, 1 markers\n"), 1u) << arguments << "\n" << run.out;
    // The scene must still run for the frames asked after the timeline has been set up.
    EXPECT_NE(run.out.find("zuv play: 5 frames"), std::string::npos) << run.out;
  }
}

// The table goes from a missing file, through a readable asset of the wrong type, to a composite
// whose clip cannot be found. That last file is sound: the test above draws one made the same way
// once --assets is given.
TEST_F(ZuvDrawingTest, PlayInspectRefusesWhatIsNotAUsableCompositeWithOneLine) {
  const fs::path composite = WriteComposite(dir / "clips", dir / "b");
  const struct {
    std::string arguments;
    std::string line;
  } cases[] = {
      {"--inspect " + (dir / "none.composite.json").string(), (dir / "none.composite.json").string() + ": "},
      {"--inspect " + (dir / "clips" / "walk.clip.json").string(), "expected a ZuvAnimationClipComposite asset"},
      // Its clip is in another folder, and no --assets says which.
      {"--inspect " + composite.string(), "field PrimaryClip: no clip with id"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunZuv("play --hidden --frames 1 " + c.arguments, "XDG_CONFIG_HOME=" + dir.string());
    // Code 1, not 2: the command line is well formed and the fault lies in the file it names.
    EXPECT_EQ(run.exitCode, 1) << c.arguments << "\n" << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.arguments << "\n" << run.out;
    // Exactly one line end in the whole output: the reason is given once, with no usage text and
    // no follow-on errors.
    EXPECT_EQ(Count(run.out, "\n"), 1u) << c.arguments << "\n" << run.out;
  }
  // --assets has no meaning without a composite to inspect, so this is a usage error with code 2.
  const RunResult alone = RunZuv("play --assets " + dir.string());
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_NE(alone.out.find("--assets goes with --inspect FILE"), std::string::npos) << alone.out;
  const RunResult help = RunZuv("play --help");
  EXPECT_NE(help.out.find("--inspect FILE"), std::string::npos) << help.out;
}

TEST_F(ZuvDrawingTest, DemoCaptureWritesEveryNthFrameAsPng) {
  ZUV_REQUIRE_DISPLAY();
  // Of 25 frames only 10 and 20 are multiples of 10, which gives the two files expected below.
  const RunResult run = RunZuv("demo --frames 25 --capture " + (dir / "frames").string() + " --every 10");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("captured 2 frames to"), std::string::npos) << run.out;
  for (const char* name : {"frame_000010.png", "frame_000020.png"}) {
    const fs::path file = dir / "frames" / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_GT(fs::file_size(file), 10'000u);  // a real picture, not an empty one
  }
  // The last frame gets no picture of its own, because 25 is not a multiple of 10.
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame_000025.png"));
  // A step of 0 picks out no frame, so it is refused as a usage error.
  EXPECT_EQ(RunZuv("demo --frames 5 --capture " + dir.string() + " --every 0").exitCode, 2);
}

}  // namespace

namespace {

// The demonstration scripts' scene with scripted keys: sprint while Shift is held, strafe while the
// right mouse button is held, K starts the dance and K again ends it, Space jumps (gravity off
// until the jump's event is over), H hides the help; once the jump is over L starts the loop blend
// at (0, 0), J held three frames moves the desired blend-space X to 0.3 and H held one frame takes
// it back to 0.2 (and shows the help again).
TEST_F(ZuvDrawingTest, PlayRunsTheScriptsSceneWithScriptedKeys) {
  ZUV_REQUIRE_DISPLAY();
  // A + presses a key and the later - releases it; a key with no sign needs no release entry.
  // Frames must stay below the 260 asked for, and the jump at 95 must be over before L at 210.
  const RunResult run = RunZuv(
      "play --scene scripts --hidden --frames 260 --keys "
      "10:LeftShift+,30:LeftShift-,40:Mouse1+,55:Mouse1-,60:K,62:LeftShift+,64:LeftShift-,80:K,95:Space,100:H,"
      "210:L,215:J+,218:J-,225:H+,226:H-",
      "XDG_CONFIG_HOME=" + dir.string());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The order matters. Early entries stop at the help state and so match the start of a longer
  // line. The entry without a frame number is the end of the jump: it must come between 100 and
  // 210, but its exact frame is left open. J is held in frames 215, 216 and 217, at 0.1 each, so X
  // reads 0.1 and then 0.3; H in frame 225 takes it to 0.2.
  const char* expected[] = {
      "scripts: frame 0: state General, dancing off, strafing off, max speed 4.0, gravity on, help shown",
      "scripts: frame 10: state General, dancing off, strafing off, max speed 6.7, gravity on, help shown",
      "scripts: frame 30: state General, dancing off, strafing off, max speed 4.3, gravity on, help shown",
      "scripts: frame 40: state General, dancing off, strafing on, max speed 4.3, gravity on, help shown",
      "scripts: frame 55: state General, dancing off, strafing off, max speed 4.3, gravity on, help shown",
      // Shift while dancing (frames 62 and 64) changes nothing.
      "scripts: frame 60: state General, dancing on, strafing off, max speed 4.3, gravity on, help shown",
      "scripts: frame 80: state General, dancing off, strafing off, max speed 4.3, gravity on, help shown",
      "scripts: frame 95: state Jumping, dancing off, strafing off, max speed 4.3, gravity off, help shown",
      "scripts: frame 100: state Jumping, dancing off, strafing off, max speed 4.3, gravity off, help hidden",
      "state General, dancing off, strafing off, max speed 4.3, gravity on, help hidden, loop blend off, "
      "blend-space x 0.0",
      "scripts: frame 210: state General, dancing off, strafing off, max speed 4.3, gravity on, help hidden, "
      "loop blend on, blend-space x 0.0",
      "scripts: frame 215: state General, dancing off, strafing off, max speed 4.3, gravity on, help hidden, "
      "loop blend on, blend-space x 0.1",
      "scripts: frame 217: state General, dancing off, strafing off, max speed 4.3, gravity on, help hidden, "
      "loop blend on, blend-space x 0.3",
      "scripts: frame 225: state General, dancing off, strafing off, max speed 4.3, gravity on, help shown, "
      "loop blend on, blend-space x 0.2",
      "zuv play: 260 frames, scene scripts",
  };
  // Each search starts where the last match was found, so a line that is printed too early counts
  // as missing.
  size_t from = 0;
  for (const char* line : expected) {
    const size_t at = run.out.find(line, from);
    EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << run.out;
    // After a miss the position stays put, so one missing line does not make the following ones
    // fail as well.
    if (at != std::string::npos) from = at;
  }
  // Shift is pressed at frame 62 during the dance. A line is expected only where the state
  // changes, so there must be none for this frame.
  EXPECT_EQ(run.out.find("frame 62:"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("frame 218:"), std::string::npos) << "J let go at 218 moves nothing more\n" << run.out;
}

// None of these runs needs a display, so there is no display check and no settings folder.
TEST(ZuvPlayKeys, BadKeyScriptsAreRefusedBeforeAnyWindowOpens) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each message quotes the entry it refuses, which in a long script tells the user where to look.
  // A negative frame counts as not being a whole number, and an unknown key is named without its +
  // sign.
  const Case cases[] = {
      {"10", "--keys: '10': needs FRAME:KEY"},
      {"x:K", "--keys: 'x:K': the frame is not a whole number"},
      {"-3:K", "--keys: '-3:K': the frame is not a whole number"},
      {"5:Banana+", "--keys: '5:Banana+': unknown key 'Banana'"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunZuv(std::string("play --scene scripts --keys ") + c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
  }
}

// One run times the same grid twice, first with a single worker and then with all of them. 2x3
// means 2 rows of 3, hence 6 characters.
TEST(ZuvDemoStress, GridIsTimedWithOneWorkerAndWithAll) {
  const RunResult run = RunZuv("demo --stress 2x3 --frames 20");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const size_t one = run.out.find("stress 1 worker: 1 workers, 6 characters, 20 frames: frame ");
  // The number of workers depends on the machine, so it is left out of the text searched for.
  const size_t all = run.out.find("stress all workers: ");
  EXPECT_NE(one, std::string::npos) << run.out;
  EXPECT_NE(all, std::string::npos) << run.out;
  // The search starts at the second result, because the line for one worker contains the same
  // words and would match from the beginning.
  EXPECT_NE(run.out.find("6 characters, 20 frames", all), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("searches/s"), std::string::npos) << run.out;
  // Grids of no, negative or unreadable size are refused.
  for (const char* grid : {"0x5", "-2x3", "10", "axb", "10x", "101x1", "3x0"}) {
    // 101x1 is one above the limit, and 0x5 and 3x0 show that both sides are checked. "10" and
    // "10x" lack a second number. The message must quote the grid exactly as it was typed.
    const RunResult bad = RunZuv(std::string("demo --stress ") + grid);
    EXPECT_EQ(bad.exitCode, 2) << grid;
    EXPECT_NE(
        bad.out.find("--stress needs ROWSxCOLS, each a whole number from 1 to 100, got '" + std::string(grid) + "'"),
        std::string::npos)
        << bad.out;
  }
}

}  // namespace
