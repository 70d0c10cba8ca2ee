/*
 * Turns motion-capture files into a pose database and, if asked, plays the demo on it. Each take
 * is imported, relieved of an opening bind pose and moved onto the first take's rig; the takes
 * then become composites with detected footsteps, their standing parts an idle set, and the
 * pre-processor runs over the lot before everything is saved. Assets live in a store local to
 * RunRealDataChain, so the raw pointers passed around there end with the call. A failing step
 * fills in the error and returns early; ok is set at the very end.
 */
#include "samples/demo/real_data_chain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/footsteps/zuv_footstep_detector.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/modules/animation_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/humanoid_retarget.h"
#include "engine/animation/pose.h"
#include "engine/assets/asset_store.h"
#include "engine/import/clip_importer.h"

namespace ZuvSamples {

namespace {

namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60.0f;    // seconds between analysis samples
constexpr float kMinSpan = 0.1f;         // seconds
constexpr float kStandingSpeed = 0.15f;  // metres per second, root
constexpr float kMinStanding = 1.0f;     // seconds
constexpr float kCmuUnit = 0.0564f;      // metres per unit of the CMU FBX takes

using Span = std::pair<float, float>;

// Spans of the samples that pass `test` (one sample every kStep), gaps under kMinSpan closed and
// spans shorter than `minLength` dropped.
std::vector<Span> Spans(const std::vector<bool>& a_pass, float a_minLength) {
  // Walks the samples run by run. If samples 0 to 30 and 35 to 90 pass, the runs are 0 to 0.5 s
  // and 0.583 to 1.5 s; the gap of 0.083 s is under kMinSpan, so they become one span of 1.5 s.
  std::vector<Span> spans;
  for (size_t i = 0; i < a_pass.size();) {
    if (!a_pass[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end + 1 < a_pass.size() && a_pass[end + 1]) ++end;
    const Span span(static_cast<float>(i) * kStep, static_cast<float>(end) * kStep);
    if (!spans.empty() && span.first - spans.back().second < kMinSpan)
      spans.back().second = span.second;
    else
      spans.push_back(span);
    i = end + 1;
  }
  // Dropping comes after joining, so that short runs parted by tiny gaps can still add up to a
  // span that is long enough.
  std::erase_if(spans, [&](const Span& s) { return s.second - s.first < a_minLength; });
  return spans;
}

// Judges each moment by the root's average speed over up to half a second around it, which evens
// out jitter. At the limit of 0.15 m/s that is 7.5 cm of travel in a full window.
std::vector<Span> StandingStretches(const engine::AnimationClip& a_clip) {
  std::vector<bool> standing;
  const float window = 0.25f;  // seconds either side
  for (float t = 0.0f; t <= a_clip.GetLength() + 1e-5f; t += kStep) {
    // The window is cut at the clip's ends, so the division below uses its real length b - a and
    // not a fixed 0.5 s.
    const float a = std::max(0.0f, t - window);
    const float b = std::min(a_clip.GetLength(), t + window);
    const glm::vec3 d = a_clip.GetRootMotion(b).position - a_clip.GetRootMotion(a).position;
    // Height is ignored: a root bobbing on the spot still counts as standing. The test b > a comes
    // first to keep a clip of no length from dividing by zero.
    standing.push_back(b > a && glm::length(glm::vec2(d.x, d.z)) / (b - a) < kStandingSpeed);
  }
  return Spans(standing, kMinStanding);
}

// The frames of [a_span] as a looping clip of its own, its root motion re-based to its first frame.
std::unique_ptr<engine::AnimationClip> CutClip(const engine::AnimationClip& a_clip, const Span& a_span,
                                               const std::string& a_name) {
  const float rate = a_clip.GetFrameRate();
  // Rounding inwards keeps frames outside the span out of the cut, and the clamps keep at least
  // one frame. A span of 1.0 to 2.5 s at 120 frames per second gives frames 120 to 300, 181 in
  // all.
  const int first = std::clamp(static_cast<int>(std::ceil(a_span.first * rate)), 0, a_clip.FrameCount() - 1);
  const int last = std::clamp(static_cast<int>(std::floor(a_span.second * rate)), first, a_clip.FrameCount() - 1);
  const int frames = last - first + 1;
  auto clip = std::make_unique<engine::AnimationClip>(a_name);
  clip->SetFrames(frames, rate);
  clip->SetHumanoid(a_clip.IsHumanoid());
  // Looping is switched on whatever the source had; a caller that wants the source's setting has
  // to restore it.
  clip->SetLooping(true);
  auto cut = [&](const auto& keys) {
    using Keys = std::decay_t<decltype(keys)>;
    // A list without one key per frame cannot be cut by frame index, so it is copied whole.
    if (static_cast<int>(keys.size()) != a_clip.FrameCount()) return keys;  // empty or constant
    return Keys(keys.begin() + first, keys.begin() + last + 1);
  };
  for (const engine::BoneTrack& track : a_clip.Tracks()) {
    engine::BoneTrack copy;
    copy.bone = track.bone;
    copy.positions = cut(track.positions);
    copy.rotations = cut(track.rotations);
    copy.scales = cut(track.scales);
    clip->SetTrack(std::move(copy));
  }
  if (a_clip.HasRootMotion()) {
    // Root samples are expressed relative to the first kept frame, so the cut starts at the origin
    // with no rotation, wherever the take had wandered by then.
    const engine::RootSample origin = a_clip.GetRootMotion(static_cast<float>(first) / rate);
    const glm::quat back = glm::inverse(origin.rotation);
    std::vector<engine::RootSample> root(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
      const engine::RootSample s = a_clip.GetRootMotion(static_cast<float>(first + f) / rate);
      root[static_cast<size_t>(f)].position = back * (s.position - origin.position);
      // Normalised because the product of two rotations can drift slightly from unit length.
      root[static_cast<size_t>(f)].rotation = glm::normalize(back * s.rotation);
    }
    clip->SetRootMotion(a_clip.GetRootMotionBone(), std::move(root));
  }
  return clip;
}

// True when clips made for `a` play on `b` as they stand: the same bones (names, parents) in the same
// bind pose, so that tracks bound by name mean the same thing on both.
bool SameRig(const engine::Skeleton& a_a, const engine::Skeleton& a_b) {
  // Bones are compared index by index, so the same bones in another order count as a different rig
  // and lead to retargeting.
  if (a_a.BoneCount() != a_b.BoneCount()) return false;
  for (int i = 0; i < a_a.BoneCount(); ++i) {
    const engine::Bone& x = a_a.GetBone(i);
    const engine::Bone& y = a_b.GetBone(i);
    // The absolute value is needed because q and -q are the same rotation. The rotation tolerance
    // comes to about 0.16 degrees, the position tolerance to 0.1 mm.
    if (x.name != y.name || x.parent != y.parent || glm::length(x.localPosition - y.localPosition) > 1e-4f ||
        std::abs(glm::dot(x.localRotation, y.localRotation)) < 1.0f - 1e-6f)
      return false;
  }
  return true;
}

// True when the clip's first frame is its rig's bind pose (every bone's local rotation within a
// tenth of a degree of the bind's) and the second is not: motion-capture exports often open with
// that reference pose (the CMU FBX takes stand in a T-pose for their first 1/120 s, arms out and
// hands at 1.1 to 1.25 m), which is no part of the motion and would jump into the walk.
bool OpensWithBindPose(const engine::AnimationClip& a_clip, const engine::Skeleton& a_skeleton) {
  // With three frames or more, at least two remain once the first is cut away.
  if (a_clip.FrameCount() < 3) return false;
  engine::Pose first, second;
  a_clip.SampleLocal(a_skeleton, 0.0f, first);
  a_clip.SampleLocal(a_skeleton, 1.0f / a_clip.GetFrameRate(), second);
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the division by 2.
  const float close = std::cos(glm::radians(0.1f) / 2.0f);
  bool secondDiffers = false;
  for (int i = 0; i < a_skeleton.BoneCount(); ++i) {
    const glm::quat bind = a_skeleton.GetBone(i).localRotation;
    // One bone away from the bind pose in the first frame settles the answer, while one bone away
    // in the second is enough to show that motion has begun. A clip that holds the bind pose in
    // both is left alone.
    if (std::abs(glm::dot(first.local[static_cast<size_t>(i)].rotation, bind)) < close) return false;
    if (std::abs(glm::dot(second.local[static_cast<size_t>(i)].rotation, bind)) < close) secondDiffers = true;
  }
  return secondDiffers;
}

// Makes a name fit for a file: "take 1.b" becomes "take_1_b". The cast matters because isalnum is
// undefined for negative char values.
std::string Stem(const std::string& a_name) {
  std::string out;
  for (char c : a_name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
  return out;
}

}  // namespace

RealDataChainResult RunRealDataChain(const fs::path& dataDir, const fs::path& outDir, long demoFrames) {
  RealDataChainResult result;
  ZuvEditor::RegisterAuthoringAssetTypes();
  Zuv::RegisterDatabaseAssetTypes();

  // 1. Import.
  std::vector<std::pair<fs::path, float>> files;
  // Order matters: the first file imported supplies the rig that later takes are moved onto. Its
  // scale is 1, while the FBX takes are converted to metres by kCmuUnit.
  for (const char* name : {"cmu_bvh11/scaled_131_01.bvh", "cmu_bvh11/scaled_131_02.bvh"})
    files.emplace_back(dataDir / name, 1.0f);
  for (const char* name : {"cmu_fbx/07_01_cmu.fbx", "cmu_fbx/08_02_cmu.fbx", "cmu_fbx/09_11_cmu.fbx"})
    files.emplace_back(dataDir / name, kCmuUnit);
  engine::AssetStore store;
  engine::AvatarAsset* model = nullptr;
  engine::Avatar avatar;
  std::vector<engine::AnimationClip*> takes;
  for (const auto& [file, scale] : files) {
    if (!fs::exists(file)) {
      result.error = "missing " + file.string();
      return result;
    }
    engine::ImportOptions options;
    options.unitScale = scale;
    engine::ImportResult imported;
    if (!engine::ImportAnimationFile(file, options, imported)) {
      result.error = "cannot import " + file.string();
      return result;
    }
    // The first take sets the shared avatar. It is then compared with itself below and so is not
    // retargeted.
    if (!model) {
      avatar = imported.avatar;
      model = store.Create<engine::AvatarAsset>("cmu");
      model->SetAvatar(avatar);
    }
    // Clips bind to bones by name: a take on another rig (the FBX takes name their bones LeftUpLeg,
    // LeftLeg, ... where the BVH rig has LeftHip, LeftKnee, ..., and their bind poses and bone axes
    // differ too) is retargeted onto the first take's rig through the two humanoid maps.
    const bool retarget = !SameRig(imported.avatar.GetSkeleton(), avatar.GetSkeleton());
    for (std::unique_ptr<engine::AnimationClip>& clip : imported.clips) {
      // Checked against the take's own skeleton and before retargeting, since the pose in question
      // is the bind pose of the rig it was recorded on.
      const bool bindFrame = OpensWithBindPose(*clip, imported.avatar.GetSkeleton());
      if (bindFrame) {
        // CutClip forces looping on, so the take's own setting is saved and put back. The span
        // starts one frame in, which leaves out the opening pose.
        const bool loop = clip->IsLooping();
        clip = CutClip(*clip, Span(1.0f / clip->GetFrameRate(), clip->GetLength()), clip->GetName());
        clip->SetLooping(loop);
      }
      if (retarget) {
        std::string why;
        std::unique_ptr<engine::AnimationClip> moved =
            engine::RetargetHumanoidClip(*clip, imported.avatar, avatar, &why);
        if (!moved) {
          result.error = "cannot retarget " + file.string() + " onto the first take's rig: " + why;
          return result;
        }
        clip = std::move(moved);
      }
      // The name comes from the file and not from the take inside it; it is reused for the
      // composite, the standing cuts and the saved files.
      clip->SetName(Stem(file.stem().string()));
      takes.push_back(static_cast<engine::AnimationClip*>(store.Add(std::move(clip))));
      // Entries are pushed in step with takes, so index k means the same take in both. The two
      // zeros are step counts filled in after detection.
      result.perTake.push_back(RealDataTake{takes.back()->GetName(), retarget, bindFrame, 0, 0});
    }
  }
  result.takes = static_cast<int>(takes.size());

  // 2. Author.
  auto* setup = store.Create<ZuvEditor::ZuvPreProcessData>("cmu");
  setup->OnEnable();
  setup->SetPrefab(model);
  setup->m_trajectoryTimes = ZuvEditor::DefaultTrajectoryTimes();
  setup->m_poseJoints = ZuvEditor::DefaultHumanoidPoseJoints(avatar);
  auto* module = store.Create<ZuvEditor::AnimationModule>("cmu_takes");
  module->OnEnable();
  // The loop below puts composites into the front category, so there must be one.
  if (module->CompositeCategories().empty()) module->CompositeCategories().emplace_back("Composite Category");
  std::vector<std::pair<float, engine::AnimationClip*>> standing;  // (length, clip)
  for (size_t k = 0; k < takes.size(); ++k) {
    engine::AnimationClip* take = takes[k];
    auto* composite = store.Create<ZuvEditor::ZuvAnimationClipComposite>(take->GetName());
    composite->PrimaryClip = take;
    composite->SetTargetAnimModule(module);
    composite->ValidateBaseData();
    // The footstep detector fills the left and right footstep tracks (generic tracks 0 and 1).
    ZuvEditor::ZuvFootstepDetector::DetectFootsteps(composite, model, setup, module, ZuvEditor::FootstepThresholds{});
    result.perTake[k].leftSteps = composite->GenericTrack(0)->TagCount();
    result.perTake[k].rightSteps = composite->GenericTrack(1)->TagCount();
    result.footsteps += result.perTake[k].leftSteps + result.perTake[k].rightSteps;
    module->CompositeCategories().front().Composites.emplace_back(composite);
    int n = 0;
    // Standing parts are copied out as clips of their own; the take keeps them too, and its
    // composite still covers its full length. The counter n restarts for each take, giving names
    // ending in _stand1, _stand2 and so on.
    for (const Span& span : StandingStretches(*take)) {
      std::unique_ptr<engine::AnimationClip> cut =
          CutClip(*take, span, take->GetName() + "_stand" + std::to_string(++n));
      // Read before the clip is moved into the store, after which cut is empty.
      const float length = cut->GetLength();
      standing.emplace_back(length, static_cast<engine::AnimationClip*>(store.Add(std::move(cut))));
      ++result.standingStretches;
    }
  }
  // Longest first, with ties left in take order so that the choice repeats from run to run.
  // Lengths of 2, 5, 3 and 1.5 s make the 5 s clip the primary and the 3 and 2 s clips the
  // variations; the 1.5 s clip stays out of the set.
  std::stable_sort(standing.begin(), standing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Takes without a long enough standing part simply give a database without this idle set; that
  // is not an error.
  if (!standing.empty()) {
    auto* set = store.Create<ZuvEditor::ZuvAnimationIdleSet>("cmu_stand");
    set->PrimaryClip = standing[0].second;
    for (size_t i = 1; i < standing.size() && i < 3; ++i) set->SecondaryClips.emplace_back(standing[i].second);
    set->SetTargetAnimModule(module);
    module->AnimationIdleSets().emplace_back(set);
  }
  // The set-up reaches the composites and the idle set through this module, so it must be attached
  // before pre-processing.
  setup->m_animModules.emplace_back(module);

  // 3. Pre-process.
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> problems;
  std::unique_ptr<Zuv::ZuvAnimData> owned = setup->PreProcessAnimationDataRuntime(&problems);
  result.preprocessSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!owned) {
    result.error = "the pre-processor refused the set-up: " + (problems.empty() ? std::string() : problems.front());
    return result;
  }
  owned->SetName("cmu");
  auto* data = static_cast<Zuv::ZuvAnimData*>(store.Add(std::move(owned)));
  result.poses = data->Poses.size();
  result.idleSets = data->IdleSets.size();
  result.events = data->Events.size();

  // 4. Save.
  std::error_code code;
  // This overload reports through code instead of throwing. A directory that cannot be made shows
  // up as failed saves below.
  fs::create_directories(outDir, code);
  bool saved = true;
  for (engine::Asset* asset : store.Assets()) {
    // The avatar, the set-up and the database are all named "cmu"; the suffix chosen by type is
    // what keeps their files apart.
    std::string file = Stem(asset->GetName());
    if (dynamic_cast<engine::AnimationClip*>(asset))
      file += ".clip.cbor";
    else if (dynamic_cast<engine::AvatarAsset*>(asset))
      file += ".avatar.json";
    else if (dynamic_cast<ZuvEditor::ZuvAnimationClipComposite*>(asset))
      file += ".composite.json";
    else if (dynamic_cast<ZuvEditor::ZuvAnimationIdleSet*>(asset))
      file += ".idleset.json";
    else if (dynamic_cast<ZuvEditor::AnimationModule*>(asset))
      file += ".module.json";
    else if (dynamic_cast<ZuvEditor::ZuvPreProcessData*>(asset))
      file += ".preprocess.json";
    else if (dynamic_cast<Zuv::ZuvAnimData*>(asset))
      file += ".animdata.cbor";
    else
      continue;
    // Save stands on the left of && so that it still runs for the remaining assets after one has
    // failed.
    saved = store.Save(*asset, outDir / file) && saved;
  }
  // These paths repeat the name and suffix rules of the loop above, so a change to either has to
  // be made in both places.
  result.preProcessFile = outDir / "cmu.preprocess.json";
  result.dataFile = outDir / "cmu.animdata.cbor";
  result.avatarFile = outDir / "cmu.avatar.json";
  if (!saved) {
    result.error = "cannot write the assets to " + outDir.string();
    return result;
  }

  // 5. Animate.
  if (demoFrames != 0) {
    DemoOptions options;
    if (demoFrames > 0) options.frames = demoFrames;
    // The demo borrows the database and the avatar, both of which live until this function
    // returns.
    options.data = data;
    options.avatar = &avatar;
    result.demo = RunDemoScene(options);
  }
  result.ok = true;
  return result;
}

}  // namespace ZuvSamples
