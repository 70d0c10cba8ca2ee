#pragma once
// Humanoid mapping at import: which skeleton bone plays which human bone. Offline only: the runtime
// reads the stored map from the avatar asset.

#include <string>
#include <utility>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/animation/skeleton.h"

namespace engine {

// Maps human bones by what the bone names say (motion-capture BVH names, "mixamorig:"-style and
// "DEF-"/"Bip01" prefixes, "_l"/".L" suffixes, thigh/shin/calf, upper_arm/forearm, clavicle, face)
// and by the chain structure below the hips. Whatever would break the humanoid hierarchy (see
// CheckHumanHierarchy) is left unmapped.
HumanBoneMap AutoMapHumanoid(const Skeleton& skeleton);

// A user mapping: human bone name ("LeftUpperLeg") -> skeleton bone name or path ("" unmaps the
// human bone). Entries override the automatic map. Returns false and names the fault in *error (an
// unknown human bone name, a bone not in the skeleton, or every break of the humanoid hierarchy
// in the result); the map is then unchanged.
bool ApplyUserHumanMapping(const Skeleton& skeleton, const std::vector<std::pair<std::string, std::string>>& mapping,
                           HumanBoneMap& map, std::string* error = nullptr);

// The humanoid hierarchy: every mapped human bone lies below (in the skeleton) the nearest mapped
// one of its humanoid parents (LeftHand below LeftLowerArm, Head below Neck, else UpperChest, ...),
// and no skeleton bone plays two human bones. False with every fault, "; "-separated, in *error.
bool CheckHumanHierarchy(const Skeleton& skeleton, const HumanBoneMap& map, std::string* error = nullptr);

// The required human bones (see IsRequiredHumanBone) that the map leaves unmapped, in id order.
std::vector<HumanBodyBones> MissingRequiredHumanBones(const HumanBoneMap& map);

}  // namespace engine
