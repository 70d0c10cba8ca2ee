/*
 * Turns what a source reports into one stored frame of axes, held keys and edges, and answers
 * queries from it. InputState::Snapshot polls the source, cleans the axes, adds missing edges and
 * replaces the stored frame. The static Input calls forward to the current world's InputState and
 * fall back to false or zero without a world. ScriptedInput is a source that gathers changes in a
 * frame of its own and hands them over in Poll, so readers see a change only after the next
 * Snapshot.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kAxisRawDeadBand = 0.001f;

size_t KeyIndex(KeyCode key) { return static_cast<size_t>(key); }
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
bool ValidButton(int button) { return button >= 0 && button < kMouseButtonCount; }
// Relies on the mouse codes being consecutive: button 2 gives Mouse2. The range is not checked
// here, so callers test ValidButton first.
KeyCode ButtonKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

const InputState* CurrentInput() {
  World* world = World::Current();
  return world ? &world->GetInput() : nullptr;
}
}  // namespace

int InputAxisIndex(std::string_view name) {
  for (size_t i = 0; i < kInputAxisNames.size(); ++i)
    if (kInputAxisNames[i] == name) return static_cast<int>(i);
  return -1;
}

void InputState::Snapshot(IInputSource* source, int64_t frameCount) {
  if (!source) {
    m_frame = InputFrame{};
    return;
  }
  // Copied before m_frame is replaced, since the edges below compare the old held keys with the
  // new ones.
  const std::bitset<kKeyCodeCount> previous = m_frame.held;
  InputFrame next;
  source->Poll(next, frameCount);
  // Runs before the clamp because NaN passes through std::clamp unchanged; an infinite axis
  // becomes 0, not 1.
  for (float& axis : next.axes)
    if (!std::isfinite(axis)) axis = 0.0f;
  next.axes[0] = std::clamp(next.axes[0], -1.0f, 1.0f);
  next.axes[1] = std::clamp(next.axes[1], -1.0f, 1.0f);
  // Edges the source did not report itself follow from the change of the held state.
  next.pressedSinceLast |= next.held & ~previous;
  // A key in previous but not in next.held gets an Up edge. A tap between two polls leaves both
  // sets equal, so it shows only if the source set the edges itself.
  next.releasedSinceLast |= previous & ~next.held;
  m_frame = next;
}

float InputState::GetAxis(std::string_view name) const {
  const int index = InputAxisIndex(name);
  if (index < 0) {
    // insert().second is true only when the name is new, so a lookup repeated every frame logs
    // once per InputState.
    if (m_reportedUnknownAxes.insert(std::string(name)).second)
      Log::Error("Input axis '" + std::string(name) + "' is not set up");
    return 0.0f;
  }
  return m_frame.axes[static_cast<size_t>(index)];
}

float InputState::GetAxisRaw(std::string_view name) const {
  const float value = GetAxis(name);
  if (value > kAxisRawDeadBand) return 1.0f;
  if (value < -kAxisRawDeadBand) return -1.0f;
  return 0.0f;
}

// ValidKey comes first because the bitset's operator[] has no bounds check; None and Count read
// false.
bool InputState::GetKey(KeyCode key) const { return ValidKey(key) && m_frame.held[KeyIndex(key)]; }
bool InputState::GetKeyDown(KeyCode key) const { return ValidKey(key) && m_frame.pressedSinceLast[KeyIndex(key)]; }
bool InputState::GetKeyUp(KeyCode key) const { return ValidKey(key) && m_frame.releasedSinceLast[KeyIndex(key)]; }
bool InputState::GetMouseButton(int button) const { return ValidButton(button) && GetKey(ButtonKey(button)); }
bool InputState::GetMouseButtonDown(int button) const { return ValidButton(button) && GetKeyDown(ButtonKey(button)); }
bool InputState::GetMouseButtonUp(int button) const { return ValidButton(button) && GetKeyUp(ButtonKey(button)); }

float Input::GetAxis(std::string_view name) {
  const InputState* input = CurrentInput();
  return input ? input->GetAxis(name) : 0.0f;
}
float Input::GetAxisRaw(std::string_view name) {
  const InputState* input = CurrentInput();
  return input ? input->GetAxisRaw(name) : 0.0f;
}
bool Input::GetKey(KeyCode key) {
  const InputState* input = CurrentInput();
  return input && input->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
  const InputState* input = CurrentInput();
  return input && input->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  const InputState* input = CurrentInput();
  return input && input->GetKeyUp(key);
}
bool Input::GetMouseButton(int button) {
  const InputState* input = CurrentInput();
  return input && input->GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
  const InputState* input = CurrentInput();
  return input && input->GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
  const InputState* input = CurrentInput();
  return input && input->GetMouseButtonUp(button);
}
glm::vec2 Input::GetMousePosition() {
  const InputState* input = CurrentInput();
  return input ? input->GetMousePosition() : glm::vec2(0.0f);
}
bool Input::AnyKey() {
  const InputState* input = CurrentInput();
  return input && input->AnyKey();
}
bool Input::AnyKeyDown() {
  const InputState* input = CurrentInput();
  return input && input->AnyKeyDown();
}

bool ScriptedInput::SetAxis(std::string_view name, float value) {
  const int index = InputAxisIndex(name);
  if (index < 0) return false;
  if (!std::isfinite(value)) value = 0.0f;
  // Indices 0 and 1 are Horizontal and Vertical: 1.5 is stored as 1 there but stays 1.5 for the
  // mouse axes.
  if (index < 2) value = std::clamp(value, -1.0f, 1.0f);
  m_state.axes[static_cast<size_t>(index)] = value;
  return true;
}

float ScriptedInput::GetAxis(std::string_view name) const {
  const int index = InputAxisIndex(name);
  return index < 0 ? 0.0f : m_state.axes[static_cast<size_t>(index)];
}

void ScriptedInput::Press(KeyCode key) {
  // Pressing a key that is already held is ignored, so it gives no second Down edge.
  if (!ValidKey(key) || m_state.held[KeyIndex(key)]) return;
  m_state.held.set(KeyIndex(key));
  m_state.pressedSinceLast.set(KeyIndex(key));
}

void ScriptedInput::Release(KeyCode key) {
  if (!ValidKey(key) || !m_state.held[KeyIndex(key)]) return;
  m_state.held.reset(KeyIndex(key));
  m_state.releasedSinceLast.set(KeyIndex(key));
}

void ScriptedInput::Tap(KeyCode key) {
  if (!ValidKey(key)) return;
  Press(key);
  Release(key);
}

KeyCode ScriptedInput::MouseKey(int button) { return ButtonKey(button); }

void ScriptedInput::PressMouseButton(int button) {
  if (ValidButton(button)) Press(MouseKey(button));
}

void ScriptedInput::ReleaseMouseButton(int button) {
  if (ValidButton(button)) Release(MouseKey(button));
}

void ScriptedInput::Reset() {
  // Must come before held is cleared, or the Up edges would be lost. Pressed edges not yet polled,
  // the mouse position and the script are kept.
  m_state.releasedSinceLast |= m_state.held;
  m_state.held.reset();
  m_state.axes.fill(0.0f);
}

void ScriptedInput::Poll(InputFrame& frame, int64_t frameCount) {
  // The script changes m_state before it is copied, so its changes belong to this very frame.
  if (m_script) m_script(*this, frameCount);
  frame = m_state;
  // Edges are handed over once; held keys, axes and mouse position carry over to later polls until
  // changed.
  m_state.pressedSinceLast.reset();
  m_state.releasedSinceLast.reset();
}

}  // namespace engine
