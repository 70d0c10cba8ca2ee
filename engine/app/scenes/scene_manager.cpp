/*
 * Registers scenes as lists of build steps and changes scene by swapping whole worlds. A plain
 * load runs every step in one go, at once or, when requested during the world's tick, right after
 * it. An asynchronous load builds a second world beside the active one, one step per Tick, and
 * swaps it in at the start of a later Tick. Both end in Activate, which replaces the world and
 * then tells the sceneLoaded listeners.
 */
#include "engine/app/scenes/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
SceneManager*& CurrentManager() {
  static SceneManager* current = nullptr;
  return current;
}
}  // namespace

// Managers nest like a stack: the newest is current and remembers the one before it. That saved
// pointer is not updated later, so destroy them in reverse order of creation.
SceneManager::SceneManager() : m_previousCurrent(CurrentManager()) { CurrentManager() = this; }

SceneManager::~SceneManager() {
  // The loading world goes first: it was created last.
  m_async = {};
  m_world.reset();
  if (CurrentManager() == this) CurrentManager() = m_previousCurrent;
}

SceneManager* SceneManager::Current() { return CurrentManager(); }

int SceneManager::AddScene(std::string name, SceneBuilder builder) {
  std::vector<SceneBuilder> steps;
  steps.push_back(std::move(builder));
  return AddScene(std::move(name), std::move(steps));
}

int SceneManager::AddScene(std::string name, std::vector<SceneBuilder> steps) {
  if (ResolveName(name) >= 0) {
    Log::Error("SceneManager: a scene named '" + name + "' is already registered.");
    return -1;
  }
  // Empty builders are dropped here so the load paths can call each step unchecked. A scene left
  // with no steps still registers and loads as a world nothing was added to.
  std::erase_if(steps, [](const SceneBuilder& step) { return !step; });
  m_scenes.push_back({std::move(name), std::move(steps)});
  return static_cast<int>(m_scenes.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const { return ResolveName(name); }

int SceneManager::ResolveName(std::string_view name) const {
  for (size_t i = 0; i < m_scenes.size(); ++i)
    if (m_scenes[i].name == name) return static_cast<int>(i);
  return -1;
}

int SceneManager::ResolveIndex(int buildIndex, const char* what) const {
  if (buildIndex >= 0 && buildIndex < SceneCount()) return buildIndex;
  Log::Error(std::string("SceneManager: cannot ") + what + " scene with build index " + std::to_string(buildIndex) +
             ": " + std::to_string(SceneCount()) + " scenes are registered.");
  return -1;
}

bool SceneManager::LoadScene(std::string_view name) {
  const int index = ResolveName(name);
  if (index < 0) {
    Log::Error("SceneManager: cannot load scene '" + std::string(name) + "': no scene has that name.");
    return false;
  }
  return LoadScene(index);
}

bool SceneManager::LoadScene(int buildIndex) {
  if (ResolveIndex(buildIndex, "load") < 0) return false;
  // Swapping now would destroy the world whose Tick is still running, so the request is parked.
  // One slot holds it: a second request in the same tick replaces the first.
  if (m_ticking)
    m_pendingLoad = buildIndex;
  else
    LoadNow(buildIndex);
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  const int index = ResolveName(name);
  if (index < 0) {
    Log::Error("SceneManager: cannot load scene '" + std::string(name) + "': no scene has that name.");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  if (ResolveIndex(buildIndex, "load") < 0) return nullptr;
  // The operation stays set until Tick activates its scene, so a load held back by
  // allowSceneActivation also blocks new asynchronous loads.
  if (m_async.operation) {
    Log::Warning("SceneManager: an asynchronous load is already running; '" +
                 m_scenes[static_cast<size_t>(buildIndex)].name + "' is not loaded.");
    return nullptr;
  }
  m_async.buildIndex = buildIndex;
  m_async.nextStep = 0;
  m_async.operation = std::make_shared<AsyncOperation>();
  return m_async.operation;
}

std::unique_ptr<World> SceneManager::NewWorld() const {
  auto world = std::make_unique<World>();
  if (m_world) {
    world->SetTimeScale(m_world->GetTime().timeScale);
    world->SetFixedDeltaTime(m_world->GetTime().fixedDeltaTime);
  }
  return world;
}

void SceneManager::LoadNow(int buildIndex) {
  std::unique_ptr<World> world = NewWorld();
  for (const SceneBuilder& step : m_scenes[static_cast<size_t>(buildIndex)].steps) step(*world);
  Activate(buildIndex, std::move(world));
}

void SceneManager::Activate(int buildIndex, std::unique_ptr<World> world) {
  std::unique_ptr<World> old = std::move(m_world);
  m_world = std::move(world);
  m_active = {m_scenes[static_cast<size_t>(buildIndex)].name, buildIndex};
  old.reset();  // the previous scene's objects are destroyed after the new scene is in place
  // Comes last, so listeners find the new world and m_active in place.
  sceneLoaded.Invoke(m_active);
}

void SceneManager::StepAsync() {
  if (!m_async.operation || m_async.operation->isDone) return;
  const Entry& entry = m_scenes[static_cast<size_t>(m_async.buildIndex)];
  if (!m_async.world) m_async.world = NewWorld();
  if (m_async.nextStep < entry.steps.size()) {
    entry.steps[m_async.nextStep](*m_async.world);
    ++m_async.nextStep;
  }
  const float done =
      entry.steps.empty() ? 1.0f : static_cast<float>(m_async.nextStep) / static_cast<float>(entry.steps.size());
  // Building fills the first 0.9 of the progress and activation sets the rest: two of four steps
  // done gives 0.9 * 0.5 = 0.45.
  m_async.operation->progress = std::max(m_async.operation->progress, 0.9f * done);
}

void SceneManager::Tick(float deltaTime) {
  // A finished asynchronous load becomes the active scene before the frame runs.
  if (m_async.operation && m_async.world && m_async.operation->allowSceneActivation) {
    const Entry& entry = m_scenes[static_cast<size_t>(m_async.buildIndex)];
    if (m_async.nextStep >= entry.steps.size()) {
      // Emptying m_async before Activate lets a sceneLoaded listener start the next asynchronous
      // load. The local keeps the operation alive until its completed event has run.
      PendingAsync finished = std::move(m_async);
      m_async = {};
      Activate(finished.buildIndex, std::move(finished.world));
      finished.operation->progress = 1.0f;
      finished.operation->isDone = true;
      finished.operation->completed.Invoke(*finished.operation);
    }
  }
  if (m_world) {
    m_ticking = true;
    m_world->Tick(deltaTime);
    m_ticking = false;
  }
  // An asynchronous build under way is not cancelled by this load; it replaces this scene once it
  // is activated.
  if (m_pendingLoad >= 0) {
    const int index = m_pendingLoad;
    m_pendingLoad = -1;
    LoadNow(index);
  }
  // Running last puts activation in a later Tick: three steps take Ticks 1 to 3, and the scene
  // goes live at the start of Tick 4 if activation is allowed.
  StepAsync();
}

}  // namespace engine
