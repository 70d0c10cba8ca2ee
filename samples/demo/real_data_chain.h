#pragma once
// The whole chain on real motion capture: import takes, author them, pre-process, animate.
//
//   1. Import: the CMU takes of the shared data folder (cmu_bvh11/scaled_*.bvh in metres and
//      cmu_fbx/*.fbx at 0.0564 m a unit), all on one skeleton: the first take's avatar. Takes on
//      another rig (the FBX takes) are retargeted onto it through the humanoid maps; a take that
//      opens with its rig's bind pose (a T-pose reference frame) loses that frame first.
//   2. Author: one clip composite per take with its foot-step tracks filled by the footstep
//      detector at its default thresholds; every standing stretch (root slower than 0.15 m/s for at least
//      1 s) is cut into a looping clip of its own, and the longest becomes the primary clip of an
//      idle set, the next two its variations; all in one animation module of a pre-process asset
//      (pose interval 0.1 s, trajectory times -0.5, -0.2, 0.2, 0.5 and 1 s, the feet and hips).
//   3. Pre-process it (ZuvPreProcessor).
//   4. Save everything as asset files in the output folder (the avatar, clips, composites, idle set,
//      module, pre-process asset and "cmu.animdata.cbor"), so that `zuv preprocess` and
//      `zuv demo --data ... --model ...` can take the chain up from the files.
//   5. Run the demo scene's scripted stick on the result (RunDemoScene with the data and avatar).

#include <filesystem>
#include <string>
#include <vector>

#include "samples/demo/demo_scene.h"

namespace ZuvSamples {

// One imported take as authored.
struct RealDataTake {
  std::string name;
  bool retargeted = false;        // imported on another rig and moved onto the shared one
  bool bindFrameDropped = false;  // it opened with its rig's bind pose, which was cut off
  int leftSteps = 0;              // foot-step ranges the detector marked
  int rightSteps = 0;
};

struct RealDataChainResult {
  bool ok = false;
  std::string error;  // why not, when !ok
  int takes = 0;
  int standingStretches = 0;
  int footsteps = 0;  // foot-step ranges marked, both feet
  std::vector<RealDataTake> perTake;
  size_t poses = 0;
  size_t idleSets = 0;
  size_t events = 0;
  double preprocessSeconds = 0.0;
  std::filesystem::path preProcessFile;  // the saved pre-process asset
  std::filesystem::path dataFile;        // the saved database
  std::filesystem::path avatarFile;      // the saved avatar
  DemoSummary demo;                      // when runDemo
};

// False in `ok` (with the reason) when the takes are missing or do not import. `demoFrames` < 0: the
// whole stick script; 0: no demo run.
RealDataChainResult RunRealDataChain(const std::filesystem::path& dataDir, const std::filesystem::path& outDir,
                                     long demoFrames = -1);

}  // namespace ZuvSamples
