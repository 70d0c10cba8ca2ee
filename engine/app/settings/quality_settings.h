#pragma once
// Quality levels: a named list with a current index. The renderer reads the current level each
// frame: blob shadows under objects on or off, multisample anti-aliasing (0, 2, 4 or 8 samples) and
// the draw distance (metres: the far plane and the fog end).

#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
  std::string name;
  bool shadows = true;
  int antiAliasing = 0;         // samples per pixel; 0 or 1 is off
  float drawDistance = 100.0f;  // metres
};

class QualitySettings {
 public:
  // Low (no shadows, no anti-aliasing, 40 m), Medium (shadows, 2x, 80 m), High (shadows, 4x, 150 m)
  // unless SetLevels replaced them. The current level starts at the last one.
  static const std::vector<QualityLevel>& Levels();
  static std::vector<std::string> Names();
  static int GetQualityLevel();
  // An index outside the list is refused with a warning line (level unchanged).
  static void SetQualityLevel(int index);
  static const QualityLevel& Current();
  // Replaces the list (at least one level; an empty list is refused with a warning line); the
  // current index is clamped into it.
  static void SetLevels(std::vector<QualityLevel> levels);
  // The three default levels, current index High.
  static void ResetToDefaults();
};

}  // namespace engine
