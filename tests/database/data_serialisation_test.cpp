// Saving and loading ZuvAnimData, PoseMask and CalibrationModule through the asset layer.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "database/calibration_module.h"
#include "database/pose_mask.h"
#include "database/zuv_anim_data.h"
#include "engine/assets/asset_file.h"
#include "engine/core/log.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

// Builds the database shared by the tests below, with distinctive values in many record types so
// that a field lost on the way shows up as a difference. ExpectSameDatabase repeats several of
// these values as literals, so the two functions must be changed together.
std::unique_ptr<ZuvAnimData> MakeRichDatabase() {
  ZuvSamples::SyntheticDatabaseDesc layout;
  layout.poseCount = 40;
  layout.jointCount = 3;
  layout.pointCount = 4;
  layout.tagCycle = {ETags::None, ETags::Tag2};
  layout.doNotUseEvery = 7;
  auto data = ZuvSamples::MakeSyntheticDatabase(layout);
  data->StartPoseId = 3;
  data->GetBonesByName = true;
  data->PoseInterval = 0.05f;
  data->PoseUtilisationLevel = 2;
  data->Poses[4].Favour = 0.75f;
  data->Poses[4].TracksId = 9;
  data->Poses[5].GenericTags = EGenericTags::DisableMatching | EGenericTags::PoseFavour;
  // The lowest and the highest bit are both set, so the word has to survive as a full 32-bit
  // value, whatever signedness the format uses for it.
  data->Poses[5].UserTags = EUserTags(0x80000001u);
  data->Poses[5].FavourTags = ETags::Tag32;
  data->Poses[6].AnimType = EZuvAnimtype::BlendClip;
  data->Events.emplace_back(1, 0.5f, std::vector<float>{0.2f, 0.3f}, 0.1f, 0.4f, 12,
                            std::vector<EventContact>{{{1, 2, 3}, 45}}, std::vector<EventContact>{{{0, 0, 1}, 5}},
                            std::vector<EventFrameData>(3), std::vector<EventContact>{});
  // Only the middle of the three rows is flagged, which shows that rows keep their place as well
  // as their number.
  data->Events[0].WarpingLookupTable[1].WarpRotThisFrame = true;
  data->IdleSets.emplace_back(ETags::Tag2, 4, std::vector<int>{1, 2}, std::vector<int>{3}, std::vector<int>{4},
                              std::vector<int>{}, std::vector<int>{}, 1, 3, 1.0f, ETags::Tag1);
  // The clips are given as 1 at (1, 0) and 2 at (0, 0), but ExpectSameDatabase looks for the ids
  // as 2, 1: the record does not keep the order given and puts the clip at (0, 0) first.
  data->BlendSpaces.emplace_back(0, 5, true, glm::vec2(1, 2), glm::vec2(0.1f, 0.2f), std::vector<int>{1, 2},
                                 std::vector<glm::vec2>{{1, 0}, {0, 0}}, 1.5f, 1.0f);
  // The two parts of 1.2 and 0.8 give the Length of 2.0 that is checked after loading.
  data->Composites.emplace_back(0, 5, 1, 2, 1.2f, 0.8f, 1.0f);
  data->BlendClips.emplace_back(0, 5, false, std::vector<int>{1, 2}, std::vector<float>{0.4f, 0.6f}, 1.0f, 1.0f);
  data->CurveNames = {"Speed", "Lean"};
  // The second list maps each curve to its index: the linear curve, first in the list, is read as
  // curve 1, and the constant 7 as curve 0. Swapping them makes a lost mapping visible.
  data->ClipsData[0].CurveData->SetCurves(
      {engine::AnimationCurve::Linear(0, 0, 1, 2), engine::AnimationCurve::Constant(0, 1, 7)}, {1, 0});
  // A clip may have no curve data at all, and the null must come back as null, not as an empty
  // object.
  data->ClipsData[1].CurveData.reset();
  data->LeftFootSteps.emplace_back(0, 2);
  data->LeftFootSteps[0].SetFootStep(1, {0.5f, 0.6f}, EFootstepPace::Jog, EFootstepType::Twist);
  // A track without any steps must still be saved as a track.
  data->RightFootSteps.emplace_back(0, 0);
  data->TagNames = {"Idle", "Armed"};
  data->EventNames = {"Vault", "Punch"};
  data->CalibrationSets[0]->PoseTrajectoryRatio = 0.25f;
  // The null entry has to keep its slot, since dropping it would shift the index of any set placed
  // after it.
  data->CalibrationSets.push_back(nullptr);
  return data;
}

