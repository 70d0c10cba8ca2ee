// Clip composites: kind and length, creating missing parts, rig compatibility, copies, shifting
// ranges, and the 60 Hz root lookup tables against the clip's own root motion.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/tracks/bool_tag_track.h"
#include "engine/core/log.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeModel;
using AuthoringTest::MakeRootClip;

// Checks how a composite works out its kind, length and outputs from its parts, how it creates,
// repairs, fits and copies tracks and markers, and how its root tables are sampled and read.
// Composites point at clips that the tests hold in local variables, so a clip has to stay alive
// for as long as a composite uses it. Tracks come into being through OnEnable, ValidateBaseData or
// VerifyData once a primary clip is set, and tests that touch a track run one of these first. Root
// tables need a model as well as a clip; given both, they can be generated directly or by the
// first GetRoot.
TEST(Composites, KindAndLengthForEachFlagCombination) {
  const auto primary = MakeRootClip("primary", 1.0f, 1.0f);
  const auto after = MakeRootClip("after", 0.5f, 1.0f);
  const auto generated = MakeRootClip("generated", 2.0f, 1.0f);
  // A row holds four switches and the answers expected for them. The finalClip pointer is compared
  // by identity, so primary and generated are told apart even if their contents were alike.
  struct Case {
    bool withAfter, splicing, withGenerated, speedMods;
    Zuv::EZuvAnimtype kind;
    float length;
    const engine::AnimationClip* finalClip;
  };
  const Case cases[] = {
      {false, false, false, false, Zuv::EZuvAnimtype::Clip, 1.0f, primary.get()},
      {false, true, false, false, Zuv::EZuvAnimtype::Clip, 1.0f, primary.get()},
      {true, false, false, false, Zuv::EZuvAnimtype::Clip, 1.5f, primary.get()},  // after clips count for length
      {true, true, false, false, Zuv::EZuvAnimtype::Composite, 1.5f, primary.get()},
      {false, false, true, false, Zuv::EZuvAnimtype::Clip, 1.0f, primary.get()},  // generated but speed mods off
      {false, false, false, true, Zuv::EZuvAnimtype::Clip, 1.0f, primary.get()},  // speed mods but nothing generated
      {false, false, true, true, Zuv::EZuvAnimtype::Clip, 2.0f, generated.get()},
      {true, true, true, true, Zuv::EZuvAnimtype::Composite, 2.5f, generated.get()},
  };
  for (const Case& c : cases) {
    ZuvAnimationClipComposite composite;
    composite.PrimaryClip = primary.get();
    // The second entry is a decoy. With after (0.5 s) counted alone the length is 1.0 + 0.5 = 1.5;
    // counting primary again would give 2.5. In the last row the generated clip replaces the
    // primary in the sum: 2.0 + 0.5 = 2.5.
    if (c.withAfter) composite.AfterClips = {after.get(), primary.get()};  // only the first counts
    composite.RuntimeSplicing = c.splicing;
    if (c.withGenerated) composite.GeneratedClip = generated.get();
    composite.UseSpeedMods = c.speedMods;
    // The label spells the four switches as digits, so a failure marked 1100 means after clips and
    // splicing on, generated clip and speed mods off.
    const std::string label = std::to_string(c.withAfter) + std::to_string(c.splicing) +
                              std::to_string(c.withGenerated) + std::to_string(c.speedMods);
    EXPECT_EQ(composite.AnimType(), c.kind) << label;
    EXPECT_FLOAT_EQ(composite.AnimLength(), c.length) << label;
    EXPECT_EQ(composite.FinalClip(), c.finalClip) << label;
    // The target clip stays the primary one even in rows where the final clip is the generated
    // one, so the two calls are not interchangeable.
    EXPECT_EQ(composite.TargetClip(), primary.get()) << label;
    // Both conditions are needed before the generated data takes over. The final clip, markers,
    // tag tracks and user tracks must switch together, or times made for one clip would be read
    // against the other.
    const bool generatedInUse = c.withGenerated && c.speedMods;
    EXPECT_EQ(composite.FinalEventMarkers(), generatedInUse ? &composite.GeneratedEvents : &composite.Events) << label;
    EXPECT_EQ(composite.FinalTagTracks(), generatedInUse ? &composite.GeneratedTagTracks : &composite.TagTracks)
        << label;
    EXPECT_EQ(composite.FinalUserTagTracks(),
              generatedInUse ? &composite.GeneratedUserBoolTracks : &composite.UserBoolTracks);
  }
  // With no primary clip the length is 0 and the final clip is null, so callers have to be ready
  // for a null result.
  ZuvAnimationClipComposite empty;
  EXPECT_EQ(empty.AnimLength(), 0.0f);
  EXPECT_EQ(empty.FinalClip(), nullptr);
}

