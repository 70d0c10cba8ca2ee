// Composites and presets as files: a full composite survives JSON and CBOR round trips field by
// field, output is stable, and hand-edited mistakes give one line naming the file and the field.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/timing/motion_timing_presets.h"
#include "authoring/tracks/bool_tag_track.h"
#include "engine/assets/asset_file.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/asset_summary.h"
#include "engine/core/log.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
namespace fs = std::filesystem;

// Two absent tracks count as equal, and one absent track never equals a present one. Equals is
// called only when both exist.
bool SameTrack(const TagTrackBase* a, const TagTrackBase* b) { return (!a && !b) || (a && b && a->Equals(*b)); }

// Compares position by position, so the same tracks in another order count as different.
bool SameTracks(const UserTrackList& a, const UserTrackList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameTrack(a[i].get(), b[i].get())) return false;
  return true;
}

// Joints and trajectory are compared by their number of entries, not by their contents. The byte
// comparison in the round-trip test covers the written values.
bool SamePoses(const PoseDataList& a, const PoseDataList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Zuv::PoseData& p = a[i];
    const Zuv::PoseData& q = b[i];
    if (p.PoseId != q.PoseId || p.Time != q.Time || p.Favour != q.Favour || p.Tags != q.Tags ||
        p.GenericTags != q.GenericTags || p.UserTags != q.UserTags || p.AnimType != q.AnimType ||
        p.JointsData.size() != q.JointsData.size() || p.Trajectory.size() != q.Trajectory.size() ||
        p.LocalVelocity != q.LocalVelocity)
      return false;
  }
  return true;
}

// References are compared by id and not by pointer, because a composite read from plain bytes has
// no store to bind its clips. Each check is an EXPECT, so one run reports all the fields that
// differ.
void ExpectSameComposite(const ZuvAnimationClipComposite& a, const ZuvAnimationClipComposite& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetAssetId(), b.GetAssetId());
  EXPECT_EQ(a.CompositeName, b.CompositeName);
  EXPECT_EQ(a.PrimaryClip.GetId(), b.PrimaryClip.GetId());
  auto ids = [](const ClipList& list) {
    std::vector<engine::AssetId> out;
    for (const auto& ref : list) out.push_back(ref.GetId());
    return out;
  };
  EXPECT_EQ(ids(a.BeforeClips), ids(b.BeforeClips));
  EXPECT_EQ(ids(a.AfterClips), ids(b.AfterClips));
  EXPECT_EQ(a.Looping, b.Looping);
  EXPECT_EQ(a.IgnoreEdges, b.IgnoreEdges);
  EXPECT_EQ(a.ExtrapolateTrajectory, b.ExtrapolateTrajectory);
  EXPECT_EQ(a.FlattenTrajectory, b.FlattenTrajectory);
  EXPECT_EQ(a.RuntimeSplicing, b.RuntimeSplicing);
  EXPECT_EQ(a.GlobalTags, b.GlobalTags);
  EXPECT_EQ(a.GlobalFavourTags, b.GlobalFavourTags);
  EXPECT_EQ(a.TagTracks, b.TagTracks);
  EXPECT_EQ(a.FavourTagTracks, b.FavourTagTracks);
  EXPECT_EQ(a.Events, b.Events);
  for (int i = 0; i < kGenericTrackCount; ++i) EXPECT_TRUE(SameTrack(a.GenericTrack(i), b.GenericTrack(i))) << i;
  EXPECT_TRUE(SameTracks(a.UserBoolTracks, b.UserBoolTracks));
  EXPECT_EQ(a.RuntimePlaybackSpeed, b.RuntimePlaybackSpeed);
  EXPECT_EQ(a.UseSpeedMods, b.UseSpeedMods);
  EXPECT_EQ(a.MotionModifier, b.MotionModifier);
  EXPECT_EQ(a.GeneratedClip.GetId(), b.GeneratedClip.GetId());
  EXPECT_EQ(a.GeneratedTagTracks, b.GeneratedTagTracks);
  EXPECT_EQ(a.GeneratedFavourTagTracks, b.GeneratedFavourTagTracks);
  EXPECT_EQ(a.GeneratedEvents, b.GeneratedEvents);
  // These are the three generated tracks that FullComposite sets. If it starts setting another
  // one, that track needs its own check here.
  EXPECT_TRUE(SameTrack(a.GeneratedLeftFootStepTrack.get(), b.GeneratedLeftFootStepTrack.get()));
  EXPECT_TRUE(SameTrack(a.GeneratedPoseFavourTrack.get(), b.GeneratedPoseFavourTrack.get()));
  EXPECT_TRUE(SameTrack(a.GeneratedWarpTrajLongTrack.get(), b.GeneratedWarpTrajLongTrack.get()));
  EXPECT_TRUE(SameTracks(a.GeneratedUserBoolTracks, b.GeneratedUserBoolTracks));
  EXPECT_EQ(a.Curves, b.Curves);
  EXPECT_EQ(a.m_targetPreProcessData.GetId(), b.m_targetPreProcessData.GetId());
  EXPECT_EQ(a.m_targetAnimModule.GetId(), b.m_targetAnimModule.GetId());
  EXPECT_EQ(a.m_targetPrefab.GetId(), b.m_targetPrefab.GetId());
  EXPECT_TRUE(SamePoses(a.PoseList, b.PoseList));
  EXPECT_EQ(a.m_rootPosLookupTable, b.m_rootPosLookupTable);
  EXPECT_EQ(a.m_rootRotLookupTable, b.m_rootRotLookupTable);
  EXPECT_EQ(a.m_rootSpeedLookupTable, b.m_rootSpeedLookupTable);
  EXPECT_EQ(a.m_trackId, b.m_trackId);
  EXPECT_EQ(a.CategoryId, b.CategoryId);
}

