/*
 * Checks which lifecycle handlers the world calls, and in what order, by comparing a journal of
 * calls with an expected list. Recorder components append their name and handler to a shared
 * Journal, and their hooks let a scenario act from inside a handler. The table runs one scenario
 * per row in a new world; the separate tests cover time, handles, destruction, errors and animator
 * passes. The frame-loop tests then place stage listeners, routines and world extensions within
 * the same sequence. A journal has to outlive its world, because teardown still calls handlers
 * that write to it.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"

namespace {

using coretest::Journal;
using coretest::Recorder;
using coretest::WithoutFrameHandlers;
using engine::GameObject;
using engine::Handle;
using engine::World;

// One row: what a scenario does, and the handler calls it must produce, in order.
struct LifecycleCase {
  // Becomes part of the gtest name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::function<void(World&, Journal&)> scenario;
  Journal expected;
};

class LifecycleTable : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTable, HandlersRunInOrder) {
  Journal journal;  // outlives the world: teardown still records
  World world;
  world.SetFixedDeltaTime(1.0f);  // no fixed steps in these short runs unless a case asks
  GetParam().scenario(world, journal);
  // Compared while the world is still alive, so the handlers that teardown runs afterwards are not
  // part of the expected list.
  EXPECT_EQ(journal, GetParam().expected);
}

// Entries starting with "--" are pushed by the scenario itself. They show on which side of a call
// or frame a handler ran.
const LifecycleCase kCases[] = {
    {"AddComponentRunsAwakeAndEnableAtOnceStartBeforeFirstUpdate",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       go.AddComponent<Recorder>(&j, "a");
       j.push_back("--added");
       world.Tick(0.01f);
       world.Tick(0.01f);
     },
     {"a.Awake", "a.OnEnable", "--added", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
    {"DisabledBeforeFirstFrameGetsNoStartUntilEnabled",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       auto* r = go.AddComponent<Recorder>(&j, "a");
       // OnEnable has already run inside AddComponent, so this produces an OnDisable. Start is
       // still owed and is held back until the first frame after enabling.
       r->SetEnabled(false);
       world.Tick(0.01f);
       j.push_back("--frame");
       r->SetEnabled(true);
       world.Tick(0.01f);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "--frame", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
    {"SetEnabledRunsHandlersOnlyOnChange",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       auto* r = go.AddComponent<Recorder>(&j, "a");
       // Already enabled, so nothing is recorded. Of the four calls, the second and fourth change
       // the state.
       r->SetEnabled(true);
       r->SetEnabled(false);
       r->SetEnabled(false);
       r->SetEnabled(true);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}},
    {"InactiveObjectDefersAwakeUntilFirstActivation",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       // Done before the component is added, otherwise AddComponent would run Awake at once.
       go.SetActive(false);
       auto* r = go.AddComponent<Recorder>(&j, "a");
       r->SetEnabled(false);
       r->SetEnabled(true);  // no handler: the object is inactive
       world.Tick(0.01f);
       j.push_back("--activate");
       go.SetActive(true);
       world.Tick(0.01f);
     },
     {"--activate", "a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
    {"SetActiveCascadesToChildrenPreOrderAndSkipsInactiveChild",
     [](World& world, Journal& j) {
       GameObject& root = world.CreateGameObject("root");
       GameObject& child = world.CreateGameObject("child", &root.GetTransform());
       GameObject& off = world.CreateGameObject("off", &root.GetTransform());
       GameObject& grand = world.CreateGameObject("grand", &child.GetTransform());
       // Inactive by its own flag before its Recorder is added, so "off" does not appear in the
       // journal, even when the root is switched on again.
       off.SetActive(false);
       root.AddComponent<Recorder>(&j, "root");
       child.AddComponent<Recorder>(&j, "child");
       off.AddComponent<Recorder>(&j, "off");
       grand.AddComponent<Recorder>(&j, "grand");
       j.push_back("--deactivate");
       // Parents come before children, and child's subtree is walked down to grand. The components
       // are already awake, so switching back on runs OnEnable without a second Awake.
       root.SetActive(false);
       j.push_back("--activate");
       root.SetActive(true);
     },
     {"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "grand.Awake", "grand.OnEnable", "--deactivate",
      "root.OnDisable", "child.OnDisable", "grand.OnDisable", "--activate", "root.OnEnable", "child.OnEnable",
      "grand.OnEnable"}},
    {"DestroyIsDeferredToEndOfFrameDisableBeforeDestroy",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       auto* r = go.AddComponent<Recorder>(&j, "a");
       auto* other = go.AddComponent<Recorder>(&j, "b");
       world.Tick(0.01f);
       // Drops Awake, OnEnable and the first frame, so the list begins with the frame that
       // destroys.
       j.clear();
       // The object is marked while its first component is updating. Neither component gets a
       // LateUpdate in that frame, and the handlers for destruction run at its end, before
       // "--after".
       r->onUpdate = [&world](Recorder& self) { world.Destroy(self.GetGameObject()); };
       // Would add a line if b still got its LateUpdate; the expected list has none.
       other->onLateUpdate = [&j](Recorder&) { j.push_back("b.still-running"); };
       world.Tick(0.01f);
       j.push_back("--after");
       world.Tick(0.01f);
     },
     // b is skipped by the frame loop once the object is marked; a finished its own Update.
     {"a.Update", "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy", "--after"}},
    {"DestroyImmediateRunsAtOnce",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       go.AddComponent<Recorder>(&j, "a");
       // Both handlers run inside this call, so they land before the marker without waiting for a
       // frame.
       world.DestroyImmediate(&go);
       j.push_back("--after");
       world.Tick(0.01f);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy", "--after"}},
    {"DestroyingDisabledComponentRunsOnlyOnDestroy",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       auto* r = go.AddComponent<Recorder>(&j, "a");
       // This already runs OnDisable, so the destruction that follows must not run it a second
       // time.
       r->SetEnabled(false);
       world.DestroyImmediate(r);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}},
    {"NeverActivatedObjectGetsNoHandlersOnDestroy",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       go.SetActive(false);
       go.AddComponent<Recorder>(&j, "a");
       // Awake has not run, so there is nothing for OnDestroy to pair with and the journal stays
       // empty.
       world.DestroyImmediate(&go);
       world.Tick(0.01f);
     },
     {}},
    {"DestroyingParentDisablesWholeHierarchyBeforeAnyDestroy",
     [](World& world, Journal& j) {
       GameObject& root = world.CreateGameObject("root");
       GameObject& child = world.CreateGameObject("child", &root.GetTransform());
       root.AddComponent<Recorder>(&j, "root");
       child.AddComponent<Recorder>(&j, "child");
       j.clear();
       world.Destroy(&root);
       // A frame of zero length is enough to carry out a deferred destroy. Both OnDisable calls
       // come before the first OnDestroy, so no object is torn down while another in the hierarchy
       // is still enabled.
       world.Tick(0.0f);
     },
     {"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}},
    {"ComponentAddedDuringUpdateStartsNextFrame",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       auto* r = go.AddComponent<Recorder>(&j, "a");
       world.Tick(0.01f);
       j.clear();
       r->onUpdate = [&j](Recorder& self) {
         self.onUpdate = nullptr;
         self.GetGameObject()->AddComponent<Recorder>(&j, "late");
       };
       // The late component wakes and is enabled in the middle of this frame, yet it gets no
       // Update or LateUpdate in it. In the next frame its Start comes before the first Update of
       // either component.
       world.Tick(0.01f);
       j.push_back("--next");
       world.Tick(0.01f);
     },
     {"a.Update", "late.Awake", "late.OnEnable", "a.LateUpdate", "--next", "late.Start", "a.Update", "late.Update",
      "a.LateUpdate", "late.LateUpdate"}},
    {"FixedUpdateNeverPrecedesStart",
     [](World& world, Journal& j) {
       world.SetFixedDeltaTime(0.02f);
       GameObject& go = world.CreateGameObject("a");
       go.AddComponent<Recorder>(&j, "a");
       j.clear();
       // One tick as long as the fixed step gives exactly one FixedUpdate. Start still comes
       // first, although fixed steps run ahead of Update.
       world.Tick(0.02f);
     },
     {"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"SelfDestroyDuringAwakeReturnsNullFromAddComponent",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       // Built by hand because AddComponent runs Awake before it returns; a hook set on its result
       // would come too late.
       auto recorder = std::make_unique<Recorder>(&j, "a");
       recorder->onAwake = [&world](Recorder& self) { world.DestroyImmediate(&self); };
       // The component is gone by the time the call ends, so the caller gets null and not a
       // dangling pointer. OnDestroy runs because Awake did, but OnEnable and OnDisable do not.
       engine::Component* added = go.AddComponent(std::move(recorder));
       j.push_back(added ? "--returned" : "--null");
       world.Tick(0.01f);
     },
     {"a.Awake", "a.OnDestroy", "--null"}},
    {"DeactivateDuringOnEnableStopsTheCascade",
     [](World& world, Journal& j) {
       GameObject& go = world.CreateGameObject("a");
       go.SetActive(false);
       auto* first = go.AddComponent<Recorder>(&j, "first");
       go.AddComponent<Recorder>(&j, "second");
       // Switches the object off while the activation is still working through its components. The
       // first gets its OnDisable, and the second is not even woken.
       first->onEnable = [](Recorder& self) {
         self.onEnable = nullptr;
         self.GetGameObject()->SetActive(false);
       };
       go.SetActive(true);
     },
     {"first.Awake", "first.OnEnable", "first.OnDisable"}},
};

INSTANTIATE_TEST_SUITE_P(Component, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Lifecycle, TimeScaleZeroKeepsUpdateButStopsFixedSteps) {
  Journal j;
  World world;
  world.CreateGameObject("a").AddComponent<Recorder>(&j, "a");
  // Gets Start out of the way, so the cleared journal shows a plain frame.
  world.Tick(0.02f);
  world.SetTimeScale(0.0f);
  j.clear();
  world.Tick(0.1f);
  EXPECT_EQ(j, (Journal{"a.Update", "a.LateUpdate"}));
  EXPECT_EQ(world.GetTime().deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(world.GetTime().unscaledDeltaTime, 0.1f);
  // Unscaled time takes both frames, 0.02 + 0.1 = 0.12, while scaled time stays at the 0.02 from
  // before the pause.
  EXPECT_NEAR(world.GetTime().unscaledTime, 0.12, 1e-6);
  EXPECT_NEAR(world.GetTime().time, 0.02, 1e-6);
  EXPECT_EQ(world.GetTime().frameCount, 2);
}

TEST(Lifecycle, HandlesReadNullAfterDestruction) {
  World world;
  GameObject& go = world.CreateGameObject("a");
  GameObject& child = world.CreateGameObject("child", &go.GetTransform());
  auto* comp = go.AddComponent<Recorder>();
  Handle<GameObject> goHandle(&go);
  Handle<GameObject> childHandle(&child);
  Handle<Recorder> compHandle(comp);
  Handle<engine::Transform> transformHandle(&child.GetTransform());

  // Destroying the object also ends its child, its component and the child's transform, so all
  // four handles read null after the tick.
  world.Destroy(&go);
  EXPECT_TRUE(goHandle) << "Destroy is deferred to the end of the frame";
  EXPECT_TRUE(go.IsBeingDestroyed());
  world.Tick(0.01f);
  EXPECT_FALSE(goHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(compHandle);
  EXPECT_FALSE(transformHandle);
  EXPECT_EQ(world.ObjectCount(), 0);
  EXPECT_TRUE(world.Roots().empty());

  GameObject& other = world.CreateGameObject("b");
  auto* otherComp = other.AddComponent<Recorder>();
  Handle<Recorder> otherHandle(otherComp);
  world.DestroyImmediate(otherComp);
  // No tick in between: an immediate destroy clears the handle at once.
  EXPECT_FALSE(otherHandle);
  EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(Lifecycle, DestroyChildLeavesParentAndSiblings) {
  World world;
  GameObject& root = world.CreateGameObject("root");
  GameObject& a = world.CreateGameObject("a", &root.GetTransform());
  GameObject& b = world.CreateGameObject("b", &root.GetTransform());
  world.DestroyImmediate(&a);
  ASSERT_EQ(root.GetTransform().ChildCount(), 1);
  // The remaining sibling moves up into the index that the destroyed child held.
  EXPECT_EQ(root.GetTransform().GetChild(0), &b.GetTransform());
  EXPECT_EQ(world.ObjectCount(), 2);
}

TEST(Lifecycle, DelayedDestroyUsesScaledTime) {
  World world;
  GameObject& go = world.CreateGameObject("a");
  Handle<GameObject> handle(&go);
  // Two ticks bring scaled time to 0.04, short of 0.05. The paused second adds nothing, and the
  // last tick reaches 0.06 and destroys the object.
  world.Destroy(&go, 0.05f);
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_TRUE(handle);
  world.SetTimeScale(0.0f);
  world.Tick(1.0f);
  EXPECT_TRUE(handle);
  world.SetTimeScale(1.0f);
  world.Tick(0.02f);
  EXPECT_FALSE(handle);
}

TEST(Lifecycle, DestroyTransformIsRefused) {
  engine::LogCapture capture;
  World world;
  GameObject& go = world.CreateGameObject("a");
  world.Destroy(&go.GetTransform());
  world.Tick(0.01f);
  // A transform cannot be removed from its object. The request is logged as one error and the
  // object stays as it was.
  EXPECT_TRUE(go.IsAlive());
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
}

TEST(Lifecycle, HandlerExceptionIsLoggedAndFrameContinues) {
  engine::LogCapture capture;
  Journal j;
  World world;
  GameObject& go = world.CreateGameObject("thrower");
  auto* r = go.AddComponent<Recorder>(&j, "a");
  go.AddComponent<Recorder>(&j, "b");
  r->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  world.Tick(0.01f);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Exception in Update of a component on 'thrower': boom"));
  // The exception ends one handler, not the frame: the component after the thrower is still
  // updated.
  EXPECT_NE(std::find(j.begin(), j.end(), "b.Update"), j.end());
}

TEST(Lifecycle, WorldTeardownRunsDisableAndDestroy) {
  Journal j;
  {
    World world;
    world.CreateGameObject("a").AddComponent<Recorder>(&j, "a");
    // Drops Awake and OnEnable, leaving just what the world's destructor triggers.
    j.clear();
  }
  EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, ReparentUnderInactiveParentDisables) {
  Journal j;
  World world;
  GameObject& off = world.CreateGameObject("off");
  off.SetActive(false);
  GameObject& go = world.CreateGameObject("a");
  go.AddComponent<Recorder>(&j, "a");
  j.clear();
  // The object's own flag stays true and only its state in the hierarchy turns false, so moving it
  // back to the root re-enables it without a SetActive call.
  go.GetTransform().SetParent(&off.GetTransform());
  EXPECT_FALSE(go.ActiveInHierarchy());
  EXPECT_TRUE(go.ActiveSelf());
  go.GetTransform().SetParent(nullptr);
  EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnEnable"}));
}

struct Mover : engine::Component {
  void OnAnimatorMove() override { ++moves; }
  int moves = 0;
};
// Overrides nothing, so an animator pass sent to it has no handler to report.
struct Plain : engine::Component {};

TEST(Lifecycle, AnimatorPassesReportWhetherOverridden) {
  World world;
  GameObject& plainObject = world.CreateGameObject("plain");
  plainObject.AddComponent<Plain>();
  // The result tells the sender whether some component took over the pass.
  EXPECT_FALSE(plainObject.SendAnimatorMove());
  EXPECT_FALSE(plainObject.SendAnimatorIK(0));

  GameObject& moverObject = world.CreateGameObject("mover");
  moverObject.AddComponent<Plain>();
  auto* mover = moverObject.AddComponent<Mover>();
  // The Plain component beside it does not hide the override.
  EXPECT_TRUE(moverObject.SendAnimatorMove());
  EXPECT_EQ(mover->moves, 1);
  mover->SetEnabled(false);
  // Sending through the object passes over a disabled component, whereas InvokeAnimatorMove below
  // addresses the component directly and still reports the override.
  EXPECT_FALSE(moverObject.SendAnimatorMove());
  EXPECT_TRUE(engine::InvokeAnimatorMove(*mover));
}

}  // namespace

namespace {

using coretest::Journal;
using coretest::Recorder;
using engine::World;

// Waits before it writes, so starting it records nothing. It then adds one entry per frame and has
// no end of its own.
engine::Routine Marker(Journal* j) {
  for (;;) {
    co_await engine::NextFrame{};
    j->push_back("routine");
  }
}

TEST(FrameLoop, StagesRunInDocumentedOrder) {
  Journal j;
  World world;
  // Records both the listener's argument and the global delta. Inside a fixed step the two must be
  // the step of 0.02 and not the frame's 0.04; std::to_string prints six decimals.
  world.Stages().fixedAnimators.AddListener([&](float dt) {
    j.push_back("fixedAnimators " + std::to_string(dt) + " " + std::to_string(engine::Time::DeltaTime()));
  });
  world.Stages().physicsStep.AddListener([&](float) { j.push_back("physicsStep"); });
  world.Stages().navigation.AddListener([&](float) { j.push_back("navigation"); });
  world.Stages().animators.AddListener([&](float) { j.push_back("animators"); });
  world.Stages().endOfFrame.AddListener([&](float) { j.push_back("endOfFrame"); });
  auto* first = world.CreateGameObject("a").AddComponent<Recorder>(&j, "a");
  world.CreateGameObject("b").AddComponent<Recorder>(&j, "b");
  first->StartRoutine(Marker(&j));
  // Destroys just this component from its LateUpdate. Its handlers come last in the journal, after
  // the endOfFrame listeners.
  first->onLateUpdate = [&world](Recorder& self) {
    self.onLateUpdate = nullptr;
    world.Destroy(&self);
  };
  j.clear();
  // 0.04 s holds two fixed steps of 0.02, so the fixed block appears twice while Update and the
  // later stages run once.
  world.Tick(0.04f);
  EXPECT_EQ(j, (Journal{"a.Start",
                        "b.Start",
                        "a.FixedUpdate",
                        "b.FixedUpdate",
                        "fixedAnimators 0.020000 0.020000",
                        "physicsStep",
                        "a.FixedUpdate",
                        "b.FixedUpdate",
                        "fixedAnimators 0.020000 0.020000",
                        "physicsStep",
                        "a.Update",
                        "b.Update",
                        "routine",
                        "navigation",
                        "animators",
                        "a.LateUpdate",
                        "b.LateUpdate",
                        "endOfFrame",
                        "a.OnDisable",
                        "a.OnDestroy"}));
}

// A layer's per-world state outlives every component of the world: OnDestroy may still reach it.
struct JournalExtension final : engine::WorldExtension {
  explicit JournalExtension(World&) {}
  // Writes through `journal` without a null check, so a test has to set it right after creating
  // the extension.
  ~JournalExtension() override { journal->push_back("extension gone"); }
  Journal* journal = nullptr;
};

TEST(FrameLoop, WorldExtensionIsCreatedOnceAndOutlivesComponents) {
  Journal j;
  {
    World world;
    // FindExtension looks without creating; GetExtension below creates on first use and then
    // returns the same object.
    EXPECT_EQ(world.FindExtension<JournalExtension>(), nullptr);
    JournalExtension& extension = world.GetExtension<JournalExtension>();
    extension.journal = &j;
    EXPECT_EQ(&world.GetExtension<JournalExtension>(), &extension);
    EXPECT_EQ(world.FindExtension<JournalExtension>(), &extension);
    auto* recorder = world.CreateGameObject("a").AddComponent<Recorder>(&j, "a");
    // Runs while the world is being destroyed. The lookup shows that the extension can still be
    // reached from a component's OnDestroy.
    recorder->onDestroy = [&world, &j](Recorder&) {
      j.push_back(world.FindExtension<JournalExtension>() ? "extension alive" : "extension missing");
    };
    j.clear();
  }
  EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnDestroy", "extension alive", "extension gone"}));
}

}  // namespace
