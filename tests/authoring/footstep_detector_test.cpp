// The footstep detector: the step search over a toe's samples (open steps, merging, dropping), the
// tracks it writes on a composite (every earlier range replaced), its refusals (no model, a rig
// looked up by name, a model without feet) and its follow-the-feet fallback for a model without
// toes; and how well it finds the true foot contacts of the synthetic locomotion clips.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/footsteps/zuv_footstep_detector.h"
#include "authoring/modules/animation_module.h"
#include "authoring/modules/motion_match_config_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "engine/core/log.h"
#include "samples/synthetic/synthetic_clips.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeModel;
using AuthoringTest::MakeRootClip;

constexpr float kStep = ZuvFootstepDetector::kSampleStep;

// Toe samples at 60 a second over `seconds`: planted (height 0, still) inside the given intervals,
// in the air (0.2 m up, moving 2 m/s) outside them.
std::vector<glm::vec3> ToeSamples(float seconds, const std::vector<std::pair<float, float>>& planted) {
  std::vector<glm::vec3> samples;
  glm::vec3 p(0.0f);
  for (int i = 0; static_cast<float>(i) * kStep <= seconds + 1e-6f; ++i) {
    const float t = static_cast<float>(i) * kStep;
    const bool down = std::any_of(planted.begin(), planted.end(),
                                  [t](const auto& r) { return t >= r.first - 1e-4f && t <= r.second + 1e-4f; });
    if (!down) p.z += 2.0f * kStep;
    samples.emplace_back(0.0f, down ? 0.0f : 0.2f, p.z);
  }
  return samples;
}

TEST(FootstepDetector, StepSearchMergesDropsAndLeavesOpenStepsOut) {
  struct Case {
    const char* label;
    std::vector<std::pair<float, float>> planted;
    float minSpacing, minDuration;
    std::vector<std::pair<float, float>> expected;  // ranges written, +-1 sample
  };
  const Case cases[] = {
      // Planted from the first sample to the last: the open step is not recorded.
      {"planted throughout", {{0.0f, 1.0f}}, 0.1f, 0.15f, {}},
      // Planted, lifted, planted again to the end: only the closed first step.
      {"lift then open plant", {{0.0f, 0.4f}, {0.6f, 1.0f}}, 0.1f, 0.15f, {{0.0f, 0.4f}}},
      // Two steps 0.05 s apart with a spacing of 0.1 s become one spanning both.
      {"merged across a short gap", {{0.1f, 0.3f}, {0.35f, 0.5f}}, 0.1f, 0.15f, {{0.1f, 0.5f}}},
      // The same gap with a spacing below it stays two steps.
      {"gap wider than the spacing", {{0.1f, 0.3f}, {0.35f, 0.5f}}, 0.03f, 0.1f, {{0.1f, 0.3f}, {0.35f, 0.5f}}},
      // A step of 0.1 s with a minimum duration of 0.15 s is dropped...
      {"short step dropped", {{0.2f, 0.3f}, {0.6f, 0.85f}}, 0.1f, 0.15f, {{0.6f, 0.85f}}},
      // ...but not when merging first makes it long enough.
      {"short steps merged, then kept", {{0.2f, 0.3f}, {0.32f, 0.4f}}, 0.1f, 0.15f, {{0.2f, 0.4f}}},
      {"never planted", {}, 0.1f, 0.15f, {}},
  };
  for (const Case& c : cases) {
    FootStepTagTrack track(0, "Left Foot", 1.0f);
    track.AddTag(0.7f, 0.9f);  // an earlier step: replaced
    const std::vector<TagRange> found =
        ZuvFootstepDetector::FindGroundedRanges(ToeSamples(1.0f, c.planted), 0.02f, 0.3f);
    ZuvFootstepDetector::WriteSteps(track, found, c.minSpacing, c.minDuration);
    ASSERT_EQ(track.TagPositions().size(), c.expected.size()) << c.label;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(track.TagPositions()[i].x, c.expected[i].first, kStep + 1e-4f) << c.label << " step " << i;
      EXPECT_NEAR(track.TagPositions()[i].y, c.expected[i].second, kStep + 1e-4f) << c.label << " step " << i;
      EXPECT_EQ(track.GetFootStepData(static_cast<int>(i)).second, FootStepData{}) << c.label;
    }
  }
}

