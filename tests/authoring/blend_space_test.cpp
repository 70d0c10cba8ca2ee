// Blend spaces and blend clips: gradient-band weights against a scalar reference, the scatter grid
// for each kind and spacing, blend-clip lengths and node speeds, the clip and position lists kept
// equal, missing clips, root tables at the clip's frame rate, copies, and loading with clips that are
// bound after the blend space.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "authoring/blendspaces/zuv_blend_clip.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using AuthoringTest::MakeModel;
using AuthoringTest::MakeRootClip;
using Zuv::ZuvBlendSpace;

// Gradient-band interpolation written out in double precision: w_i = min over j != i of
// clamp01(1 - (x - p_i).(p_j - p_i) / |p_j - p_i|^2), coincident pairs skipped, then normalised (all
// on the first clip when nothing remains).
std::vector<double> ReferenceWeights(const std::vector<glm::vec2>& points, glm::vec2 at) {
  // Works on positions widened to double, so rounding here stays far below the 1e-5 that the float
  // weights are allowed to differ by.
  std::vector<double> w(points.size(), 0.0);
  double sum = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    double wi = 1.0;
    for (size_t j = 0; j < points.size(); ++j) {
      if (i == j) continue;
      const double dx = double(points[j].x) - points[i].x, dy = double(points[j].y) - points[i].y;
      const double dd = dx * dx + dy * dy;
      // Coincident points have no direction between them, and dividing by dd would give 0/0.
      if (dd <= 0.0) continue;
      // t is 0 at point i and 1 at point j, measured along the line joining them. For the line -1,
      // 0, 1 sampled at 0.5, the middle clip gets t = 0.5 against the right one and -0.5 against
      // the left, so its weight is min(0.5, 1) = 0.5.
      const double t = ((double(at.x) - points[i].x) * dx + (double(at.y) - points[i].y) * dy) / dd;
      wi = std::min(wi, std::clamp(1.0 - t, 0.0, 1.0));
    }
    w[i] = wi;
    sum += wi;
  }
  // Raw weights need not add up to 1. In the centre of the square each corner gets 0.5, the sum is
  // 2, and dividing brings each to 0.25.
  if (sum > 0.0)
    for (double& v : w) v /= sum;
  else if (!w.empty())
    w[0] = 1.0;
  return w;
}

// Builds a blend space with one clip per position, each moving at 1 m/s and lasting 1 s unless
// lengths gives a value for its index. It owns the clips that the asset refers to. Members are
// destroyed in reverse order, so clips has to stay declared before asset for the clips to outlive
// it.
struct Space {
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  ZuvBlendSpace asset{"space"};
  explicit Space(const std::vector<glm::vec2>& positions, std::vector<float> lengths = {}) {
    for (size_t i = 0; i < positions.size(); ++i) {
      clips.push_back(MakeRootClip("clip" + std::to_string(i), i < lengths.size() ? lengths[i] : 1.0f, 1.0f));
      // Clips and positions are parallel lists matched by index, so both are appended in the same
      // pass.
      asset.m_clips.emplace_back(clips.back().get());
      asset.m_positions.push_back(positions[i]);
    }
  }
};

