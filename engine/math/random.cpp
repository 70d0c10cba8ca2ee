#include "engine/math/random.h"

#include <cmath>

namespace engine::math {

std::uint64_t Random::Next() {
  // splitmix64: every seed, zero included, gives a full-period, well-mixed sequence.
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::Value() {
  // The top 24 bits: exactly representable, so the result never rounds up to 1.
  return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift of the top 32 bits onto [0, span): span < 2^32, bias below 2^-32 per value.
  const std::uint64_t offset = ((Next() >> 32) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

float Random::Range(float min, float max) {
  const float value = min + (max - min) * Value();
  // Rounding can land on max for wide ranges; keep the half-open promise.
  return (max > min && value >= max) || (max < min && value <= max) ? min : value;
}

Vector3 Random::InsideSphere(float radius) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) return kZero3;
  for (;;) {
    const Vector3 p(2.0f * Value() - 1.0f, 2.0f * Value() - 1.0f, 2.0f * Value() - 1.0f);
    if (SqrMagnitude(p) <= 1.0f) return p * radius;
  }
}

Random& Random::Global() {
  static Random generator;
  return generator;
}

}  // namespace engine::math