// Every field away from its default.
std::unique_ptr<ZuvAnimationClipComposite> FullComposite(engine::AnimationClip* primary, engine::AnimationClip* other,
                                                         engine::AvatarAsset* model) {
  auto c = std::make_unique<ZuvAnimationClipComposite>("full");
  c->PrimaryClip = primary;
  c->SetTargetPrefab(model);
  // The generic tracks are dereferenced further down without being created in this function, so
  // they have to exist once OnEnable returns.
  c->OnEnable();
  c->CompositeName = "Walk to stop";
  c->BeforeClips = {other};
  c->AfterClips = {other, primary};
  c->Looping = true;
  c->IgnoreEdges = true;
  c->ExtrapolateTrajectory = false;
  c->FlattenTrajectory = true;
  c->RuntimeSplicing = true;
  c->GlobalTags = Zuv::ETags::Tag1 | Zuv::ETags::Tag32;
  c->GlobalFavourTags = Zuv::ETags::Tag7;
  c->TagTracks.emplace_back(Zuv::ETags::Tag2, 1.0f);
  c->TagTracks[0].SetTagName("Tag 2");
  c->TagTracks[0].AddTag(0.2f, 0.4f);
  c->FavourTagTracks.emplace_back(Zuv::ETags::Tag3, 1.0f);
  c->FavourTagTracks[0].AddTag(0.1f);
  // The arguments are id, contact time, contacts, action lengths, windup, follow-through and
  // recovery. The summary's span of 0 to 0.9 fits 0.5 - 0.2 - 0.3 for the start and 0.5 + 0.3 +
  // 0.1 for the end, with the recovery of 0.05 outside it.
  c->Events.emplace_back(2, 0.5f,
                         std::vector<Zuv::EventContact>{{glm::vec3(0.1f, 0, 1), 45.0f}, {glm::vec3(0, 0, 2), -90.0f}},
                         std::vector<float>{0.2f, 0.3f}, 0.3f, 0.1f, 0.05f);
  c->Events[0].EventName = "Vault";
  c->LeftFootStepTrack->AddTag(0.0f, 0.3f);
  // Index 0 is the range just added, so AddTag has to come first.
  c->LeftFootStepTrack->SetStepData(0, Zuv::EFootstepPace::Sprint, Zuv::EFootstepType::Hand);
  c->RightFootStepTrack->AddTag(0.5f, 0.8f);
  c->WarpPositionTrack->AddTag(0.1f, 0.2f);
  // Puts a derived class into this slot so that the round trip can check that the concrete type
  // comes back, not just the ranges.
  c->WarpRotationTrack = std::make_unique<BoolTagTrack>(3, "Disable Warp (Rotation)", 1.0f);
  c->WarpRotationTrack->AddTag(0.6f, 0.7f);
  c->EnableRootMotionTrack->AddTag(0.9f, 1.0f);
  c->PoseFavourTrack->AddTag(0.3f, 0.5f);
  c->PoseFavourTrack->SetTagValue(0, 0.25f);
  c->WarpTrajLatTrack->AddTag(0.0f, 0.1f);
  c->WarpTrajLongTrack->AddTag(0.4f, 0.45f);
  // The list holds base-class pointers, so a float track and a plain one can sit side by side. The
  // default of 2 becomes the value of the range added next, and the summary shows it as values
  // [2].
  auto user = std::make_unique<FloatTagTrack>(0, "User Tag 3", 1.0f, 2.0f);
  user->AddTag(0.3f, 0.5f);
  c->UserBoolTracks.push_back(std::move(user));
  c->UserBoolTracks.push_back(std::make_unique<TagTrackBase>(1, "User Tag 4", 1.0f));
  c->RuntimePlaybackSpeed = 1.25f;
  c->UseSpeedMods = true;
  // A point at 0.4 splits the 1 s clip into the sections 0 to 0.4 and 0.4 to 1. Section 1, edited
  // below, exists only after this call.
  c->MotionModifier.AddPOI(0.4f);
  c->MotionModifier.MotionSections[1].ModType = EMotionModType::Duration;
  c->MotionModifier.MotionSections[1].RawModValue = 0.75f;
  c->MotionModifier.MotionSections[1].UsePresets = false;
  c->GeneratedClip = other;
  c->GeneratedTagTracks = c->TagTracks;
  c->GeneratedEvents = c->Events;
  // The generated tracks are separate objects copied from the authored ones, because each slot
  // owns its track. The values have to be set on the originals before they are copied.
  c->GeneratedLeftFootStepTrack = std::make_unique<FootStepTagTrack>(*c->LeftFootStepTrack);
  c->GeneratedPoseFavourTrack = std::make_unique<FloatTagTrack>(*c->PoseFavourTrack);
  c->GeneratedWarpTrajLongTrack = c->WarpTrajLongTrack->Clone();
  c->GeneratedUserBoolTracks.push_back(std::make_unique<BoolTagTrack>(2, "User Tag 5", 1.0f));
  c->Curves.emplace_back("Lean", 1.0f);
  // The summary later reports three keys for this curve: this one and the two it has from
  // construction.
  c->Curves[0].AnimCurve.AddKey(0.5f, 0.3f);
  // Only ids are set here and no asset is bound, which is enough to show that a reference survives
  // without its target.
  c->m_targetPreProcessData.SetId(0x1234);
  c->m_targetAnimModule.SetId(0x5678);
  Zuv::PoseData pose(3, 1, 0, 0.4f, glm::vec3(0, 0, 1.5f), 2, 3, 0.5f, Zuv::ETags::Tag1, Zuv::ETags::None,
                     Zuv::EGenericTags::DisableMatching, Zuv::EUserTags::None, Zuv::EZuvAnimtype::Composite);
  c->AddToPoseList(pose);
  // Needs the clip and the model assigned at the top, since the table is sampled from the clip's
  // root motion on that model.
  c->GenerateRootLookupTable();
  c->m_trackId = 6;
  c->CategoryId = 2;
  return c;
}