TEST(BlendSpaces, WeightsMatchTheScalarReference) {
  const std::vector<glm::vec2> line = {{-1, 0}, {0, 0}, {1, 0}};
  const std::vector<glm::vec2> square = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const std::vector<glm::vec2> star = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // The two clips at the origin skip each other but both still compete with the third. At {0.5, 0}
  // all three get a raw 0.5 and end with a third each; at {0, 0} the pair shares the weight as 0.5
  // and 0.5.
  const std::vector<glm::vec2> coincident = {{0, 0}, {0, 0}, {1, 0}};
  struct Case {
    const char* label;
    const std::vector<glm::vec2>* points;
    glm::vec2 at;
    std::vector<float> expected;  // empty: only against the reference
  };
  const Case cases[] = {
      {"line, between two clips", &line, {0.5f, 0}, {0, 0.5f, 0.5f}},
      {"line, on the middle clip", &line, {0, 0}, {0, 1, 0}},
      {"line, past the end", &line, {3, 0}, {0, 0, 1}},
      {"line, off the line", &line, {0.25f, 2}, {}},
      {"square, at a corner", &square, {1, 1}, {0, 0, 0, 1}},
      {"square, mid edge", &square, {0, 1}, {0, 0, 0.5f, 0.5f}},
      {"square, centre", &square, {0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"square, outside the hull", &square, {2.5f, -3}, {}},
      {"square, inside", &square, {0.3f, -0.2f}, {}},
      {"star, between arms", &star, {0.5f, 0.5f}, {}},
      {"coincident clips", &coincident, {0.5f, 0}, {}},
      {"coincident clips, on them", &coincident, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    Space space(*c.points);
    const std::vector<float> weights = space.asset.CalculateWeightings(c.at);
    const std::vector<double> reference = ReferenceWeights(*c.points, c.at);
    ASSERT_EQ(weights.size(), c.points->size()) << c.label;
    double sum = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
      ASSERT_TRUE(std::isfinite(weights[i])) << c.label;
      EXPECT_NEAR(weights[i], reference[i], 1e-5) << c.label << " weight " << i;
      // Rows with hand-worked weights are held to these as well, so a mistake made both in the
      // reference and in the asset would still show.
      if (!c.expected.empty()) {
        EXPECT_NEAR(weights[i], c.expected[i], 1e-6) << c.label << " weight " << i;
      }
      sum += weights[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-5) << c.label;
  }
  // One clip takes everything; none gives no weights.
  EXPECT_EQ(Space({{0.3f, 0.3f}}).asset.CalculateWeightings({5, 5}), std::vector<float>{1.0f});
  EXPECT_TRUE(Space({}).asset.CalculateWeightings({0, 0}).empty());
}

TEST(BlendSpaces, ScatterGridForEachKindAndSpacing) {
  struct Case {
    EBlendSpaceType kind;
    glm::vec2 spacing;
    size_t count;
    glm::vec2 first, last;
    bool warns;
  };
  // The counts fit 2 * ceil(1 / spacing) + 1 points along each spread axis and one point at 0 on
  // the other. Spacing 0.05 gives 41, 0.3 gives 9, and 2.0 gives 3 with the outer two clamped to
  // -1 and 1. Scatter multiplies the axes, 41 * 3 = 123. An unusable spacing collapses only its
  // own axis, so {-0.1, 0.5} still gives 5 points along y.
  const Case cases[] = {
      {EBlendSpaceType::Standard, {0.05f, 1.0f}, 1, {0, 0}, {0, 0}, false},
      {EBlendSpaceType::ScatterY, {0.05f, 1.0f}, 3, {0, -1}, {0, 1}, false},
      {EBlendSpaceType::ScatterX, {0.05f, 1.0f}, 41, {-1, 0}, {1, 0}, false},
      {EBlendSpaceType::Scatter, {0.05f, 1.0f}, 123, {-1, -1}, {1, 1}, false},
      {EBlendSpaceType::ScatterX, {0.5f, 1.0f}, 5, {-1, 0}, {1, 0}, false},
      {EBlendSpaceType::ScatterX, {0.3f, 1.0f}, 9, {-1, 0}, {1, 0}, false},  // -1.2 and 1.2 are clamped
      {EBlendSpaceType::ScatterX, {2.0f, 1.0f}, 3, {-1, 0}, {1, 0}, false},
      {EBlendSpaceType::ScatterX, {0.0f, 1.0f}, 1, {0, 0}, {0, 0}, true},  // no spacing: nothing spread
      {EBlendSpaceType::Scatter, {-0.1f, 0.5f}, 5, {0, -1}, {0, 1}, true},
      {EBlendSpaceType::ScatterY, {0.05f, NAN}, 1, {0, 0}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    ZuvBlendSpace space("grid");
    space.SetScatterSpace(c.kind);
    space.SetScatterSpacing(c.spacing);
    // Capturing starts after the setters, so a warning has to come from the calculation itself to
    // be counted.
    engine::LogCapture log;
    const std::vector<glm::vec2>& grid = space.CalculateScatterPositions();
    EXPECT_EQ(!log.Texts().empty(), c.warns) << BlendSpaceTypeName(c.kind) << " " << c.spacing.x;
    ASSERT_EQ(grid.size(), c.count) << BlendSpaceTypeName(c.kind) << " " << c.spacing.x;
    EXPECT_EQ(grid.front(), c.first);
    EXPECT_EQ(grid.back(), c.last);
    // The result is a reference to the list the space keeps, not a copy, so the next calculation
    // changes what an earlier caller sees.
    EXPECT_EQ(&grid, &space.ScatterPositions());
  }
  // Rows of constant y, x running fastest.
  ZuvBlendSpace space("rows");
  space.SetScatterSpace(EBlendSpaceType::Scatter);
  space.SetScatterSpacing({0.05f, 1.0f});
  const auto& grid = space.CalculateScatterPositions();
  // A row holds 41 points, so index 40 ends the row y = -1 and index 41 starts the row y = 0.
  // Index 21 lies at 21 * 0.05 - 1 = 0.05.
  EXPECT_EQ(grid[40], glm::vec2(1, -1));
  EXPECT_EQ(grid[41], glm::vec2(-1, 0));
  EXPECT_NEAR(grid[21].x, 0.05f, 1e-6f);
  // spacing 0.3: values 0.3 i - 1.2, clamped
  space.SetScatterSpace(EBlendSpaceType::ScatterX);
  space.SetScatterSpacing({0.3f, 1.0f});
  // This refills the list that grid also refers to, so checks on the 123-point grid have to come
  // before this call.
  const auto& x = space.CalculateScatterPositions();
  EXPECT_NEAR(x[1].x, -0.9f, 1e-6f);
  EXPECT_NEAR(x[4].x, 0.0f, 1e-6f);
}

TEST(BlendSpaces, BlendClipLengthAndNodeSpeeds) {
  struct Case {
    bool normalise;
    glm::vec2 at;
    float length;
    float speeds[2];
  };
  // Halfway between clips of 1 s and 2 s the weights are 0.5 each, so the blended length is 0.5 *
  // 1 + 0.5 * 2 = 1.5. Normalising runs each clip at its own length divided by 1.5, which makes
  // both finish together. At {0, 0} the first clip has all the weight, so the length is 1 and the
  // second clip runs at 2.
  const Case cases[] = {
      {true, {0.5f, 0}, 1.5f, {1 / 1.5f, 2 / 1.5f}},
      {false, {0.5f, 0}, 1.5f, {1, 1}},
      {true, {0, 0}, 1.0f, {1, 2}},
  };
  for (const Case& c : cases) {
    Space space({{0, 0}, {1, 0}}, {1.0f, 2.0f});
    space.asset.SetNormalizeTime(c.normalise);
    // The playback speed is carried over to the blend clip but does not enter the node speeds,
    // which is why the expected speeds contain no factor of 1.25.
    space.asset.SetPlaybackSpeed(1.25f);
    ZuvBlendClip clip(&space.asset, c.at);
    EXPECT_NEAR(clip.NormalizedLength, c.length, 1e-6f);
    EXPECT_EQ(clip.NormalizeTime, c.normalise);
    EXPECT_EQ(clip.RuntimePlaybackSpeed, 1.25f);
    EXPECT_EQ(clip.AnimType(), Zuv::EZuvAnimtype::BlendClip);
    // Without normalising, the reported length is 1.0, equal to the first clip's, although
    // NormalizedLength still holds the blended 1.5.
    EXPECT_NEAR(clip.AnimLength(), c.normalise ? c.length : 1.0f, 1e-6f);
    EXPECT_EQ(clip.GetTrackId(), space.asset.GetTrackId());

    engine::PlayableGraph graph = engine::PlayableGraph::Create("blend");
    engine::PlayableHandle mixer = graph.CreateMixer(1);
    clip.SetupPlayables(graph, mixer, 0.6f);
    // The mixer was created with a single input, so SetupPlayables has to widen it to one input
    // per clip.
    ASSERT_EQ(mixer.GetInputCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const engine::PlayableHandle node = mixer.GetInput(i);
      ASSERT_TRUE(node.IsValid());
      EXPECT_NEAR(node.GetSpeed(), c.speeds[i], 1e-6);
      // The start time is scaled by the node's speed so that the clips begin in the same phase. In
      // the first case 0.6 s becomes 0.4 s in the 1 s clip and 0.8 s in the 2 s clip, both 40
      // percent through.
      EXPECT_NEAR(node.GetTime(), c.speeds[i] * 0.6, 1e-6);
      EXPECT_NEAR(mixer.GetInputWeight(i), clip.Weightings[static_cast<size_t>(i)], 1e-6f);
    }
    graph.Destroy();
  }
  // Weights all on a clip of length 0: nothing to normalise by, the clips run as they are.
  auto still = MakeRootClip("still", 0.0f, 0.0f);
  ZuvBlendSpace space("still");
  space.m_clips.emplace_back(still.get());
  space.m_positions.emplace_back(0.0f, 0.0f);
  ZuvBlendClip clip(&space, {0, 0});
  engine::PlayableGraph graph = engine::PlayableGraph::Create("still");
  engine::PlayableHandle mixer = graph.CreateMixer(1);
  clip.SetupPlayables(graph, mixer, 0.0f);
  EXPECT_EQ(mixer.GetInput(0).GetSpeed(), 1.0);
  graph.Destroy();
}

TEST(BlendSpaces, ClipAndPositionListsStayEqualAndMissingClipsGo) {
  auto a = MakeRootClip("a", 1.0f, 1.0f);
  auto b = MakeRootClip("b", 1.0f, 1.0f);
  auto c = MakeRootClip("c", 1.0f, 1.0f);
  {
    ZuvBlendSpace space("more clips");
    space.m_clips = {ClipRef(a.get()), ClipRef(b.get()), ClipRef(c.get())};
    // Two positions for three clips: the surplus is cut from the end of the longer list, so the
    // pairs that are complete keep their partners.
    space.m_positions = {{0, 0}, {1, 0}};
    engine::LogCapture log;
    space.ValidateBaseData();
    EXPECT_EQ(space.Clips(), (ClipList{ClipRef(a.get()), ClipRef(b.get())}));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("has 3 clips and 2 positions; the last 1 clip(s) without a position were removed"),
              std::string::npos)
        << log.Texts()[0];
  }
  {
    ZuvBlendSpace space("more positions");
    space.m_clips = {ClipRef(a.get())};
    space.m_positions = {{0, 0}, {1, 0}, {2, 0}};
    space.ValidateBaseData();
    EXPECT_EQ(space.Positions(), (std::vector<glm::vec2>{{0, 0}}));
  }
  {
    // Missing clips go with their positions; the generic tracks come from the first clip.
    ZuvBlendSpace space("missing");
    // The second entry has an id that no clip is bound to and the fourth has no id at all.
    // VerifyData treats both as missing, and removing their positions with them keeps c at {2, 0}
    // instead of sliding it to {1, 0}.
    space.m_clips = {ClipRef(a.get()), ClipRef(engine::AssetId{77}), ClipRef(c.get()), ClipRef()};
    space.m_positions = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    space.VerifyData();
    EXPECT_EQ(space.Clips(), (ClipList{ClipRef(a.get()), ClipRef(c.get())}));
    EXPECT_EQ(space.Positions(), (std::vector<glm::vec2>{{0, 0}, {2, 0}}));
    ASSERT_NE(space.GenericTrack(4), nullptr);
    // In a blend space track 4 carries this name, whereas a composite's VerifyData sets the same
    // track to "Disable Matching".
    EXPECT_EQ(space.GenericTrack(4)->Name(), "Enable Root Motion");
    EXPECT_EQ(space.GenericTrack(0)->Name(), "Footstep Left");
    // Track 5 has to be a FloatTagTrack, since the cast result is used without a null check. Its
    // default is the value given to ranges that have none of their own.
    EXPECT_EQ(dynamic_cast<FloatTagTrack*>(space.GenericTrack(5))->DefaultValue(), 1.0f);
  }
}

TEST(BlendSpaces, TargetClipLengthAndCompatibility) {
  // Both positions are at distance 1 from the origin, so the earlier clip wins the tie.
  Space ties({{1, 0}, {0, 1}});
  EXPECT_EQ(ties.asset.TargetClip(), ties.clips[0].get());
  // The target is the clip nearest the origin, here the second at a distance of about 0.22. The
  // length does not follow the target: it stays the first clip's 1 s rather than the target's 2 s.
  Space nearest({{1, 0}, {0.2f, -0.1f}, {0, 1}}, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(nearest.asset.TargetClip(), nearest.clips[1].get());
  EXPECT_EQ(nearest.asset.FinalClip(), nearest.clips[1].get());
  EXPECT_EQ(nearest.asset.AnimLength(), 1.0f);  // the first clip's
  // With humanoid clips throughout, the check passes for false and fails for true. Adding one
  // non-humanoid clip below is enough to make it fail for false too.
  EXPECT_TRUE(nearest.asset.CheckAnimationCompatibility(false));
  EXPECT_FALSE(nearest.asset.CheckAnimationCompatibility(true));
  auto generic = MakeRootClip("generic", 1.0f, 1.0f, 0.0f, 30.0f, false);
  nearest.asset.m_clips.emplace_back(generic.get());
  nearest.asset.m_positions.emplace_back(3.0f, 3.0f);
  EXPECT_FALSE(nearest.asset.CheckAnimationCompatibility(false));
  EXPECT_EQ(Space({}).asset.TargetClip(), nullptr);
  EXPECT_EQ(Space({}).asset.AnimLength(), 0.0f);
}

TEST(BlendSpaces, RootTablesAtTheClipsFrameRate) {
  auto model = MakeModel();
  // At 30 fps a row covers 1/30 s, so 0.5 s is row 15, and 0.51 s works out at 15.3 and falls in
  // that same row.
  auto clip = MakeRootClip("walk", 1.0f, 2.0f, 0.0f, 30.0f);
  ZuvBlendSpace space("walk");
  space.m_clips.emplace_back(clip.get());
  space.m_positions.emplace_back(0.0f, 0.0f);
  space.SetTargetPrefab(model.get());
  const ZuvEditor::RootLookupTables tables = space.GetRootLookupTable();
  ASSERT_NE(tables.first, nullptr);
  EXPECT_EQ(tables.first->size(), 31u);  // the double-precision time reaches 1.0 after 30 steps
  // At 2 m/s the root is 1 m ahead after half a second and 2 m ahead in the last row.
  EXPECT_NEAR(space.GetRoot(0.5f).first.z, 1.0f, 1e-3f);
  EXPECT_NEAR(space.GetRoot(1.0f).first.z, 2.0f, 1e-3f);
  EXPECT_NEAR(space.GetAverageRootSpeed(0.25f, 0.75f), 2.0f, 1e-2f);
  // Both times in one row: that row's speed rather than 0/0.
  EXPECT_NEAR(space.GetAverageRootSpeed(0.5f, 0.51f), 2.0f, 1e-2f);
  // Without a model there are no rows to read.
  ZuvBlendSpace bare("bare");
  bare.m_clips.emplace_back(clip.get());
  bare.m_positions.emplace_back(0.0f, 0.0f);
  EXPECT_EQ(bare.GetRoot(0.5f).first, glm::vec3(0.0f));
  EXPECT_EQ(bare.GetAverageRootSpeed(0.0f, 1.0f), 0.0f);
}

TEST(BlendSpaces, CopiesAndMirroredCopies) {
  Space source({{-1, 0}, {1, 0}});
  source.asset.SetBlendSpaceName("source");
  source.asset.SetMagnitude({2, 3});
  source.asset.SetScatterSpace(EBlendSpaceType::ScatterX);
  source.asset.SetNormalizeTime(false);
  source.asset.GlobalTags = Zuv::ETags(4u);
  // The Space helper fills the clip and position lists directly and sets up no tracks, so this
  // runs before the foot tracks are dereferenced.
  source.asset.ValidateBaseData();
  source.asset.LeftFootStepTrack->AddTag(0.1f, 0.2f);
  source.asset.RightFootStepTrack->AddTag(0.5f, 0.6f);
  // Fills the source's grid so that the empty list in the copy shows that scatter positions are
  // left behind, not that there were none.
  source.asset.CalculateScatterPositions();

  for (bool mirrored : {false, true}) {
    ZuvBlendSpace copy("copy");
    copy.CopyData(source.asset, mirrored);
    EXPECT_EQ(copy.Clips(), source.asset.Clips());
    EXPECT_EQ(copy.Positions(), source.asset.Positions());  // positions are never mirrored
    EXPECT_EQ(copy.Magnitude(), glm::vec2(2, 3));
    EXPECT_EQ(copy.ScatterSpace(), EBlendSpaceType::ScatterX);
    EXPECT_TRUE(copy.ScatterPositions().empty());
    EXPECT_EQ(copy.GlobalTags, Zuv::ETags(4u));
    EXPECT_EQ(copy.BlendSpaceName(), "");  // not copied
    EXPECT_TRUE(copy.NormalizeTime());     // not copied
    const float leftStart = copy.LeftFootStepTrack->TagPositions().at(0).x;
    EXPECT_EQ(leftStart, mirrored ? 0.5f : 0.1f);
    // A mirrored CopyData hands over the whole opposite track, name included, so the left slot
    // holds "Footstep Right" with the range that starts at 0.5.
    EXPECT_EQ(copy.LeftFootStepTrack->Name(), mirrored ? "Footstep Right" : "Footstep Left");
  }
  ZuvBlendSpace tags("tags");
  tags.CopyTagsAndEvents(&source.asset, true);
  // Unlike CopyData, CopyTagsAndEvents swaps only the ranges when mirroring, and the track keeps
  // the name of its own side.
  EXPECT_EQ(tags.LeftFootStepTrack->Name(), "Footstep Left");
  EXPECT_EQ(tags.LeftFootStepTrack->TagPositions().at(0).x, 0.5f);
}

TEST(BlendSpaces, LoadingKeepsClipsThatAreBoundLater) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zuv_blend_space_load_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RegisterAuthoringAssetTypes();
  {
    // This store lives only inside the block, so the later loads start from the files alone and
    // cannot find clips left in memory.
    engine::AssetStore store;
    auto* a = static_cast<engine::AnimationClip*>(store.Add(MakeRootClip("a", 1.0f, 1.0f)));
    auto* b = static_cast<engine::AnimationClip*>(store.Add(MakeRootClip("b", 1.0f, 1.0f)));
    auto* space = store.Create<ZuvBlendSpace>("space");
    space->m_clips = {ClipRef(a), ClipRef(), ClipRef(b)};
    space->m_positions = {{0, 0}, {0.5f, 0}, {1, 0}};
    ASSERT_TRUE(store.Save(*a, dir / "a.clip.json"));
    ASSERT_TRUE(store.Save(*b, dir / "b.clip.json"));
    ASSERT_TRUE(store.Save(*space, dir / "space.blendspace.json"));
  }
  // The blend space first: its clips are not bound when it is enabled.
  engine::AssetStore store;
  // References that have an id but no bound clip must survive this step. Dropping them as
  // VerifyData does would empty the list before the clip files are read.
  auto* space = store.Load<ZuvBlendSpace>(dir / "space.blendspace.json");
  ASSERT_NE(space, nullptr);
  store.Load(dir / "a.clip.json");
  store.Load(dir / "b.clip.json");
  // Binds the ids held by the blend space to the clips loaded after it.
  store.ResolveAll();
  ASSERT_EQ(space->Clips().size(), 2u);  // only the entry without any clip went
  EXPECT_NE(space->Clips()[0].Get(), nullptr);
  EXPECT_NE(space->Clips()[1].Get(), nullptr);
  EXPECT_EQ(space->Positions(), (std::vector<glm::vec2>{{0, 0}, {1, 0}}));
  std::filesystem::remove_all(dir);
}

}  // namespace
