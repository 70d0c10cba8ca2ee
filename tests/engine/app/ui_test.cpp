// UI widgets driven through the input snapshot, as a player's mouse would drive them.

#include <gtest/gtest.h>

#include "engine/app/render/renderer.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/app/ui/ui_system.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "tests/engine/app/display.h"

namespace {

using ZuvAppTest::PixelAt;
using ZuvAppTest::SharedView;

// A canvas with a button at (100, 100) reference pixels, 400 x 100, top-left anchored, and a
// scripted mouse.
class UiTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine::QualitySettings::SetQualityLevel(0);
    // Must be set before the first Tick, which takes the input snapshot from this source.
    world.SetInputSource(&input);
    canvasObject = &world.CreateGameObject("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
    auto& buttonObject = world.CreateGameObject("Play", &canvasObject->GetTransform());
    button = buttonObject.AddComponent<engine::Button>();
    button->m_label = "Play";
    // Anchor, pivot, position and size. At the 1080-high reference the button covers (100, 100) to
    // (500, 200).
    button->m_rect = {{0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 100.0f}, {400.0f, 100.0f}};
    button->AddClickListener([this] { ++clicks; });
  }
  void TearDown() override { engine::QualitySettings::ResetToDefaults(); }

  // One frame: tick (input snapshot), scene, UI.
  void Frame(std::string_view typed = {}) {
    // Tick takes the snapshot that BeginFrame hands to the widgets, so a change to the scripted
    // input is seen by the next Frame. The UI is drawn after the scene to lie on top of it.
    world.Tick(1.0f / 60.0f);
    // Null without a display, so tests must pass ZUV_REQUIRE_DISPLAY before they call Frame,
    // Centre or ClickAt.
    engine::GameView& view = *SharedView();
    view.RenderScene(world);
    const glm::vec2 size(view.Frame().Width(), view.Frame().Height());
    view.Ui().BeginFrame(size, world.GetInput(), 1.0f / 60.0f, typed);
    view.Ui().DrawCanvases(world);
    view.EndUi();
  }
  // Gives window pixels for the current frame size. In a 320 x 240 view the scale is 240 / 1080 =
  // 0.222, so the button's reference centre (300, 150) becomes about (66.7, 33.3).
  glm::vec2 Centre(const engine::UiElement& element) {
    engine::GameView& view = *SharedView();
    const glm::vec2 size(view.Frame().Width(), view.Frame().Height());
    return element.GetScreenRect(size, canvas->ScaleFor(size)).Center();
  }
  // Hover, press, release at `at`: the click lands on the release.
  void ClickAt(const glm::vec2& at) {
    input.SetMousePosition(at);
    Frame();
    input.PressMouseButton(0);
    Frame();
    input.ReleaseMouseButton(0);
    Frame();
    // One idle frame more, so a late or repeated click would show up before the caller checks its
    // count.
    Frame();
  }

