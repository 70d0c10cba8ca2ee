/*
 * Edits, checks, copies and describes the clips, tags and loop counts of an idle set. The set and
 * add methods ignore a null clip, while VerifyData removes list entries whose clip has since gone
 * missing. CopyData replaces the clips, so it also empties the pose list, which was sampled from
 * the previous ones.
 */
#include "authoring/idlesets/zuv_animation_idle_set.h"

#include <string>

#include "authoring/inspect_text.h"
#include "engine/assets/asset_summary.h"

namespace ZuvEditor {

namespace {

// Walks from the back, because erasing shifts the later entries down: with entries 1 and 2 both
// missing, a forward walk would step over the second. The index is tested before it is
// decremented, so an empty list never enters the body.
void RemoveMissing(ClipList& a_clips) {
  for (size_t i = a_clips.size(); i-- > 0;)
    if (!a_clips[i].Get()) a_clips.erase(a_clips.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

ZuvAnimationIdleSet::ZuvAnimationIdleSet(std::string name) : engine::Asset(std::move(name)) {}

ZuvAnimationIdleSet::~ZuvAnimationIdleSet() = default;

void ZuvAnimationIdleSet::VerifyData() {
  RemoveMissing(SecondaryClips);
  RemoveMissing(TransitionClips);
}

bool ZuvAnimationIdleSet::CheckAnimationCompatibility(bool a_useGeneric) const {
  const engine::AnimationClip* primary = PrimaryClip.Get();
  // Equal flags mean a mismatch: a humanoid clip (true) fails when generic is asked for (true).
  if (!primary || primary->IsHumanoid() == a_useGeneric) return false;
  for (const ClipRef& clip : SecondaryClips)
    if (clip.Get() && clip.Get()->IsHumanoid() == a_useGeneric) return false;
  return true;
}

void ZuvAnimationIdleSet::CopyData(const ZuvAnimationIdleSet& a_copy, bool /*a_mirrored*/) {
  // Without this return, copying a set onto itself would still empty its pose list.
  if (&a_copy == this) return;
  PrimaryClip = a_copy.PrimaryClip;
  SecondaryClips = ClipList(a_copy.SecondaryClips);
  TransitionClips = ClipList(a_copy.TransitionClips);
  Tags = a_copy.Tags;
  FavourTags = a_copy.FavourTags;
  MinLoops = a_copy.MinLoops;
  MaxLoops = a_copy.MaxLoops;
  m_targetPreProcessData = a_copy.m_targetPreProcessData;
  m_targetAnimModule = a_copy.m_targetAnimModule;
  PoseList.clear();
}

void ZuvAnimationIdleSet::SetPrimaryAnim(engine::AnimationClip* a_clip) {
  if (!a_clip) return;
  PrimaryClip = a_clip;
  Tags = Zuv::ETags::None;
  FavourTags = Zuv::ETags::None;
}

void ZuvAnimationIdleSet::AddSecondaryAnim(engine::AnimationClip* a_clip) {
  if (a_clip) SecondaryClips.emplace_back(a_clip);
}

void ZuvAnimationIdleSet::AddTransitionAnim(engine::AnimationClip* a_clip) {
  if (a_clip) TransitionClips.emplace_back(a_clip);
}

void ZuvAnimationIdleSet::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("kind", "IdleSet");
  summary.AddDetail("clips", std::string(PrimaryClip.GetId() ? "primary" : "no primary") + ", " +
                                 std::to_string(SecondaryClips.size()) + " secondary, " +
                                 std::to_string(TransitionClips.size()) + " transition");
  summary.AddDetail("tags", "require " + std::to_string(static_cast<std::uint32_t>(Tags)) + ", favour " +
                                std::to_string(static_cast<std::uint32_t>(FavourTags)));
  summary.AddDetail("loops", std::to_string(MinLoops) + " to " + std::to_string(MaxLoops));
  std::string traits;
  // Traits a and b become 'a', 'b', as the separator is added only once the text is no longer
  // empty.
  for (const std::string& trait : Traits) traits += (traits.empty() ? "'" : ", '") + trait + "'";
  summary.AddDetail("traits", traits.empty() ? "none" : traits);
  summary.AddDetail("poses", std::to_string(PoseList.size()));
}

}  // namespace ZuvEditor
