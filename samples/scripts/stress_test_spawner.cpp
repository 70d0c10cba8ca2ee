/*
 * Spawns a grid of actors, lets the UI change its size and search interval, and shows the frame
 * rate. Spawn clears the old grid, then either fills the new one at once or leaves Update to add
 * one actor a frame through m_nextSpawn, which is -1 when nothing is pending. Both ways go through
 * SpawnOne, which records each actor in m_actors.
 */
#include "samples/scripts/stress_test_spawner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "animator/zuv_animator.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

std::string Fixed(float a_value, int a_decimals) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", a_decimals, static_cast<double>(a_value));
  return text;
}

}  // namespace

// Keeps a running sum, so a new value costs one addition and at most one subtraction instead of a
// pass over the window. The oldest value leaves once there are more than kWindow.
float FrameRateAverage::Add(float a_value) {
  m_values.push_back(a_value);
  m_sum += a_value;
  if (m_values.size() > kWindow) {
    m_sum -= m_values.front();
    m_values.pop_front();
  }
  return Average();
}

// For a 10 x 10 grid with spacing 1, row 0 is at x 12.3 - 5 = 7.3 and row 9 at 16.3; columns run
// from z 12 to 21.
glm::vec3 StressTestSpawner::GridPosition(int a_rows, int a_cols, float a_spacing, int a_row, int a_col) {
  return {12.3f - a_spacing * static_cast<float>(a_rows) / 2.0f + a_spacing * static_cast<float>(a_row), 0.0f,
          17.0f - a_spacing * static_cast<float>(a_cols) / 2.0f + a_spacing * static_cast<float>(a_col)};
}

// Accepts "10" and "10 " but not "10x" or an empty text. On failure a_out is untouched, which is
// how the callers keep their old count.
bool StressTestSpawner::ParseGridCount(const std::string& a_text, int& a_out) {
  const char* begin = a_text.c_str();
  char* end = nullptr;
  // strtol reports overflow through errno but never resets it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno != 0) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || value < 1 || value > kMaxGridSide) return false;
  a_out = static_cast<int>(value);
  return true;
}

void StressTestSpawner::Start() {
  m_actors.clear();
  m_actors.reserve(101);
  if (engine::InputField* field = ColumnsInputField.Get()) field->m_text = std::to_string(Cols);
  if (engine::InputField* field = RowsInputField.Get()) field->m_text = std::to_string(Rows);
  SetUpdateIntervalValue();
}

void StressTestSpawner::Update() {
  const float dt = engine::Time::UnscaledDeltaTime();
  if (dt > 0.0f) {
    // Paused (time scale 0) frames still show the real frame rate; a zero frame time shows nothing new.
    const float fps = 1.0f / dt;
    // Average times count gives back the sum over the window, not over the whole run.
    cumulativeFPS = m_fpsFrames.Add(fps) * static_cast<float>(m_fpsFrames.Count());
    if (engine::Text* text = FPS.Get()) text->m_text = Fixed(fps, 0);
    if (engine::Text* text = AveFPS.Get()) text->m_text = Fixed(m_fpsFrames.Average(), 0);
  }
  if (m_nextSpawn >= 0) {
    if (m_nextSpawn < Rows * Cols) {
      // Turns the running index into a cell, row by row: with 10 columns, index 23 is row 2,
      // column 3.
      SpawnOne(m_nextSpawn / Cols, m_nextSpawn % Cols);
      ++m_nextSpawn;
    }
    // Checked apart from the spawning, so the build also ends if the grid was made smaller
    // meanwhile.
    if (m_nextSpawn >= Rows * Cols) m_nextSpawn = -1;
  }
}

void StressTestSpawner::SetColums() {
  const engine::InputField* field = ColumnsInputField.Get();
  if (!field) return;
  if (!ParseGridCount(field->m_text, Cols))
    engine::Log::Warning("StressTestSpawner: columns '" + field->m_text + "' is not a whole number from 1 to " +
                         std::to_string(kMaxGridSide) + "; keeping " + std::to_string(Cols));
}

void StressTestSpawner::SetRows() {
  const engine::InputField* field = RowsInputField.Get();
  if (!field) return;
  if (!ParseGridCount(field->m_text, Rows))
    engine::Log::Warning("StressTestSpawner: rows '" + field->m_text + "' is not a whole number from 1 to " +
                         std::to_string(kMaxGridSide) + "; keeping " + std::to_string(Rows));
}

// The old grid is destroyed first, even when the checks below then stop a new one from being made.
void StressTestSpawner::Spawn() {
  engine::World* world = GetWorld();
  for (const engine::Handle<Zuv::ZuvAnimator>& actor : m_actors)
    if (world && actor && actor->GetGameObject()) world->Destroy(actor->GetGameObject());
  m_actors.clear();
  m_nextSpawn = -1;  // a grid still being built one a frame is abandoned, not mixed with the new one
  if (!SpawnPrefab || !world || Rows < 1 || Cols < 1) return;
  if (OffsetUpdates) {
    m_nextSpawn = 0;
    return;
  }
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) SpawnOne(r, c);
}

// A prefab callback that returns null just leaves its cell empty, and m_actors gets no entry for
// it.
void StressTestSpawner::SpawnOne(int a_row, int a_col) {
  engine::World* world = GetWorld();
  if (!world || !SpawnPrefab) return;
  Zuv::ZuvAnimator* actor = SpawnPrefab(*world);
  if (!actor || !actor->GetGameObject()) return;
  engine::GameObject& object = *actor->GetGameObject();
  object.GetTransform().SetPosition(GridPosition(Rows, Cols, Spacing, a_row, a_col));
  object.SetActive(true);
  // New actors start with the slider's current interval, so a change made before spawning also
  // applies.
  actor->SetUpdateInterval(SliderValue());
  m_actors.emplace_back(actor);
}

float StressTestSpawner::SliderValue() const {
  const engine::Slider* slider = UpdateIntervalSlider.Get();
  return slider ? slider->m_value : 0.012f;  // without a slider: the animator's own default
}

// Handles of actors that no longer exist are skipped, not removed.
void StressTestSpawner::SetActorUpdateInterval() {
  const float interval = SliderValue();
  for (const engine::Handle<Zuv::ZuvAnimator>& actor : m_actors)
    if (actor) actor->SetUpdateInterval(interval);
}

void StressTestSpawner::SetUpdateIntervalValue() {
  // Three decimals are needed to show the smallest setting, 0.012.
  if (engine::Text* text = UpdateIntervalValue.Get()) text->m_text = Fixed(SliderValue(), 3);
}