  engine::World world;
  engine::ScriptedInput input;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiTest, AScriptedClickOnTheButtonRunsItsListenerOnce) {
  ZUV_REQUIRE_DISPLAY();
  input.SetMousePosition(Centre(*button));
  Frame();
  input.PressMouseButton(0);
  Frame();
  EXPECT_EQ(clicks, 0);  // a click is a release over the button
  input.ReleaseMouseButton(0);
  Frame();
  EXPECT_EQ(clicks, 1);
  // The mouse still rests on the button, but without a new press nothing more may fire.
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClicksMissWhenTheButtonCannotTakeThem) {
  ZUV_REQUIRE_DISPLAY();
  // Each case puts one obstacle in the way and then takes it away again, so that the next case
  // tests its own obstacle alone.
  const struct {
    const char* what;
    std::function<void(UiTest&)> setUp;
    std::function<void(UiTest&)> undo;
  } cases[] = {
      {"not interactable", [](UiTest& t) { t.button->m_interactable = false; },
       [](UiTest& t) { t.button->m_interactable = true; }},
      {"button disabled", [](UiTest& t) { t.button->SetEnabled(false); },
       [](UiTest& t) { t.button->SetEnabled(true); }},
      {"canvas object hidden", [](UiTest& t) { t.canvasObject->SetActive(false); },
       [](UiTest& t) { t.canvasObject->SetActive(true); }},
      {"canvas disabled", [](UiTest& t) { t.canvas->SetEnabled(false); },
       [](UiTest& t) { t.canvas->SetEnabled(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp(*this);
    // The position is worked out after setUp; the layout still gives a rectangle for a widget that
    // is disabled or hidden.
    ClickAt(Centre(*button));
    EXPECT_EQ(clicks, 0);
    c.undo(*this);
  }
  // The offset is in window pixels. At 240 high the button is about 22 px tall, so 40 px below its
  // centre is well outside.
  ClickAt(Centre(*button) + glm::vec2(0.0f, 40.0f));  // below the button
  EXPECT_EQ(clicks, 0);
  // The same click now lands, which shows that the obstacles caused the misses above and that each
  // was undone.
  ClickAt(Centre(*button));
  EXPECT_EQ(clicks, 1);
  // Runs the listener during the call, with no Frame in between, and returns whether the click was
  // accepted.
  EXPECT_TRUE(button->Click());  // code may click too, under the same rules
  EXPECT_EQ(clicks, 2);
  button->m_interactable = false;
  EXPECT_FALSE(button->Click());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, LayoutScalesWithTheWindowHeight) {
  // Pure layout, no display needed.
  const glm::vec2 hd(1920, 1080), small(1280, 720);
  // Only the window height sets the scale: 1080 gives 1 and 720 gives 2/3, so the button's left
  // edge moves from 100 to about 66.7 and its width from 400 to about 266.7.
  const engine::ScreenRect a = button->GetScreenRect(hd, canvas->ScaleFor(hd));
  const engine::ScreenRect b = button->GetScreenRect(small, canvas->ScaleFor(small));
  EXPECT_EQ(a.min, glm::vec2(100, 100));
  EXPECT_EQ(a.max, glm::vec2(500, 200));
  EXPECT_FLOAT_EQ(b.min.x, 100.0f * 720.0f / 1080.0f);
  EXPECT_FLOAT_EQ(b.Size().x, 400.0f * 720.0f / 1080.0f);
  // Centred anchor and pivot: the widget sits in the middle of any window.
  button->m_rect = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 50.0f}};
  EXPECT_EQ(button->GetScreenRect(small, canvas->ScaleFor(small)).Center(), glm::vec2(640, 360));
}

TEST_F(UiTest, FillBarDrawsItsFilledPartOnly) {
  ZUV_REQUIRE_DISPLAY();
  auto& barObject = world.CreateGameObject("LoadBar", &canvasObject->GetTransform());
  auto* bar = barObject.AddComponent<engine::Image>();
  // Anchor and pivot are both at the bottom left, so the strip grows upward from the window's
  // lower edge. At 240 high it is 200 * 0.222 = 44 px tall, which contains the row h - 5 read
  // below.
  bar->m_rect = {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1920.0f, 200.0f}};  // bottom strip
  bar->m_color = {0.0f, 0.9f, 0.0f, 1.0f};
  bar->SetFillAmount(0.5f);
  engine::QualitySettings::SetQualityLevel(2);  // multisampled scene: the UI goes over its resolved copy
  Frame();
  std::vector<uint8_t> rgba;
  engine::GameView& view = *SharedView();
  view.Frame().ReadPixels(rgba);
  const int w = view.Frame().Width(), h = view.Frame().Height();
  // In a 320 px wide view the bar is 1920 * 0.222 = 427 px long and runs past the right edge. Half
  // of it ends near x = 213, between the probes at 80 and 240.
  const glm::u8vec4 filled = PixelAt(rgba, w, w / 4, h - 5), empty = PixelAt(rgba, w, 3 * w / 4, h - 5);
  EXPECT_GT(filled.y, 200);
  EXPECT_LT(filled.x, 30);
  EXPECT_LT(empty.y, 200);
  // Amounts above 1 are clamped when they are set, with no frame needed.
  bar->SetFillAmount(7.0f);
  EXPECT_FLOAT_EQ(bar->m_fillAmount, 1.0f);
}

TEST_F(UiTest, InputFieldTakesTypedTextFilteredToItsContent) {
  ZUV_REQUIRE_DISPLAY();
  auto& fieldObject = world.CreateGameObject("Rows", &canvasObject->GetTransform());
  auto* field = fieldObject.AddComponent<engine::InputField>();
  field->m_rect = {{0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 400.0f}, {600.0f, 100.0f}};
  field->m_contentType = engine::InputField::ContentType::IntegerNumber;
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& text) { changes.push_back(text); });
  // Typed text goes to the focused field, so the click has to come before the typing.
  ClickAt(Centre(*field));  // focus
  // All four characters arrive in one frame; the point and the letter are dropped and the digits
  // stay in order.
  Frame("4.2x");
  Frame();
  EXPECT_EQ(field->m_text, "42");
  // Fatal, because back() on an empty vector is undefined. Only the last change is compared, so
  // the number of notifications is left open.
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), "42");

  // Set from code: filtered and limited the same way.
  field->m_characterLimit = 3;
  // The minus sign is valid for integers and counts toward the limit of 3, so only two digits
  // remain.
  field->SetText("-12345");
  EXPECT_EQ(field->m_text, "-12");
  auto& sliderObject = world.CreateGameObject("Interval", &canvasObject->GetTransform());
  auto* slider = sliderObject.AddComponent<engine::Slider>();
  // The range and whole-number mode come first, since SetValue applies them to the value it is
  // given.
  slider->m_minValue = 1.0f;
  slider->m_maxValue = 10.0f;
  slider->m_wholeNumbers = true;
  // Whole numbers round to the nearest, so 4.6 becomes 5 and not 4.
  slider->SetValue(4.6f);
  EXPECT_FLOAT_EQ(slider->m_value, 5.0f);
  // Clamped to the maximum of 10, which normalizes to (10 - 1) / (10 - 1) = 1.
  slider->SetValue(40.0f);
  EXPECT_FLOAT_EQ(slider->m_value, 10.0f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1.0f);
}

}  // namespace
