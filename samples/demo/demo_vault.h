#pragma once
// The demo's vaulting stretch, run after the hero's walk in a world of its own: the player
// character (a player trajectory generator held at full forward input, a character controller moved
// by root motion through the applicator and the wrapper, a VaultDetector) walks along a raised
// walkway whose top is 1 m above the floor, into a 0.4 m high, 0.4 m deep box standing on it, and
// on off the walkway's end, a 1 m ledge. Each vault the detector begins is traced: which kind fired,
// how far the contact root was from its target when each contact was reached, the lowest the soles
// came to the box's top while over it, and whether gravity and collision went off during the vault
// and came back when it completed.
//
// The data: the synthetic locomotion clips and the three vault clips (samples/synthetic/
// synthetic_vault_clips.h), whose poses are only reached through their events ("step_up",
// "step_over", "step_off"; user tags 1 and 2 on the airborne stretch).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "animator/events/zuv_event_definition.h"
#include "locomotion/vault/vault_definition.h"

namespace Zuv {
class ZuvAnimData;
}

namespace ZuvSamples {

struct SyntheticClipDatabase;

// The detection set-up and the definitions for the synthetic vault clips, and the events they play
// (their ids looked up by name in `data`). The contacts the probes find are shifted onto the clips'
// own foot plants: the step-over's first contact from the box's near edge to the left foot's plant
// on its top, its second from the first ground sample behind the box to the right foot's landing;
// the step-off's from the first sample below the edge to the right foot's landing.
struct SyntheticVaultSetup {
  explicit SyntheticVaultSetup(const Zuv::ZuvAnimData& data);
  ZuvGameplay::VaultDetectionConfig config;
  std::vector<std::unique_ptr<ZuvGameplay::VaultDefinition>> definitions;
  std::vector<std::unique_ptr<Zuv::ZuvEventDefinition>> events;
};

// Adds to `db` (built with the vault clips among its clips) what authoring gives a vault clip: its
// poses are taken out of the search (DoNotUse), the airborne stretch carries user tags 1 (no
// gravity) and 2 (no collision), and each clip gets an event record named after it, with one
// contact per foot landing of its description (the ground point under the landing foot, at the
// surface's height). Returns the number of events added.
int AddSyntheticVaultEvents(SyntheticClipDatabase& db);

struct VaultDemoOptions {
  float frameSeconds = 1.0f / 60.0f;
  float seconds = 14.0f;
  float boxAt = 4.0f;     // z of the box's near face, metres (the hero starts at z = 0)
  float boxDepth = 0.4f;  // along the walk, metres (deeper than 1 m: the hero steps up onto it)
  float ledgeAt = 9.0f;   // z of the walkway's end
};

struct VaultDemoVault {
  std::string type;   // the profile's kind: "StepUp", "StepOver", "StepOff", ...
  std::string event;  // the definition's event name
  float rise = 0.0f, depth = 0.0f, drop = 0.0f;
  glm::vec3 target{0.0f};      // world, where the first contact was asked to land
  double startedAt = 0.0;      // seconds into the stretch
  double seconds = 0.0;        // until the detector saw the event complete (0 while still playing)
  int contacts = 0;            // contacts reached
  double contactErrorMax = 0;  // metres, contact root to its target when reached (largest)
  bool gravityWentOff = false, collisionWentOff = false;
  bool completed = false;
  bool gravityRestored = false, collisionRestored = false;  // as before the vault, after it
};

struct VaultDemoSummary {
  std::vector<VaultDemoVault> vaults;
  // Over every frame: the lowest heel, mid-foot or toe point above the box's top while it was over
  // the box's footprint (metres; 1e9 when no foot was ever over it).
  double feetOverBoxMin = 1e9;
  long feetOverBoxSamples = 0;
  bool fellThrough = false;  // the hero ever stood below the floor
  glm::vec3 heroAt{0.0f};    // at the end
  bool groundedAtEnd = false;
};

VaultDemoSummary RunVaultDemo(const VaultDemoOptions& options = {});

}  // namespace ZuvSamples
