/*
 * Checks the tag operations of a ZuvAnimator and their effect on the motion search. Required tags,
 * favour tags, idle traits and user tags are 32-bit words that can be addressed as whole words, by
 * number from 1 to 32, or by name through the lists in the data. The first half compares the
 * resulting words and multiplier, and the second half ticks a world and looks at which pose wins.
 * Required tags are first written to a desired word and come into force in the next phase 1, so
 * reading them in the same frame still gives the old value.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ETags;
using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Lets the tables state words as bit patterns. Tag number n is bit n - 1, so tag 3 reads 0b100.
constexpr ETags Bits(std::uint32_t word) { return static_cast<ETags>(word); }

class AnimatorTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = ZuvTest::MakeAnimatorTestDatabase();
    // A name's position in its list gives its bit: Armed is entry 1, hence 0b10. Crouch is listed
    // twice so that the lookup by name can be seen to stop at the first match, bit 0.
    db.data->TagNames = {"Crouch", "Armed", "Crouch"};
    db.data->FavourTagNames = {"Run", "Sprint"};
    db.data->UserTagNames = {"CanVault", "Airborne"};
    db.data->IdleTraits = {"Tired", "Alert"};
  }
  AnimatorCharacter Build() {
    AnimatorCharacter c = factory.Build(world, db.data.get());
    // One tick starts the animator, so tests that edit the database do so before calling Build.
    world.Tick(0.016f);
    return c;
  }
  // k counts poses from the start of the clip and is not checked against its length: a value too
  // large lands in the next clip.
  int PoseOf(int clip, int k) const { return db.firstPose[static_cast<size_t>(clip)] + k; }
  Zuv::PoseData& Pose(int id) { return db.data->Poses[static_cast<size_t>(id)]; }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
};

// Each operation from a known word, against the word it leaves.
TEST_F(AnimatorTagsTest, RequiredTagOperationsByWordNumberAndName) {
  AnimatorCharacter c = Build();
  ZuvAnimator& z = *c.zuv;
  struct Case {
    const char* what;
    std::uint32_t before;
    std::function<void(ZuvAnimator&)> call;
    std::uint32_t after;
  };
  // Setting by number clamps to 0..32, where 0 empties the word, while adding and removing ignore
  // numbers outside 1..32. An unknown name leaves the word alone. In the word and number forms of
  // add-and-remove the addition wins, so tag 3 in both places ends set; in the name form the same
  // name twice ends cleared. Adding Crouch and removing Armed from 0b100 sets bit 0 and finds bit
  // 1 already clear, giving 0b101.
  const Case cases[] = {
      {"SetRequiredTags", 0b1, [](ZuvAnimator& a) { a.SetRequiredTags(Bits(0b110)); }, 0b110},
      {"SetRequiredTag(0) empties", 0b101, [](ZuvAnimator& a) { a.SetRequiredTag(0); }, 0},
      {"SetRequiredTag(3)", 0b1, [](ZuvAnimator& a) { a.SetRequiredTag(3); }, 0b100},
      {"SetRequiredTag(40) clamps to 32", 0, [](ZuvAnimator& a) { a.SetRequiredTag(40); }, 1u << 31},
      {"SetRequiredTag(-3) clamps to 0", 0b1, [](ZuvAnimator& a) { a.SetRequiredTag(-3); }, 0},
      {"SetRequiredTag(name)", 0b1, [](ZuvAnimator& a) { a.SetRequiredTag(std::string("Armed")); }, 0b10},
      {"SetRequiredTag(unknown) keeps", 0b1, [](ZuvAnimator& a) { a.SetRequiredTag(std::string("armed")); }, 0b1},
      {"AddRequiredTag(0) nothing", 0b1, [](ZuvAnimator& a) { a.AddRequiredTag(0); }, 0b1},
      {"AddRequiredTag(33) nothing", 0b1, [](ZuvAnimator& a) { a.AddRequiredTag(33); }, 0b1},
      {"AddRequiredTag(32)", 0b1, [](ZuvAnimator& a) { a.AddRequiredTag(32); }, 0b1 | (1u << 31)},
      {"AddRequiredTag(name) first match", 0, [](ZuvAnimator& a) { a.AddRequiredTag(std::string("Crouch")); }, 0b1},
      {"AddRequiredTags", 0b1, [](ZuvAnimator& a) { a.AddRequiredTags(Bits(0b100)); }, 0b101},
      {"RemoveRequiredTags", 0b111, [](ZuvAnimator& a) { a.RemoveRequiredTags(Bits(0b101)); }, 0b010},
      {"RemoveRequiredTag(2)", 0b111, [](ZuvAnimator& a) { a.RemoveRequiredTag(2); }, 0b101},
      {"RemoveRequiredTag(33) nothing", 0b111, [](ZuvAnimator& a) { a.RemoveRequiredTag(33); }, 0b111},
      {"RemoveRequiredTag(name)", 0b11, [](ZuvAnimator& a) { a.RemoveRequiredTag(std::string("Armed")); }, 0b1},
      {"AddAndRemoveRequiredTag(3, 3) leaves it set", 0, [](ZuvAnimator& a) { a.AddAndRemoveRequiredTag(3, 3); },
       0b100},
      {"AddAndRemoveRequiredTags(bit 0, bit 0) leaves it set", 0,
       [](ZuvAnimator& a) { a.AddAndRemoveRequiredTags(Bits(1), Bits(1)); }, 0b1},
      {"AddAndRemoveRequiredTags(add, remove)", 0b10,
       [](ZuvAnimator& a) { a.AddAndRemoveRequiredTags(Bits(0b100), Bits(0b10)); }, 0b100},
      {"name form, same name twice: cleared", 0b1,
       [](ZuvAnimator& a) { a.AddAndRemoveRequiredTags(std::string("Crouch"), std::string("Crouch")); }, 0},
      {"name form: add Armed, remove Crouch", 0b1,
       [](ZuvAnimator& a) { a.AddAndRemoveRequiredTags(std::string("Armed"), std::string("Crouch")); }, 0b10},
      {"name form stops after the second match", 0b100,
       [](ZuvAnimator& a) { a.AddAndRemoveRequiredTags(std::string("Crouch"), std::string("Armed")); }, 0b101},
      {"ClearRequiredTags", 0b111, [](ZuvAnimator& a) { a.ClearRequiredTags(); }, 0},
  };
  for (const Case& k : cases) {
    // Written straight to the field, so each row starts from its own word whatever the row before
    // left behind.
    z.m_desireRequiredTags = Bits(k.before);
    k.call(z);
    EXPECT_EQ(static_cast<std::uint32_t>(z.m_desireRequiredTags), k.after) << k.what;
  }
  // Desired only: nothing is in force until the next phase 1.
  EXPECT_EQ(z.RequiredTags(), ETags::None);
}

TEST_F(AnimatorTagsTest, FavourUserAndIdleTraitOperations) {
  AnimatorCharacter c = Build();
  ZuvAnimator& z = *c.zuv;
  struct Case {
    const char* what;
    std::function<void(ZuvAnimator&)> call;
    std::uint32_t favour;
    float multiplier;
  };
  // Favour numbers wrap in SetFavourTag instead of clamping: 33 becomes bit 32 mod 32 = 0, and 0
  // becomes bit 31. AddFavourTag, however, ignores 0. An unknown name clears the word and puts the
  // multiplier back to 1, unlike the required tags, which keep their value.
  const Case cases[] = {
      {"SetFavourTags", [](ZuvAnimator& a) { a.SetFavourTags(Bits(0b11), 0.5f); }, 0b11, 0.5f},
      {"SetFavourTag(2)", [](ZuvAnimator& a) { a.SetFavourTag(2, 0.7f); }, 0b10, 0.7f},
      {"SetFavourTag(33) wraps", [](ZuvAnimator& a) { a.SetFavourTag(33, 0.7f); }, 0b1, 0.7f},
      {"SetFavourTag(0) wraps to bit 31", [](ZuvAnimator& a) { a.SetFavourTag(0, 0.7f); }, 1u << 31, 0.7f},
      {"SetFavourTag(name)", [](ZuvAnimator& a) { a.SetFavourTag(std::string("Sprint"), 0.4f); }, 0b10, 0.4f},
      {"SetFavourTag(unknown) clears", [](ZuvAnimator& a) { a.SetFavourTag(std::string("unknown"), 0.5f); }, 0, 1.0f},
      {"SetFavourMultiplier(-2) stores 0", [](ZuvAnimator& a) { a.SetFavourMultiplier(-2.0f); }, 0b1, 0.0f},
      {"SetFavourMultiplier(NaN) is no bias",
       [](ZuvAnimator& a) { a.SetFavourMultiplier(std::numeric_limits<float>::quiet_NaN()); }, 0b1, 1.0f},
      {"AddFavourTag(2)", [](ZuvAnimator& a) { a.AddFavourTag(2); }, 0b11, 0.9f},
      {"AddFavourTag(0) nothing", [](ZuvAnimator& a) { a.AddFavourTag(0); }, 0b1, 0.9f},
      {"AddFavourTag(name)", [](ZuvAnimator& a) { a.AddFavourTag(std::string("Sprint")); }, 0b11, 0.9f},
      {"AddFavourTags", [](ZuvAnimator& a) { a.AddFavourTags(Bits(0b100)); }, 0b101, 0.9f},
      {"RemoveFavourTag(1)", [](ZuvAnimator& a) { a.RemoveFavourTag(1); }, 0, 0.9f},
      {"RemoveFavourTag(name)", [](ZuvAnimator& a) { a.RemoveFavourTag(std::string("Run")); }, 0, 0.9f},
      {"RemoveFavourTags", [](ZuvAnimator& a) { a.RemoveFavourTags(Bits(0b1)); }, 0, 0.9f},
      {"ClearFavourTags", [](ZuvAnimator& a) { a.ClearFavourTags(); }, 0, 1.0f},
  };
  for (const Case& k : cases) {
    // Every row starts from tag 1 at 0.9, so a multiplier of 0.9 in the table means that the call
    // left it untouched.
    z.SetFavourTags(Bits(0b1), 0.9f);
    k.call(z);
    EXPECT_EQ(static_cast<std::uint32_t>(z.FavourTags()), k.favour) << k.what;
    EXPECT_FLOAT_EQ(z.FavourMultiplier(), k.multiplier) << k.what;
  }
  // The field stores what it is given; the search never sees a factor of 0 or less.
  z.m_favourMultiplier = -3.0f;
  // The lower limit is applied when the search asks for the factor, so it also covers values
  // written to the field directly, past the setters.
  EXPECT_FLOAT_EQ(z.SearchFavourMultiplier(), ZuvAnimator::k_minFavourMultiplier);
  z.m_favourMultiplier = 0.6f;
  EXPECT_FLOAT_EQ(z.SearchFavourMultiplier(), 0.6f);

  // Idle traits follow the required-tag rules.
  z.SetIdleTrait(2);
  EXPECT_EQ(z.IdleTraits(), ETags::Tag2);
  z.AddIdleTrait(std::string("Tired"));
  EXPECT_EQ(z.IdleTraits(), ETags::Tag1 | ETags::Tag2);
  z.AddIdleTrait(33);
  z.RemoveIdleTrait(std::string("Alert"));
  EXPECT_EQ(z.IdleTraits(), ETags::Tag1);
  z.SetIdleTrait(std::string("nope"));
  EXPECT_EQ(z.IdleTraits(), ETags::Tag1);
  z.SetIdleTrait(40);
  EXPECT_EQ(z.IdleTraits(), ETags::Tag32);
  z.AddIdleTraits(ETags::Tag3);
  z.RemoveIdleTraits(ETags::Tag32);
  EXPECT_EQ(z.IdleTraits(), ETags::Tag3);
  z.RemoveIdleTrait(3);
  z.AddIdleTrait(1);
  z.ClearIdleTraits();
  EXPECT_EQ(z.IdleTraits(), ETags::None);

  // ClearAllTags, with and without the idle traits.
  z.SetIdleTraits(ETags::Tag4);
  z.SetFavourTags(ETags::Tag2, 0.3f);
  z.SetRequiredTags(ETags::Tag5);
  // The multiplier returns to 1 together with the favour tags, so a bias set earlier does not
  // linger for tags added later.
  z.ClearAllTags(false);
  EXPECT_EQ(z.FavourTags(), ETags::None);
  EXPECT_FLOAT_EQ(z.FavourMultiplier(), 1.0f);
  EXPECT_EQ(z.m_desireRequiredTags, ETags::None);
  EXPECT_EQ(z.IdleTraits(), ETags::Tag4);
  z.ClearAllTags(true);
  EXPECT_EQ(z.IdleTraits(), ETags::None);
}

TEST_F(AnimatorTagsTest, UserTagsAreTheCurrentPoses) {
  // All poses get the same word, so the result does not depend on which one is current. Bit 31 is
  // included because tag number 0 is expected to wrap round to it.
  for (Zuv::PoseData& pose : db.data->Poses) pose.UserTags = static_cast<Zuv::EUserTags>(0b10u | (1u << 31));
  AnimatorCharacter c = Build();
  world.Tick(0.016f);
  ZuvAnimator& z = *c.zuv;
  EXPECT_EQ(static_cast<std::uint32_t>(z.QueryUserTags()), 0b10u | (1u << 31));
  EXPECT_TRUE(z.QueryUserTags(Zuv::EUserTags::None));  // the empty query always holds
  EXPECT_TRUE(z.QueryUserTags(static_cast<Zuv::EUserTags>(0b10u)));
  // A query holds only if all its bits are present: 0b11 also asks for bit 0, which no pose has,
  // although bit 1 matches.
  EXPECT_FALSE(z.QueryUserTags(static_cast<Zuv::EUserTags>(0b11u)));
  EXPECT_TRUE(z.QueryUserTag(2));
  EXPECT_FALSE(z.QueryUserTag(1));
  EXPECT_TRUE(z.QueryUserTag(0));  // wraps to bit 31
  EXPECT_TRUE(z.QueryUserTag(std::string("Airborne")));
  EXPECT_FALSE(z.QueryUserTag(std::string("CanVault")));
  // An unknown name answers false, where the empty query above answers true.
  EXPECT_FALSE(z.QueryUserTag(std::string("unknown")));
}

// The walk clip's poses carry required tag 1: the copy searched follows the tags in force, which
// change at the next phase 1 (twice in one frame: once, with the last value).
TEST_F(AnimatorTagsTest, RequiredTagsChooseTheCopySearched) {
  // Tags all 21 poses of clip 1, which takes them out of the untagged copy that is searched at
  // first.
  for (int k = 0; k <= 20; ++k) Pose(PoseOf(1, k)).Tags = ETags::Tag1;
  // At 1 the trajectory match settles the search, so the goal alone determines the expected
  // winner.
  db.data->CalibrationSets[0]->PoseTrajectoryRatio = 1.0f;
  AnimatorCharacter c = Build();
  ZuvAnimator& z = *c.zuv;
  ASSERT_NE(z.CurrentNativeAnimData(), nullptr);
  EXPECT_EQ(z.CurrentNativeAnimData()->Tags, ETags::None);
  // An exact copy of one pose's trajectory: if that pose were in the copy being searched, it would
  // win. A different clip winning below therefore shows that it is not.
  c.goal->goal = Pose(PoseOf(1, 6)).Trajectory;  // a walk pose: not in the untagged copy
  for (int i = 0; i < 4; ++i) world.Tick(0.016f);
  EXPECT_NE(db.data->Poses[static_cast<size_t>(z.LastSearchWinner())].PrimaryClipId, 1);

  z.SetRequiredTag(4);
  // Replaces tag 4 set just above, in the same frame. Only Crouch, bit 0, must come into force; no
  // pose carries tag 4.
  z.SetRequiredTag(std::string("Crouch"));
  EXPECT_EQ(z.RequiredTags(), ETags::None);
  world.Tick(0.016f);
  EXPECT_EQ(z.RequiredTags(), ETags::Tag1);
  EXPECT_EQ(z.CurrentNativeAnimData()->Tags, ETags::Tag1);
  EXPECT_EQ(z.CurrentStateId(), 1u);
  for (int i = 0; i < 4; ++i) world.Tick(0.016f);
  // The goal has not changed since the first half. Only the copy searched has, and now the
  // matching walk pose is found.
  EXPECT_EQ(z.LastSearchWinner(), PoseOf(1, 6));
}

// Two poses are favoured; without favour the walk pose nearest the goal wins, the near vault pose is
// second best (1.5 times its cost) and the far idle pose much worse.
TEST_F(AnimatorTagsTest, FavourMultiplierDecidesBetweenTheBestAndTheFavouredPose) {
  db.data->CalibrationSets[0]->PoseTrajectoryRatio = 1.0f;
  const int best = PoseOf(1, 6);
  const int near = PoseOf(2, 9);
  const int far = PoseOf(0, 2);  // first in database order
  // The goal 0.1 m beside the best pose's points, 0.15 m beside the near pose's.
  std::vector<Zuv::TrajectoryPoint> goal = Pose(best).Trajectory;
  // The goal is moved off the best pose so that its cost is not 0. With a cost of 0 no multiplier
  // could make a favoured pose win.
  for (Zuv::TrajectoryPoint& p : goal) p.Position += glm::vec3(0.1f, 0.0f, 0.0f);
  Pose(near).Trajectory = goal;
  for (Zuv::TrajectoryPoint& p : Pose(near).Trajectory) p.Position += glm::vec3(0.15f, 0.0f, 0.0f);
  Pose(far).Trajectory = goal;
  // Relative to the goal the three poses are now 0.1, 0.15 and 3 m away. At 0.5 the near pose
  // costs like 0.075 and beats 0.1; at 1 and 2 it costs like 0.15 and 0.3 and loses.
  for (Zuv::TrajectoryPoint& p : Pose(far).Trajectory) p.Position += glm::vec3(3.0f, 0.0f, 0.0f);
  Pose(near).FavourTags = ETags::Tag1;
  // Both carry the same tag and so get the same factor, which keeps their order: at 0.05 far costs
  // like 0.15 and near like 0.0075.
  Pose(far).FavourTags = ETags::Tag1;
  struct Case {
    float multiplier;
    int expected;
  };
  // 1: no bias. 0.5 and 0.05: the favoured near pose. 0: still the favoured pose that matches best
  // (a factor of 0 would make both favoured poses cost 0 and the first, far one, win).
  const Case cases[] = {{1.0f, best}, {2.0f, best}, {0.5f, near}, {0.05f, near}, {0.0f, near}};
  for (const Case& k : cases) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    // The goal is taken as written, because the offsets above are measured directly against the
    // stored pose points.
    c.zuv->m_transformGoal = false;
    c.zuv->SetFavourTags(ETags::Tag1, k.multiplier);
    c.goal->goal = goal;
    for (int i = 0; i < 3; ++i) w.Tick(0.016f);
    EXPECT_EQ(c.zuv->LastSearchWinner(), k.expected) << "multiplier " << k.multiplier;
  }
}

}  // namespace
