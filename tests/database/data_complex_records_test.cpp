// Complex-animation records and motion curves.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "database/records/complex_anim_records.h"
#include "engine/core/log.h"

namespace Zuv {
namespace {

// The nearest clip is moved to the front and the others keep their order; it is not a swap. For
// distances 3, 2, 1 the ids become 3, 1, 2, where a swap would give 3, 2, 1. Positions must move
// along with the ids.
TEST(DataComplexRecords, BlendSpaceMovesTheClipNearestTheOriginFirst) {
  struct Case {
    std::vector<glm::vec2> positions;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{{0.5f, 0}, {0, 0}, {-1, 1}}, {2, 1, 3}},
      {{{1, 0}, {0, 1}, {2, 2}}, {1, 2, 3}},  // tie: first wins
      {{{3, 0}, {2, 0}, {1, 0}}, {3, 1, 2}},
      {{{0, 0}}, {1}},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    // Ids start at 1, so an id minus 1 is the index of its original position, which the check
    // below uses to pair them again.
    for (size_t i = 0; i < c.positions.size(); ++i) ids.push_back(static_cast<int>(i) + 1);
    const BlendSpaceData bs(0, 9, true, {1, 1}, {0.1f, 0.2f}, ids, c.positions, 1.0f, 1.0f);
    EXPECT_EQ(bs.ClipIds, c.order);
    for (size_t i = 0; i < c.order.size(); ++i)
      EXPECT_EQ(bs.Positions[i], c.positions[static_cast<size_t>(c.order[i] - 1)]);
  }
  const BlendSpaceData bs(0, 0, false, {}, {}, {1, 2}, {{0, 0}, {1, 1}}, 0, 1);
  EXPECT_EQ(bs.ComplexAnimType(), EComplexAnimType::BlendSpace2D);
  // Pins the numeric value of the enumerator as well as its name.
  EXPECT_EQ(static_cast<int>(bs.ComplexAnimType()), 4);
}

// Ids and positions are cut to the shorter length before the search: clip 7 has no position and is
// dropped. Then 0.5 is nearer than 1, so 6 comes before 5. Empty arrays must not be searched for a
// nearest clip at all.
TEST(DataComplexRecords, BlendSpaceWithUnequalOrEmptyArraysDoesNotReadPastThem) {
  const BlendSpaceData cut(0, 0, false, {}, {}, {5, 6, 7}, {{1, 0}, {0.5f, 0}}, 0, 1);
  EXPECT_EQ(cut.ClipIds, (std::vector<int>{6, 5}));
  const BlendSpaceData empty(0, 0, false, {}, {}, {}, {}, 0, 1);
  EXPECT_TRUE(empty.ClipIds.empty());
  EXPECT_TRUE(empty.Positions.empty());
}

TEST(DataComplexRecords, BlendClipKeepsOnlyStrictlyPositiveWeights) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const BlendClipData clip(0, 4, true, {10, 11, 12, 13, 14, 15}, {0.3f, 0, 0.7f, -1, nan, tiny}, 2, 1);
  // Ids and weights are filtered together, so index 1 pairs clip 12 with 0.7. Zero and negative
  // weights go, and so does NaN, for which any comparison with 0 is false.
  EXPECT_EQ(clip.ClipIds, (std::vector<int>{10, 12}));
  EXPECT_EQ(clip.Weightings, (std::vector<float>{0.3f, 0.7f}));
  EXPECT_EQ(clip.ComplexAnimType(), EComplexAnimType::BlendClip);
}

TEST(DataComplexRecords, KindsAndLengths) {
  const CompositeData composite(0, 5, 1, 2, 1.2f, 0.8f, 1);
  EXPECT_FLOAT_EQ(composite.Length, 2.0f);
  EXPECT_EQ(composite.ComplexAnimType(), EComplexAnimType::Composite);
  // A composite hands out its curve data even before any curves are set, whereas an idle set below
  // answers null. Callers going through the common interface have to check for that.
  EXPECT_NE(composite.GetMotionCurveData(), nullptr);
  const ClipData clip(0, 3, 7, true, 1.0f, 1.5f);
  EXPECT_EQ(clip.ComplexAnimType(), EComplexAnimType::Clip);
  EXPECT_EQ(SequenceData().ComplexAnimType(), EComplexAnimType::Sequence);
  EXPECT_EQ(BlendSpace1DData().ComplexAnimType(), EComplexAnimType::BlendSpace1D);
  // This form takes counts and sizes the arrays from them: 2 primary poses, 1 transition, and 3
  // secondary entries. The clip and pose arrays of a pair share one count.
  const IdleSetData idle(ETags::Tag1, 3, 2, 1, 3, 1, 4, 1.0f, ETags::Tag2);
  EXPECT_EQ(idle.ComplexAnimType(), EComplexAnimType::IdleSet);
  EXPECT_EQ(idle.GetMotionCurveData(), nullptr);
  EXPECT_EQ(idle.PrimaryPoseIds.size(), 2u);
  EXPECT_EQ(idle.TransitionClipIds.size(), 1u);
  EXPECT_EQ(idle.TransitionPoseIds.size(), 1u);
  EXPECT_EQ(idle.SecondaryClipIds.size(), 3u);
  EXPECT_EQ(idle.SecondaryPoseIds.size(), 3u);
}

