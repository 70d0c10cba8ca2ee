#pragma once
// Fills the left and right footstep tracks (generic tracks 0 and 1) of an authored source from its
// clip: the target clip plays on a temporary copy of the character model, the two toe bones are
// followed at 60 samples a second, and every stretch in which a toe stays near its lowest height and
// moves slowly becomes a step. Detection replaces every earlier range (and its pace and type) of
// both tracks. Main thread, synchronous, authoring only.
//
// A model without toe bones is followed by its foot bones instead (with a warning): the heel and
// the toe rest on the ground together for most of a stance, so the ranges come out a little shorter
// but in the same places. A model without the humanoid feet either, or one whose bones are looked
// up by name, is refused as a generic rig.

#include <vector>

#include <glm/vec3.hpp>

#include "authoring/tracks/tag_range.h"
#include "engine/core/component.h"

namespace engine {
class AvatarAsset;
}

namespace ZuvEditor {

class AnimationModule;
class IZuvAnim;
class TagTrackBase;
class ZuvPreProcessData;

// Thresholds of one detection run. The defaults suit motion-capture walks: there a planted toe
// rests up to about 7 cm above the take's lowest toe height (the floor of a take is rarely level
// over several metres) and moves under 0.45 m/s, while a swinging toe passes 1 m/s within a few
// samples of lifting off; so the height test only keeps out a toe held high, and the speed decides.
// A running stance lasts 0.1 to 0.2 s, of which the toe is slow for 0.08 s or more.
struct FootstepThresholds {
  float groundingThreshold = 0.12f;  // metres above the toe's lowest point still counted as grounded
  float minSpacing = 0.1f;           // seconds: steps separated by a shorter gap are merged
  float minDuration = 0.08f;         // seconds: shorter steps (after merging) are dropped
  float maxFootSpeed = 0.45f;        // metres per second: a slower toe counts as planted
};

class ZuvFootstepDetector {
 public:
  // Seconds between two samples of the toes.
  static constexpr float kSampleStep = 1.0f / 60.0f;

  // The model is a_targetModel, else the pre-process asset's, else the module's. Nothing happens
  // without a source, without both a pre-process asset and a module, or without a target clip.
  static void DetectFootsteps(IZuvAnim* a_zuvAnim, engine::AvatarAsset* a_targetModel,
                              ZuvPreProcessData* a_preProcessData, AnimationModule* a_animModule,
                              float a_groundingThreshold, float a_minSpacing, float a_minDuration,
                              float a_maxFootSpeed);
  static void DetectFootsteps(IZuvAnim* a_zuvAnim, engine::AvatarAsset* a_targetModel,
                              ZuvPreProcessData* a_preProcessData, AnimationModule* a_animModule,
                              const FootstepThresholds& a_thresholds);

  // The step search over one toe's world positions, sample i taken at i x kSampleStep: a sample is
  // grounded when the toe moved slower than a_maxFootSpeed since the previous sample (the first
  // sample compares with itself) and stands less than a_groundingThreshold above the lowest height
  // of the series. A grounded stretch becomes (start, first sample no longer grounded); a stretch
  // still grounded at the last sample is not a step.
  static std::vector<TagRange> FindGroundedRanges(const std::vector<glm::vec3>& a_toePositions,
                                                  float a_groundingThreshold, float a_maxFootSpeed);
  // Merges every range with the following ones that start less than a_minSpacing after its current
  // end, then drops merged ranges shorter than a_minDuration.
  static std::vector<TagRange> MergeRanges(const std::vector<TagRange>& a_ranges, float a_minSpacing,
                                           float a_minDuration);
  // Replaces every range of a_track by the merged ranges (each a new step, pace and type the track's
  // defaults).
  static void WriteSteps(TagTrackBase& a_track, const std::vector<TagRange>& a_ranges, float a_minSpacing,
                         float a_minDuration);
};

// An engine component with nothing to do; kept so that objects that carry it still load.
class ClipSplicer : public engine::Component {};

}  // namespace ZuvEditor