TEST(Composites, DefaultsAndTheInterfaceAnswers) {
  ZuvAnimationClipComposite composite;
  // The calls go through an interface reference to the same object, so a value set here, such as
  // the speed mods flag, must show up in the composite's own member.
  IZuvAnim& anim = composite;
  EXPECT_FALSE(anim.IsLooping());
  EXPECT_FALSE(anim.UseIgnoreEdges());
  EXPECT_TRUE(anim.UseExtrapolateTrajectory());
  EXPECT_FALSE(anim.UseFlattenTrajectory());
  EXPECT_FALSE(anim.UseRuntimeSplicing());
  EXPECT_EQ(anim.PlaybackSpeed(), 1.0f);
  EXPECT_EQ(anim.GetTrackId(), -1);
  anim.SetTrackId(4);
  EXPECT_EQ(anim.GetTrackId(), 4);
  anim.SetUsingSpeedMods(true);
  EXPECT_TRUE(composite.UseSpeedMods);
  // Without a primary clip: no generic tracks, neutral root answers.
  composite.ValidateBaseData();
  // Entries in this list can be null while there is no primary clip, so code that walks it before
  // then has to check each pointer.
  for (TagTrackBase* track : anim.GenericTagTracks()) EXPECT_EQ(track, nullptr);
  EXPECT_EQ(anim.GetRootLookupTable(), RootLookupTables(nullptr, nullptr));
  EXPECT_EQ(anim.GetRoot(0.5f), std::make_pair(glm::vec3(0.0f), glm::identity<glm::quat>()));
  EXPECT_EQ(anim.GetAverageRootSpeed(0.0f, 1.0f), 0.0f);
  EXPECT_FALSE(anim.CheckAnimationCompatibility(false));
  Zuv::PoseData pose;
  // The id is only there to make a recognisable entry; the checks look at how many poses the list
  // holds, one after adding and none after initialising.
  pose.PoseId = 7;
  anim.AddToPoseList(pose);
  EXPECT_EQ(anim.AnimPoseList().size(), 1u);
  anim.InitPoseDataList();
  EXPECT_TRUE(anim.AnimPoseList().empty());
}