// Gives each test its own directory and a freshly built composite. The composite refers to the
// clips and the model through raw pointers, so it is declared last and destroyed before them.
class CompositeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both sets of types are registered before any test reads a file, because the reader has to
    // find the class that a file names.
    RegisterAuthoringAssetTypes();
    engine::RegisterAnimationAssetTypes();
    m_dir = fs::temp_directory_path() /
            ("zuv_authoring_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_model = AuthoringTest::MakeModel();
    // The clip turns by 30 degrees over its 1 s, so the rotation table holds changing values and
    // not just identity.
    m_primary = AuthoringTest::MakeRootClip("walk", 1.0f, 1.5f, 30.0f);
    m_other = AuthoringTest::MakeRootClip("stop", 0.5f, 0.5f);
    m_composite = FullComposite(m_primary.get(), m_other.get(), m_model.get());
  }
  // GoogleTest runs this after a failed ASSERT in the test body as well, so the directory does not
  // stay behind.
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path m_dir;
  std::unique_ptr<engine::AvatarAsset> m_model;
  std::unique_ptr<engine::AnimationClip> m_primary, m_other;
  std::unique_ptr<ZuvAnimationClipComposite> m_composite;
};

TEST_F(CompositeFiles, FullCompositeRoundTripsFieldByField) {
  // Makes sure the root tables are filled, as comparing empty tables after the round trip would
  // prove nothing.
  ASSERT_EQ(m_composite->m_rootPosLookupTable.size(), 60u);
  for (engine::EAssetFormat format : {engine::EAssetFormat::Json, engine::EAssetFormat::Cbor}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(engine::WriteAssetBytes(*m_composite, format, bytes, error)) << error;
    const std::unique_ptr<engine::Asset> read = engine::ReadAssetBytes(bytes, format, error);
    ASSERT_NE(read, nullptr) << error;
    // The reader returns a base pointer, so this cast shows that it chose the composite class from
    // the bytes.
    const auto* copy = dynamic_cast<const ZuvAnimationClipComposite*>(read.get());
    ASSERT_NE(copy, nullptr);
    ExpectSameComposite(*m_composite, *copy);
    // Concrete track classes survive.
    EXPECT_EQ(typeid(*copy->WarpRotationTrack), typeid(BoolTagTrack));
    EXPECT_EQ(typeid(*copy->UserBoolTracks[0]), typeid(FloatTagTrack));
    // Writing the copy again gives the same bytes: the file is stable.
    std::vector<uint8_t> again;
    ASSERT_TRUE(engine::WriteAssetBytes(*copy, format, again, error));
    // Also catches losses that ExpectSameComposite cannot see: a written value dropped or altered
    // while reading would change the second output.
    EXPECT_EQ(again, bytes);
  }
  const std::unique_ptr<engine::Asset> clone = m_composite->Clone();
  ASSERT_NE(clone, nullptr);
  auto* cloned = static_cast<ZuvAnimationClipComposite*>(clone.get());
  // ExpectSameComposite compares asset ids too, so the clone is given the source's id before the
  // comparison.
  cloned->SetAssetId(m_composite->GetAssetId());
  ExpectSameComposite(*m_composite, *cloned);

  MotionTimingPresets presets("presets");
  presets.AddDefenition("Slow", 0.5f, EMotionModType::PlaybackSpeed);
  presets.AddDefenition("Walk", 1.2f, EMotionModType::LinearSpeed);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(engine::WriteAssetBytes(presets, engine::EAssetFormat::Json, bytes, error));
  const auto read = engine::ReadAssetBytes(bytes, engine::EAssetFormat::Json, error);
  ASSERT_NE(read, nullptr) << error;
  EXPECT_EQ(static_cast<const MotionTimingPresets&>(*read).m_defenitions, presets.m_defenitions);
}

