#pragma once
// Seedable pseudo-random numbers for game code (spawn points, picking one of n variants). The same
// seed gives the same sequence on every platform; not for anything security related. Main thread
// only for Random::Global(); separate instances may be used anywhere.

#include <cstdint>

#include "engine/math/vector.h"

namespace engine::math {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { SetSeed(seed); }
  void SetSeed(std::uint64_t seed) { m_state = seed; }

  // Uniform in [0, 1).
  float Value();
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [min, max) (the bounds in either order).
  float Range(float min, float max);
  // A uniform point inside (or on) the sphere of `radius` about the origin; the origin for a radius
  // that is not positive and finite.
  Vector3 InsideSphere(float radius = 1.0f);

  // The process-wide generator (seed 1 until SetSeed).
  static Random& Global();

 private:
  std::uint64_t Next();

  std::uint64_t m_state;
};

}  // namespace engine::math