TEST(Composites, ValidateBaseDataCreatesTheGenericTracks) {
  // A length of 1.5 s rather than a round second shows that the track lengths and the default
  // motion section are taken from this clip.
  const auto clip = MakeRootClip("walk", 1.5f, 1.0f);
  ZuvAnimationClipComposite composite;
  composite.PrimaryClip = clip.get();
  composite.OnEnable();
  const std::vector<TagTrackBase*> tracks = composite.GenericTagTracks();
  ASSERT_EQ(tracks.size(), 8u);
  // Position in the list, track id and entry in the name table must all agree. Copying and
  // mirroring address tracks by position, so reordering one without the others would mix up their
  // data.
  for (int i = 0; i < kGenericTrackCount; ++i) {
    ASSERT_NE(tracks[static_cast<size_t>(i)], nullptr) << i;
    EXPECT_EQ(tracks[static_cast<size_t>(i)]->TrackId(), i);
    EXPECT_EQ(tracks[static_cast<size_t>(i)]->Name(), kCompositeGenericTrackNames[static_cast<size_t>(i)]);
    EXPECT_FLOAT_EQ(tracks[static_cast<size_t>(i)]->ClipLength(), 1.5f);
  }
  // The first two tracks must be the footstep type, because pace and step type are stored with
  // their ranges; a plain track could not hold them.
  EXPECT_NE(dynamic_cast<FootStepTagTrack*>(tracks[0]), nullptr);
  EXPECT_NE(dynamic_cast<FootStepTagTrack*>(tracks[1]), nullptr);
  ASSERT_NE(composite.PoseFavourTrack, nullptr);
  EXPECT_EQ(composite.PoseFavourTrack->DefaultValue(), 1.0f);
  ASSERT_EQ(composite.MotionModifier.MotionSections.size(), 1u);
  EXPECT_EQ(composite.MotionModifier.MotionSections[0], MotionModifyData::DefaultSection(1.5f));

  // An empty name recreates the track empty; any other name is left as it is.
  composite.WarpPositionTrack->AddTag(0.1f, 0.2f);
  composite.WarpPositionTrack->SetName("");
  composite.WarpRotationTrack->AddTag(0.3f, 0.4f);
  composite.WarpRotationTrack->SetName("My rotation track");
  // Track 4 under another name (a blend space's "Enable Root Motion") keeps its ranges and takes
  // the composite's name: its flag is the same.
  composite.EnableRootMotionTrack->AddTag(0.5f, 0.9f);
  composite.EnableRootMotionTrack->SetName("Enable Root Motion");
  // The default of the favour track is not an authored setting: 3.0 is put back to 1.0 by the next
  // OnEnable.
  composite.PoseFavourTrack->SetDefaultValue(3.0f);
  composite.OnEnable();
  // The count would be 1 had the track merely been given its name back, so 0 shows that its range
  // went with it.
  EXPECT_EQ(composite.WarpPositionTrack->TagCount(), 0);
  EXPECT_EQ(composite.WarpPositionTrack->Name(), "Disable Warp (Position)");
  EXPECT_EQ(composite.WarpRotationTrack->Name(), "My rotation track");
  EXPECT_EQ(composite.WarpRotationTrack->TagCount(), 1);
  EXPECT_EQ(composite.EnableRootMotionTrack->Name(), "Disable Matching");
  EXPECT_EQ(composite.EnableRootMotionTrack->TagPositions(), (std::vector<TagRange>{{0.5f, 0.9f}}));
  EXPECT_EQ(composite.PoseFavourTrack->DefaultValue(), 1.0f);
  // Enabling a second time must not append another default section; the count stays at one however
  // often the composite is enabled.
  EXPECT_EQ(composite.MotionModifier.MotionSections.size(), 1u);
}

TEST(Composites, VerifyDataFitsTracksAndMarkersToThePrimaryClip) {
  const auto clip = MakeRootClip("walk", 1.0f, 1.0f);
  ZuvAnimationClipComposite composite;
  composite.PrimaryClip = clip.get();
  // The tracks are built for 3 s although the clip lasts 1 s. That lets ranges past the clip's end
  // be added first, so that VerifyData has something to fit.
  composite.TagTracks.emplace_back(Zuv::ETags::Tag2, 3.0f);
  // This range lies wholly past the end of the clip. It is neither dropped nor left empty but
  // becomes a 0.01 s sliver at the end, 0.99 to 1.0.
  composite.TagTracks[0].AddTag(1.2f, 1.5f);
  composite.FavourTagTracks.emplace_back(Zuv::ETags::Tag1, 3.0f);
  // Only the end of this range is out of bounds, so the start stays at 0.5 and 1.3 is cut to 1.0.
  composite.FavourTagTracks[0].AddTag(0.5f, 1.3f);
  auto user = std::make_unique<TagTrackBase>(0, "User Tag 3", 3.0f);
  user->AddTag(2.0f, 2.5f);
  composite.UserBoolTracks.push_back(std::move(user));
  // A marker time past the end is pulled back to the clip's length, 1.7 to 1.0, while the next
  // marker at 0.4 is left where it is.
  composite.Events.emplace_back(0, 1.7f, std::vector<Zuv::EventContact>{}, std::vector<float>{}, 0.1f, 0.1f, 0.1f);
  composite.Events.emplace_back(0, 0.4f, std::vector<Zuv::EventContact>{}, std::vector<float>{}, 0.1f, 0.1f, 0.1f);
  // Construction fills in a missing action, so it has to be cleared by hand to get a marker
  // without one. VerifyData then restores the single 0.2 s action.
  composite.Events[1].Actions.clear();
  composite.VerifyData();
  // OnEnable was not called in this test, so a track found here proves that VerifyData creates the
  // missing ones too.
  ASSERT_NE(composite.LeftFootStepTrack, nullptr);
  EXPECT_EQ(composite.TagTracks[0].GetTag(0), TagRange(0.99f, 1.0f));
  EXPECT_EQ(composite.FavourTagTracks[0].GetTag(0), TagRange(0.5f, 1.0f));
  EXPECT_EQ(composite.UserBoolTracks[0]->GetTag(0), TagRange(2.0f, 2.5f));  // user tracks are not fitted here
  EXPECT_EQ(composite.Events[0].EventTime, 1.0f);
  EXPECT_EQ(composite.Events[1].EventTime, 0.4f);
  EXPECT_EQ(composite.Events[1].Actions, std::vector<float>{0.2f});
  for (TagTrackBase* track : composite.GenericTagTracks()) EXPECT_FLOAT_EQ(track->ClipLength(), 1.0f);
}

