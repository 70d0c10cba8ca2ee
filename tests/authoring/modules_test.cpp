// The pre-process asset and the modules: name tables and their defaults, fallbacks to each module,
// user-tag ids (no shift past bit 31), adding modules, source checks and category look-ups, copies
// and mirrored copies (a module mirrored into itself too).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeModel;
using AuthoringTest::MakeRootClip;

// Shared by the single and the list form of adding, since both report a duplicate with this one
// message. The tests compare the text exactly, character for character.
constexpr const char* kDuplicate =
    "ZuvPreProcessData [AddAnimationModule] - Trying to add an animation modulebut it has already been added. This "
    "module will not be added again.";

TEST(PreProcessData, LoadingGivesTheDefaultTablesAndOneCategory) {
  ZuvPreProcessData data("data");
  data.OnEnable();
  // Index n holds "Tag n+1" up to index 29. The last two entries break that pattern, so they are
  // checked by name.
  ASSERT_EQ(data.TagNames().size(), 32u);
  EXPECT_EQ(data.TagNames()[0], "Tag 1");
  EXPECT_EQ(data.TagNames()[29], "Tag 30");
  EXPECT_EQ(data.TagNames()[30], "DoNotUse");
  EXPECT_EQ(data.TagNames()[31], "Reserved");
  EXPECT_EQ(data.FavourTagNames().back(), "Favour Tag 32");
  EXPECT_EQ(data.UserTagNames().front(), "User Tag 1");
  EXPECT_TRUE(data.EventNames().empty());
  ASSERT_EQ(data.CompositeCategories().size(), 1u);
  EXPECT_EQ(data.CompositeCategories()[0].CatagoryName, "Composite Category");
  EXPECT_EQ(data.PoseInterval(), 0.1f);

  // 31 names are reset, 32 custom names kept.
  ZuvPreProcessData edited("edited");
  // One name short of 32, the whole table is replaced rather than padded, so no "x" survives.
  edited.m_tagNames = std::vector<std::string>(31, "x");
  edited.m_favourTagNames = std::vector<std::string>(32, "custom");
  edited.OnEnable();
  EXPECT_EQ(edited.TagNames(), DefaultTagNames());
  EXPECT_EQ(edited.FavourTagNames(), std::vector<std::string>(32, "custom"));

  // The naming module applies the same size rule to each table separately: the short tag table is
  // reset, the untouched favour table gets its defaults, and the full user table stays.
  TagNamingModule tags("tags");
  tags.m_tagNames = std::vector<std::string>(31, "x");
  tags.m_userTagNames = std::vector<std::string>(32, "u");
  tags.OnEnable();
  EXPECT_EQ(tags.TagNames(), DefaultTagNames());
  EXPECT_EQ(tags.FavourTagNames(), DefaultFavourTagNames());
  EXPECT_EQ(tags.UserTagNames(), std::vector<std::string>(32, "u"));
}

TEST(PreProcessData, NameLookups) {
  ZuvPreProcessData data("data");
  data.OnEnable();
  AnimationModule module("module");
  TagNamingModule tags("tags");
  tags.OnEnable();
  struct Case {
    int id;
    std::string tag;
  };
  // Ids outside the table are clamped to its ends: 40 becomes 31, "Reserved", and -3 becomes 0,
  // "Tag 1". Id 2 is in range and reads the third name.
  for (const Case& c : {Case{40, "Reserved"}, Case{-3, "Tag 1"}, Case{2, "Tag 3"}}) {
    EXPECT_EQ(data.GetTagName(c.id), c.tag) << c.id;
    EXPECT_EQ(module.GetTagName(c.id), "") << c.id;  // no tag module
  }
  module.SetOverrideTagModule(&tags);
  EXPECT_EQ(module.GetTagName(40), "Reserved");
  EXPECT_EQ(module.GetFavourTagName(-3), "Favour Tag 1");
  // With no names there is no index to clamp to, so the lookup has to give an empty string instead
  // of reading an element.
  data.m_tagNames.clear();
  EXPECT_EQ(data.GetTagName(0), "");

  // User tags: 1 << index; nothing for an unknown name or beyond the 32 bits a word has.
  EXPECT_EQ(data.GetUserTagId("User Tag 3"), Zuv::EUserTags(4u));
  EXPECT_EQ(module.GetUserTagId("User Tag 4"), Zuv::EUserTags(8u));
  // Index 31 is the last usable one. The shift is done on an unsigned 1, so the top bit is a valid
  // value.
  EXPECT_EQ(data.GetUserTagId("User Tag 32"), Zuv::EUserTags(1u << 31));
  EXPECT_EQ(data.GetUserTagId("nobody"), Zuv::EUserTags::None);
  data.m_userTagNames.push_back("User Tag 33");
  // This name lands at index 33, right after the one above. Both names are found, but shifting a
  // 32-bit value by 32 or more is undefined in C++, so the result has to be None.
  data.m_userTagNames.push_back("User Tag 64");
  EXPECT_EQ(data.GetUserTagId("User Tag 33"), Zuv::EUserTags::None);
  EXPECT_EQ(data.GetUserTagId("User Tag 64"), Zuv::EUserTags::None);
  // Without a tag module there is no table to search, which gives the same answer as an unknown
  // name.
  EXPECT_EQ(AnimationModule("bare").GetUserTagId("User Tag 1"), Zuv::EUserTags::None);
}

