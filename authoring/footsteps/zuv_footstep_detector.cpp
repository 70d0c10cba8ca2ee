/*
 * Finds when each foot of a character rests on the ground during a clip and writes those spans as
 * tags on the source's first two generic tracks, left foot first. The clip is played on a
 * temporary model instance through a manually stepped graph, and the position of one bone per foot
 * is recorded at each step. Height and speed turn the positions into ranges, which are merged,
 * filtered by length and written in place of the old tags. Every check that can end a run early
 * comes before the first write.
 */
#include "authoring/footsteps/zuv_footstep_detector.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "authoring/interfaces/i_zuv_anim.h"
#include "authoring/model/character_model_instance.h"
#include "authoring/modules/animation_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace ZuvEditor {

namespace {

constexpr const char* kNoModel =
    "Zuv Footstep Detection - The ZuvAnim you are trying to detect footsteps for has no targetmodel. This could "
    "occur if your target model is not set on the pre-processor, or your animation moduledoesn't have a MotionMatch "
    "Config referenced.";
constexpr const char* kGenericRig = "Automatic detection of footsteps is not currently supported for generic rigs";

// The followed bone of each foot: the toes, or the foot when the model has no toes.
struct FollowedBones {
  // Index 0 is left and 1 is right, the same order as the tracks. The bones belong to the model
  // instance, so the pointers are valid only while it lives; an entry is null when the model lacks
  // that bone.
  std::array<const engine::Transform*, 2> bones{nullptr, nullptr};
  bool feet = false;
};

// Toes are used only when both exist. With just one, both sides fall back to the feet, so that
// left and right are measured at the same kind of bone. The feet may be missing too, which the
// caller has to check.
FollowedBones FindFollowedBones(const engine::Animator& a_animator) {
  FollowedBones followed;
  const engine::Transform* leftToes = a_animator.GetBoneTransform(engine::HumanBodyBones::LeftToes);
  const engine::Transform* rightToes = a_animator.GetBoneTransform(engine::HumanBodyBones::RightToes);
  if (leftToes && rightToes) {
    followed.bones = {leftToes, rightToes};
    return followed;
  }
  followed.bones = {a_animator.GetBoneTransform(engine::HumanBodyBones::LeftFoot),
                    a_animator.GetBoneTransform(engine::HumanBodyBones::RightFoot)};
  followed.feet = true;
  return followed;
}

}  // namespace

// Expects positions taken kSampleStep apart. A sample counts as grounded when the bone is both
// slow and close to the lowest height it reaches in the whole clip, so the ground does not have to
// lie at y = 0.
std::vector<TagRange> ZuvFootstepDetector::FindGroundedRanges(const std::vector<glm::vec3>& a_toePositions,
                                                              float a_groundingThreshold, float a_maxFootSpeed) {
  std::vector<TagRange> ranges;
  if (a_toePositions.empty()) return ranges;
  float lowest = std::numeric_limits<float>::max();
  for (const glm::vec3& p : a_toePositions) lowest = std::min(lowest, p.y);
  bool grounded = false;
  float start = 0.0f;
  // The first sample is compared with itself, so its speed is 0 and its height alone decides.
  glm::vec3 previous = a_toePositions.front();
  for (size_t i = 0; i < a_toePositions.size(); ++i) {
    const glm::vec3& current = a_toePositions[i];
    // Taken from the index rather than a running sum, so rounding errors do not add up over a long
    // clip.
    const float t = static_cast<float>(static_cast<double>(i) * static_cast<double>(kSampleStep));
    const float speed = glm::distance(previous, current) / kSampleStep;
    previous = current;
    // With a lowest height of 0.02 and a threshold of 0.05, a height of 0.06 passes (0.04 above)
    // and 0.08 does not (0.06 above). Both limits are strict.
    const bool now = speed < a_maxFootSpeed && current.y - lowest < a_groundingThreshold;
    if (now && !grounded) start = t;
    if (!now && grounded) ranges.emplace_back(start, t);
    grounded = now;
  }
  return ranges;
}

std::vector<TagRange> ZuvFootstepDetector::MergeRanges(const std::vector<TagRange>& a_ranges, float a_minSpacing,
                                                       float a_minDuration) {
  std::vector<TagRange> merged;
  for (size_t i = 0; i < a_ranges.size();) {
    TagRange range = a_ranges[i++];
    while (i < a_ranges.size() && a_ranges[i].x - range.y < a_minSpacing) range.y = a_ranges[i++].y;
    // Tested after merging, so that fragments too short by themselves still count once they are
    // joined.
    if (range.y - range.x >= a_minDuration) merged.push_back(range);
  }
  return merged;
}

// Clears the track first, so tags set by hand are lost, and an empty result leaves the track
// without tags.
void ZuvFootstepDetector::WriteSteps(TagTrackBase& a_track, const std::vector<TagRange>& a_ranges, float a_minSpacing,
                                     float a_minDuration) {
  a_track.RemoveAllTags();
  for (const TagRange& range : MergeRanges(a_ranges, a_minSpacing, a_minDuration)) a_track.AddTag(range.x, range.y);
}