TEST(Composites, RigCompatibilityNeedsEveryClip) {
  const auto humanoid = MakeRootClip("h", 1.0f, 1.0f, 0.0f, 30.0f, true);
  const auto generic = MakeRootClip("g", 1.0f, 1.0f, 0.0f, 30.0f, false);
  // The two expectations are separate because both can be false at once: a humanoid primary with a
  // generic after clip satisfies neither question.
  struct Case {
    const engine::AnimationClip* primary;
    std::vector<const engine::AnimationClip*> before, after;
    bool allHumanoid, allGeneric;
  };
  const Case cases[] = {
      {humanoid.get(), {}, {}, true, false},
      {generic.get(), {}, {}, false, true},
      {humanoid.get(), {humanoid.get()}, {generic.get()}, false, false},
      {humanoid.get(), {generic.get()}, {}, false, false},
      {generic.get(), {generic.get()}, {generic.get()}, false, true},
      {nullptr, {humanoid.get()}, {}, false, false},  // a primary clip is required
  };
  for (const Case& c : cases) {
    ZuvAnimationClipComposite composite;
    // The table holds pointers to const while the composite's clip members take mutable ones,
    // hence the casts here and in the two loops below.
    composite.PrimaryClip = const_cast<engine::AnimationClip*>(c.primary);
    for (auto* clip : c.before) composite.BeforeClips.emplace_back(const_cast<engine::AnimationClip*>(clip));
    for (auto* clip : c.after) composite.AfterClips.emplace_back(const_cast<engine::AnimationClip*>(clip));
    // The argument chooses the question: false asks whether the clips are all humanoid, true
    // whether they are all generic.
    EXPECT_EQ(composite.CheckAnimationCompatibility(false), c.allHumanoid);
    EXPECT_EQ(composite.CheckAnimationCompatibility(true), c.allGeneric);
  }
}

// Builds the source for the copy test. Its settings differ from the defaults, so a field that
// CopyData skips can be told from one it carries over. The clip remains the caller's and has to
// outlive the returned composite.
std::unique_ptr<ZuvAnimationClipComposite> Authored(engine::AnimationClip* clip) {
  auto composite = std::make_unique<ZuvAnimationClipComposite>("authored");
  composite->PrimaryClip = clip;
  // Must run after the clip is set and before the tracks below are used, since it creates the
  // footstep and favour tracks that are dereferenced there.
  composite->OnEnable();
  composite->CompositeName = "Walk";
  composite->Looping = true;
  composite->RuntimePlaybackSpeed = 1.25f;
  composite->GlobalTags = Zuv::ETags::Tag1;
  composite->TagTracks.emplace_back(Zuv::ETags::Tag2, 1.0f);
  composite->TagTracks[0].SetTagName("Tag 2");
  composite->TagTracks[0].AddTag(0.2f, 0.4f);
  composite->LeftFootStepTrack->AddTag(0.0f, 0.3f);
  // Left gets 0.0 to 0.3 with Walk and Step, right gets 0.5 to 0.8 with Run and Scuff. No part is
  // shared, so a swap that moves ranges but forgets step data is noticed.
  composite->LeftFootStepTrack->SetStepData(0, Zuv::EFootstepPace::Walk, Zuv::EFootstepType::Step);
  composite->RightFootStepTrack->AddTag(0.5f, 0.8f);
  composite->RightFootStepTrack->SetStepData(0, Zuv::EFootstepPace::Run, Zuv::EFootstepType::Scuff);
  composite->PoseFavourTrack->AddTag(0.3f, 0.5f);
  composite->PoseFavourTrack->SetTagValue(0, 0.25f);
  auto user = std::make_unique<BoolTagTrack>(0, "User Tag 3", 1.0f);
  user->AddTag(0.3f, 0.5f);
  // The range has to be added first, because the value at index 0 belongs to it.
  user->Values()[0] = true;
  composite->UserBoolTracks.push_back(std::move(user));
  composite->Events.emplace_back(0, 0.5f, std::vector<Zuv::EventContact>{{glm::vec3(0, 0, 1), 0.0f}},
                                 std::vector<float>{0.2f}, 0.3f, 0.1f, 0.1f);
  composite->Events[0].EventName = "Vault";
  return composite;
}

