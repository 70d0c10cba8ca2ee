/*
 * Fixes the blend weights and blended length once, at construction, and later uses them to build
 * the playable graph. Changes made to the source's weights afterwards are not picked up, while its
 * clip list is read anew on each call.
 */
#include "authoring/blendspaces/zuv_blend_clip.h"

#include <cmath>

#include "engine/animation/animation_clip.h"

namespace ZuvEditor {

namespace {

// FinalClips returns a reference, so the empty answer needs an object that outlives the call.
const ClipList kNoClips;

float ClipLength(const ClipRef& a_clip) { return a_clip.Get() ? a_clip.Get()->GetLength() : 0.0f; }

}  // namespace

// Clips of 1 s and 2 s weighted 0.25 and 0.75 give a NormalizedLength of 1.75 s. Without a source
// the members keep their defaults.
ZuvBlendClip::ZuvBlendClip(Zuv::ZuvBlendSpace* a_sourceBlendSpace, const glm::vec2& a_position)
    : SourceBlendSpace(a_sourceBlendSpace), Position(a_position) {
  if (!SourceBlendSpace) return;
  NormalizeTime = SourceBlendSpace->NormalizeTime();
  RuntimePlaybackSpeed = SourceBlendSpace->PlaybackSpeed();
  Weightings = SourceBlendSpace->CalculateWeightings(a_position);
  const ClipList& clips = FinalClips();
  NormalizedLength = 0.0f;
  for (size_t i = 0; i < clips.size() && i < Weightings.size(); ++i)
    NormalizedLength += ClipLength(clips[i]) * Weightings[i];
}

const ClipList& ZuvBlendClip::FinalClips() const { return Source() ? Source()->FinalClips() : kNoClips; }

float ZuvBlendClip::AnimLength() const {
  if (!Source()) return 0.0f;
  return NormalizeTime ? NormalizedLength : Source()->AnimLength();
}

// Without a source the list still has its full length, filled with null, so callers can index it
// but must test each entry.
std::vector<TagTrackBase*> ZuvBlendClip::GenericTagTracks() {
  if (!Source()) return std::vector<TagTrackBase*>(kGenericTrackCount, nullptr);
  return Source()->GenericTagTracks();
}

std::pair<glm::vec3, glm::quat> ZuvBlendClip::GetRoot(float) { return {glm::vec3(0.0f), glm::identity<glm::quat>()}; }

void ZuvBlendClip::SetupPlayables(engine::PlayableGraph& graph, engine::PlayableHandle& mixer,
                                  float a_startTime) const {
  const ClipList& clips = FinalClips();
  mixer.SetInputCount(static_cast<int>(clips.size()));
  // A blend without length (all weights on clips of length 0) cannot be normalised: clips run as they are.
  const bool normalise = NormalizeTime && NormalizedLength > 0.0f && std::isfinite(NormalizedLength);
  for (size_t i = 0; i < clips.size(); ++i) {
    engine::AnimationClip* clip = clips[i].Get();
    // Skipping leaves input i empty, so later clips stay aligned with their weights.
    if (!clip) continue;
    engine::PlayableHandle node = graph.CreateClip(clip);
    node.SetApplyFootIK(true);
    // In a 1.75 s blend a 1 s clip runs at 0.571, and a start time of 0.7 s becomes 0.4 s in that
    // clip.
    const double a = normalise ? static_cast<double>(clip->GetLength()) / static_cast<double>(NormalizedLength) : 1.0;
    node.SetTime(a * static_cast<double>(a_startTime));
    graph.Connect(node, 0, mixer, static_cast<int>(i));
    mixer.SetInputWeight(static_cast<int>(i), i < Weightings.size() ? Weightings[i] : 0.0f);
    node.SetSpeed(a);
  }
}

}  // namespace ZuvEditor