// Compares a loaded database with its source, which has to come from MakeRichDatabase because of
// the literals used. b is not const: the last checks initialise its native data, so it is changed
// by the call.
void ExpectSameDatabase(const ZuvAnimData& a, ZuvAnimData& b) {
  EXPECT_EQ(b.GetName(), a.GetName());
  EXPECT_EQ(b.GetAssetId(), a.GetAssetId());
  EXPECT_EQ(b.StartPoseId, a.StartPoseId);
  // Comparing with the literal rather than with a also catches a source that never held the value.
  EXPECT_EQ(b.PoseInterval, 0.05f);
  EXPECT_EQ(b.PoseUtilisationLevel, 2);
  EXPECT_EQ(b.PosePredictionTimes, a.PosePredictionTimes);
  EXPECT_EQ(b.MatchBones, a.MatchBones);
  EXPECT_EQ(b.MatchBonesGeneric, a.MatchBonesGeneric);
  EXPECT_TRUE(b.GetBonesByName);
  // Stops here on a mismatch, since the loop indexes both arrays by the size of a.
  ASSERT_EQ(b.Poses.size(), a.Poses.size());
  for (size_t p = 0; p < a.Poses.size(); ++p) {
    const PoseData& x = a.Poses[p];
    const PoseData& y = b.Poses[p];
    EXPECT_EQ(y.PoseId, x.PoseId);
    EXPECT_EQ(y.AnimId, x.AnimId);
    EXPECT_EQ(y.TracksId, x.TracksId);
    // Exact equality is intended: the text format must write enough digits for a float to come
    // back bit for bit, and 0.75 on pose 4 must not turn into a default.
    EXPECT_EQ(y.Favour, x.Favour);
    EXPECT_EQ(y.PrimaryClipId, x.PrimaryClipId);
    EXPECT_EQ(y.NextPoseId, x.NextPoseId);
    EXPECT_EQ(y.LastPoseId, x.LastPoseId);
    EXPECT_EQ(y.Time, x.Time);
    EXPECT_EQ(y.LocalVelocity, x.LocalVelocity);
    EXPECT_EQ(y.JointsData, x.JointsData);
    EXPECT_EQ(y.Trajectory, x.Trajectory);
    EXPECT_EQ(y.Tags, x.Tags);
    EXPECT_EQ(y.FavourTags, x.FavourTags);
    EXPECT_EQ(y.GenericTags, x.GenericTags);
    EXPECT_EQ(y.UserTags, x.UserTags);
    EXPECT_EQ(y.AnimType, x.AnimType);
  }
  ASSERT_EQ(b.Events.size(), 1u);
  // The derived value must be right after loading as well: 0.5 wind-up + 0.2 first action = 0.7.
  EXPECT_FLOAT_EQ(b.Events[0].TimeToHit, 0.7f);
  EXPECT_EQ(b.Events[0].RootContactOffset, a.Events[0].RootContactOffset);
  EXPECT_TRUE(b.Events[0].WarpingLookupTable[1].WarpRotThisFrame);
  ASSERT_EQ(b.IdleSets.size(), 1u);
  EXPECT_EQ(b.IdleSets[0].PrimaryPoseIds, (std::vector<int>{1, 2}));
  EXPECT_EQ(b.IdleSets[0].Traits, ETags::Tag1);
  ASSERT_EQ(b.BlendSpaces.size(), 1u);
  EXPECT_EQ(b.BlendSpaces[0].ClipIds, (std::vector<int>{2, 1}));
  EXPECT_EQ(b.BlendSpaces[0].Smoothing, glm::vec2(0.1f, 0.2f));
  EXPECT_FLOAT_EQ(b.Composites.at(0).Length, 2.0f);
  EXPECT_EQ(b.BlendClips.at(0).Weightings, (std::vector<float>{0.4f, 0.6f}));
  EXPECT_EQ(b.LeftFootSteps.at(0).FootSteps.at(1).Pace, EFootstepPace::Jog);
  EXPECT_EQ(b.LeftFootSteps.at(0).Tags.at(1), glm::vec2(0.5f, 0.6f));
  EXPECT_EQ(b.RightFootSteps.size(), 1u);
  EXPECT_EQ(b.TagNames, a.TagNames);
  EXPECT_EQ(b.EventNames, a.EventNames);
  EXPECT_EQ(b.CurveNames, a.CurveNames);
  ASSERT_EQ(b.CalibrationSets.size(), 2u);
  ASSERT_NE(b.CalibrationSets[0], nullptr);
  EXPECT_EQ(b.CalibrationSets[1], nullptr);
  EXPECT_FLOAT_EQ(b.CalibrationSets[0]->PoseTrajectoryRatio, 0.25f);
  // One weight for each of the three joints in the layout.
  EXPECT_EQ(b.CalibrationSets[0]->JointPositionWeights, (std::vector<float>{3, 3, 3}));
  EXPECT_EQ(b.ClipsData[1].CurveData, nullptr);

  // Loaded curves evaluate once the native data is initialised, like the freshly built ones.
  EXPECT_EQ(b.ClipsData[0].CurveData->GetCurveValue(1, 0.5f), 0.0f);
  b.InitializeNativeData();
  // Curve 1 is the line from 0 to 2 over one second, so it gives 1.0 at 0.5; curve 0 is the
  // constant 7. Both rely on the index mapping having been saved with the curves.
  EXPECT_FLOAT_EQ(b.ClipsData[0].CurveData->GetCurveValue(1, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(b.ClipsData[0].CurveData->GetCurveValue(0, 0.5f), 7.0f);
  // The layout cycles through two tag values, None and Tag2, which gives two native entries with
  // Tag2 in second place.
  ASSERT_EQ(b.NativeAnimData().size(), 2u);
  EXPECT_EQ(b.NativeAnimData()[1].first, ETags::Tag2);
}

TEST(DataSerialisation, JsonAndCborRoundTrips) {
  const auto data = MakeRichDatabase();
  for (engine::EAssetFormat format : {engine::EAssetFormat::Json, engine::EAssetFormat::Cbor}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(engine::WriteAssetBytes(*data, format, bytes, error)) << error;
    auto loaded = engine::ReadAssetBytes(bytes, format, error);
    ASSERT_NE(loaded, nullptr) << error;
    // The reader hands back a general asset pointer, so the cast proves that the concrete type was
    // restored from the bytes.
    auto* typed = dynamic_cast<ZuvAnimData*>(loaded.get());
    ASSERT_NE(typed, nullptr);
    // Initialises only the loaded object; the source stays as it was for the second format.
    ExpectSameDatabase(*data, *typed);
  }
}

TEST(DataSerialisation, CloneIsDeepAndEvaluatesCurves) {
  const auto data = MakeRichDatabase();
  auto clone = data->Clone();
  auto* typed = dynamic_cast<ZuvAnimData*>(clone.get());
  ASSERT_NE(typed, nullptr);
  typed->Poses[0].JointsData[0].Position = {9, 9, 9};
  EXPECT_NE(data->Poses[0].JointsData[0].Position, glm::vec3(9, 9, 9));
  // The curve data is held through a pointer, so a memberwise copy could leave both databases
  // using one object. Different addresses rule that out.
  EXPECT_NE(typed->ClipsData[0].CurveData.get(), data->ClipsData[0].CurveData.get());
  // The clone needs its own initialisation before its curves can be evaluated, just as a loaded
  // database does.
  typed->InitializeNativeData();
  EXPECT_FLOAT_EQ(typed->ClipsData[0].CurveData->GetCurveValue(1, 0.5f), 1.0f);
}

TEST(DataSerialisation, PoseMaskAndCalibrationModuleRoundTrip) {
  auto data = MakeRichDatabase();
  PoseMask mask;
  mask.Initialize(data.get());
  // Pose 1 is used three times and pose 2 not at all, so just one pose counts as used, which is
  // the UsedPoseCount expected below.
  mask.SetMask({{1, 3}, {2, 0}});
  CalibrationModule module;
  // Initialize has to come first, as it creates the set changed on the next line. The module ends
  // up with one set although the database has two slots, the second of them null.
  module.Initialize(data.get());
  module.m_calibrationSets[0]->TrajPosMultiplier = 8;
  for (engine::EAssetFormat format : {engine::EAssetFormat::Json, engine::EAssetFormat::Cbor}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(engine::WriteAssetBytes(mask, format, bytes, error)) << error;
    auto loadedMask = engine::ReadAssetBytes(bytes, format, error);
    auto* typedMask = dynamic_cast<PoseMask*>(loadedMask.get());
    // A failed read gives a null pointer, and casting null gives null again, so this one check
    // covers both a failed load and a wrong type.
    ASSERT_NE(typedMask, nullptr) << error;
    EXPECT_EQ(typedMask->PoseUtilisation, mask.PoseUtilisation);
    EXPECT_EQ(typedMask->UsedPoseCount, 1);
    // The link to the database is compared by id, so the database itself need not be loaded along
    // with the mask.
    EXPECT_EQ(typedMask->TargetAnimData.GetId(), data->GetAssetId());

    ASSERT_TRUE(engine::WriteAssetBytes(module, format, bytes, error)) << error;
    auto loadedModule = engine::ReadAssetBytes(bytes, format, error);
    auto* typedModule = dynamic_cast<CalibrationModule*>(loadedModule.get());
    ASSERT_NE(typedModule, nullptr) << error;
    ASSERT_EQ(typedModule->CalibrationSetCount(), 1);
    EXPECT_FLOAT_EQ(typedModule->GetCalibrationSet(0)->TrajPosMultiplier, 8);
    EXPECT_EQ(typedModule->m_targetAnimData.GetId(), data->GetAssetId());
  }
}

// Covers three ways to fail: data that ends too early, a value of the wrong kind in valid JSON,
// and text that is not JSON. Each must give a null asset and a single error that names the file.
TEST(DataSerialisation, BrokenFilesGiveOneErrorLineAndNoAsset) {
  const auto data = MakeRichDatabase();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zuv_db_data_serialisation_test";
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> cbor;
  std::string error;
  ASSERT_TRUE(engine::WriteAssetBytes(*data, engine::EAssetFormat::Cbor, cbor, error));
  // Half the bytes leave a valid beginning, so the reader fails part of the way through and must
  // not return a partly filled database.
  cbor.resize(cbor.size() / 2);
  std::vector<uint8_t> json;
  ASSERT_TRUE(engine::WriteAssetBytes(*data, engine::EAssetFormat::Json, json, error));
  std::string jsonText(json.begin(), json.end());
  const size_t at = jsonText.find("\"Favour\":");
  ASSERT_NE(at, std::string::npos);
  // The 9 characters replaced are the key with its quotes and colon. The old number becomes the
  // value of the added \"x\" key, so the text stays well-formed and only the kind of Favour is
  // wrong.
  jsonText.replace(at, 9, "\"Favour\":\"heavy\",\"x\":");

  struct Case {
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {dir / "truncated.cbor", cbor},
      {dir / "wrong_kind.json", std::vector<uint8_t>(jsonText.begin(), jsonText.end())},
      {dir / "not_json.json", std::vector<uint8_t>{'{', '"', 't', 'y'}},
  };
  for (const Case& c : cases) {
    {
      // The inner scope closes the stream, which flushes the bytes to disk before LoadAssetFile
      // opens the same path.
      std::ofstream out(c.path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    // A new capture for each case keeps the count of one from including messages of the case
    // before.
    engine::LogCapture log;
    EXPECT_EQ(engine::LoadAssetFile(c.path), nullptr) << c.path;
    ASSERT_EQ(log.Texts().size(), 1u) << c.path;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    // With a start position of 0, rfind can only match at the very beginning, so this tests that
    // the message starts with the path.
    EXPECT_EQ(log.Texts()[0].rfind(c.path.string() + ": ", 0), 0u) << log.Texts()[0];
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Zuv
