// Scenes: registration, loading by name and index, asynchronous loading with progress and
// activation.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/app/scenes/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

// Records its lifecycle into a shared list.
class Marker final : public engine::Component {
 public:
  // Holds a reference to the list, not a copy, so components of different worlds write into one
  // sequence and the order across a scene change can be compared.
  Marker(std::vector<std::string>& events, std::string name) : m_events(events), m_name(std::move(name)) {}
  void Update() override { m_events.push_back(m_name + ".Update"); }
  void OnDestroy() override { m_events.push_back(m_name + ".OnDestroy"); }

 private:
  std::vector<std::string>& m_events;
  std::string m_name;
};

class ScenesTest : public ::testing::Test {
 protected:
  ScenesTest() {
    // The builder runs when the scene is loaded, not here: the event lists checked below hold no
    // build entries from registration.
    menu = scenes.AddScene(
        "MainMenu", [this](engine::World& w) { w.CreateGameObject("Menu").AddComponent<Marker>(events, "menu"); });
    // The city builds in four steps (one per frame when loaded asynchronously).
    std::vector<engine::SceneBuilder> steps;
    // Each step captures its own i by value, because the steps run long after this loop has ended.
    for (int i = 0; i < 4; ++i)
      steps.push_back([this, i](engine::World& w) {
        w.CreateGameObject("Block" + std::to_string(i));
        events.push_back("build " + std::to_string(i));
      });
    city = scenes.AddScene("City", std::move(steps));
  }

  engine::SceneManager scenes;
  std::vector<std::string> events;
  int menu = -1, city = -1;
};

TEST_F(ScenesTest, ScenesHaveBuildIndicesInRegistrationOrder) {
  engine::LogCapture log;
  EXPECT_EQ(menu, 0);
  EXPECT_EQ(city, 1);
  EXPECT_EQ(scenes.SceneCount(), 2);
  EXPECT_EQ(scenes.BuildIndexOf("City"), 1);
  EXPECT_EQ(scenes.BuildIndexOf("Nowhere"), -1);
  // A duplicate name is refused with -1 and one error line; the first "City" keeps its index.
  EXPECT_EQ(scenes.AddScene("City", [](engine::World&) {}), -1);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"SceneManager: a scene named 'City' is already registered."});
  EXPECT_EQ(engine::SceneManager::Current(), &scenes);
  // Registering scenes loads none of them.
  EXPECT_FALSE(scenes.GetActiveScene().IsValid());
}

TEST_F(ScenesTest, LoadByNameOrIndexReplacesTheActiveScene) {
  ASSERT_TRUE(scenes.LoadScene("MainMenu"));
  EXPECT_EQ(scenes.GetActiveScene().name, "MainMenu");
  EXPECT_EQ(scenes.GetActiveScene().buildIndex, 0);
  ASSERT_NE(scenes.ActiveWorld()->Find("Menu"), nullptr);
  // One frame in the menu, which accounts for the single "menu.Update" in the list below.
  scenes.Tick(0.1f);
  ASSERT_TRUE(scenes.LoadScene(1));
  EXPECT_EQ(scenes.GetActiveScene().buildIndex, 1);
  EXPECT_EQ(scenes.ActiveWorld()->Find("Menu"), nullptr);
  EXPECT_NE(scenes.ActiveWorld()->Find("Block3"), nullptr);
  // The new scene runs all its build steps before the old world is destroyed, so "menu.OnDestroy"
  // comes last.
  EXPECT_EQ(events,
            (std::vector<std::string>{"menu.Update", "build 0", "build 1", "build 2", "build 3", "menu.OnDestroy"}));
}

TEST_F(ScenesTest, UnknownScenesAreRefusedWithALine) {
  engine::LogCapture log;
  EXPECT_FALSE(scenes.LoadScene("Loadlobby"));
  // With two scenes the valid indices are 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(scenes.LoadScene(2));
  EXPECT_FALSE(scenes.LoadScene(-1));
  EXPECT_EQ(scenes.LoadSceneAsync("settings"), nullptr);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"SceneManager: cannot load scene 'Loadlobby': no scene has that name.",
                                      "SceneManager: cannot load scene with build index 2: 2 scenes are registered.",
                                      "SceneManager: cannot load scene with build index -1: 2 scenes are registered.",
                                      "SceneManager: cannot load scene 'settings': no scene has that name."}));
  EXPECT_FALSE(scenes.GetActiveScene().IsValid());
}