TEST_F(CompositeFiles, HandEditedMistakesNameTheFileAndTheField) {
  const fs::path good = m_dir / "walk.composite.json";
  ASSERT_TRUE(engine::SaveAssetFile(*m_composite, good));
  std::ifstream in(good);
  const nlohmann::json original = nlohmann::json::parse(in);
  struct Case {
    const char* label;
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    void (*edit)(nlohmann::json& fields);
    std::string message;
  };
  const Case cases[] = {
      {"wrong type", [](nlohmann::json& f) { f["Looping"] = "yes"; }, "field Looping: expected boolean, got string"},
      {"range of three numbers",
       [](nlohmann::json& f) {
         f["TagTracks"][0]["m_tags"][0] = {0.1, 0.2, 0.3};
       },
       "field TagTracks[0].m_tags[0]: expected array of 2 numbers, got array of 3"},
      {"wrong track class", [](nlohmann::json& f) { f["PoseFavourTrack"]["type"] = "BoolTagTrack"; },
       "field PoseFavourTrack: unknown record type 'BoolTagTrack'"},
      {"marker time as text", [](nlohmann::json& f) { f["Events"][0]["EventTime"] = "late"; },
       "field Events[0].EventTime: expected number, got string"},
      {"bad clip id", [](nlohmann::json& f) { f["PrimaryClip"] = "not-an-id"; },
       "field PrimaryClip: invalid asset id 'not-an-id'"},
  };
  for (const Case& c : cases) {
    // Each case edits a fresh copy of the parsed file, so the mistakes do not pile up from one
    // case to the next.
    nlohmann::json edited = original;
    c.edit(edited["fields"]);
    const fs::path path = m_dir / "edited.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << edited.dump(2);
    engine::LogCapture log;
    engine::AssetStore store;
    // One bad field rejects the whole file; no partly filled composite is returned.
    EXPECT_EQ(store.Load(path), nullptr) << c.label;
    // Comparing the full list means that a second message, or a missing one, fails as well.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{path.string() + ": " + c.message}) << c.label;
  }
}

