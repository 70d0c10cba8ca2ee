#pragma once
// The demo's overlay stretch, after the hero's walk and in worlds of its own: a motion-matching
// character walking straight ahead on the synthetic clips plays
//
//  - the upper-body wave as a layered event (ZuvEventLayers) over its walk, masked to the head and
//    arms. The same walk runs a second time without the wave, and the lower body's joints (hips,
//    legs, feet, toes) are compared frame by frame: the masked overlay must leave them where they
//    were;
//  - the authored aim blend space of the five synthetic aim clips on an extra layer (ZuvBlendSpaceLayers),
//    its position swept across the whole range, once to each extreme and round the rim.

#include <string>

#include <glm/vec2.hpp>

namespace ZuvSamples {

struct OverlayDemoOptions {
  float frameSeconds = 1.0f / 60.0f;
  float walkSeconds = 5.0f;  // each walk
  float waveStart = 1.0f;    // seconds into the walk
  float waveBlend = 0.3f;    // seconds, in and out
  float aimSeconds = 6.0f;   // the sweep
};

struct OverlayDemoSummary {
  // The wave.
  std::string waveEvent;  // the event's name
  bool waveStarted = false;
  bool waveEnded = false;    // its slot was free again before the walk ended
  double waveSeconds = 0.0;  // seconds the extension's layer carried weight
  long waveFrames = 0;       // frames of the walk
  // Lowest and highest weight over every frame, of the slots and of the animator layer.
  float slotWeightMin = 1.0f, slotWeightMax = 0.0f;
  float layerWeightMin = 1.0f, layerWeightMax = 0.0f;
  // Largest distance of a lower-body joint from the same joint in the walk without the wave
  // (world metres, over every frame).
  double lowerBodyDeviationMax = 0.0;
  double walked = 0.0;  // metres the hips moved on the ground plane over the walk with the wave
  // Largest rise of the right hand above the hips during the wave (metres): the wave showed.
  double handAboveHipsMax = -1e9;

  // The aim sweep.
  bool aimPlayed = false;
  int aimClips = 0;
  long aimFrames = 0;
  glm::vec2 aimMin{0.0f}, aimMax{0.0f};  // extremes of the position swept, degrees
  double aimWeightSumErrorMax = 0.0;     // largest |sum of the clip weights - 1| over the frames
  double aimMixerSumErrorMax = 0.0;      // the same for the weights on the mixer's inputs
  float aimWeightMin = 1.0f, aimWeightMax = 0.0f;
};

OverlayDemoSummary RunOverlayDemo(const OverlayDemoOptions& options = {});

}  // namespace ZuvSamples
