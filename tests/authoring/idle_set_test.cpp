// Idle sets: dropping missing clips, rig compatibility (transition clips play no part), copies.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeRootClip;

// VerifyData edits both lists in place and filters each on its own. The clips that survive keep
// their order, so a then b remain from four secondary entries.
TEST(IdleSets, VerifyDropsMissingClips) {
  auto a = MakeRootClip("a", 1.0f, 0.0f);
  auto b = MakeRootClip("b", 1.0f, 0.0f);
  ZuvAnimationIdleSet set("idle");
  // Two kinds of missing clip are mixed in: an asset id that nothing in this test registers, and a
  // default reference that names no asset.
  set.SecondaryClips = {ClipRef(a.get()), ClipRef(engine::AssetId{5}), ClipRef(b.get()), ClipRef()};
  set.TransitionClips = {ClipRef(), ClipRef(b.get())};
  set.VerifyData();
  EXPECT_EQ(set.SecondaryClips, (ClipList{ClipRef(a.get()), ClipRef(b.get())}));
  EXPECT_EQ(set.TransitionClips, (ClipList{ClipRef(b.get())}));
}

// The argument of CheckAnimationCompatibility picks the rig: false asks for humanoid, true for
// generic. Both answers can be false, as when a humanoid primary is paired with a generic
// secondary.
TEST(IdleSets, CompatibilityOfPrimaryAndSecondaryClips) {
  auto humanoid = MakeRootClip("h", 1.0f, 0.0f);
  auto generic = MakeRootClip("g", 1.0f, 0.0f, 0.0f, 30.0f, false);
  struct Case {
    const char* label;
    engine::AnimationClip* primary;
    std::vector<engine::AnimationClip*> secondary, transition;
    bool humanoidRig, genericRig;
  };
  const Case cases[] = {
      {"humanoid with a generic transition", humanoid.get(), {humanoid.get()}, {generic.get()}, true, false},
      {"generic secondary", humanoid.get(), {generic.get()}, {}, false, false},
      {"all generic", generic.get(), {generic.get()}, {}, false, true},
      {"no primary", nullptr, {humanoid.get()}, {}, false, false},
  };
  for (const Case& c : cases) {
    ZuvAnimationIdleSet set("idle");
    // Skipping the call leaves the set without a primary clip. Both checks then fail, even though
    // the secondary clip is humanoid.
    if (c.primary) set.SetPrimaryAnim(c.primary);
    for (auto* clip : c.secondary) set.AddSecondaryAnim(clip);
    for (auto* clip : c.transition) set.AddTransitionAnim(clip);
    EXPECT_EQ(set.CheckAnimationCompatibility(false), c.humanoidRig) << c.label;
    EXPECT_EQ(set.CheckAnimationCompatibility(true), c.genericRig) << c.label;
  }
}

TEST(IdleSets, CopiesTakeClipsTagsAndLoopsButNotTraits) {
  auto primary = MakeRootClip("p", 1.0f, 0.0f);
  auto secondary = MakeRootClip("s", 0.5f, 0.0f);
  ZuvAnimationIdleSet source("idle");
  source.SetPrimaryAnim(primary.get());
  source.AddSecondaryAnim(secondary.get());
  source.AddSecondaryAnim(nullptr);  // ignored
  // Tags are assigned after SetPrimaryAnim because that call clears them.
  source.Tags = Zuv::ETags(1u);
  source.MinLoops = 2;
  source.MaxLoops = 4;
  source.Traits = {"Bored"};
  source.RuntimePlaybackSpeed = 0.5f;
  // The source holds 3 poses and the copy 2 before CopyData, so an empty list afterwards shows
  // that the copy drops its own poses and takes none.
  source.PoseList.resize(3);
  // The length is that of the 1 s primary clip; the 0.5 s secondary adds nothing.
  EXPECT_EQ(source.AnimLength(), 1.0f);
  EXPECT_EQ(source.AnimType(), Zuv::EZuvAnimtype::IdleSet);
  EXPECT_TRUE(source.UseFlattenTrajectory());
  EXPECT_EQ(source.GetTrackId(), -1);
  // Both values of the flag must give the same result: the copy refers to the same clips, and
  // mirroring changes none of the fields checked here.
  for (bool mirrored : {false, true}) {
    ZuvAnimationIdleSet copy("copy");
    copy.PoseList.resize(2);
    copy.CopyData(source, mirrored);
    EXPECT_EQ(copy.PrimaryClip, source.PrimaryClip);
    EXPECT_EQ(copy.SecondaryClips, (ClipList{ClipRef(secondary.get())}));
    EXPECT_EQ(copy.Tags, Zuv::ETags(1u));
    EXPECT_EQ(copy.MinLoops, 2);
    EXPECT_EQ(copy.MaxLoops, 4);
    EXPECT_TRUE(copy.Traits.empty());
    EXPECT_EQ(copy.RuntimePlaybackSpeed, 1.0f);
    EXPECT_TRUE(copy.PoseList.empty());
  }
  // A new primary clip clears the tags.
  source.SetPrimaryAnim(secondary.get());
  EXPECT_EQ(source.Tags, Zuv::ETags::None);
}

}  // namespace
