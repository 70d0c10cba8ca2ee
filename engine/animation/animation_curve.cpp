/*
 * Builds, edits and evaluates float curves. SetKeys and AddKey drop non-finite keys and keep the
 * list in ascending time, the order that Evaluate's binary search and Duration rely on. The static
 * builders only choose tangents and hand their keys to the same constructor; SmoothTangents can
 * overwrite those tangents in place afterwards.
 */
#include "engine/animation/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool FiniteKey(const Keyframe& k) {
  return std::isfinite(k.time) && std::isfinite(k.value) && std::isfinite(k.inTangent) && std::isfinite(k.outTangent);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return !FiniteKey(k); }), keys.end());
  // Stable, so keys that share a time keep the order they were given. Both stay, and the curve
  // steps from one value to the other there.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  m_keys = std::move(keys);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // One key instead of two avoids dividing by zero in the slope; the end value wins.
  if (timeStart == timeEnd) return AnimationCurve({{timeStart, valueEnd, 0.0f, 0.0f}});
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({{timeStart, valueEnd, 0.0f, 0.0f}});
  return AnimationCurve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (!(time > m_keys.front().time)) return m_keys.front().value;  // also NaN
  if (time >= m_keys.back().time) return m_keys.back().value;
  // The early returns leave a time strictly between the first and last key, so with ordered keys
  // the hit b has a predecessor a, and a.time <= time < b.time.
  auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  const float dt = b.time - a.time;
  if (!(dt > 0.0f)) return b.value;
  const float s = (time - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Tangents are per second while s runs from 0 to 1, hence the dt factors. Linear(0, 0, 2, 10) at
  // 0.5 has slope 5 and s = 0.25: 1.40625 + 1.5625 - 0.46875 = 2.5.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  if (!FiniteKey(key)) return -1;
  auto it =
      std::lower_bound(m_keys.begin(), m_keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != m_keys.end() && it->time == key.time) {
    *it = key;
    return static_cast<int>(it - m_keys.begin());
  }
  it = m_keys.insert(it, key);
  return static_cast<int>(it - m_keys.begin());
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= KeyCount()) return false;
  m_keys.erase(m_keys.begin() + index);
  return true;
}

float AnimationCurve::Duration() const { return m_keys.size() < 2 ? 0.0f : m_keys.back().time - m_keys.front().time; }

void AnimationCurve::SmoothTangents() {
  const size_t n = m_keys.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    const Keyframe& prev = m_keys[i == 0 ? 0 : i - 1];
    const Keyframe& next = m_keys[i + 1 == n ? n - 1 : i + 1];
    const float dt = next.time - prev.time;
    // Keys (0, 0), (1, 2), (3, 3) get slopes 2, 3 / 3 = 1 and 0.5. Neighbours at one time give 0
    // instead of a division by zero.
    const float slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
    m_keys[i].inTangent = slope;
    m_keys[i].outTangent = slope;
  }
}

}  // namespace engine