TEST(Composites, CopyDataTakesOverTheAuthoredDataAndMirrorsFootsteps) {
  const auto clip = MakeRootClip("walk", 1.0f, 1.0f);
  const auto source = Authored(clip.get());
  for (bool mirrored : {false, true}) {
    ZuvAnimationClipComposite copy;
    // The copy has no clip and was never enabled, so CopyData itself has to provide the tracks
    // that are dereferenced below.
    copy.CopyData(*source, mirrored);
    EXPECT_EQ(copy.PrimaryClip.Get(), clip.get());
    EXPECT_TRUE(copy.Looping);
    EXPECT_EQ(copy.GlobalTags, Zuv::ETags::Tag1);
    EXPECT_EQ(copy.RuntimePlaybackSpeed, 1.0f);  // not copied
    EXPECT_TRUE(copy.CompositeName.empty());     // not copied
    ASSERT_EQ(copy.TagTracks.size(), 1u);
    EXPECT_EQ(copy.TagTracks[0].Tags(), source->TagTracks[0].Tags());
    ASSERT_EQ(copy.Events.size(), 1u);
    EXPECT_EQ(copy.Events[0], source->Events[0]);  // the name goes with the copy
    ASSERT_EQ(copy.UserBoolTracks.size(), 1u);
    // User tracks become plain tracks of their ranges.
    EXPECT_EQ(typeid(*copy.UserBoolTracks[0]), typeid(TagTrackBase));
    EXPECT_EQ(copy.UserBoolTracks[0]->TagPositions(), source->UserBoolTracks[0]->TagPositions());
    EXPECT_TRUE(copy.PoseFavourTrack->Equals(*source->PoseFavourTrack));
    // The modifier points back at the composite it belongs to. Taking over the source's pointer
    // would leave the copy adjusting, or outliving, another composite.
    EXPECT_EQ(copy.MotionModifier.TargetZuvAnim(), &copy);
    const FootStepTagTrack& left = *copy.LeftFootStepTrack;
    const FootStepTagTrack& right = *copy.RightFootStepTrack;
    EXPECT_EQ(left.Name(), "Footstep Left");
    EXPECT_EQ(right.Name(), "Footstep Right");
    // Mirroring exchanges the data but not the names: the left track then holds 0.5 to 0.8 with
    // the right foot's step data and is still called "Footstep Left".
    const FootStepTagTrack& expectLeft = mirrored ? *source->RightFootStepTrack : *source->LeftFootStepTrack;
    EXPECT_EQ(left.TagPositions(), expectLeft.TagPositions()) << mirrored;
    EXPECT_EQ(left.FootSteps(), expectLeft.FootSteps()) << mirrored;
    // Copies are independent of the source.
    copy.LeftFootStepTrack->AddTag(0.9f, 1.0f);
    // A shared track would now count two ranges in the source; one shows that the copy owns its
    // own.
    EXPECT_EQ(source->LeftFootStepTrack->TagCount(), 1);
  }
}

// A source that has only five generic tracks.
class FiveTrackSource : public ZuvAnimationClipComposite {
 public:
  // Shortening the list drops pointers, not tracks: slots 5 to 7 still exist in the object and are
  // reachable through GenericTrack, but a caller walking this list does not see them.
  std::vector<TagTrackBase*> GenericTagTracks() override {
    std::vector<TagTrackBase*> tracks = ZuvAnimationClipComposite::GenericTagTracks();
    tracks.resize(5);
    return tracks;
  }
};

