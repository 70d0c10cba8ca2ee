/*
 * Holds the process-wide list of quality levels and the index of the current one. Each function
 * that changes them keeps the list non-empty and the index inside it, which is why Current can
 * index without a test.
 */
#include "engine/app/settings/quality_settings.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {

struct QualityState {
  std::vector<QualityLevel> levels;
  int current = 0;
};

std::vector<QualityLevel> DefaultLevels() {
  return {{"Low", false, 0, 40.0f}, {"Medium", true, 2, 80.0f}, {"High", true, 4, 150.0f}};
}

QualityState& State() {
  // Index 2 is High, the last default level. ResetToDefaults repeats the number, so a change to
  // DefaultLevels must update both.
  static QualityState state{DefaultLevels(), 2};
  return state;
}

}  // namespace

const std::vector<QualityLevel>& QualitySettings::Levels() { return State().levels; }

std::vector<std::string> QualitySettings::Names() {
  std::vector<std::string> names;
  for (const QualityLevel& level : State().levels) names.push_back(level.name);
  return names;
}

int QualitySettings::GetQualityLevel() { return State().current; }

void QualitySettings::SetQualityLevel(int index) {
  QualityState& state = State();
  if (index < 0 || index >= static_cast<int>(state.levels.size())) {
    Log::Warning("QualitySettings: there is no quality level " + std::to_string(index) + "; the level stays " +
                 state.levels[static_cast<size_t>(state.current)].name + ".");
    return;
  }
  state.current = index;
}

// The reference points into the list, so it does not outlive a call to SetLevels or
// ResetToDefaults.
const QualityLevel& QualitySettings::Current() { return State().levels[static_cast<size_t>(State().current)]; }

void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
  if (levels.empty()) {
    Log::Warning("QualitySettings: a quality list needs at least one level; the list is unchanged.");
    return;
  }
  QualityState& state = State();
  state.levels = std::move(levels);
  // With index 2 selected, a new list of two levels moves the index to 1.
  state.current = std::clamp(state.current, 0, static_cast<int>(state.levels.size()) - 1);
}

void QualitySettings::ResetToDefaults() {
  State().levels = DefaultLevels();
  State().current = 2;
}

}  // namespace engine
