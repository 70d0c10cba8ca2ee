#pragma once
// Humanoid mapping at import: which skeleton bone plays which human bone. Offline only: the runtime
// reads the stored map from the avatar asset.

#include <string>
#include <utility>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/animation/skeleton.h"

namespace engine {

// Maps human bones by common naming conventions (motion-capture BVH names, "mixamorig:"-style
// prefixes, "_l"/".L" suffixes, thigh/calf/clavicle rigs) and by the chain structure below the hips.
HumanBoneMap AutoMapHumanoid(const Skeleton& skeleton);

// A user mapping: human bone name ("LeftUpperLeg") -> skeleton bone name or path ("" unmaps the
// human bone). Entries override the automatic map. Returns false and names the first fault (unknown human bone name, bone not in
// the skeleton) in *error; the map is then unchanged.
bool ApplyUserHumanMapping(const Skeleton& skeleton,
                           const std::vector<std::pair<std::string, std::string>>& mapping,
                           HumanBoneMap& map, std::string* error = nullptr);

}  // namespace engine
