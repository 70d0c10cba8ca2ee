#pragma once
// A float curve over time: keys with in/out tangents, cubic Hermite between keys, clamped to the
// first/last key's value outside the key range.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;  // seconds
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key (value per second)
  float outTangent = 0.0f;  // slope leaving the key (value per second)
  bool operator==(const Keyframe&) const = default;

  template <class V> void Fields(V& v) {
    v("m_time", time);
    v("m_value", value);
    v("m_inTangent", inTangent);
    v("m_outTangent", outTangent);
  }
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time; non-finite keys are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Zero tangents at both ends (smooth-step shape).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // 0 for a curve without keys.
  float Evaluate(float time) const;

  // Inserts a key keeping the order; a key at an existing time replaces it. Returns its index, or
  // -1 for a non-finite key.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  bool RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);
  const std::vector<Keyframe>& Keys() const { return m_keys; }
  int KeyCount() const { return static_cast<int>(m_keys.size()); }
  // Time of the last key minus the first; 0 with fewer than two keys.
  float Duration() const;

  // Sets every key's tangents to the Catmull-Rom slope of its neighbours (end keys: one-sided).
  void SmoothTangents();

  bool operator==(const AnimationCurve&) const = default;

  // Files may hold keys out of order or non-finite; Evaluate stays safe either way, and SetKeys
  // (or Validate on the owning clip) puts them right.
  template <class V> void Fields(V& v) { v("m_keys", m_keys); }

 private:
  std::vector<Keyframe> m_keys;
};

}  // namespace engine