void ZuvFootstepDetector::DetectFootsteps(IZuvAnim* a_zuvAnim, engine::AvatarAsset* a_targetModel,
                                          ZuvPreProcessData* a_preProcessData, AnimationModule* a_animModule,
                                          const FootstepThresholds& a_thresholds) {
  // All four thresholds are floats, so a swapped pair would compile unnoticed; keep them in the
  // order of the overload below.
  DetectFootsteps(a_zuvAnim, a_targetModel, a_preProcessData, a_animModule, a_thresholds.groundingThreshold,
                  a_thresholds.minSpacing, a_thresholds.minDuration, a_thresholds.maxFootSpeed);
}

void ZuvFootstepDetector::DetectFootsteps(IZuvAnim* a_zuvAnim, engine::AvatarAsset* a_targetModel,
                                          ZuvPreProcessData* a_preProcessData, AnimationModule* a_animModule,
                                          float a_groundingThreshold, float a_minSpacing, float a_minDuration,
                                          float a_maxFootSpeed) {
  if (!a_zuvAnim || (!a_preProcessData && !a_animModule)) return;
  engine::AnimationClip* clip = a_zuvAnim->TargetClip();
  if (!clip) return;
  engine::AvatarAsset* model = a_targetModel;
  // The pre-process data takes precedence when both are given. The check at the top guarantees
  // that the module is set when the data is not.
  if (!model) model = a_preProcessData ? a_preProcessData->Prefab() : a_animModule->Prefab();
  if (!model) {
    engine::Log::Error(kNoModel);
    return;
  }
  // The two tracks are checked before anything is written, so that a source without them keeps
  // its tracks whole.
  const std::vector<TagTrackBase*> generic = a_zuvAnim->GenericTagTracks();
  if (generic.size() < 2 || !generic[0] || !generic[1]) {
    engine::Log::Error("Zuv Footstep Detection - the source has no footstep tracks; nothing was detected");
    return;
  }

  std::string error;
  const std::unique_ptr<CharacterModelInstance> instance =
      CharacterModelInstance::Create(*model, model->GetName() + "_FootstepDetection", &error);
  if (!instance) {
    engine::Log::Error("Zuv Footstep Detection - the model '" + model->GetName() + "' is not valid (" + error + ")");
    return;
  }
  const bool byName = a_preProcessData ? a_preProcessData->GetBonesByName() : a_animModule->GetBonesByName();
  const FollowedBones followed = FindFollowedBones(instance->GetAnimator());
  if (byName || !followed.bones[0] || !followed.bones[1]) {
    // Bones found by name, or a model without humanoid feet: nothing to follow.
    engine::Log::Warning(kGenericRig);
    return;
  }
  if (followed.feet)
    engine::Log::Warning("Zuv Footstep Detection - the model '" + model->GetName() +
                         "' has no toe bones; the feet are followed instead");

  engine::PlayableGraph graph = engine::PlayableGraph::Create(model->GetName() + "_FootstepDetection");
  // In manual mode the time moves only through Evaluate, which keeps the samples exactly one step
  // apart.
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &instance->GetAnimator());
  engine::PlayableHandle mixer = graph.CreateMixer(1);
  output.SetSourcePlayable(mixer);
  engine::PlayableHandle node = graph.CreateClip(clip);
  node.SetApplyFootIK(true);
  graph.Connect(node, 0, mixer, 0);
  mixer.SetInputWeight(0, 1.0f);
  node.SetTime(0.0);
  engine::Transform& root = instance->Root().GetTransform();
  root.SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
  // Poses the model at time 0 without advancing, so the first sample reads the clip and not the
  // model's initial pose. The root is then set to the origin again in case the evaluation moved
  // it.
  graph.Evaluate(0.0f);
  root.SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());

  // One pass over the clip gives both the lowest heights and the positions the steps are read from
  // (the clip is deterministic, so a second playback would give the same samples).
  std::array<std::vector<glm::vec3>, 2> positions;
  const double length = clip->GetLength();
  // The bones are read before the step, so sample i holds the pose at i * kSampleStep, the time
  // FindGroundedRanges assigns to it. A clip of length 0 still gives one sample.
  for (double t = 0.0; t <= length; t += static_cast<double>(kSampleStep)) {
    for (size_t foot = 0; foot < 2; ++foot) positions[foot].push_back(followed.bones[foot]->GetPosition());
    graph.Evaluate(kSampleStep);
  }
  // Destroyed while the instance is still alive, because the graph's output refers to the
  // instance's animator.
  graph.Destroy();

  // Each foot is judged against its own lowest height, so a constant height difference between the
  // two bones does not matter.
  for (size_t foot = 0; foot < 2; ++foot)
    WriteSteps(*generic[foot], FindGroundedRanges(positions[foot], a_groundingThreshold, a_maxFootSpeed), a_minSpacing,
               a_minDuration);
}

}  // namespace ZuvEditor