TEST(Composites, CopyTagsAndEventsWalksTheSourcesGenericTracks) {
  const auto clip = MakeRootClip("walk", 1.0f, 1.0f);
  FiveTrackSource source;
  source.PrimaryClip = clip.get();
  source.OnEnable();
  // Slots are filled through GenericTrack, so 5 to 7 get ranges as well. If the copy went past the
  // list it would carry those over and the zero counts below would fail. Starts of 0.1 times the
  // index tell the slots apart.
  for (int i = 0; i < kGenericTrackCount; ++i) source.GenericTrack(i)->AddTag(0.1f * static_cast<float>(i), 0.95f);
  source.UserBoolTracks.push_back(std::make_unique<TagTrackBase>(0, "User Tag 1", 1.0f));
  source.Events.emplace_back(1, 0.5f, std::vector<Zuv::EventContact>{}, std::vector<float>{}, 0.1f, 0.1f, 0.1f);

  for (bool mirrored : {false, true}) {
    ZuvAnimationClipComposite target;
    target.PrimaryClip = clip.get();
    // Gives the target its own eight tracks beforehand, so that the slots the source does not list
    // can be checked as still present and empty.
    target.OnEnable();
    target.CopyTagsAndEvents(&source, mirrored);
    // Tracks 0 to 4 come from the source, 5 to 7 stay as they were (empty).
    const TagTrackBase& left = *target.LeftFootStepTrack;
    const TagTrackBase& right = *target.RightFootStepTrack;
    // Slot 0 starts at 0.0 and slot 1 at 0.1 in the source, so a left start of 0.1 means the right
    // foot's range has arrived there.
    EXPECT_EQ(left.GetTag(0).x, mirrored ? 0.1f : 0.0f);
    EXPECT_EQ(right.GetTag(0).x, mirrored ? 0.0f : 0.1f);
    EXPECT_EQ(left.Name(), "Footstep Left");
    EXPECT_EQ(right.Name(), "Footstep Right");
    for (int i = 2; i < 5; ++i) EXPECT_EQ(target.GenericTrack(i)->TagCount(), 1) << i;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(target.GenericTrack(i)->TagCount(), 0) << i;
    ASSERT_EQ(target.Events.size(), 1u);
    // User tracks are copies, not the source's own objects.
    ASSERT_EQ(target.UserBoolTracks.size(), 1u);
    EXPECT_NE(target.UserBoolTracks[0].get(), source.UserBoolTracks[0].get());
    target.UserBoolTracks[0]->AddTag(0.2f, 0.3f);
    EXPECT_EQ(source.UserBoolTracks[0]->TagCount(), 0);
  }
}

TEST(Composites, ShiftTrackTagsMovesInnerEndsAndStaysInTheClip) {
  // An end strictly between start and end is scaled about start, then shift is subtracted. In the
  // third row 0.3 becomes 0.2 + 0.1 * 0.5 - 0.1 = 0.15, and 0.45 becomes 0.2 + 0.25 * 0.5 - 0.1 =
  // 0.225. The two ends are judged separately.
  struct Case {
    TagRange before;
    float start, end, scale, shift;
    TagRange after;
  };
  // The last two rows cover results that cannot be stored: 0.3 - 1.0 is negative and stops at 0,
  // and a scale that is not a number leaves both ends as they were.
  const Case cases[] = {
      {{0.2f, 0.6f}, 0.0f, 0.5f, 2.0f, 0.0f, {0.4f, 0.6f}},  // only the end inside moves
      {{0.2f, 0.4f}, 0.2f, 0.4f, 2.0f, 0.0f, {0.2f, 0.4f}},  // both ends on the open bounds: unchanged
      {{0.3f, 0.45f}, 0.2f, 0.5f, 0.5f, 0.1f, {0.15f, 0.225f}},
      {{0.3f, 0.45f}, 0.2f, 0.5f, 1.0f, 1.0f, {0.0f, 0.0f}},  // never before the clip's start
      {{0.3f, 0.45f}, 0.2f, 0.5f, std::nanf(""), 0.0f, {0.3f, 0.45f}},
  };
  for (const Case& c : cases) {
    TagTrackBase track(2, "Disable Warp (Position)", 1.0f);
    track.AddTag(c.before.x, c.before.y);
    ZuvAnimationClipComposite::ShiftTrackTags(track, c.start, c.end, c.scale, c.shift);
    EXPECT_NEAR(track.GetTag(0).x, c.after.x, 1e-6f);
    EXPECT_NEAR(track.GetTag(0).y, c.after.y, 1e-6f);
    // The same input goes through a tag track too. The comparison is exact, since both kinds of
    // track are expected to end up with identical ranges.
    TagTrack require(Zuv::ETags::Tag1, 1.0f);
    require.AddTag(c.before.x, c.before.y);
    ZuvAnimationClipComposite::ShiftTrackTags(require, c.start, c.end, c.scale, c.shift);
    EXPECT_EQ(require.GetTag(0), track.GetTag(0));
  }
}

// ---- root lookup tables -------------------------------------------------------------------------

