/*
 * Drives a World by hand with Tick to check routines, time scaling, fixed steps and scripted
 * input, and tests Event on its own. Routines and probe components write to a Journal or to
 * vectors, which are then compared with the exact sequence expected after a given number of
 * frames. Time and Input are read through static accessors that follow the current World, so the
 * probes need no pointer to it. Table tests build a fresh World for each case so that no time
 * carries over.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"

namespace {

using coretest::Journal;
using engine::GameObject;
using engine::Routine;
using engine::World;

struct Host : engine::Component {};

// Counts how many of its locals are alive, to check that a stopped routine frees its frame.
struct Guard {
  explicit Guard(int* live) : m_live(live) { ++*m_live; }
  ~Guard() { --*m_live; }
  int* m_live;
};

// The frame stores only the pointers, and Guard writes through live when the frame is destroyed,
// so both targets must outlive the routine.
Routine Steps(Journal* j, int* live) {
  Guard guard(live);
  j->push_back("step0");
  co_await engine::NextFrame{};
  j->push_back("step1");
  co_await engine::NextFrame{};
  j->push_back("step2");
}

Routine Wait(Journal* j, float seconds) {
  j->push_back("begin");
  co_await engine::WaitForSeconds{seconds};
  j->push_back("waited");
}

TEST(Routine, RunsAtOnceToFirstWaitThenOncePerFrame) {
  Journal j;
  int live = 0;
  World world;
  auto* host = world.CreateGameObject("host").AddComponent<Host>();
  EXPECT_NE(host->StartRoutine(Steps(&j, &live)), 0u);
  EXPECT_EQ(j, (Journal{"step0"}));
  EXPECT_EQ(live, 1);
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"step0", "step1"}));
  // The first of these two ticks runs step2 and finishes the routine, which frees its frame; the
  // second has nothing left to resume.
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"step0", "step1", "step2"}));
  EXPECT_EQ(live, 0);
}

TEST(Routine, StartedDuringUpdateWaitsForNextFrame) {
  Journal j;
  int live = 0;
  World world;
  GameObject& go = world.CreateGameObject("host");
  auto* rec = go.AddComponent<coretest::Recorder>(nullptr, "r");
  rec->onUpdate = [&](coretest::Recorder& self) {
    self.onUpdate = nullptr;
    self.StartRoutine(Steps(&j, &live));
  };
  // The routine starts inside this tick's Update and must not be resumed later in the same frame,
  // so step1 appears only after the second tick.
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"step0"}));
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"step0", "step1"}));
}

TEST(Routine, WaitForSecondsUsesScaledTimeTable) {
  // Waiting counts scaled time: at scale 0.5 a 0.1 s frame adds 0.05 s, so a 0.1 s wait needs two
  // frames, and at scale 0 it never ends. A zero or negative wait still takes one frame.
  struct Case {
    float wait;
    float timeScale;
    int framesOf100ms;  // frames ticked after starting
    bool resumed;
  } cases[] = {
      {0.3f, 1.0f, 2, false}, {0.3f, 1.0f, 3, true},   {0.0f, 1.0f, 1, true},  {0.1f, 0.5f, 1, false},
      {0.1f, 0.5f, 2, true},  {0.1f, 0.0f, 50, false}, {-1.0f, 1.0f, 1, true},
  };
  for (const Case& c : cases) {
    Journal j;
    World world;
    world.SetTimeScale(c.timeScale);
    auto* host = world.CreateGameObject("host").AddComponent<Host>();
    host->StartRoutine(Wait(&j, c.wait));
    for (int i = 0; i < c.framesOf100ms; ++i) world.Tick(0.1f);
    EXPECT_EQ(j.size() == 2, c.resumed) << "wait " << c.wait << " scale " << c.timeScale << " frames "
                                        << c.framesOf100ms;
  }
}

TEST(Routine, StopsWithOwnerDestructionDeactivationAndStopRoutine) {
  Journal j;
  int live = 0;
  World world;
  GameObject& go = world.CreateGameObject("host");
  auto* host = go.AddComponent<Host>();

  host->StartRoutine(Steps(&j, &live));
  world.DestroyImmediate(host);
  EXPECT_EQ(live, 0);

  host = go.AddComponent<Host>();
  host->StartRoutine(Steps(&j, &live));
  go.SetActive(false);
  EXPECT_EQ(live, 0);
  // Reactivating the object does not bring the stopped routine back. The journal below proves it:
  // three starts give three step0 entries and no step1.
  go.SetActive(true);

  const engine::RoutineId id = host->StartRoutine(Steps(&j, &live));
  EXPECT_FALSE(host->StopRoutine(id + 1000));
  EXPECT_TRUE(host->StopRoutine(id));
  EXPECT_FALSE(host->StopRoutine(id));
  EXPECT_EQ(live, 0);
  for (int i = 0; i < 3; ++i) world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"step0", "step0", "step0"}));

  // Disabling the component does not stop its routines.
  host->StartRoutine(Steps(&j, &live));
  host->SetEnabled(false);
  world.Tick(0.01f);
  EXPECT_EQ(j.back(), "step1");
}

TEST(Routine, LambdaCapturesStayAliveAndSelfStopIsSafe) {
  World world;
  auto* host = world.CreateGameObject("host").AddComponent<Host>();
  Journal j;
  std::string text = "captured";
  engine::RoutineId self = 0;
  // Captures live in the closure, not in the coroutine frame, so the host has to keep the lambda
  // itself alive after this statement. self is captured by reference because the id is known only
  // once StartRoutine returns, by which time the first part has already run.
  self = host->StartRoutine([&j, text, host, &self]() -> Routine {
    j.push_back(text);
    co_await engine::NextFrame{};
    j.push_back(text + " again");
    // Stopping itself does not cut the running part short: the code goes on to the next co_await
    // and is not resumed from there.
    host->StopRoutine(self);
    j.push_back("after stop");
    co_await engine::NextFrame{};
    j.push_back("never");
  });
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"captured", "captured again", "after stop"}));
}

TEST(Routine, OnInactiveObjectIsRefusedAndExceptionEndsIt) {
  engine::LogCapture capture;
  World world;
  GameObject& go = world.CreateGameObject("host");
  auto* host = go.AddComponent<Host>();
  go.SetActive(false);
  Journal j;
  // A refused start returns id 0 and does not run even the part before the first wait.
  EXPECT_EQ(host->StartRoutine(Wait(&j, 1.0f)), 0u);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
  go.SetActive(true);
  host->StartRoutine([]() -> Routine {
    co_await engine::NextFrame{};
    throw std::runtime_error("bad");
  });
  world.Tick(0.01f);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Routine ended by an exception: bad"));
}

// DeltaTime depends on the caller: the fixed step inside FixedUpdate, the scaled frame time inside
// Update.
struct TimeProbe : engine::Component {
  std::vector<float> fixedDeltas, updateDeltas;
  void FixedUpdate() override { fixedDeltas.push_back(engine::Time::DeltaTime()); }
  void Update() override { updateDeltas.push_back(engine::Time::DeltaTime()); }
};

TEST(Time, FixedStepsAccumulateScaledTimeTable) {
  // Scaled time is saved up and spent in steps of 0.02 s: 0.05 s gives two steps with 0.01 s left
  // over, and 0.1 s at scale 0.5 gives the same. A one second frame gives 16 steps instead of 50,
  // so catching up is capped.
  struct Case {
    std::vector<float> frames;
    float timeScale;
    int fixedSteps;
  } cases[] = {
      {{0.02f}, 1, 1},   {{0.01f, 0.01f}, 1, 1}, {{0.05f}, 1, 2}, {{0.1f}, 1, 5},
      {{0.1f}, 0.5f, 2}, {{0.1f}, 0, 0},         {{1.0f}, 1, 16}, {{1.0f / 60, 1.0f / 60, 1.0f / 60}, 1, 2},
  };
  for (const Case& c : cases) {
    World world;
    world.SetTimeScale(c.timeScale);
    auto* probe = world.CreateGameObject("p").AddComponent<TimeProbe>();
    for (float dt : c.frames) world.Tick(dt);
    EXPECT_EQ(static_cast<int>(probe->fixedDeltas.size()), c.fixedSteps)
        << c.frames.size() << " frames of " << c.frames[0] << " at scale " << c.timeScale;
    for (float d : probe->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
    EXPECT_FLOAT_EQ(probe->updateDeltas.back(), c.frames.back() * c.timeScale);
  }
}

TEST(Time, StaticAccessorsReadTheCurrentWorldAndRefuseBadScale) {
  engine::LogCapture capture;
  World world;
  world.Tick(0.25f);
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.25f);
  EXPECT_EQ(engine::Time::FrameCount(), 1);
  // Negative and NaN scales each log a warning and leave the scale at 1, while 0 is accepted as a
  // pause. The negative tick further down also warns and adds no time.
  engine::Time::SetTimeScale(-1.0f);
  engine::Time::SetTimeScale(std::nanf(""));
  EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2);
  EXPECT_EQ(world.GetTime().timeScale, 1.0f);
  engine::Time::SetTimeScale(0.0f);
  EXPECT_EQ(world.GetTime().timeScale, 0.0f);
  world.Tick(-5.0f);
  EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 3);
  EXPECT_EQ(world.GetTime().unscaledTime, 0.25);
}

struct InputProbe : engine::Component {
  Journal* journal = nullptr;
  void Update() override {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) journal->push_back("down");
    if (engine::Input::GetKey(engine::KeyCode::Escape)) journal->push_back("held");
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) journal->push_back("up");
  }
};

TEST(Input, KeysAxesAndMouseFromScriptedSource) {
  engine::LogCapture capture;
  World world;
  engine::ScriptedInput input;
  world.SetInputSource(&input);
  Journal j;
  world.CreateGameObject("probe").AddComponent<InputProbe>()->journal = &j;
  world.SetTimeScale(0.0f);  // input keeps working while paused

  // Frame by frame: the press gives "down" and "held", the next frame "held", the release "up",
  // and the fourth frame nothing. A tap gives "down" and "up" in one frame without "held".
  input.Press(engine::KeyCode::Escape);
  world.Tick(0.01f);
  world.Tick(0.01f);
  input.Release(engine::KeyCode::Escape);
  world.Tick(0.01f);
  world.Tick(0.01f);
  input.Tap(engine::KeyCode::Escape);
  world.Tick(0.01f);
  EXPECT_EQ(j, (Journal{"down", "held", "held", "up", "down", "up"}));

  // GetAxis clamps to the range -1 to 1, so 3 reads as 1; GetAxisRaw reports just the direction,
  // so -0.5 reads as -1.
  input.SetAxis("Horizontal", 3.0f);
  input.SetAxis("Vertical", -0.5f);
  input.PressMouseButton(1);
  world.Tick(0.01f);
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), -0.5f);
  EXPECT_EQ(engine::Input::GetAxisRaw("Vertical"), -1.0f);
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(1));
  EXPECT_TRUE(engine::Input::GetMouseButton(1));
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  EXPECT_FALSE(engine::Input::GetMouseButton(7));
  EXPECT_EQ(engine::Input::GetAxis("Jump"), 0.0f);
  // Read twice on purpose: an unknown axis returns 0 each time but logs its error once.
  EXPECT_EQ(engine::Input::GetAxis("Jump"), 0.0f);
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Input axis 'Jump' is not set up"));

  input.ReleaseMouseButton(1);
  world.Tick(0.01f);
  EXPECT_TRUE(engine::Input::GetMouseButtonUp(1));

  // A per-frame script.
  input.SetScript([](engine::ScriptedInput& in, int64_t frame) {
    // Seven ticks have run, so the next two are frames 8 and 9. K counts as down in frame 9
    // itself, so the script runs before that frame's input is read.
    if (frame == 9) in.Press(engine::KeyCode::K);
  });
  world.Tick(0.01f);
  EXPECT_EQ(world.GetTime().frameCount, 8);
  EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::K));
  world.Tick(0.01f);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::K));
}

TEST(Event, OrderedRemovalDuringInvokeAndExists) {
  engine::Event<int> event;
  Journal j;
  EXPECT_FALSE(event.HasListeners());
  engine::ListenerId second = 0;
  event.AddListener([&](int v) { j.push_back("a" + std::to_string(v)); });
  // Removes itself and adds another listener while the event is being invoked. The new one is not
  // called in that round, so Invoke(1) gives a1, b1 and Invoke(2) gives a2, c2. second is declared
  // earlier so that the lambda can name its own id.
  second = event.AddListener([&](int v) {
    j.push_back("b" + std::to_string(v));
    event.RemoveListener(second);
    event.AddListener([&](int w) { j.push_back("c" + std::to_string(w)); });
  });
  EXPECT_TRUE(event.HasListeners());
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(j, (Journal{"a1", "b1", "a2", "c2"}));
  EXPECT_EQ(event.ListenerCount(), 2u);
  EXPECT_FALSE(event.RemoveListener(second));
  event.Clear();
  EXPECT_FALSE(event.HasListeners());
  event.Invoke(3);
  EXPECT_EQ(j.size(), 4u);

  engine::Event<> empty;
  // A null listener is refused with id 0, and invoking an event without listeners does nothing.
  EXPECT_EQ(empty.AddListener(nullptr), 0u);
  empty.Invoke();
}

}  // namespace

namespace {

TEST(Routine, WaitUntilChecksEachLaterFrame) {
  engine::LogCapture capture;
  coretest::Journal j;
  engine::World world;
  auto* host = world.CreateGameObject("host").AddComponent<Host>();
  int checks = 0;
  // The condition is first checked in the tick after the start, so ticks one to three raise checks
  // to 3 and the third passes.
  host->StartRoutine([&]() -> engine::Routine {
    co_await engine::WaitUntil{[&] {
      ++checks;
      return checks >= 3;
    }};
    j.push_back("through");
    // This wait begins in the third tick, so its condition first runs, and throws, in the fourth.
    // The exception ends the routine and is logged instead of leaving Tick.
    co_await engine::WaitUntil{[&]() -> bool { throw std::runtime_error("cond"); }};
    j.push_back("never");
  });
  EXPECT_EQ(checks, 0) << "not checked in the frame it was started";
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_TRUE(j.empty());
  world.Tick(0.01f);
  EXPECT_EQ(j, (coretest::Journal{"through"}));
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(j, (coretest::Journal{"through"}));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Routine ended by an exception: cond"));
}

}  // namespace