// The asset first gets settings of its own that differ from those of the modules, so each getter
// shows which source it reads once the overrides are set.
TEST(PreProcessData, ModulesStandInForTheOwnSettings) {
  auto own = MakeModel();
  auto other = MakeModel();
  ZuvPreProcessData data("data");
  data.OnEnable();
  data.SetPrefab(own.get());
  data.m_trajectoryTimes = {-0.2f, 0.2f};
  data.m_poseJoints = {PoseJoint{"Hips", 0}};
  data.m_eventNames = {"Attack"};
  data.m_poseInterval = 0.05f;
  EXPECT_EQ(data.Prefab(), own.get());

  MotionMatchConfigModule config("config");
  config.SetPrefab(other.get());
  config.m_trajectoryTimes = {0.5f};
  config.m_poseJoints = {PoseJoint{"Hips/Spine", 7}};
  config.m_getBonesByName = true;
  TagNamingModule tags("tags");
  tags.m_userTagNames = std::vector<std::string>(32, "u");
  // Index 1 gives 1 << 1, which is the 2 expected below. The asset's own user tags have no "Wet",
  // so a match proves that the module's table was searched.
  tags.m_userTagNames[1] = "Wet";
  EventNamingModule events("events");
  events.m_eventNames = {"Vault", "Slide"};

  data.SetOverrideConfigModule(&config);
  data.SetOverrideTagModule(&tags);
  data.SetOverrideEventModule(&events);
  EXPECT_EQ(data.Prefab(), other.get());
  EXPECT_EQ(data.TrajectoryPoints(), std::vector<float>{0.5f});
  EXPECT_EQ(data.PoseJoints(), std::vector<PoseJoint>{(PoseJoint{"Hips/Spine", 7})});
  EXPECT_TRUE(data.GetBonesByName());
  EXPECT_EQ(data.PoseInterval(), 0.05f);  // always the asset's
  EXPECT_EQ(data.GetUserTagId("Wet"), Zuv::EUserTags(2u));
  EXPECT_EQ(data.EventNames(), (std::vector<std::string>{"Vault", "Slide"}));

  // An animation module has no settings to fall back on. Until a config or event module is set,
  // its getters give null or false, so callers must check the pointers before using them.
  AnimationModule module("module");
  EXPECT_EQ(module.Prefab(), nullptr);
  EXPECT_FALSE(module.GetBonesByName());
  EXPECT_EQ(module.EventNames(), nullptr);
  module.SetOverrideConfigModule(&config);
  module.SetOverrideEventModule(&events);
  EXPECT_EQ(module.Prefab(), other.get());
  EXPECT_TRUE(module.GetBonesByName());
  ASSERT_NE(module.TrajectoryPoints(), nullptr);
  EXPECT_EQ(*module.EventNames(), events.EventNames());
}

