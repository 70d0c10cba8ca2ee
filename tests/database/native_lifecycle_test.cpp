// Building, sharing and disposing the native search copies of a ZuvAnimData.

#include <gtest/gtest.h>

#include "database/pose_mask.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

using ZuvSamples::MakeSyntheticDatabase;
using ZuvSamples::SyntheticDatabaseDesc;

// 200 poses, M = 2, N = 3 (times -0.2, 0.2, 0.4): first appearance Tag1 (pose 0), none (pose 1),
// Tag1|Tag2 (pose 2); 70 x Tag1, 70 x none, 40 x Tag1|Tag2 and 20 DoNotUse poses.
std::unique_ptr<ZuvAnimData> MakeScenarioDatabase() {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 200;
  layout.jointCount = 2;
  layout.pointCount = 3;
  // One prediction time per trajectory point, so this list must keep the same length as
  // pointCount.
  layout.predictionTimes = {-0.2f, 0.2f, 0.4f};
  auto data = MakeSyntheticDatabase(layout);
  // Counts only the poses that reach the last branch, so the fixed and DoNotUse poses do not shift
  // the 69 and 138 thresholds.
  int assigned = 0;
  for (int p = 0; p < 200; ++p) {
    ETags tags;
    // The first three poses show each tag set once, which fixes the order of first appearance
    // whatever the later poses carry. They also add one to each group: 69 + 1, 69 + 1 and 39 + 1
    // give 70, 70 and 40.
    if (p == 0)
      tags = ETags::Tag1;
    else if (p == 1)
      tags = ETags::None;
    else if (p == 2)
      tags = ETags::Tag1 | ETags::Tag2;
    else if (p % 10 == 9)
      tags = ETags::Tag1 | ETags::DoNotUse;
    else {
      // The remaining 177 poses: 69 x Tag1, 69 x none, 39 x Tag1|Tag2.
      tags = assigned < 69 ? ETags::Tag1 : assigned < 138 ? ETags::None : ETags::Tag1 | ETags::Tag2;
      ++assigned;
    }
    data->Poses[static_cast<size_t>(p)].Tags = tags;
  }
  return data;
}

// Copies are keyed by the exact tag set, so a Tag1|Tag2 pose belongs to its own copy and not to
// the Tag1 one as well. The copies keep the order in which the sets first appear among the poses.
TEST(NativeLifecycle, OneCopyPerTagSetInFirstAppearanceOrder) {
  auto data = MakeScenarioDatabase();
  EXPECT_EQ(data->MaxPoseUseCount(), 0);
  data->InitializeNativeData();
  const auto& copies = data->NativeAnimData();
  ASSERT_EQ(copies.size(), 3u);
  const ETags keys[] = {ETags::Tag1, ETags::None, ETags::Tag1 | ETags::Tag2};
  const int counts[] = {70, 70, 40};
  // Poses are searched in batches of 64, rounded up: 70 poses need 2 batches, 40 need 1.
  const int batches[] = {2, 2, 1};
  for (size_t c = 0; c < 3; ++c) {
    const ZuvNativeAnimData& copy = *copies[c].second;
    EXPECT_EQ(copies[c].first, keys[c]);
    EXPECT_EQ(copy.Tags, keys[c]);
    EXPECT_EQ(copy.PoseCount(), counts[c]);
    EXPECT_EQ(copy.MinimaBatchCount(), batches[c]);
    EXPECT_EQ(copy.FavourPacked.Length(), counts[c]);
    EXPECT_EQ(copy.PosesPacked_02.Length(), counts[c]);
    EXPECT_EQ(copy.TrajectoriesPacked_03.Length(), counts[c]);
    // Only the arrays for M = 2 and N = 3 are created; those for other counts stay unallocated.
    EXPECT_FALSE(copy.PosesPacked_01.IsCreated());
    EXPECT_FALSE(copy.TrajectoriesPacked_12.IsCreated());
    for (int i = 0; i < copy.PoseCount(); ++i) {
      const int id = copy.UsedPoseIds[static_cast<size_t>(i)];
      if (i > 0) {
        // Ids rise strictly within a copy, which also rules out duplicates.
        EXPECT_LT(copy.UsedPoseIds[static_cast<size_t>(i) - 1], id);
      }
      // UsedPoseIdMap must be the exact inverse of UsedPoseIds.
      EXPECT_EQ(copy.UsedPoseIdMap.at(id), i);
      EXPECT_EQ(data->Poses[static_cast<size_t>(id)].Tags, keys[c]);
    }
    // Poses 9, 19, ... 199 carry Tag1 together with DoNotUse, so they must be missing even from
    // the Tag1 copy.
    for (int p = 9; p < 200; p += 10) EXPECT_EQ(copy.PackedIndexOf(p), -1);
  }
  // The size of the largest single copy, not the 180 poses of all copies together.
  EXPECT_EQ(data->MaxPoseUseCount(), 70);
}

