// Event markers (validation against the event-name list, construction, copies) and curve tracks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/events/event_marker.h"
#include "authoring/events/zuv_curve_track.h"
#include "engine/core/log.h"

namespace {

using namespace ZuvEditor;

// Checks how an event marker reconciles its id and name with a list of names, which parts it
// guarantees to have, what a copy keeps, and how curve tracks start out. Validate works on the
// marker in place and reports an unknown name through the log, which the tests capture and compare
// with this text in full, spacing included.
const std::string kSlideWarning =
    "Event marker name: 'Slide' does not exist. Have you deleted and event Id that was being used by an event "
    "marker?The marker event Id and name has been set to null.";

TEST(EventMarkers, ValidateReconcilesIdAndNameNameFirst) {
  const std::vector<std::string> names = {"Vault", "Turn", "Attack"};
  // The name is looked up first: id 0 with "Turn" becomes id 1, its place in the list. Without a
  // name the id supplies it, so 2 gives "Attack". An id outside 0 to 2 becomes -1 silently; only
  // an unknown name warns.
  struct Case {
    const char* label;
    int id;
    std::string name;
    int expectedId;
    std::string expectedName;
    bool warns;
  };
  const Case cases[] = {
      {"id only", 2, "", 2, "Attack", false},     {"name wins over a stale id", 0, "Turn", 1, "Turn", false},
      {"unknown name", 1, "Slide", -1, "", true}, {"bad id without a name", 5, "", -1, "", false},
      {"negative id", -3, "", -1, "", false},     {"no id, known name", -1, "Vault", 0, "Vault", false},
  };
  for (const Case& c : cases) {
    EventMarker marker(c.id, 0.5f, {}, {}, 0.1f, 0.1f, 0.1f);
    marker.EventName = c.name;
    engine::LogCapture log;
    marker.Validate(&names);
    EXPECT_EQ(marker.EventId, c.expectedId) << c.label;
    EXPECT_EQ(marker.EventName, c.expectedName) << c.label;
    EXPECT_EQ(log.Texts(), c.warns ? std::vector<std::string>{kSlideWarning} : std::vector<std::string>{}) << c.label;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warns ? 1 : 0) << c.label;
    // Validating again changes nothing and says nothing.
    log.Clear();
    marker.Validate(&names);
    EXPECT_EQ(marker.EventId, c.expectedId) << c.label;
    EXPECT_EQ(marker.EventName, c.expectedName) << c.label;
    EXPECT_TRUE(log.Lines().empty()) << c.label;
  }
  EventMarker untouched(7, 0.5f, {}, {}, 0, 0, 0);
  untouched.EventName = "Slide";
  // Without a list nothing can be checked, so an id and a name that would otherwise be reset both
  // survive.
  untouched.Validate(nullptr);
  EXPECT_EQ(untouched.EventId, 7);
  EXPECT_EQ(untouched.EventName, "Slide");
}

TEST(EventMarkers, ConstructionGuaranteesOneActionAndOneContact) {
  const EventMarker empty(0, 1.0f, {}, {}, 0.3f, 0.2f, 0.1f);
  ASSERT_EQ(empty.Contacts.size(), 1u);
  EXPECT_EQ(empty.Contacts[0], Zuv::EventContact(glm::vec3(0.0f), 0.0f));
  EXPECT_EQ(empty.Actions, std::vector<float>{0.2f});
  EXPECT_TRUE(empty.EventName.empty());
  // The start lies before the event time by the filled-in action and the first phase: 1.0 - 0.2 -
  // 0.3 = 0.5. The duration adds that same action to the three given phases, 0.8 in all.
  EXPECT_FLOAT_EQ(empty.StartTime(), 1.0f - 0.2f - 0.3f);
  EXPECT_FLOAT_EQ(empty.Duration(), 0.3f + 0.2f + 0.2f + 0.1f);

  const std::vector<Zuv::EventContact> contacts = {{glm::vec3(0, 0, 1), 90.0f}, {glm::vec3(1, 0, 0), 0.0f}};
  EventMarker full(3, 0.5f, contacts, {0.2f, 0.3f}, 1.0f, 0.3f, 0.4f);
  EXPECT_EQ(full.Contacts, contacts);
  EXPECT_EQ(full.Actions, (std::vector<float>{0.2f, 0.3f}));

  // A hand-edited marker that lost them gets them back.
  full.Actions.clear();
  full.Contacts.clear();
  // The result says whether something had to be added, so the second call returns false.
  EXPECT_TRUE(full.EnsurePhases());
  EXPECT_EQ(full.Actions, std::vector<float>{0.2f});
  EXPECT_EQ(full.Contacts.size(), 1u);
  EXPECT_FALSE(full.EnsurePhases());
}

TEST(EventMarkers, CopiesKeepTheNameAndDropTheEditorFlags) {
  EventMarker marker(-1, 0.5f, {{glm::vec3(0, 0, 1), 0.0f}}, {0.2f}, 0.3f, 0.1f, 0.1f);
  marker.EventName = "Vault";  // authored by name only
  marker.Selected = true;
  marker.Dragging = true;
  const EventMarker copy(marker);
  // The flags are still set on the original and clear on the copy, so equality must not take them
  // into account.
  EXPECT_EQ(copy, marker);
  EXPECT_FALSE(copy.Selected);
  EXPECT_FALSE(copy.Dragging);
  const std::vector<std::string> names = {"Turn", "Vault"};
  EventMarker validated(copy);
  validated.Validate(&names);
  // With an id of -1 only the name can lead to index 1, so a copy that lost it would stay
  // unresolved.
  EXPECT_EQ(validated.EventId, 1);
}

TEST(CurveTracks, Constructors) {
  const ZuvCurveTrack track("Lean", 1.5f);
  EXPECT_EQ(track.CurveName, "Lean");
  // A length gives two flat keys at zero, one at each end, whereas the default constructor leaves
  // the curve without keys.
  EXPECT_EQ(track.AnimCurve.Keys(),
            (std::vector<engine::Keyframe>{{0.0f, 0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f, 0.0f}}));
  const engine::AnimationCurve shape = engine::AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 3.0f);
  const ZuvCurveTrack copy("Height", shape);
  EXPECT_EQ(copy.AnimCurve, shape);
  EXPECT_TRUE(ZuvCurveTrack().AnimCurve.Keys().empty());
}

}  // namespace
