// Calibration sets and calibration modules.

#include <cmath>

#include <gtest/gtest.h>

#include "database/calibration_module.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

using ZuvSamples::MakeSyntheticDatabase;
using ZuvSamples::SyntheticDatabaseDesc;

// Builds a small asset in which the joint count is the number that matters, since both weight
// arrays are sized by it. The pose count can be varied to show that it has no influence. The
// caller owns the result.
std::unique_ptr<ZuvAnimData> DataWithJoints(int joints, int poses = 4) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = poses;
  layout.jointCount = joints;
  return MakeSyntheticDatabase(layout);
}

// A fresh set has scalar defaults but no joint weights, because the number of joints is unknown
// until an asset is given. An asset initialised without any sets makes one itself, with 3 per
// joint for position and 1 for velocity.
TEST(CalibrationData, DefaultsAndDefaultSetOfAnAsset) {
  const CalibrationData set;
  EXPECT_TRUE(set.CalibrationName.empty());
  EXPECT_FLOAT_EQ(set.PoseTrajectoryRatio, 0.6f);
  EXPECT_FLOAT_EQ(set.PoseVelocityWeight, 3.0f);
  EXPECT_FLOAT_EQ(set.PoseAspectMultiplier, 1.0f);
  EXPECT_FLOAT_EQ(set.PoseResultantVelocityMultiplier, 0.2f);
  EXPECT_FLOAT_EQ(set.TrajPosMultiplier, 5.0f);
  EXPECT_FLOAT_EQ(set.TrajFAngleMultiplier, 0.04f);
  EXPECT_TRUE(set.JointPositionWeights.empty());

  auto data = DataWithJoints(3);
  const std::vector<std::shared_ptr<CalibrationData>> emptyList;
  using List = const std::vector<std::shared_ptr<CalibrationData>>*;
  // A null list and an empty list must behave alike. Both passes use the same asset, so the count
  // of 1 also shows that the second call replaces the earlier set and does not append to it. The
  // casts give the braced list a single element type.
  for (List list : {List(nullptr), List(&emptyList)}) {
    data->InitializeCalibration(list);
    ASSERT_EQ(data->CalibrationSets.size(), 1u);
    const CalibrationData& made = *data->CalibrationSets[0];
    EXPECT_EQ(made.CalibrationName, "Calibration 0");
    EXPECT_EQ(made.JointPositionWeights, (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(made.JointVelocityWeights, (std::vector<float>{1, 1, 1}));
    EXPECT_FLOAT_EQ(made.TrajFAngleMultiplier, 0.04f);
  }
}

// With null data, Initialize still takes the name but leaves the weights alone, and Validate
// changes nothing. Each call logs the same error once, hence two equal texts.
TEST(CalibrationData, InitializeOrValidateWithNullDataLogsAndKeepsTheSet) {
  engine::LogCapture log;
  CalibrationData set;
  set.JointPositionWeights = {2};
  set.Initialize("Mine", nullptr);
  set.Validate(nullptr);
  EXPECT_EQ(set.CalibrationName, "Mine");
  EXPECT_EQ(set.JointPositionWeights, (std::vector<float>{2}));
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>(2, "Error: Trying to construct calibration data with null ZuvAnimData"));
  EXPECT_FALSE(set.IsValid(nullptr));
}

// Validate brings both arrays to the joint count. Entries below the smaller of the old position
// count and the joint count are kept, and new ones get 3 for position and 1 for velocity. With
// positions {2} and velocities {7, 8} for two joints, only index 0 is kept, so the 8 is replaced
// by 1.
TEST(CalibrationData, ValidateResizesKeepingWeights) {
  struct Case {
    std::vector<float> positions, velocities;
    int joints;
    std::vector<float> expectedPositions, expectedVelocities;
  };
  const Case cases[] = {
      {{2, 5}, {7, 8}, 4, {2, 5, 3, 3}, {7, 8, 1, 1}},
      {{2, 5}, {7, 8}, 1, {2}, {7}},
      {{2, 5}, {7, 8}, 2, {2, 5}, {7, 8}},
      // Right-sized positions beside a short or missing velocity array: repaired, not left short.
      {{2, 5}, {7}, 2, {2, 5}, {7, 1}},
      {{2, 5}, {}, 2, {2, 5}, {1, 1}},
      {{}, {}, 3, {3, 3, 3}, {1, 1, 1}},
      // Only entries below the old position-weight count keep their weights, velocities included.
      {{2}, {7, 8}, 2, {2, 3}, {7, 1}},
      {{}, {7, 8}, 2, {3, 3}, {1, 1}},
  };
  for (const Case& c : cases) {
    auto data = DataWithJoints(c.joints);
    CalibrationData set;
    set.JointPositionWeights = c.positions;
    set.JointVelocityWeights = c.velocities;
    set.Validate(data.get());
    EXPECT_EQ(set.JointPositionWeights, c.expectedPositions);
    EXPECT_EQ(set.JointVelocityWeights, c.expectedVelocities);
    EXPECT_TRUE(set.IsValid(data.get()));
  }
}

// The accessors can be used before Validate has run. An index past the end or below 0 gives the
// default of that array: 3 for positions, 1 for velocities.
TEST(CalibrationData, ShortArraysReadAsDefaultsNeverPastTheEnd) {
  CalibrationData set;
  set.JointPositionWeights = {4};
  EXPECT_FLOAT_EQ(set.JointPositionWeight(0), 4);
  EXPECT_FLOAT_EQ(set.JointPositionWeight(1), 3);
  EXPECT_FLOAT_EQ(set.JointVelocityWeight(0), 1);
  EXPECT_FLOAT_EQ(set.JointVelocityWeight(-1), 1);
}

// Copying is deep, and it does not repair: the source has two position weights and one velocity
// weight, and the copy keeps those unequal lengths. Bringing them to the joint count is left to
// the initialisation further down.
TEST(CalibrationData, CopySharesNoArrayWithItsSource) {
  CalibrationData source;
  source.CalibrationName = "Run";
  source.PoseTrajectoryRatio = 0.3f;
  source.JointPositionWeights = {1, 2};
  source.JointVelocityWeights = {3};
  CalibrationData copy(source);
  copy.JointPositionWeights[0] = 9;
  EXPECT_EQ(source.JointPositionWeights[0], 1);
  EXPECT_EQ(copy.CalibrationName, "Run");
  EXPECT_FLOAT_EQ(copy.PoseTrajectoryRatio, 0.3f);
  EXPECT_EQ(copy.JointVelocityWeights, (std::vector<float>{3}));

  auto data = DataWithJoints(3);
  auto shared = std::make_shared<CalibrationData>(source);
  // The null entry is skipped with a warning, so one set results from a list of two.
  const std::vector<std::shared_ptr<CalibrationData>> list = {shared, nullptr};
  engine::LogCapture log;
  data->InitializeCalibration(&list);
  ASSERT_EQ(data->CalibrationSets.size(), 1u);
  // The asset holds its own copy, so the padding to three joints does not reach the caller's set,
  // which still has two position weights at the end.
  EXPECT_NE(data->CalibrationSets[0].get(), shared.get());
  EXPECT_EQ(data->CalibrationSets[0]->JointPositionWeights, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(data->CalibrationSets[0]->JointVelocityWeights, (std::vector<float>{3, 1, 1}));
  EXPECT_EQ(shared->JointPositionWeights.size(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Null calibration set found in calibration set module during initialization"));
}

// A weight becomes 1 / sigma, taken over the poses whose tags match. Forward speeds 1 and 3 have
// mean 2 and sigma 1, giving 1.0; joint 0 velocities of +2 and -2 have sigma 2, giving 0.5. The
// deviation divides by the number of poses: dividing by one less would make the first sigma 1.41.
TEST(CalibrationData, StandardDeviationWeights) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 3;
  layout.jointCount = 2;
  auto data = MakeSyntheticDatabase(layout);
  data->Poses[0].LocalVelocity = {0, 0, 1};
  data->Poses[1].LocalVelocity = {0, 0, 3};
  // Its tag keeps this pose out when the weights are generated for None, so its own generated
  // values must not enter any deviation.
  data->Poses[2].Tags = ETags::Tag4;  // not in the set
  data->Poses[0].JointsData[0].Position = {1, 0, 0};
  data->Poses[1].JointsData[0].Position = {-1, 0, 0};  // sigma 1
  data->Poses[0].JointsData[0].Velocity = {0, 2, 0};
  data->Poses[1].JointsData[0].Velocity = {0, -2, 0};                                         // sigma 2
  data->Poses[0].JointsData[1].Position = data->Poses[1].JointsData[1].Position = {5, 5, 5};  // sigma 0
  data->Poses[0].JointsData[1].Velocity = {0, 0, 0};
  data->Poses[1].JointsData[1].Velocity = {4, 0, 0};  // sigma 2

  CalibrationData set;
  set.JointPositionWeights = {9};  // short: validated first
  engine::LogCapture log;
  set.GenerateStandardStandardDeviationWeights(data.get(), ETags::None);
  EXPECT_FLOAT_EQ(set.PoseVelocityWeight, 1.0f);
  ASSERT_EQ(set.JointPositionWeights.size(), 2u);
  EXPECT_FLOAT_EQ(set.JointPositionWeights[0], 1.0f);
  EXPECT_FLOAT_EQ(set.JointVelocityWeights[0], 0.5f);
  // The 3 was padded in when the short array was validated. Joint 1 has the same position in both
  // poses, and 1 / 0 would swamp the other weights, so the old value stands.
  EXPECT_FLOAT_EQ(set.JointPositionWeights[1], 3.0f);  // zero deviation: left at its value, not +inf
  EXPECT_FLOAT_EQ(set.JointVelocityWeights[1], 0.5f);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);

  // An empty tag set: every deviation is 0, so nothing becomes infinite.
  CalibrationData empty;
  empty.Initialize("E", data.get());
  empty.GenerateStandardStandardDeviationWeights(data.get(), ETags::Tag9);
  // With no matching pose the default weight stays as Initialize left it.
  EXPECT_FLOAT_EQ(empty.PoseVelocityWeight, 3.0f);
  for (float w : empty.JointPositionWeights) EXPECT_TRUE(std::isfinite(w));
  for (float w : empty.JointVelocityWeights) EXPECT_TRUE(std::isfinite(w));

  engine::LogCapture nullLog;
  empty.GenerateStandardStandardDeviationWeights(nullptr, ETags::None);
  EXPECT_TRUE(nullLog.Contains(engine::LogLevel::Info,
                               "Cannot generate standard deviation weights with null animData. Aborting operation."));
}

// A module needs a target before it is valid. Initialize(nullptr) adds nothing, while a real
// target fills an empty module with one default set. Failed look-ups answer -1 for a handle and
// nullptr for a set.
TEST(CalibrationModule, InitializeLookupsAndCompatibility) {
  auto target = DataWithJoints(3);
  CalibrationModule module;
  module.SetName("RunCalibration");
  EXPECT_FALSE(module.IsValid());
  EXPECT_FALSE(module.IsCompatibleWith(target.get()));
  module.Initialize(nullptr);
  EXPECT_EQ(module.CalibrationSetCount(), 0);
  module.Initialize(target.get());
  ASSERT_EQ(module.CalibrationSetCount(), 1);
  EXPECT_EQ(module.GetCalibrationSet(0)->CalibrationName, "Calibration 0");
  EXPECT_TRUE(module.IsValid());
  EXPECT_EQ(module.GetCalibrationSet(-1), nullptr);
  EXPECT_EQ(module.GetCalibrationSet(1), nullptr);
  EXPECT_EQ(module.GetCalibrationHandle("x"), -1);
  EXPECT_EQ(module.GetCalibrationSet("x"), nullptr);
  EXPECT_EQ(module.GetCalibrationHandle("Calibration 0"), 0);
  EXPECT_EQ(module.GetCalibrationHandle(module.GetCalibrationSet(0)), 0);
  const CalibrationData lookalike(*module.GetCalibrationSet(0));
  EXPECT_EQ(module.GetCalibrationHandle(&lookalike), -1);  // identity, not equality
  // The cast chooses the pointer overload; a bare nullptr could also match the one taking a name.
  EXPECT_EQ(module.GetCalibrationHandle(static_cast<const CalibrationData*>(nullptr)), -1);

  // Compatibility depends on the joint count, not on the number of poses: 50 poses against 4 still
  // fit, two joints against three do not.
  auto sameCount = DataWithJoints(3, 50);
  auto otherCount = DataWithJoints(2);
  EXPECT_TRUE(module.IsCompatibleWith(sameCount.get()));
  EXPECT_FALSE(module.IsCompatibleWith(otherCount.get()));
  EXPECT_FALSE(module.IsCompatibleWith(nullptr));
  // Being compatible is not enough here: this asset has the right joint count but is not the
  // module's target, and the answer is false.
  EXPECT_FALSE(module.CheckUpdateAnimData(sameCount.get()));
  EXPECT_TRUE(module.CheckUpdateAnimData(target.get()));
}

TEST(CalibrationModule, ValidationWarnings) {
  auto target = DataWithJoints(2);
  CalibrationModule module;
  module.SetName("Empty module");
  // Setting the target directly avoids Initialize, which would add a default set and so prevent
  // the message about an empty module.
  module.m_targetAnimData = target.get();
  engine::LogCapture log;
  module.ValidateCalibrationSets();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"No calibration sets added to calibration data: Empty module"}));

  auto shortSet = std::make_shared<CalibrationData>();
  shortSet->JointPositionWeights = {4};
  module.m_calibrationSets = {shortSet, nullptr};
  EXPECT_FALSE(module.IsValid());
  // Existing sets are repaired in place. The test shares ownership of shortSet and therefore sees
  // the added weights through its own pointer.
  module.Initialize(target.get());  // has sets: validates them
  EXPECT_EQ(shortSet->JointPositionWeights, (std::vector<float>{4, 3}));
  EXPECT_EQ(shortSet->JointVelocityWeights, (std::vector<float>{1, 1}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Null calibration set found in calibration set module during initialization"));
  EXPECT_FALSE(module.IsValid());  // the null entry stays

  // The module's own list is passed as the source, so its entries must be read before the list is
  // replaced; clearing it first would leave nothing to copy. The result is a new copy of shortSet,
  // and the null entry is gone.
  module.InitializeCalibration(&module.m_calibrationSets);
  ASSERT_EQ(module.CalibrationSetCount(), 1);
  EXPECT_NE(module.GetCalibrationSet(0), shortSet.get());
  EXPECT_TRUE(module.IsValid());
  // Null discards the copied set as well and leaves one default set, with 3 for both joints.
  module.InitializeCalibration(nullptr);
  ASSERT_EQ(module.CalibrationSetCount(), 1);
  EXPECT_EQ(module.GetCalibrationSet(0)->CalibrationName, "Calibration 0");
  EXPECT_EQ(module.GetCalibrationSet(0)->JointPositionWeights, (std::vector<float>{3, 3}));
}

}  // namespace
}  // namespace Zuv
