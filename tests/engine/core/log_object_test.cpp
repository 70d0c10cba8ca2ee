/*
 * Checks that captured log lines keep their text, level and order, and that handles read null once
 * their object is destroyed, with Thing reachable through both of its bases.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace {

using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;

struct INamed {
  virtual ~INamed() = default;
  virtual int Value() const = 0;
};
struct Thing : engine::Object, INamed {
  Thing() : Object("thing") {}
  int Value() const override { return 7; }
};

TEST(Log, CaptureRecordsExactLinesInOrder) {
  LogCapture capture;
  engine::Log::Info("first");
  engine::Log::Warning("second");
  engine::Log::Error("third");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "third"));
  EXPECT_FALSE(capture.Contains(LogLevel::Info, "third"));
}

TEST(Object, HandlesReadNullAfterDestruction) {
  auto thing = std::make_unique<Thing>();
  Handle<Thing> direct(thing.get());
  // INamed is unrelated to engine::Object, so this handle has to notice the destruction through a
  // pointer to a different base of the same object.
  Handle<INamed> byInterface(static_cast<INamed*>(thing.get()));
  Handle<engine::Object> asObject = direct;
  ASSERT_TRUE(direct);
  EXPECT_EQ(byInterface->Value(), 7);
  EXPECT_EQ(asObject->GetName(), "thing");
  EXPECT_GT(thing->GetInstanceID(), 0);
  thing.reset();
  EXPECT_FALSE(direct);
  EXPECT_FALSE(byInterface);
  EXPECT_TRUE(asObject == nullptr);
  EXPECT_TRUE(direct.WasDestroyed());
  // A handle that never pointed at anything is null as well, but does not count as destroyed.
  EXPECT_FALSE(Handle<Thing>().WasDestroyed());
}

TEST(Object, InstanceIdsAreUnique) {
  Thing a, b;
  EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
}

}  // namespace