TEST_F(ScenesTest, LoadRequestedDuringAFrameHappensAfterIt) {
  // A menu button loads the next scene from Update: the menu finishes its frame first.
  class LoadNext final : public engine::Component {
   public:
    void Update() override {
      // Hides the fixture's member of the same name; the component reaches the manager through the
      // static accessor, as game code would.
      auto* scenes = engine::SceneManager::Current();
      // The menu has index 0, so this asks for index 1, the city. The call is made inside Tick, so
      // replacing the world at once would destroy this component while its Update is still
      // running.
      scenes->LoadScene(scenes->GetActiveScene().buildIndex + 1);
    }
  };
  scenes.LoadScene("MainMenu");
  scenes.ActiveWorld()->CreateGameObject("Play").AddComponent<LoadNext>();
  scenes.Tick(0.1f);
  EXPECT_EQ(scenes.GetActiveScene().name, "City");
  EXPECT_EQ(events.front(), "menu.Update");
  // The menu's destruction is the last event, after its own Update and the city's build steps.
  EXPECT_EQ(events.back(), "menu.OnDestroy");
}

TEST_F(ScenesTest, AsyncLoadReportsMonotoneProgressThenActivates) {
  scenes.LoadScene("MainMenu");
  // A value other than the default, so that the check after activation can tell a carried-over
  // scale from a fresh one.
  scenes.ActiveWorld()->SetTimeScale(0.5f);
  auto operation = scenes.LoadSceneAsync("City");
  ASSERT_NE(operation, nullptr);
  int completions = 0;
  operation->completed.AddListener([&](engine::AsyncOperation& op) {
    ++completions;
    EXPECT_TRUE(op.isDone);
  });
  // Starts with the value before any Tick, so the list ends up one longer than the number of
  // frames.
  std::vector<float> progress{operation->progress};
  int menuFrames = 0;
  // The limit of 10 frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  for (int frame = 0; frame < 10 && !operation->isDone; ++frame) {
    scenes.Tick(0.1f);
    progress.push_back(operation->progress);
    if (!operation->isDone) {
      EXPECT_EQ(scenes.GetActiveScene().name, "MainMenu");  // the loading scene keeps running
      EXPECT_LE(operation->progress, 0.9f);
      ++menuFrames;
    }
  }
  // Building fills the first 0.9 of the progress: four steps of 0.9 / 4 = 0.225, one per Tick. The
  // fifth Tick activates the scene and jumps to 1.
  const std::vector<float> expected{0.0f, 0.225f, 0.45f, 0.675f, 0.9f, 1.0f};
  // Fatal, because the loop below indexes progress by the expected size.
  ASSERT_EQ(progress.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6f) << "frame " << i;
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(menuFrames, 4);
  EXPECT_TRUE(operation->isDone);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(scenes.GetActiveScene().name, "City");
  EXPECT_FLOAT_EQ(scenes.ActiveWorld()->GetTime().timeScale, 0.5f);  // the time scale carries over
  // Five Ticks ran but the menu updated in only four, so in the fifth the switch came before the
  // menu had another update.
  EXPECT_EQ(std::count(events.begin(), events.end(), "menu.Update"), 4);
}

TEST_F(ScenesTest, ActivationWaitsForPermission) {
  scenes.LoadScene("MainMenu");
  auto operation = scenes.LoadSceneAsync(1);
  // Set before the first Tick, so the load cannot activate before the flag takes effect.
  operation->allowSceneActivation = false;
  // Four Ticks finish the building; the other four show that progress holds at 0.9 and the menu
  // stays active.
  for (int frame = 0; frame < 8; ++frame) scenes.Tick(0.1f);
  EXPECT_FLOAT_EQ(operation->progress, 0.9f);
  EXPECT_FALSE(operation->isDone);
  EXPECT_EQ(scenes.GetActiveScene().name, "MainMenu");
  engine::LogCapture log;
  // A load that is only waiting for permission still counts as running. The refusal is a warning
  // and leaves the waiting operation intact, which completes below.
  EXPECT_EQ(scenes.LoadSceneAsync(0), nullptr);  // one at a time
  EXPECT_EQ(
      log.Texts(engine::LogLevel::Warning),
      std::vector<std::string>{"SceneManager: an asynchronous load is already running; 'MainMenu' is not loaded."});
  operation->allowSceneActivation = true;
  // Nothing is left to build, so a single Tick after the permission is enough.
  scenes.Tick(0.1f);
  EXPECT_TRUE(operation->isDone);
  EXPECT_EQ(scenes.GetActiveScene().buildIndex, 1);
}

}  // namespace
