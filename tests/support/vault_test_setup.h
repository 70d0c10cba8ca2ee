#pragma once
// Header-only vault set-up shared by the vault detector's tests and benchmark: definitions built
// from their ranges, the usual three (step-over, step-up, step-off) and the detection settings they
// are probed with. The caller keeps the config and the definitions alive while a detector points at
// them.

#include <memory>
#include <vector>

#include "locomotion/vault/vault_definition.h"
#include "locomotion/vault/vault_detector.h"

namespace zuv_test {

// A definition of `type` accepting the given rise, depth and drop ranges (metres; 0 maxima as the
// definition reads them).
inline std::unique_ptr<ZuvGameplay::VaultDefinition> MakeVaultDefinition(ZuvGameplay::EVaultType type, float minRise,
                                                                         float maxRise, float minDepth, float maxDepth,
                                                                         float minDrop, float maxDrop) {
  auto d = std::make_unique<ZuvGameplay::VaultDefinition>();
  d->VaultType = type;
  d->MinRise = minRise;
  d->MaxRise = maxRise;
  d->MinDepth = minDepth;
  d->MaxDepth = maxDepth;
  d->MinDrop = minDrop;
  d->MaxDrop = maxDrop;
  return d;
}

// Appends, in this order: step-over (rise 0.3-1, depth 0-1, drop 0.3-1), step-up (rise 0.3-1, depth
// from 0.5), step-off (depth from 0.5, drop 0.3-1).
inline void AddStandardVaultDefinitions(std::vector<std::unique_ptr<ZuvGameplay::VaultDefinition>>& out) {
  using ZuvGameplay::EVaultType;
  out.push_back(MakeVaultDefinition(EVaultType::StepOver, 0.3f, 1.0f, 0.0f, 1.0f, 0.3f, 1.0f));
  out.push_back(MakeVaultDefinition(EVaultType::StepUp, 0.3f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f));
  out.push_back(MakeVaultDefinition(EVaultType::StepOff, 0.0f, 0.0f, 0.5f, 0.0f, 0.3f, 1.0f));
}

// Probe radius 0.2 m, advance time 0.5 s, shape rays every `spacing` metres.
inline void SetStandardVaultDetection(ZuvGameplay::VaultDetectionConfig& config, float spacing) {
  config.DetectProbeRadius = 0.2f;
  config.DetectProbeAdvanceTime = 0.5f;
  config.ShapeAnalysisSpacing = spacing;
}

// Points `detector` at `config` and `definitions`, with the smallest step-up depth the standard
// step-up accepts (0.5 m).
inline void AttachStandardVaultSetup(ZuvGameplay::VaultDetector& detector, ZuvGameplay::VaultDetectionConfig& config,
                                     const std::vector<std::unique_ptr<ZuvGameplay::VaultDefinition>>& definitions) {
  detector.m_minStepUpDepth = 0.5f;
  detector.m_vaultConfigurations.emplace_back(&config);
  for (auto& d : definitions) detector.m_vaultDefinitions.emplace_back(d.get());
}

}  // namespace zuv_test
