#pragma once
// Gradient-band interpolation over the clips of a two-dimensional blend space: the one weighting
// routine both the authored blend space (pre-processing, scatter blend clips) and the animator's
// blend-space playback use, so that a position yields the same blend in both.

#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace Zuv {

// Weight i starts at 1 and, for every other clip j, is limited by clamp01(1 - dot(position - p_i,
// p_j - p_i) / |p_j - p_i|^2); the weights are then normalised to sum 1. So a clip's weight is 1 at
// its own position and falls to 0 at or beyond its neighbours along each direction.
//
// `weights` is refilled with zeros when its length differs from the number of positions. Two clips
// at one position put no band between them (the pair is skipped instead of dividing by zero). When no
// weight remains at all, the first position gets 1. No positions: `weights` becomes empty.
void CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                   std::vector<float>& weights);

// The same into storage the caller owns (nothing is allocated): the first min(|positions|,
// |weights|) clips are weighted as above over those clips' positions, and any further weight
// entries are set to 0.
void CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                   std::span<float> weights);

}  // namespace Zuv
