#pragma once
// ZuvInputProfile: input remapping bands for the player generator. A band covers input magnitudes
// above minInput up to and including maxInput; an input in it is rescaled to magnitude viableInput,
// and the prediction's position and direction responsiveness are multiplied by posBias and dirBias.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/fields.h"

namespace Zuv {

class ZuvInputProfile : public engine::Asset {
  ENGINE_ASSET_TYPE(ZuvInputProfile, "ZuvInputProfile")

  struct InputRemapSet {
    float minInput = 0.0f;     // exclusive lower bound of the band (input magnitude)
    float maxInput = 0.0f;     // inclusive upper bound
    float viableInput = 0.0f;  // magnitude an input in the band is rescaled to
    float posBias = 1.0f;      // multiplier of the generator's position bias
    float dirBias = 1.0f;      // multiplier of the generator's direction bias

    template <class V> void Fields(V& v) {
      v("minInput", minInput);
      v("maxInput", maxInput);
      v("viableInput", viableInput);
      v("posBias", posBias);
      v("dirBias", dirBias);
    }
  };

  struct InputScale {
    float scale = 1.0f;
    float posBiasMultiplier = 1.0f;
    float dirBiasMultiplier = 1.0f;
    bool operator==(const InputScale&) const = default;
  };

  std::vector<InputRemapSet> m_viableInputs;  // tested in order; the first matching band wins

  ZuvInputProfile() = default;

  // (viableInput / |input|, posBias, dirBias) of the first band with minInput < |input| <= maxInput,
  // else (1, 1, 1). A zero input matched by a band (one whose minInput is negative) keeps scale 1:
  // there is nothing to rescale, and viableInput / 0 would turn the input into NaN.
  InputScale GetInputScale(const glm::vec3& input) const;

  template <class V> void Fields(V& v) { v("m_viableInputs", m_viableInputs); }
};

}  // namespace Zuv
