#pragma once
// Scenes: registered by name, each with a build index (its position in registration order), and
// built by code: a builder function fills a fresh World. A scene may be split into several build
// steps; an asynchronous load runs one step per frame so the current scene keeps running (a loading
// screen animates while the next scene is built).
//
// Loading replaces the active scene: the new World becomes active and the old one is destroyed
// (OnDisable / OnDestroy of its objects run). The global time scale carries over to the new world.
//
// Synchronous loads requested while the active world ticks take effect right after that tick;
// outside a tick, at once.
//
// Asynchronous loads: progress rises monotonically through [0, 0.9] as the steps run (0.9 once the
// last step is done), the scene is activated at the start of the next SceneManager::Tick when
// allowSceneActivation is true (the default), and then progress reads 1 and isDone true. One
// asynchronous load at a time: a second request while one runs is refused with a warning line.
//
// Main thread only. The game's code reaches the manager through SceneManager::Current().

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

using SceneBuilder = std::function<void(World& world)>;

struct Scene {
  std::string name;
  int buildIndex = -1;  // -1: no scene loaded
  bool IsValid() const { return buildIndex >= 0; }
};

class AsyncOperation {
 public:
  float progress = 0.0f;
  bool isDone = false;
  // False holds the finished load at progress 0.9 until it is set back to true.
  bool allowSceneActivation = true;
  // Invoked once, when the scene has been activated.
  Event<AsyncOperation&> completed;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The most recently created manager still alive, else null.
  static SceneManager* Current();

  // Returns the scene's build index. A name registered twice is refused with an error line (-1).
  int AddScene(std::string name, SceneBuilder builder);
  int AddScene(std::string name, std::vector<SceneBuilder> steps);
  int SceneCount() const { return static_cast<int>(m_scenes.size()); }
  // Build index of a registered name, -1 when unknown.
  int BuildIndexOf(std::string_view name) const;

  // False, with an error line, when no scene has that name or index.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  // Null, with an error line, for an unknown scene or while another asynchronous load runs.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  const Scene& GetActiveScene() const { return m_active; }
  // The active scene's world; null before the first load.
  World* ActiveWorld() const { return m_world.get(); }

  // One frame: activates a finished asynchronous load, ticks the active world by deltaTime, applies
  // a synchronous load requested during the tick, then runs the next build step of an asynchronous
  // load.
  void Tick(float deltaTime);

  // Invoked after a scene has become active (the new world is built), with the scene.
  Event<const Scene&> sceneLoaded;

 private:
  struct Entry {
    std::string name;
    std::vector<SceneBuilder> steps;
  };
  struct PendingAsync {
    int buildIndex = -1;
    size_t nextStep = 0;
    std::unique_ptr<World> world;
    std::shared_ptr<AsyncOperation> operation;
  };

  int ResolveIndex(int buildIndex, const char* what) const;
  int ResolveName(std::string_view name) const;
  void LoadNow(int buildIndex);
  void Activate(int buildIndex, std::unique_ptr<World> world);
  std::unique_ptr<World> NewWorld() const;
  void StepAsync();

  std::vector<Entry> m_scenes;
  Scene m_active;
  std::unique_ptr<World> m_world;
  int m_pendingLoad = -1;  // synchronous load requested during a tick
  bool m_ticking = false;
  PendingAsync m_async;
  SceneManager* m_previousCurrent = nullptr;
};

}  // namespace engine
