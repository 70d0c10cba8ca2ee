#pragma once
// Pose databases for the search benchmarks that look like motion, not noise:
//  - SampledClipData: poses sampled from clips (joints of the match bones in model space, their
//    velocity relative to the body, body velocity, the root trajectory at the prediction times), the
//    way the synthetic clip database samples the synthetic clips;
//  - TiledData: a base database repeated up to a pose count, each copy with its own yaw of the
//    trajectory and its own speed scale, so that a large database holds many similar but not equal
//    takes (copies of a clip at another speed or turning angle), as real databases do;
//  - RealTakes: the CMU takes in ../shared/data (BVH, scale 0.0564 m per unit), empty when absent.
// M = 3 (left foot, right foot, hips), N = 4 (-0.2, 0.2, 0.4, 0.6 s), 60 poses a second.

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/pose.h"
#include "engine/import/clip_importer.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace bench {

inline constexpr float kBenchPoseInterval = 1.0f / 60.0f;

inline std::vector<glm::vec3> BonePositionsAt(const engine::AnimationClip& clip, const engine::Skeleton& skeleton,
                                              const std::vector<int>& bones, float t) {
  engine::Pose pose;
  clip.SampleLocal(skeleton, clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(skeleton, pose, model);
  std::vector<glm::vec3> out;
  for (int bone : bones)
    out.push_back(bone >= 0 && bone < static_cast<int>(model.size()) ? model[static_cast<size_t>(bone)].position
                                                                     : glm::vec3(0.0f));
  return out;
}

inline engine::RootSample RootDeltaOf(const engine::AnimationClip& clip, float from, float to) {
  return clip.IsLooping() ? clip.GetRootDeltaLooped(from, to) : clip.GetRootDelta(from, to);
}

// Poses of every clip, in clip order; clips are recorded in data.ClipsData but not in data.Clips.
inline std::unique_ptr<Zuv::ZuvAnimData> SampledClipData(const engine::Avatar& avatar,
                                                         const std::vector<const engine::AnimationClip*>& clips) {
  const std::vector<engine::HumanBodyBones> matchBones = {
      engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot, engine::HumanBodyBones::Hips};
  const std::vector<float> times = {-0.2f, 0.2f, 0.4f, 0.6f};
  auto data = std::make_unique<Zuv::ZuvAnimData>();
  data->PoseInterval = kBenchPoseInterval;
  data->PosePredictionTimes = times;
  data->MatchBones = matchBones;
  std::vector<int> bones;
  for (engine::HumanBodyBones bone : matchBones) bones.push_back(avatar.GetBoneIndex(bone));
  const engine::Skeleton& skeleton = avatar.GetSkeleton();
  const float P = kBenchPoseInterval;
  const float step = 1.0f / 60.0f;
  for (size_t c = 0; c < clips.size(); ++c) {
    const engine::AnimationClip& clip = *clips[c];
    const float length = clip.GetLength();
    const bool loop = clip.IsLooping();
    const int first = static_cast<int>(data->Poses.size());
    const int count = static_cast<int>(std::floor(length / P + 1e-4f)) + 1;
    for (int k = 0; k < count; ++k) {
      const int id = first + k;
      const float t = static_cast<float>(k) * P;
      const float t0 = loop || t + step <= length ? t : t - step;
      const engine::RootSample d = RootDeltaOf(clip, t0, t0 + step);
      Zuv::PoseData pose(id, static_cast<int>(c), static_cast<int>(c), t, d.position / step, 3, 4, 1.0f,
                         Zuv::ETags::None, Zuv::ETags::None, Zuv::EGenericTags::None, Zuv::EUserTags::None,
                         Zuv::EZuvAnimtype::Clip);
      const auto now = BonePositionsAt(clip, skeleton, bones, t);
      const auto before = BonePositionsAt(clip, skeleton, bones, t0);
      const auto after = BonePositionsAt(clip, skeleton, bones, t0 + step);
      for (size_t j = 0; j < 3; ++j)
        pose.JointsData[j] =
            Zuv::JointData(now[j], (d.position + d.rotation * after[j] - before[j]) / step - pose.LocalVelocity);
      for (size_t i = 0; i < times.size(); ++i) {
        const engine::RootSample root = RootDeltaOf(clip, t, t + times[i]);
        pose.Trajectory[i] =
            Zuv::TrajectoryPoint(root.position, engine::math::DeltaAngle(0.0f, engine::math::Yaw(root.rotation)));
      }
      pose.LastPoseId = k > 0 ? id - 1 : id;
      pose.NextPoseId = k + 1 < count ? id + 1 : id;
      data->Poses.push_back(std::move(pose));
    }
    data->ClipsData.emplace_back(first, first + count - 1, static_cast<int>(c), loop, length, 1.0f);
  }
  data->InitializeCalibration(nullptr);
  return data;
}

// `base` repeated to `poses` poses; copy r turns its trajectory by its own yaw and scales every
// velocity and trajectory distance by its own speed (ids, links and clip ids shifted per copy).
inline std::unique_ptr<Zuv::ZuvAnimData> TiledData(const Zuv::ZuvAnimData& base, int poses, std::uint32_t seed) {
  auto data = std::make_unique<Zuv::ZuvAnimData>();
  data->PoseInterval = base.PoseInterval;
  data->PosePredictionTimes = base.PosePredictionTimes;
  data->MatchBones = base.MatchBones;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> yaw(-60.0f, 60.0f), speed(0.7f, 1.3f);
  const int n = static_cast<int>(base.Poses.size());
  int clipOffset = 0;
  for (int copy = 0; static_cast<int>(data->Poses.size()) < poses; ++copy) {
    const float angle = copy == 0 ? 0.0f : yaw(rng);
    const float scale = copy == 0 ? 1.0f : speed(rng);
    const glm::quat turn = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 1.0f, 0.0f));
    const int offset = copy * n;
    for (int p = 0; p < n && static_cast<int>(data->Poses.size()) < poses; ++p) {
      Zuv::PoseData pose = base.Poses[static_cast<size_t>(p)];
      pose.PoseId += offset;
      pose.NextPoseId = std::min(pose.NextPoseId + offset, poses - 1);
      pose.LastPoseId += offset;
      pose.PrimaryClipId += clipOffset;
      pose.AnimId += clipOffset;
      pose.LocalVelocity *= scale;
      for (auto& j : pose.JointsData) j.Velocity *= scale;
      for (auto& t : pose.Trajectory) {
        t.Position = turn * (t.Position * scale);
        t.FacingAngle += angle;
      }
      data->Poses.push_back(std::move(pose));
    }
    for (const auto& clip : base.ClipsData) {
      auto c = clip;
      data->ClipsData.push_back(c);
    }
    clipOffset += static_cast<int>(base.ClipsData.size());
  }
  data->InitializeCalibration(nullptr);
  return data;
}

struct ImportedTakes {
  engine::Avatar avatar;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
};

// The CMU BVH takes of ../shared/data (not the pre-scaled copies); empty when the folder is absent.
inline ImportedTakes RealTakes() {
  ImportedTakes out;
#ifdef ZUV_SHARED_DATA_DIR
  const std::filesystem::path dir = std::filesystem::path(ZUV_SHARED_DATA_DIR) / "cmu_bvh11";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  for (const char* name : {"131_01.bvh", "131_02.bvh"}) {
    engine::ImportOptions options;
    options.unitScale = 0.0564f;
    engine::ImportResult result;
    if (!engine::ImportAnimationFile(dir / name, options, result)) continue;
    if (out.clips.empty()) out.avatar = std::move(result.avatar);
    for (auto& clip : result.clips) out.clips.push_back(std::move(clip));
  }
#endif
  return out;
}

}  // namespace bench
