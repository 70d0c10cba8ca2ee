#pragma once
// The crowd stress test: a grid of motion-matching characters, their search interval from a slider,
// and the frame rate with its average over the last 60 frames.
//
// The grid's row and column counts come from two input fields; text that is not a whole number from
// 1 to kMaxGridSide is refused with a warning and the count stays as it was.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class InputField;
class Slider;
class Text;
class World;
}  // namespace engine
namespace Zuv {
class ZuvAnimator;
}

// The average of the last kWindow values: a running sum, the oldest value dropping out once
// kWindow are stored.
class FrameRateAverage {
 public:
  static constexpr size_t kWindow = 60;
  float Add(float a_value);
  float Average() const { return m_values.empty() ? 0.0f : m_sum / static_cast<float>(m_values.size()); }
  size_t Count() const { return m_values.size(); }

 private:
  std::deque<float> m_values;
  float m_sum = 0.0f;
};

class StressTestSpawner : public engine::Component {
 public:
  static constexpr int kMaxGridSide = 100;
  // Builds one character in the world, at the origin, and returns its animator (the object is the
  // animator's). Stands in for an object template: characters are assembled in code here.
  using Builder = std::function<Zuv::ZuvAnimator*(engine::World&)>;

  Builder SpawnPrefab;
  int Rows = 10;
  int Cols = 10;
  float Spacing = 1.0f;
  bool OffsetUpdates = false;  // one character per frame instead of the whole grid at once
  engine::Handle<engine::Slider> UpdateIntervalSlider;
  engine::Handle<engine::Text> UpdateIntervalValue;
  engine::Handle<engine::InputField> ColumnsInputField;
  engine::Handle<engine::InputField> RowsInputField;
  engine::Handle<engine::Text> FPS;
  engine::Handle<engine::Text> AveFPS;
  float cumulativeFPS = 0.0f;
  std::vector<engine::Handle<Zuv::ZuvAnimator>> m_actors;

  // World position of the character in row r, column c.
  static glm::vec3 GridPosition(int a_rows, int a_cols, float a_spacing, int a_row, int a_col);
  // A whole number from 1 to kMaxGridSide (surrounding blanks allowed); false otherwise.
  static bool ParseGridCount(const std::string& a_text, int& a_out);

  void Start() override;
  void Update() override;

  void SetColums();
  void SetRows();
  // Destroys the current characters and builds the grid (at once, or one a frame).
  void Spawn();
  void SetActorUpdateInterval();
  void SetUpdateIntervalValue();
  float SliderValue() const;
  const FrameRateAverage& FrameRates() const { return m_fpsFrames; }

 private:
  void SpawnOne(int a_row, int a_col);

  FrameRateAverage m_fpsFrames;
  int m_nextSpawn = -1;  // index of the next character to build one a frame, -1 when none
};
