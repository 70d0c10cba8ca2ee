#pragma once
// Input: named axes, keys and mouse buttons. A source (IInputSource) reports the device state; the
// world takes one snapshot per frame (after the fixed steps, before Start/Update), so every reader
// sees the same values for the whole frame. "Down"/"Up" mean the key went down / up since the
// previous snapshot; a press and release between two snapshots reports both Down and Up.
// Input keeps running at time scale 0.
//
// Static access (Input::GetKeyDown(KeyCode::Escape)) reads the snapshot of the world that is ticking
// (or the most recent world), false / 0 with no world.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <glm/glm.hpp>

namespace engine {

enum class KeyCode : uint16_t {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Escape,
  Return,
  Tab,
  Backspace,
  Delete,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse0,
  Mouse1,
  Mouse2,  // mouse buttons as keys (left, right, middle)
  Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

// The axes every world knows. Unknown axis names read 0 with a one-time error line.
inline constexpr std::array<std::string_view, 5> kInputAxisNames = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                                                    "Mouse ScrollWheel"};

// One frame of device state.
struct InputFrame {
  std::bitset<kKeyCodeCount> held;
  std::bitset<kKeyCodeCount> pressedSinceLast;       // went down since the previous frame
  std::bitset<kKeyCodeCount> releasedSinceLast;      // went up since the previous frame
  std::array<float, kInputAxisNames.size()> axes{};  // in kInputAxisNames order; [-1, 1] for the
                                                     // first two, unbounded mouse deltas otherwise
  glm::vec2 mousePosition{0.0f};                     // pixels
};

class IInputSource {
 public:
  virtual ~IInputSource() = default;
  // Fills the state of this frame; frameCount is the frame being started.
  virtual void Poll(InputFrame& frame, int64_t frameCount) = 0;
};

// Index of an axis name in kInputAxisNames, -1 when unknown.
int InputAxisIndex(std::string_view name);

// The per-world snapshot read by game code.
class InputState {
 public:
  void Snapshot(IInputSource* source, int64_t frameCount);

  float GetAxis(std::string_view name) const;
  // Axes are continuous already; GetAxisRaw gives -1, 0 or 1 (sign with a 0.001 dead band).
  float GetAxisRaw(std::string_view name) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  glm::vec2 GetMousePosition() const { return m_frame.mousePosition; }
  bool AnyKey() const { return m_frame.held.any(); }
  bool AnyKeyDown() const { return m_frame.pressedSinceLast.any(); }
  const InputFrame& Frame() const { return m_frame; }

 private:
  InputFrame m_frame;
  mutable std::unordered_set<std::string> m_reportedUnknownAxes;
};

// Static access to the current world's snapshot.
class Input {
 public:
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 GetMousePosition();
  static bool AnyKey();
  static bool AnyKeyDown();
};

// A source driven by code: tests, the headless demo. Changes made between two frames show in the
// next snapshot. An optional script runs at the start of every Poll (before the state is read), so a
// whole input sequence can be written as a function of the frame number.
class ScriptedInput final : public IInputSource {
 public:
  using Script = std::function<void(ScriptedInput& input, int64_t frameCount)>;

  // Horizontal and Vertical are clamped to [-1, 1]; unknown names are ignored (returns false).
  bool SetAxis(std::string_view name, float value);
  float GetAxis(std::string_view name) const;
  void Press(KeyCode key);
  void Release(KeyCode key);
  // Down and up before the next snapshot (both reported in that frame).
  void Tap(KeyCode key);
  void PressMouseButton(int button);
  void ReleaseMouseButton(int button);
  void SetMousePosition(const glm::vec2& position) { m_state.mousePosition = position; }
  // Releases everything and zeroes the axes.
  void Reset();
  void SetScript(Script script) { m_script = std::move(script); }

  void Poll(InputFrame& frame, int64_t frameCount) override;

 private:
  static KeyCode MouseKey(int button);

  InputFrame m_state;
  Script m_script;
};

}  // namespace engine