TEST(CompositeRootTables, RowCountsFollowTheDoublePrecisionClock) {
  const auto model = MakeModel();
  // The float 1/60 is slightly more than a sixtieth, so sixty steps summed in double land just
  // past 1.0. A 1 s clip therefore has rows 0 to 59 and none at its end; a sum kept in float could
  // round differently and change the count.
  for (const auto& [length, rows] : std::vector<std::pair<float, size_t>>{{0.5f, 30}, {1.0f, 60}, {2.0f, 120}}) {
    const auto clip = MakeRootClip("walk", length, 1.5f);
    ZuvAnimationClipComposite composite;
    composite.PrimaryClip = clip.get();
    // The model has to be set before generating; without one the tables are not filled.
    composite.SetTargetPrefab(model.get());
    composite.GenerateRootLookupTable();
    EXPECT_EQ(composite.m_rootPosLookupTable.size(), rows) << length;
    EXPECT_EQ(composite.m_rootRotLookupTable.size(), rows) << length;
    EXPECT_EQ(composite.m_rootSpeedLookupTable.size(), rows) << length;
  }
}

TEST(CompositeRootTables, RowsMatchTheClipsRootMotionAt60Hz) {
  const auto model = MakeModel();
  struct Case {
    float speed, turn;
  };
  for (const Case c : {Case{2.0f, 0.0f}, Case{1.2f, 90.0f}}) {
    const auto clip = MakeRootClip("walk", 1.0f, c.speed, c.turn);
    ZuvAnimationClipComposite composite;
    composite.PrimaryClip = clip.get();
    composite.SetTargetPrefab(model.get());
    composite.GenerateRootLookupTable();
    ASSERT_EQ(composite.m_rootPosLookupTable.size(), 60u);
    const float h = 1.0f / 60.0f;
    double t = 0.0;
    // The time is summed in double from the float step, the way the rows are clocked, so row i is
    // compared with the clip at that row's own time.
    for (size_t i = 0; i < 60; ++i, t += static_cast<double>(h)) {
      const engine::RootSample expected = clip->GetRootMotion(static_cast<float>(t));
      const glm::vec3 row = composite.m_rootPosLookupTable[i];
      EXPECT_NEAR(row.x, expected.position.x, 2e-4f) << i;
      EXPECT_NEAR(row.y, expected.position.y, 2e-4f) << i;
      EXPECT_NEAR(row.z, expected.position.z, 2e-4f) << i;
      // A quaternion and its negative describe the same rotation, so the absolute value of the dot
      // product is compared with 1.
      EXPECT_NEAR(std::abs(glm::dot(composite.m_rootRotLookupTable[i], expected.rotation)), 1.0f, 1e-4f) << i;
    }
    // Speeds: row-to-row distance over the step, the first speed duplicated at the front.
    const auto& speeds = composite.m_rootSpeedLookupTable;
    EXPECT_EQ(speeds[0], speeds[1]);
    for (size_t i = 1; i < 60; ++i)
      EXPECT_FLOAT_EQ(speeds[i],
                      glm::distance(composite.m_rootPosLookupTable[i], composite.m_rootPosLookupTable[i - 1]) / h);
    for (size_t i = 0; i < 60; ++i) EXPECT_NEAR(speeds[i], c.speed, 0.02f * c.speed) << i;

    // Reading: GetRoot(1.0) uses row 59 for both ends; a mid-row time interpolates.
    const auto end = composite.GetRoot(1.0f);
    // Row 59 lies at about 0.983 s, so asking for the clip's end gives the root one step short of
    // it. Later times give the same row, and negative times give row 0.
    EXPECT_EQ(end.first, composite.m_rootPosLookupTable[59]);
    const auto beyond = composite.GetRoot(5.0f);
    EXPECT_EQ(beyond.first, composite.m_rootPosLookupTable[59]);
    EXPECT_EQ(composite.GetRoot(-1.0f).first, composite.m_rootPosLookupTable[0]);
    // 10.5 steps in falls halfway between rows 10 and 11, so the answer should be their mean.
    const glm::vec3 mid = composite.GetRoot(10.5f / 60.0f).first;
    const glm::vec3 expectedMid = 0.5f * (composite.m_rootPosLookupTable[10] + composite.m_rootPosLookupTable[11]);
    EXPECT_NEAR(glm::distance(mid, expectedMid), 0.0f, 1e-4f);
    EXPECT_NEAR(composite.GetRootSpeed(0.5f), c.speed, 0.02f * c.speed);
    EXPECT_NEAR(composite.GetAverageRootSpeed(0.25f, 0.75f), c.speed, 0.01f * c.speed);
    // The two times may come in either order; the span from 0.75 back to 0.25 gives the same
    // average as the span forwards.
    EXPECT_NEAR(composite.GetAverageRootSpeed(0.75f, 0.25f), c.speed, 0.01f * c.speed);
    // Both times in one row: that row's speed.
    EXPECT_EQ(composite.GetAverageRootSpeed(0.5f, 0.505f), speeds[30]);
  }
  const auto straight = MakeRootClip("walk", 1.0f, 2.0f);
  ZuvAnimationClipComposite composite;
  composite.PrimaryClip = straight.get();
  composite.SetTargetPrefab(model.get());
  EXPECT_NEAR(composite.GetRoot(0.5f).first.z, 1.0f, 1e-3f);  // built on first use
  // Reading the end gives row 59, so the distance is 2.0 * 59 / 60, about 1.967 m, and not the
  // full 2 m.
  EXPECT_NEAR(composite.GetRoot(1.0f).first.z, 2.0f * 59.0f / 60.0f, 1e-3f);
}