TEST(DataComplexRecords, IdleSetCopyingFormOwnsItsArrays) {
  std::vector<int> primary = {1, 2};
  IdleSetData idle(ETags::None, 0, primary, {}, {}, {4}, {5}, 1, 2, 1.0f, ETags::None);
  // Changing the caller's vector after construction must not reach the record.
  primary[0] = 99;
  EXPECT_EQ(idle.PrimaryPoseIds, (std::vector<int>{1, 2}));
  EXPECT_EQ(idle.SecondaryPoseIds, (std::vector<int>{5}));
}

// SetCurves only stores the two lists; InitializeCurvesRuntime builds the map from handle to
// curve, and until then a look-up finds nothing. Handles are not positions: handle 3 belongs to
// curve 0, the line from 0 to 2, which reads 1 at time 0.5.
TEST(DataComplexRecords, CurvesReadZeroUntilTheMapIsBuilt) {
  MotionCurveData curves;
  curves.SetCurves({engine::AnimationCurve::Linear(0, 0, 1, 2), engine::AnimationCurve::Constant(0, 1, 5)}, {3, 1});
  EXPECT_EQ(curves.GetCurveValue(3, 0.5f), 0.0f);
  EXPECT_EQ(curves.GetCurve(3), nullptr);
  curves.InitializeCurvesRuntime();
  EXPECT_FLOAT_EQ(curves.GetCurveValue(3, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(curves.GetCurveValue(1, 0.5f), 5.0f);
  EXPECT_EQ(curves.GetCurveValue(2, 0.5f), 0.0f);  // unknown handle
  EXPECT_EQ(curves.GetCurve(2), nullptr);
  EXPECT_NE(curves.GetCurve(1), nullptr);
}

// Both entries write the same key, so the later one wins: handle 4 ends at index 1, whose curve is
// constantly 2.
TEST(DataComplexRecords, DuplicateCurveHandleKeepsItsLastIndex) {
  MotionCurveData curves;
  curves.SetCurves({engine::AnimationCurve::Constant(0, 1, 1), engine::AnimationCurve::Constant(0, 1, 2)}, {4, 4});
  curves.InitializeCurvesRuntime();
  EXPECT_FLOAT_EQ(curves.GetCurveValue(4, 0), 2.0f);
}

// Three curves against two handles cannot be paired reliably, so no map is built. Even handles 0
// and 1, which do have curves, then read 0. The error comes from the initialisation and is not
// repeated by the look-ups.
TEST(DataComplexRecords, CurveMismatchLogsOnceAndReadsZero) {
  engine::LogCapture log;
  MotionCurveData curves;
  curves.SetCurves({engine::AnimationCurve::Constant(0, 1, 1), engine::AnimationCurve::Constant(0, 1, 2),
                    engine::AnimationCurve::Constant(0, 1, 3)},
                   {0, 1});
  curves.InitializeCurvesRuntime();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "MotionCurveData: Mismatch in number of curves and curve handles. MotionCurveData has "
                             "become corrupted. Try pre-processing the data again"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  for (int handle : {0, 1, 2}) EXPECT_EQ(curves.GetCurveValue(handle, 0.5f), 0.0f);
}

// One null list is enough to reject the call as a whole. The valid handle list {5} must not be
// stored either, or it would no longer match the curves already held.
TEST(DataComplexRecords, SetCurvesWithANullListChangesNothing) {
  engine::LogCapture log;
  MotionCurveData curves;
  curves.SetCurves({engine::AnimationCurve::Constant(0, 1, 1)}, {0});
  const std::vector<int> handles = {5};
  curves.SetCurves(nullptr, &handles);
  EXPECT_EQ(curves.CurveHandles, (std::vector<int>{0}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "MotionCurveData: Trying to set curves during pre-process but the curves and/or handle "
                           "lists are null. No curves added."));
}

}  // namespace
}  // namespace Zuv