TEST(NativeLifecycle, AllDoNotUseBuildsNothing) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 10;
  layout.doNotUseEvery = 1;
  auto data = MakeSyntheticDatabase(layout);
  data->InitializeNativeData();
  EXPECT_TRUE(data->NativeAnimData().empty());
  EXPECT_EQ(data->MaxPoseUseCount(), 0);
  // A tag set with no usable pose has no copy at all, so the lookup gives null and callers must
  // check for it.
  EXPECT_EQ(data->GetNativeAnimData(ETags::None), nullptr);
}

TEST(NativeLifecycle, BatchCountsAtTheBoundaries) {
  // The pairs sit on both sides of the 64-pose step: 64 still fits one batch, 65 opens a second,
  // and 129 = 64 + 64 + 1 needs a third.
  for (const auto& [poses, batches] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {64, 1}, {65, 2}, {129, 3}}) {
    SyntheticDatabaseDesc layout;
    layout.poseCount = poses + 1;
    auto data = MakeSyntheticDatabase(layout);
    data->Poses.back().Tags = ETags::Tag5;  // keeps the asset non-empty when `poses` is 0
    for (int p = 0; p < poses; ++p) data->Poses[static_cast<size_t>(p)].Tags = ETags::Tag3;
    data->InitializeNativeData();
    auto copy = data->GetNativeAnimData(ETags::Tag3);
    if (poses == 0) {
      EXPECT_EQ(copy, nullptr);
      continue;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PoseCount(), poses);
    EXPECT_EQ(copy->MinimaBatchCount(), batches) << poses;
  }
}

TEST(NativeLifecycle, ReferenceCountingSharesOneBuild) {
  auto data = MakeScenarioDatabase();
  const int generation = data->InitializeNativeData();
  // A raw pointer adds no owner, so it cannot keep the arrays alive by itself. It stays readable
  // after disposal below because the asset keeps its map entries.
  const ZuvNativeAnimData* first = data->NativeAnimData()[0].second.get();
  // A second call while built only raises the count; it returns the same generation and leaves the
  // copies in place.
  EXPECT_EQ(data->InitializeNativeData(), generation);
  EXPECT_EQ(data->RefCount(), 2);
  EXPECT_EQ(data->NativeAnimData()[0].second.get(), first);

  // The first release takes the count from 2 to 1 and must leave the arrays alone; only the
  // second, reaching 0, frees them.
  data->ReleaseNativeData();
  EXPECT_TRUE(data->IsInitialized());
  EXPECT_TRUE(first->PosesPacked_02.IsCreated());
  data->ReleaseNativeData();
  EXPECT_FALSE(data->IsInitialized());
  EXPECT_EQ(data->RefCount(), 0);
  EXPECT_FALSE(first->PosesPacked_02.IsCreated());
  EXPECT_FALSE(first->FavourPacked.IsCreated());
  // Disposal keeps the id tables and the map's entries.
  EXPECT_EQ(first->PoseCount(), 70);
  EXPECT_EQ(data->NativeAnimData().size(), 3u);
  EXPECT_EQ(data->GetNativeAnimData(ETags::Tag1), nullptr);  // no lookups of disposed copies

  data->ReleaseNativeData();  // not initialised: no change, never negative
  EXPECT_EQ(data->RefCount(), 0);

  // A first use after full release builds again under a new generation. `first` is not read from
  // here on, since a rebuild may drop the old copies.
  EXPECT_EQ(data->InitializeNativeData(), generation + 1);
  EXPECT_EQ(data->RefCount(), 1);
  ASSERT_NE(data->GetNativeAnimData(ETags::Tag1), nullptr);
  EXPECT_TRUE(data->GetNativeAnimData(ETags::Tag1)->PosesPacked_02.IsCreated());
}