TEST(CompositeRootTables, ModelFallbacksAndMissingModels) {
  const auto model = MakeModel();
  const auto clip = MakeRootClip("walk", 1.0f, 2.0f);

  // No model anywhere: tables stay as they were, readers answer neutrally instead of indexing rows.
  ZuvAnimationClipComposite orphan;
  orphan.PrimaryClip = clip.get();
  orphan.GenerateRootLookupTable();
  EXPECT_TRUE(orphan.m_rootPosLookupTable.empty());
  EXPECT_EQ(orphan.GetRoot(0.5f), std::make_pair(glm::vec3(0.0f), glm::identity<glm::quat>()));
  EXPECT_EQ(orphan.GetRootSpeed(0.5f), 0.0f);
  EXPECT_EQ(orphan.GetAverageRootSpeed(0.0f, 1.0f), 0.0f);  // never generates

  // The owner's model is taken and kept.
  struct Owner : engine::Asset, IZuvPrefabOwner {
    const char* GetTypeName() const override { return "TestOwner"; }
    // The pointer is handed out without giving up ownership and is null until the test sets it,
    // which would count as having no model.
    engine::AvatarAsset* Prefab() const override { return model; }
    engine::AvatarAsset* model = nullptr;
  };
  Owner owner;
  owner.model = model.get();
  ZuvAnimationClipComposite owned;
  owned.PrimaryClip = clip.get();
  owned.SetTargetAnimModule(&owner);
  // No model was set on the composite itself, so this has to fetch it from the owner. The next
  // check shows that it is then stored as the composite's own target.
  owned.GenerateRootLookupTableIfRequired();
  EXPECT_EQ(owned.TargetPrefab(), model.get());
  EXPECT_EQ(owned.m_rootPosLookupTable.size(), 60u);
  owned.ClearRootLookupTable();
  EXPECT_TRUE(owned.m_rootSpeedLookupTable.empty());

  // A broken model file: one warning, no tables.
  engine::AvatarAsset broken("broken");
  broken.m_bones.resize(1);
  // The only bone names index 3 as its parent, which is outside the one-element array, so no valid
  // skeleton can be built from it.
  broken.m_bones[0].parent = 3;
  ZuvAnimationClipComposite bad("bad");
  bad.PrimaryClip = clip.get();
  bad.SetTargetPrefab(&broken);
  // Capturing starts after the setup, so the single warning counted below comes from generating
  // the tables.
  engine::LogCapture log;
  bad.GenerateRootLookupTable();
  EXPECT_TRUE(bad.m_rootPosLookupTable.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);

  // One row gives two speeds of 0.
  const auto still = MakeRootClip("still", 0.0f, 0.0f);
  ZuvAnimationClipComposite single;
  single.PrimaryClip = still.get();
  single.SetTargetPrefab(model.get());
  single.GenerateRootLookupTable();
  EXPECT_EQ(single.m_rootPosLookupTable.size(), 1u);
  // Here the speed table is longer than the position table, two entries against one. Code must not
  // use the size of one as the bound for the other.
  EXPECT_EQ(single.m_rootSpeedLookupTable, (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
