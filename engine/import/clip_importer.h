#pragma once
// Import of skeletons and clips from BVH, glTF/GLB and FBX files (through Assimp) into an avatar and
// one AnimationClip per animation in the file.
//
// Units and axes: the result is in metres, y up. BVH has no unit: its values are taken as they stand
// times ImportOptions::unitScale (CMU motion capture is about 0.0564 m per unit). FBX files carry
// their own unit (centimetres per unit), which is applied before unitScale; glTF is in metres.
// Transforms above the skeleton's root bones (armature and axis-conversion nodes) are baked into
// the roots.
//
// Humanoid mapping: AutoMapHumanoid (common naming conventions), then the user mapping on top.
// Root motion: taken from ImportOptions::rootMotionBone, else the mapped hips, else the first root.
//
// Files are not trusted. Only regular files are read (FIFOs, devices and folders are refused
// without blocking). Before Assimp sees a file its size is checked and it is scanned: BVH for its
// grammar, hierarchy depth, joint count and truncated or non-finite motion data; glTF/GLB for node
// cycles and depth and for buffer and image URIs (data: URIs, or regular files inside the file's own
// folder); FBX, ASCII and binary, for scope nesting, object-hierarchy depth and cycles, array counts
// the file cannot hold and key times more than a day from zero. Assimp then reads through a file
// system that serves the scanned bytes and nothing outside the file's folder. After it, every key is
// checked for NaN and every hierarchy for cycles and size. Any fault gives one Error line
// "<file>: <fault>" and no result.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"
#include "engine/import/humanoid_mapping.h"

namespace engine {

// Supported metres per file unit (ImportOptions::unitScale, --scale, a mapping file's scales).
inline constexpr double kMinUnitScale = 1e-6;
inline constexpr double kMaxUnitScale = 1e6;
// "" for a supported scale, else why not ("below the smallest supported scale 1e-6").
std::string UnitScaleFault(double scale);

struct ImportOptions {
  float unitScale = 1.0f;      // metres per file unit, on top of the file's own unit
  std::string rootMotionBone;  // name or path; empty: the hips, else the first root bone
  bool extractRootMotion = true;
  bool loop = false;  // loop flag of every imported clip
  // Human bone name ("LeftUpperLeg") -> bone name or path; applied after the automatic map.
  std::vector<std::pair<std::string, std::string>> humanMapping;
  // (file-name prefix, metres per unit): when the file's name starts with a prefix, that scale
  // replaces unitScale. Only a mapping file sets these; nothing guesses units from names by itself.
  std::vector<std::pair<std::string, float>> unitScaleByNamePrefix;
  uint64_t maxFileBytes = 256ull << 20;
  int maxBones = Skeleton::kMaxBones;
  int maxFrames = 200000;  // per clip, after resampling
  int maxHierarchyDepth = 256;
};

struct ImportResult {
  Avatar avatar;
  std::vector<std::unique_ptr<AnimationClip>> clips;  // named after the file's animations
};

// On failure logs one Error line "<file>: <fault>", leaves `out` empty and returns false.
bool ImportAnimationFile(const std::filesystem::path& file, const ImportOptions& options, ImportResult& out);

// Reads a mapping file: {"bones": {"Hips": "pelvis", ...}, "unitScale": 0.0564, "rootBone": "pelvis",
// "loop": true, "unitScaleByNamePrefix": {"131_": 0.0564}} (every key optional; a flat {"Hips": "pelvis", ...} also
// works). Settings the file gives replace those in `options`. On failure logs one Error line "<file>: <fault>" and
// returns false with `options` unchanged.
bool LoadImportMappingFile(const std::filesystem::path& file, ImportOptions& options);

}  // namespace engine