TEST(PreProcessData, AddingModulesSkipsNullsAndDuplicatesButNotTheRest) {
  AnimationModule a("a"), b("b");
  ZuvPreProcessData data("data");
  {
    engine::LogCapture log;
    // The null and the repeated entry come before b, so b is added only if the loop carries on
    // past both. Messages follow list order: the null first, then the duplicate.
    const std::vector<AnimationModule*> list = {&a, nullptr, &a, &b};
    data.AddAnimationModules(&list);
    EXPECT_EQ(
        log.Texts(),
        (std::vector<std::string>{
            "ZuvPreProcessData [AddAnimationModules] - Trying to add an animation modulebut it is null.", kDuplicate}));
  }
  ASSERT_EQ(data.AnimationModules().size(), 2u);
  EXPECT_EQ(data.AnimationModules()[0].Get(), &a);
  EXPECT_EQ(data.AnimationModules()[1].Get(), &b);
  struct Case {
    const char* label;
    // Each lambda works on the same data object, so the cases run in table order against the state
    // left by the block above. None of them may add a module, which the final count of 2 confirms.
    std::function<void()> call;
    std::string line;
    // The level is part of the contract: adding a module twice is only information, while null or
    // empty input is a warning.
    engine::LogLevel level;
  };
  const std::vector<AnimationModule*> empty;
  const Case cases[] = {
      {"null module", [&] { data.AddAnimationModule(nullptr); },
       "ZuvPreProcessData [AddAnimationModule] - Trying to add a new animationmodule but the module is null.",
       engine::LogLevel::Warning},
      {"again", [&] { data.AddAnimationModule(&b); }, kDuplicate, engine::LogLevel::Info},
      {"null list", [&] { data.AddAnimationModules(nullptr); },
       "ZuvPreProcessData [AddAnimationModules] - Trying to add a new animation module list but the list is null or "
       "empty.",
       engine::LogLevel::Warning},
      {"empty list", [&] { data.AddAnimationModules(&empty); },
       "ZuvPreProcessData [AddAnimationModules] - Trying to add a new animation module list but the list is null or "
       "empty.",
       engine::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    c.call();
    // Exactly one line is required before index 0 is read; the assertion ends the test if nothing
    // was logged.
    ASSERT_EQ(log.Lines().size(), 1u) << c.label;
    EXPECT_EQ(log.Texts()[0], c.line) << c.label;
    EXPECT_EQ(log.Lines()[0].level, c.level) << c.label;
  }
  EXPECT_EQ(data.AnimationModules().size(), 2u);
}

// Validity and rig compatibility are separate questions. AreZuvAnimsValid asks whether the sources
// have usable clips, and CheckAnimationCompatibility asks whether those clips suit the rig.
TEST(AnimationModules, SourceChecksAndCategoryLookups) {
  AnimationModule module("module");
  module.OnEnable();
  ASSERT_EQ(module.CompositeCategories().size(), 1u);
  EXPECT_EQ(module.CompositeCategories()[0].CatagoryName, "Composite Category");
  // A module with no sources counts as valid, because there is nothing in it that could fail.
  EXPECT_TRUE(module.AreZuvAnimsValid());
  EXPECT_NE(module.GetCompositeCategoryList(0), nullptr);
  EXPECT_EQ(module.GetCompositeCategoryList(1), nullptr);
  EXPECT_EQ(module.GetCompositeCategoryList(-1), nullptr);

  auto clip = MakeRootClip("walk", 1.0f, 1.0f);
  auto generic = MakeRootClip("generic", 1.0f, 1.0f, 0.0f, 30.0f, false);
  Zuv::ZuvBlendSpace empty("empty");
  // The module keeps a reference to the blend space. Filling the space afterwards therefore
  // changes the module's answer without adding it again.
  module.BlendSpaces().emplace_back(&empty);
  EXPECT_FALSE(module.AreZuvAnimsValid());
  empty.m_clips.emplace_back(clip.get());
  empty.m_positions.emplace_back(0.0f, 0.0f);
  EXPECT_TRUE(module.AreZuvAnimsValid());
  EXPECT_TRUE(module.CheckAnimationCompatibility(false));

  ZuvAnimationIdleSet idle("idle");
  module.AnimationIdleSets().emplace_back(&idle);
  EXPECT_FALSE(module.AreZuvAnimsValid());  // no primary clip
  // A generic clip is enough to make the set valid, yet the humanoid check now fails, although the
  // blend space passed it alone. One unsuitable source decides the result for the whole module.
  idle.SetPrimaryAnim(generic.get());
  EXPECT_TRUE(module.AreZuvAnimsValid());
  EXPECT_FALSE(module.CheckAnimationCompatibility(false));

  ZuvAnimationClipComposite composite("composite");
  module.CompositeCategories()[0].Composites.emplace_back(&composite);
  EXPECT_FALSE(module.AreZuvAnimsValid());
  // Replacing the entry, rather than adding a second, leaves the unresolved id as the only cause
  // of the failure. A reference that finds no asset is treated like a source without a clip.
  module.CompositeCategories()[0].Composites.back() = CompositeRef(engine::AssetId{99});  // missing
  EXPECT_FALSE(module.AreZuvAnimsValid());
}

TEST(AnimationModules, CopiesAndMirroredCopies) {
  engine::AssetStore store;
  auto clip = MakeRootClip("walk", 1.0f, 1.0f);
  auto* composite = store.Create<ZuvAnimationClipComposite>("walk");
  composite->PrimaryClip = clip.get();
  composite->ValidateBaseData();
  // Only the left foot gets a tag, so a swap is visible as an empty left track and one tag on the
  // right.
  composite->LeftFootStepTrack->AddTag(0.1f, 0.2f);
  auto* idle = store.Create<ZuvAnimationIdleSet>("idle");
  idle->SetPrimaryAnim(clip.get());
  auto* space = store.Create<Zuv::ZuvBlendSpace>("strafe");
  space->m_clips.emplace_back(clip.get());
  space->m_positions.emplace_back(0.5f, 0.0f);
  EventNamingModule events("events");

  auto* module = store.Create<AnimationModule>("module");
  module->SetOverrideEventModule(&events);
  module->CompositeCategories()[0].CatagoryName = "Walks";
  module->CompositeCategories()[0].Composites.emplace_back(composite);
  module->AnimationIdleSets().emplace_back(idle);
  module->BlendSpaces().emplace_back(space);

  // Mirrored into another module: new assets owned by it, footsteps swapped.
  auto* mirror = store.Create<AnimationModule>("mirror");
  // The category that the new module starts with is removed, so the single category counted below
  // can come only from the copy.
  mirror->CompositeCategories().clear();
  mirror->CopyModuleMirrored(module, store);
  EXPECT_EQ(mirror->OverrideEventModule(), &events);
  ASSERT_EQ(mirror->CompositeCategories().size(), 1u);
  EXPECT_EQ(mirror->CompositeCategories()[0].CatagoryName, "Walks");
  ASSERT_EQ(mirror->CompositeCategories()[0].Composites.size(), 1u);
  const ZuvAnimationClipComposite* mirrored = mirror->CompositeCategories()[0].Composites[0].Get();
  ASSERT_NE(mirrored, nullptr);
  EXPECT_NE(mirrored, composite);
  // The copied composite must point to the module that now holds it, not to the one it was copied
  // from.
  EXPECT_EQ(mirrored->TargetAnimModule(), mirror);
  EXPECT_TRUE(mirrored->LeftFootStepTrack->TagPositions().empty());
  EXPECT_EQ(mirrored->RightFootStepTrack->TagPositions().size(), 1u);
  ASSERT_EQ(mirror->AnimationIdleSets().size(), 1u);
  EXPECT_NE(mirror->AnimationIdleSets()[0].Get(), idle);
  // Only the idle set is a new asset; the clip inside it is shared with the source.
  EXPECT_EQ(mirror->AnimationIdleSets()[0].Get()->PrimaryClip, idle->PrimaryClip);
  ASSERT_EQ(mirror->BlendSpaces().size(), 1u);
  // Mirroring leaves the blend positions as they are: (0.5, 0) stays (0.5, 0).
  EXPECT_EQ(mirror->BlendSpaces()[0].Get()->Positions(), space->Positions());

  // Mirrored into itself: the sources that were there, once more, mirrored.
  module->CopyModuleMirrored(module, store);
  EXPECT_EQ(module->CompositeCategories().size(), 2u);
  EXPECT_EQ(module->AnimationIdleSets().size(), 2u);
  EXPECT_EQ(module->BlendSpaces().size(), 2u);

  // One category, not mirrored: the same composites; a bad index adds nothing.
  AnimationModule single("single");
  // This module is never enabled, so it has no default category, and the count of 1 is the copied
  // one. Index 7 and the null module each leave it unchanged.
  single.CopyCompositeCategory(module, 0);
  single.CopyCompositeCategory(module, 7);
  single.CopyCompositeCategory(static_cast<const AnimationModule*>(nullptr), 0);
  ASSERT_EQ(single.CompositeCategories().size(), 1u);
  EXPECT_EQ(single.CompositeCategories()[0].Composites[0].Get(), composite);

  // A pre-process asset's own content into a module: new idle-set and blend-space assets.
  ZuvPreProcessData data("data");
  // OnEnable has to run first, because it creates the category that the next line indexes.
  data.OnEnable();
  data.CompositeCategories()[0].Composites.emplace_back(composite);
  data.AnimationIdleSets().emplace_back(idle);
  data.BlendSpaces().emplace_back(space);
  data.SetOverrideEventModule(&events);
  AnimationModule converted("converted");
  converted.CopyPreProcessData(&data, store);
  EXPECT_EQ(converted.OverrideEventModule(), &events);
  ASSERT_EQ(converted.CompositeCategories().size(), 1u);
  // Composites are shared with the asset, unlike the idle sets and blend spaces, which become new
  // objects. An edit to this composite therefore shows in both places.
  EXPECT_EQ(converted.CompositeCategories()[0].Composites[0].Get(), composite);
  ASSERT_EQ(converted.AnimationIdleSets().size(), 1u);
  const ZuvAnimationIdleSet* idleCopy = converted.AnimationIdleSets()[0].Get();
  EXPECT_NE(idleCopy, idle);
  EXPECT_EQ(idleCopy->GetName(), "idle");
  EXPECT_EQ(idleCopy->TargetAnimModule(), &converted);
  // The copy belongs to the module alone; it must not keep a link to a pre-process asset as a
  // second owner.
  EXPECT_EQ(idleCopy->TargetPreProcess(), nullptr);
  ASSERT_EQ(converted.BlendSpaces().size(), 1u);
  EXPECT_EQ(converted.BlendSpaces()[0].Get()->GetName(), "strafe");
  EXPECT_EQ(converted.BlendSpaces()[0].Get()->TargetAnimModule(), &converted);
}

TEST(PreProcessData, ProblemsThatStopPreProcessing) {
  auto model = MakeModel();
  ZuvPreProcessData data("data");
  data.OnEnable();
  // Every problem is collected instead of stopping at the first, so a user sees all three at once.
  EXPECT_EQ(data.FindPreProcessProblems().size(), 3u);  // no times, no joints, no model
  data.SetPrefab(model.get());
  engine::Avatar avatar;
  // The default joints are looked up through the model's avatar, so it has to be fetched before
  // they can be built.
  ASSERT_TRUE(model->GetAvatar(avatar));
  data.m_poseJoints = DefaultHumanoidPoseJoints(avatar);
  data.m_trajectoryTimes = DefaultTrajectoryTimes();
  EXPECT_TRUE(data.FindPreProcessProblems().empty());
  ASSERT_EQ(data.m_poseJoints.size(), 3u);
  // For a humanoid, BoneId holds the HumanBodyBones value. The feet-first order matters to
  // anything that indexes the joints, with the hips last at index 2.
  EXPECT_EQ(data.m_poseJoints[0].BoneId, static_cast<int>(engine::HumanBodyBones::LeftFoot));
  EXPECT_EQ(data.m_poseJoints[2].BoneId, static_cast<int>(engine::HumanBodyBones::Hips));
  // Everything else stays valid, so the one message is due to the order alone: 0.5 comes before
  // -0.5.
  data.m_trajectoryTimes = {0.5f, -0.5f};
  EXPECT_EQ(data.FindPreProcessProblems(),
            std::vector<std::string>{"the trajectory times are not in increasing order (past first)"});
}

}  // namespace
