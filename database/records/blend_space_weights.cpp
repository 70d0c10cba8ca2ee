/*
 * Computes one blend weight per clip from its position relative to the others; the vector overload
 * only fixes the length and forwards to the span overload, which does the work.
 */
#include "database/records/blend_space_weights.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Zuv {

void CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                   std::vector<float>& weights) {
  if (weights.size() != positions.size()) weights.assign(positions.size(), 0.0f);
  CalculateBlendSpaceWeightings(positions, position, std::span<float>(weights));
}

void CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                   std::span<float> weights) {
  const size_t n = std::min(positions.size(), weights.size());
  // The tail has to be cleared before the view is narrowed below, since those entries are out of
  // reach afterwards.
  std::fill(weights.begin() + static_cast<std::ptrdiff_t>(n), weights.end(), 0.0f);
  weights = weights.first(n);
  positions = positions.first(n);
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float w = 1.0f;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const glm::vec2 edge = positions[j] - positions[i];
      const float lengthSquared = glm::dot(edge, edge);
      if (!(lengthSquared > 0.0f)) continue;
      // Clips at 0 and 2 on one axis with the position at 0.5 give 1 - 1/4 = 0.75 for the first
      // and 1 - 3/4 = 0.25 for the second.
      w = std::min(w, std::clamp(1.0f - glm::dot(position - positions[i], edge) / lengthSquared, 0.0f, 1.0f));
    }
    weights[i] = w;
    sum += w;
  }
  if (sum > 0.0f) {
    for (float& w : weights) w /= sum;
  } else if (n > 0) {
    std::fill(weights.begin(), weights.end(), 0.0f);
    weights[0] = 1.0f;
  }
}

}  // namespace Zuv