TEST_F(CompositeFiles, LoadedCompositesAreFittedBeforeUse) {
  // A hand edit that the asset's own rules mend: a range past the clip, a marker past it, a value
  // list short of its ranges, a track 4 renamed, a missing generic track.
  const fs::path clipPath = m_dir / "walk.clip.json";
  const fs::path modelPath = m_dir / "model.avatar.json";
  const fs::path path = m_dir / "walk.composite.json";
  ASSERT_TRUE(engine::SaveAssetFile(*m_primary, clipPath));
  ASSERT_TRUE(engine::SaveAssetFile(*m_model, modelPath));
  ASSERT_TRUE(engine::SaveAssetFile(*m_composite, path));
  std::ifstream in(path);
  nlohmann::json file = nlohmann::json::parse(in);
  // Closes the reader before the same path is opened again for writing.
  in.close();
  auto& f = file["fields"];
  f["TagTracks"][0]["m_tags"].push_back({0.8, 1.4});
  f["Events"][0]["EventTime"] = 3.0;
  f["PoseFavourTrack"]["fields"]["m_tagPositions"].push_back({0.6, 0.7});
  f["EnableRootMotionTrack"]["fields"]["m_trackName"] = "Enable Root Motion";
  f["WarpTrajLatTrack"] = nullptr;
  // These lists refer to the "stop" clip, which is not saved to a file here. Emptying them leaves
  // the composite with the primary clip, whose length of 1 s sets the limits below.
  f["BeforeClips"] = nlohmann::json::array();
  f["AfterClips"] = nlohmann::json::array();
  std::ofstream(path) << file.dump(2);

  engine::AssetStore store;
  // The clip and the model are loaded first, so the composite finds them and its primary clip is
  // already bound when VerifyData needs the length.
  ASSERT_NE(store.Load(clipPath), nullptr);
  ASSERT_NE(store.Load(modelPath), nullptr);
  auto* loaded = store.Load<ZuvAnimationClipComposite>(path);
  ASSERT_NE(loaded, nullptr);
  // The reference has to point at the store's own clip, which is a different object from m_primary
  // with the same id.
  ASSERT_EQ(loaded->PrimaryClip.Get(), store.Find(m_primary->GetAssetId()));
  loaded->VerifyData();
  // The range 0.8 to 1.4 is cut at the clip's end and keeps its start. The marker at 3.0 is
  // likewise moved back to 1.0.
  EXPECT_EQ(loaded->TagTracks[0].GetTag(1), TagRange(0.8f, 1.0f));
  EXPECT_EQ(loaded->Events[0].EventTime, 1.0f);
  // The added range 0.6 to 0.7 had no value, so it gets the track's default of 1, while the 0.25
  // already set stays with the first range.
  EXPECT_EQ(loaded->PoseFavourTrack->Values(), (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(loaded->EnableRootMotionTrack->Name(), "Disable Matching");
  // The range from 0.9 to 1.0 is kept: putting the name right does not rebuild the track.
  EXPECT_EQ(loaded->EnableRootMotionTrack->TagCount(), 1);
  ASSERT_NE(loaded->WarpTrajLatTrack, nullptr);
  EXPECT_EQ(loaded->WarpTrajLatTrack->Name(), "Disable Trajectory Warp (Angular)");
}

TEST_F(CompositeFiles, InspectDetailsShowTracksMarkersAndSections) {
  const engine::AssetSummary summary = engine::SummarizeAsset(*m_composite);
  const std::string text = engine::SummaryToText(summary);
  // The texts follow from the numbers set in FullComposite, so a change there needs one here. They
  // are searched as substrings in no fixed order. Adjacent literals join into one entry, as in the
  // event text, so a lost comma would merge two expectations into one that is not found.
  for (const char* expected :
       {"kind: Composite", "require track 0: tag 2 'Tag 2', ranges (0.2, 0.4)",
        "generic track 0: 'Footstep Left' id 0, clip 1 s, ranges (0, 0.3), steps [pace 6 type 4]",
        "generic track 5: 'Pose Favour' id 5, clip 1 s, ranges (0.3, 0.5), values [0.25], default 1",
        "user track 0: 'User Tag 3' id 0, clip 1 s, ranges (0.3, 0.5), values [2], default 2",
        "event 0: 'Vault' id 2, contact at 0.5 s, windup 0.3, actions [0.2, 0.3], follow-through 0.1, recovery 0.05, "
        "runs 0 to 0.9",
        "section 0: 0 to 0.4 s, PlaybackSpeed 1, preset 0 (used when present)",
        "section 1: 0.4 to 1 s, Duration 0.75, preset 0 (off)", "curve 0: 'Lean', 3 keys", "root table rows: 60",
        "poses: 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