TEST(NativeLifecycle, EnableOrDisableResetsTheCountButHeldCopiesStayValid) {
  for (bool enable : {false, true}) {
    auto data = MakeScenarioDatabase();
    const int oldGeneration = data->InitializeNativeData();
    // A second use, so the count stands at 2 and the reset to 0 below cannot be mistaken for a
    // single release.
    data->InitializeNativeData();
    // `held` shares ownership as an animator would, while `unheld` keeps just the address.
    // Disposal must spare the arrays of the first and free those of the second.
    std::shared_ptr<const ZuvNativeAnimData> held = data->GetNativeAnimData(ETags::None);
    const ZuvNativeAnimData* unheld = data->GetNativeAnimData(ETags::Tag1).get();
    if (enable)
      data->OnEnable();
    else
      data->OnDisable();
    EXPECT_FALSE(data->IsInitialized());
    EXPECT_EQ(data->RefCount(), 0);
    EXPECT_FALSE(unheld->PosesPacked_02.IsCreated());
    // An animator still holding its copy keeps readable arrays.
    ASSERT_TRUE(held->PosesPacked_02.IsCreated());
    EXPECT_EQ(held->PosesPacked_02.Length(), 70);

    // A new user rebuilds; the old user's late release must not take the new user's use away.
    const int newGeneration = data->InitializeNativeData();
    EXPECT_NE(newGeneration, oldGeneration);
    EXPECT_EQ(data->RefCount(), 1);
    std::shared_ptr<const ZuvNativeAnimData> fresh = data->GetNativeAnimData(ETags::None);
    // Comparing addresses is meaningful because `held` is still alive, so the new copy cannot have
    // reused its memory.
    EXPECT_NE(fresh.get(), held.get());
    // The generation passed in no longer matches, so the call is ignored. If it were counted, the
    // count would drop from 1 to 0 and the new user's copies would be disposed.
    data->ReleaseNativeData(oldGeneration);
    EXPECT_TRUE(data->IsInitialized());
    EXPECT_EQ(data->RefCount(), 1);
    held.reset();
    data->ReleaseNativeData(newGeneration);
    EXPECT_FALSE(data->IsInitialized());
    // The last holder keeps its arrays even after the asset's own dispose.
    EXPECT_TRUE(fresh->PosesPacked_02.IsCreated());
  }
}

TEST(NativeLifecycle, EnableOnAnUninitialisedAssetDoesNothing) {
  auto data = MakeScenarioDatabase();
  // Enabling resets only an asset that is already built; it must not start a build itself.
  data->OnEnable();
  EXPECT_EQ(data->RefCount(), 0);
  EXPECT_FALSE(data->IsInitialized());
}

TEST(NativeLifecycle, DestroyDisposesOnceAndLaterReleasesAreHarmless) {
  auto data = MakeScenarioDatabase();
  data->InitializeNativeData();
  data->InitializeNativeData();
  const ZuvNativeAnimData* copy = data->NativeAnimData()[0].second.get();
  // Differs from OnDisable, which sets the count to 0: here the copies are disposed but the count
  // stays at 2. The releases that follow find an uninitialised asset and change nothing.
  data->OnDestroy();
  EXPECT_FALSE(copy->PosesPacked_02.IsCreated());
  EXPECT_EQ(data->RefCount(), 2);  // the count is kept
  EXPECT_FALSE(data->IsInitialized());
  data->ReleaseNativeData();
  data->ReleaseNativeData();
  EXPECT_EQ(data->RefCount(), 2);
  // A later first use builds fresh copies instead of handing out the disposed ones.
  data->InitializeNativeData();
  ASSERT_NE(data->GetNativeAnimData(ETags::Tag1), nullptr);
  EXPECT_TRUE(data->GetNativeAnimData(ETags::Tag1)->PosesPacked_02.IsCreated());
}

TEST(NativeLifecycle, GenerationTellsHoldersWhenACopyMayHaveGrown) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 100;
  auto data = MakeSyntheticDatabase(layout);
  for (int p = 50; p < 100; ++p) data->Poses[static_cast<size_t>(p)].Tags = ETags::DoNotUse;
  // Stands for a holder that sized its buffers for the 50 usable poses of this generation.
  const int sizedFor = data->InitializeNativeData();
  EXPECT_EQ(data->MaxPoseUseCount(), 50);
  // Without this the next InitializeNativeData would only add a use and return the same
  // generation, and the new tags would not reach the copies.
  data->OnDisable();
  for (auto& pose : data->Poses) pose.Tags = ETags::None;
  const int now = data->InitializeNativeData();
  // The changed generation is the holder's cue to size its buffers again: the largest copy has
  // grown from 50 to 100 poses.
  EXPECT_NE(now, sizedFor);
  EXPECT_EQ(data->NativeDataGeneration(), now);
  EXPECT_EQ(data->MaxPoseUseCount(), 100);
}