TEST(FootstepDetector, HeightAndSpeedBothDecideGrounded) {
  // A toe sliding along the floor is not planted; a still toe held above the threshold is not either.
  std::vector<glm::vec3> sliding, hovering;
  for (int i = 0; i < 60; ++i) {
    sliding.emplace_back(0.0f, 0.0f, static_cast<float>(i) * 0.02f);  // 1.2 m/s on the floor
    hovering.emplace_back(0.0f, i < 20 || i >= 40 ? 0.0f : 0.05f, 0.0f);
  }
  EXPECT_TRUE(ZuvFootstepDetector::FindGroundedRanges(sliding, 0.02f, 0.3f).size() <= 1u);
  for (const TagRange& r : ZuvFootstepDetector::FindGroundedRanges(sliding, 0.02f, 0.3f))
    EXPECT_LT(r.y - r.x, 2.0f * kStep);  // at most the first sample, which compares with itself
  const std::vector<TagRange> hover = ZuvFootstepDetector::FindGroundedRanges(hovering, 0.02f, 0.3f);
  ASSERT_EQ(hover.size(), 1u);
  EXPECT_NEAR(hover[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(hover[0].y, 20.0f * kStep, 1e-5f);
}

// A composite on a synthetic clip, owned by a pre-process asset on the synthetic humanoid.
struct DetectorFixture {
  explicit DetectorFixture(std::unique_ptr<engine::AnimationClip> a_clip) : clip(std::move(a_clip)) {
    preProcess.SetPrefab(model.get());
    composite.PrimaryClip = clip.get();
    composite.ValidateBaseData();
  }
  FootStepTagTrack& Track(int foot) { return *dynamic_cast<FootStepTagTrack*>(composite.GenericTagTracks()[foot]); }
  void Detect(engine::AvatarAsset* a_model = nullptr, ZuvPreProcessData* a_data = nullptr,
              AnimationModule* a_module = nullptr, bool defaultOwner = true) {
    ZuvFootstepDetector::DetectFootsteps(&composite, a_model,
                                         a_data         ? a_data
                                         : defaultOwner ? &preProcess
                                                        : nullptr,
                                         a_module, FootstepThresholds{});
  }

  std::unique_ptr<engine::AvatarAsset> model = MakeModel();
  std::unique_ptr<engine::AnimationClip> clip;
  ZuvPreProcessData preProcess{"PreProcess"};
  ZuvAnimationClipComposite composite{"Composite"};
};

TEST(FootstepDetector, ReplacesEveryEarlierRangeAlsoWhenNoStepIsFound) {
  // The idle keeps both feet planted from start to end: no closed step, so both tracks end empty.
  DetectorFixture f(engine::CreateSyntheticClip("idle"));
  for (int foot = 0; foot < 2; ++foot) {
    f.Track(foot).AddTag(0.1f, 0.3f);
    f.Track(foot).SetStepDataToAll(EFootstepPace::Sprint, EFootstepType::Stomp);
  }
  f.Detect();
  EXPECT_EQ(f.Track(0).TagCount(), 0);
  EXPECT_EQ(f.Track(1).TagCount(), 0);
  EXPECT_EQ(f.Track(0).StepCount(), 0);
}

TEST(FootstepDetector, RefusalsLeaveTheTracksAlone) {
  const std::string noModel =
      "Zuv Footstep Detection - The ZuvAnim you are trying to detect footsteps for has no targetmodel. This could "
      "occur if your target model is not set on the pre-processor, or your animation moduledoesn't have a MotionMatch "
      "Config referenced.";
  const std::string generic = "Automatic detection of footsteps is not currently supported for generic rigs";
  // A model whose humanoid map has neither toes nor feet.
  auto footless = std::make_unique<engine::AvatarAsset>("footless");
  {
    engine::Avatar avatar;
    ASSERT_TRUE(MakeModel()->GetAvatar(avatar));
    for (engine::HumanBodyBones b : {engine::HumanBodyBones::LeftToes, engine::HumanBodyBones::RightToes,
                                     engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot})
      avatar.SetBoneIndex(b, -1);
    footless->SetAvatar(avatar);
  }
  MotionMatchConfigModule byName("ByName");
  byName.m_getBonesByName = true;
  ZuvPreProcessData byNameData("ByNameData");
  const std::unique_ptr<engine::AvatarAsset> byNameModel = MakeModel();
  byNameData.SetPrefab(byNameModel.get());
  byName.SetPrefab(byNameModel.get());  // the configuration module supplies the model as well
  byNameData.SetOverrideConfigModule(&byName);
  byNameData.SetPrefab(byNameModel.get());
  AnimationModule emptyModule("Module");  // no configuration module: no model

  struct Case {
    const char* label;
    engine::AvatarAsset* model;
    ZuvPreProcessData* data;
    AnimationModule* module;
    bool owner;
    engine::LogLevel level;
    std::string message;  // empty: nothing logged
  };
  ZuvPreProcessData noPrefab("NoPrefab");
  const Case cases[] = {
      {"no owner at all", nullptr, nullptr, nullptr, false, engine::LogLevel::Info, ""},
      {"no model anywhere", nullptr, &noPrefab, nullptr, true, engine::LogLevel::Error, noModel},
      {"module without a configuration", nullptr, nullptr, &emptyModule, false, engine::LogLevel::Error, noModel},
      {"bones looked up by name", nullptr, &byNameData, nullptr, true, engine::LogLevel::Warning, generic},
      {"model without feet", footless.get(), nullptr, nullptr, true, engine::LogLevel::Warning, generic},
  };
  for (const Case& c : cases) {
    DetectorFixture f(engine::CreateSyntheticClip("walk_forward"));
    f.Track(0).AddTag(0.1f, 0.2f);
    engine::LogCapture log;
    f.Detect(c.model, c.data, c.module, c.owner);
    if (c.message.empty()) {
      EXPECT_TRUE(log.Lines().empty()) << c.label;
    } else {
      ASSERT_EQ(log.Lines().size(), 1u) << c.label;
      EXPECT_EQ(log.Lines()[0].level, c.level) << c.label;
      EXPECT_EQ(log.Lines()[0].text, c.message) << c.label;
    }
    ASSERT_EQ(f.Track(0).TagCount(), 1) << c.label;
    EXPECT_EQ(f.Track(0).TagPositions()[0], TagRange(0.1f, 0.2f)) << c.label;
  }
  // Without a source or without a clip nothing happens either.
  engine::LogCapture log;
  ZuvFootstepDetector::DetectFootsteps(nullptr, nullptr, &byNameData, nullptr, FootstepThresholds{});
  ZuvAnimationClipComposite empty("Empty");
  ZuvFootstepDetector::DetectFootsteps(&empty, nullptr, &byNameData, nullptr, FootstepThresholds{});
  EXPECT_TRUE(log.Lines().empty());
}

// Matches detected steps with true stance intervals: a step is right when some true interval starts
// and ends within `tolerance` seconds of it.
struct Score {
  int detected = 0, truths = 0, matchedDetected = 0, matchedTruths = 0;
  void Add(const std::vector<TagRange>& found, const std::vector<std::pair<float, float>>& truth, float tolerance) {
    auto near = [tolerance](const TagRange& a, const std::pair<float, float>& b) {
      return std::fabs(a.x - b.first) <= tolerance && std::fabs(a.y - b.second) <= tolerance;
    };
    detected += static_cast<int>(found.size());
    truths += static_cast<int>(truth.size());
    for (const TagRange& f : found)
      matchedDetected += std::any_of(truth.begin(), truth.end(), [&](const auto& t) { return near(f, t); });
    for (const auto& t : truth)
      matchedTruths += std::any_of(found.begin(), found.end(), [&](const TagRange& f) { return near(f, t); });
  }
  double Precision() const { return detected ? static_cast<double>(matchedDetected) / detected : 1.0; }
  double Recall() const { return truths ? static_cast<double>(matchedTruths) / truths : 1.0; }
};

TEST(FootstepDetector, FindsTheSyntheticClipsTrueContactsWithinTwoFrames) {
  // The contacts a clip can show as closed steps: a stance that lasts to the clip's end is open (a
  // looping clip's last stance goes on in its first), so it is not among the truths.
  // Two frames of the clips (30 a second), and for the record two detector samples (1/60 s).
  Score total, strict;
  for (const char* name :
       {"walk_forward", "walk_backward", "walk_left", "walk_right", "run_forward", "run_backward", "run_left",
        "run_right", "walk_start", "walk_stop", "turn_left_90", "turn_right_90", "turn_180"}) {
    engine::SyntheticClipInfo info;
    DetectorFixture f(engine::CreateSyntheticClip(name, &info));
    ASSERT_TRUE(f.clip) << name;
    f.Detect();
    const float tolerance = 2.0f / f.clip->GetFrameRate() + 1e-4f;
    Score clipScore;
    for (int foot = 0; foot < 2; ++foot) {
      std::vector<std::pair<float, float>> truth;
      for (const auto& stance : foot == 0 ? info.leftStance : info.rightStance)
        if (stance.second < f.clip->GetLength() - 1e-3f) truth.push_back(stance);
      clipScore.Add(f.Track(foot).TagPositions(), truth, tolerance);
      strict.Add(f.Track(foot).TagPositions(), truth, 2.0f * kStep + 1e-4f);
    }
    std::printf("%-14s %2d steps found, %2d true contacts, precision %.3f, recall %.3f\n", name, clipScore.detected,
                clipScore.truths, clipScore.Precision(), clipScore.Recall());
    total.detected += clipScore.detected;
    total.truths += clipScore.truths;
    total.matchedDetected += clipScore.matchedDetected;
    total.matchedTruths += clipScore.matchedTruths;
  }
  std::printf(
      "all clips: %d steps found, %d true contacts, precision %.3f, recall %.3f within two clip frames; "
      "%.3f and %.3f within two 1/60 s samples\n",
      total.detected, total.truths, total.Precision(), total.Recall(), strict.Precision(), strict.Recall());
  ASSERT_GT(total.truths, 20);
  EXPECT_GE(total.Precision(), 0.95);
  EXPECT_GE(total.Recall(), 0.95);
}

TEST(FootstepDetector, ModelWithoutToesIsFollowedByItsFeet) {
  auto toeless = std::make_unique<engine::AvatarAsset>("toeless");
  {
    engine::Avatar avatar;
    ASSERT_TRUE(MakeModel()->GetAvatar(avatar));
    avatar.SetBoneIndex(engine::HumanBodyBones::LeftToes, -1);
    avatar.SetBoneIndex(engine::HumanBodyBones::RightToes, -1);
    toeless->SetAvatar(avatar);
  }
  DetectorFixture withToes(engine::CreateSyntheticClip("walk_forward"));
  withToes.Detect();
  DetectorFixture f(engine::CreateSyntheticClip("walk_forward"));
  engine::LogCapture log;
  f.Detect(toeless.get());
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning,
                   "Zuv Footstep Detection - the model 'toeless' has no toe bones; the feet are followed instead"));
  // The same steps as with the toes, give or take a few samples at either end.
  for (int foot = 0; foot < 2; ++foot) {
    ASSERT_EQ(f.Track(foot).TagCount(), withToes.Track(foot).TagCount()) << foot;
    ASSERT_GT(f.Track(foot).TagCount(), 0) << foot;
    for (int i = 0; i < f.Track(foot).TagCount(); ++i) {
      EXPECT_NEAR(f.Track(foot).TagPositions()[i].x, withToes.Track(foot).TagPositions()[i].x, 4.0f * kStep);
      EXPECT_NEAR(f.Track(foot).TagPositions()[i].y, withToes.Track(foot).TagPositions()[i].y, 4.0f * kStep);
    }
  }
}

}  // namespace
