#pragma once
// The authored side of vault detection: which obstacle profiles a character may vault
// (VaultDefinition, one per vault animation event), how the detector probes
// (VaultDetectionConfig), and the profile the probing measures (VaultableProfile).
//
// Heights and lengths are metres. Rise is the obstacle top above the character's feet, depth the
// obstacle's extent along the approach, drop how far the surface falls behind (or below) the edge.

#include <string>

#include <glm/vec3.hpp>

#include "animator/events/zuv_event_definition.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace ZuvGameplay {

enum class EVaultType : int { Invalid = 0, StepUp = 1, StepOver = 2, StepOff = 3, StepOverGap = 4, StepOverFall = 5 };

// How a contact found on the obstacle is shifted before the event is requested. Natural,
// HighestPoint and LowestPoint leave the contact where the probe found it.
enum class EVaultContactOffsetMethod : int {
  None = 0,
  Offset = 1,           // plus the offset, in the character's axes
  DepthProportion = 2,  // plus the offset times the obstacle's depth, in the character's axes
  Natural = 3,
  HighestPoint = 4,
  LowestPoint = 5,
};

class VaultDefinition : public engine::Asset {
  ENGINE_ASSET_TYPE(VaultDefinition, "VaultDefinition")

  // The event to play; the detector rewrites its contacts before every request.
  engine::AssetRef<Zuv::ZuvEventDefinition> EventDefinition;
  float MinRise = 0.0f, MaxRise = 0.0f;    // accepted obstacle top above the character
  float MinDepth = 0.0f, MaxDepth = 0.0f;  // accepted depth along the approach
  float MinDrop = 0.0f, MaxDrop = 0.0f;    // accepted drop behind or below the edge
  bool DisableCollision = true;            // the controller's collision goes off when the vault starts
  bool LineUpWithObstacle = false;         // contacts face the obstacle's surface, not the heading
  EVaultType VaultType = EVaultType::Invalid;
  EVaultContactOffsetMethod OffsetMethod_Contact1 = EVaultContactOffsetMethod::None;
  glm::vec3 Offset_Contact1{0.0f};
  EVaultContactOffsetMethod OffsetMethod_Contact2 = EVaultContactOffsetMethod::None;
  glm::vec3 Offset_Contact2{0.0f};

  VaultDefinition() = default;

  template <class V> void Fields(V& v) {
    v("EventDefinition", EventDefinition);
    v("MinRise", MinRise);
    v("MaxRise", MaxRise);
    v("MinDepth", MinDepth);
    v("MaxDepth", MaxDepth);
    v("MinDrop", MinDrop);
    v("MaxDrop", MaxDrop);
    v("DisableCollision", DisableCollision);
    v("LineUpWithObstacle", LineUpWithObstacle);
    v("VaultType", VaultType);
    v("OffsetMethod_Contact1", OffsetMethod_Contact1);
    v("Offset_Contact1", Offset_Contact1);
    v("OffsetMethod_Contact2", OffsetMethod_Contact2);
    v("Offset_Contact2", Offset_Contact2);
  }
};

class VaultDetectionConfig : public engine::Asset {
  ENGINE_ASSET_TYPE(VaultDetectionConfig, "VaultDetectionConfig")

  std::string ConfigName;
  float DetectProbeRadius = 0.0f;       // metres, radius of the approach and ground sphere casts
  float DetectProbeAdvanceTime = 0.0f;  // seconds of body velocity the probe looks ahead
  float ShapeAnalysisSpacing = 0.0f;    // metres between two downward shape samples; must be above 0

  VaultDetectionConfig() = default;

  template <class V> void Fields(V& v) {
    v("ConfigName", ConfigName);
    v("DetectProbeRadius", DetectProbeRadius);
    v("DetectProbeAdvanceTime", DetectProbeAdvanceTime);
    v("ShapeAnalysisSpacing", ShapeAnalysisSpacing);
  }
};

// What the shape analyses measured. Every analysis starts from all zero (kind Invalid).
struct VaultableProfile {
  float Depth = 0.0f;
  float Rise = 0.0f;
  float Drop = 0.0f;
  EVaultType VaultType = EVaultType::Invalid;
  glm::vec3 Contact1{0.0f};  // world
  glm::vec3 Contact2{0.0f};  // world
};

}  // namespace ZuvGameplay