TEST(NativeLifecycle, PoseMaskFiltersByUtilisationLevel) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 66;
  auto data = MakeSyntheticDatabase(layout);
  PoseMask mask;
  mask.Initialize(data.get());
  std::unordered_map<int, int> used;
  // Poses 10 and 20 get level 0 and the other 64 get level 1. Masking them out also brings the
  // copy from two batches down to one.
  for (int p = 0; p < 66; ++p) used[p] = (p == 10 || p == 20) ? 0 : 1;
  mask.SetMask(used);
  EXPECT_EQ(mask.UsedPoseCount, 64);
  mask.SetMask(used);
  EXPECT_EQ(mask.UsedPoseCount, 64);            // recounted, never above the pose count
  // Poses missing from the given map keep their earlier level, so the count remains 64.
  mask.SetMask({{-1, 5}, {66, 5}, {1000, 5}});  // ids outside the asset are ignored
  EXPECT_EQ(mask.UsedPoseCount, 64);
  data->poseMask = &mask;

  data->InitializeNativeData();
  auto copy = data->GetNativeAnimData(ETags::None);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->PoseCount(), 64);
  EXPECT_EQ(copy->MinimaBatchCount(), 1);
  EXPECT_EQ(copy->PackedIndexOf(10), -1);
  EXPECT_EQ(copy->PackedIndexOf(20), -1);
  // Poses 10 and 20 are gone from below it, so pose 21 moves down to index 19.
  EXPECT_EQ(copy->PackedIndexOf(21), 19);
  // Releasing the only use makes the next InitializeNativeData rebuild with the changed
  // utilisation level.
  data->ReleaseNativeData();

  data->PoseUtilisationLevel = 2;
  data->InitializeNativeData();
  copy = data->GetNativeAnimData(ETags::None);
  // No pose reaches level 2, yet the copy exists with no poses in it. This differs from DoNotUse
  // poses, which leave no copy behind, so callers must handle both null and empty.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->PoseCount(), 0);
  EXPECT_EQ(copy->MinimaBatchCount(), 0);
}

TEST(NativeLifecycle, AMaskMadeForOtherDataIsIgnoredWithOneError) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 10;
  auto data = MakeSyntheticDatabase(layout);
  auto other = MakeSyntheticDatabase(layout);
  PoseMask mask;
  mask.Initialize(other.get());  // all zero: would exclude every pose
  data->poseMask = &mask;
  engine::LogCapture log;
  data->InitializeNativeData();
  // All 10 poses are present, so the foreign mask was left out entirely rather than applied by
  // position, even though both assets have the same pose count.
  EXPECT_EQ(data->GetNativeAnimData(ETags::None)->PoseCount(), 10);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(NativeLifecycle, CurveMapsAreBuiltOnFirstUse) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 12;
  auto data = MakeSyntheticDatabase(layout);
  data->CurveNames = {"Speed"};
  // Each kind of record gets a different constant (0.25, 2, 3 and 4), so a value read from the
  // wrong record would show up in the checks below.
  data->ClipsData[0].CurveData->SetCurves({engine::AnimationCurve::Constant(0, 1, 0.25f)}, {0});
  data->Composites.emplace_back(0, 1, 0, 1, 1.2f, 0.8f, 1.0f);
  data->Composites[0].CurveData->SetCurves({engine::AnimationCurve::Constant(0, 1, 2)}, {0});
  data->BlendSpaces.emplace_back(0, 1, false, glm::vec2(1), glm::vec2(0), std::vector<int>{0},
                                 std::vector<glm::vec2>{{0, 0}}, 1.0f, 1.0f);
  data->BlendSpaces[0].CurveData->SetCurves({engine::AnimationCurve::Constant(0, 1, 3)}, {0});
  data->BlendClips.emplace_back(0, 1, false, std::vector<int>{0}, std::vector<float>{1}, 1.0f, 1.0f);
  data->BlendClips[0].CurveData->SetCurves({engine::AnimationCurve::Constant(0, 1, 4)}, {0});
  data->ClipsData[1].CurveData.reset();  // a record without curve data must not stop the build

  const int speed = data->CurveIdFromName("Speed");
  // The curve is already set but reads 0 until the first InitializeNativeData builds the lookup
  // maps.
  EXPECT_EQ(data->ClipsData[0].CurveData->GetCurveValue(speed, 0.5f), 0.0f);
  data->InitializeNativeData();
  EXPECT_FLOAT_EQ(data->ClipsData[0].CurveData->GetCurveValue(speed, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(data->Composites[0].CurveData->GetCurveValue(speed, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(data->BlendSpaces[0].CurveData->GetCurveValue(speed, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(data->BlendClips[0].CurveData->GetCurveValue(speed, 0.5f), 4.0f);
}

}  // namespace
}  // namespace Zuv
