/*
 * Picks the remapping band for an input by its length and returns the factors, leaving the input
 * itself to the caller.
 */
#include "locomotion/settings/zuv_input_profile.h"

#include <cmath>

namespace Zuv {

ZuvInputProfile::InputScale ZuvInputProfile::GetInputScale(const glm::vec3& input) const {
  const float magnitude = std::sqrt(input.x * input.x + input.y * input.y + input.z * input.z);
  for (const InputRemapSet& band : m_viableInputs) {
    if (band.minInput < magnitude && magnitude <= band.maxInput) {
      // An input of length 0.4 in a band with viableInput 0.5 gets scale 1.25.
      const float scale = magnitude > 0.0f ? band.viableInput / magnitude : 1.0f;
      return {scale, band.posBias, band.dirBias};
    }
  }
  return {};
}

}  // namespace Zuv
