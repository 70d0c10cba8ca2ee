#include "tests/support/animator_test_database.h"

#include <cmath>
#include <random>

namespace ZuvTest {

AnimatorTestDatabase MakeAnimatorTestDatabase(const AnimatorTestDatabaseDesc& layout) {
  AnimatorTestDatabase out;
  out.data = std::make_unique<Zuv::ZuvAnimData>();
  Zuv::ZuvAnimData& data = *out.data;
  data.SetName("AnimatorTestDatabase");
  data.PoseInterval = layout.poseInterval;
  data.PosePredictionTimes = layout.predictionTimes;
  for (int j = 0; j < layout.jointCount; ++j)
    data.MatchBones.push_back(static_cast<engine::HumanBodyBones>(j));
  std::mt19937 random(layout.seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  auto vec = [&] { return glm::vec3(value(random), value(random), value(random)); };

  const int points = static_cast<int>(layout.predictionTimes.size());
  for (size_t c = 0; c < layout.clips.size(); ++c) {
    const AnimatorTestClip& clipDesc = layout.clips[c];
    auto clip = std::make_unique<engine::AnimationClip>(clipDesc.name);
    clip->SetFrames(static_cast<int>(std::lround(clipDesc.length * 30.0f)) + 1, 30.0f);
    clip->SetLooping(clipDesc.loop);
    data.Clips.emplace_back(clip.get());

    const int first = static_cast<int>(data.Poses.size());
    const int count = static_cast<int>(std::floor(clipDesc.length / layout.poseInterval + 1e-4f)) + (clipDesc.loop ? 0 : 1);
    for (int k = 0; k < count; ++k) {
      const int id = first + k;
      Zuv::PoseData pose(id, static_cast<int>(c), static_cast<int>(c), static_cast<float>(k) * layout.poseInterval, vec(),
                         layout.jointCount, points, 1.0f, Zuv::ETags::None, Zuv::ETags::None, Zuv::EGenericTags::None,
                         Zuv::EUserTags::None, Zuv::EZuvAnimtype::Clip);
      for (Zuv::JointData& joint : pose.JointsData) joint = Zuv::JointData(vec(), vec());
      for (int i = 0; i < points; ++i)
        pose.Trajectory[static_cast<size_t>(i)] = Zuv::TrajectoryPoint(vec() * 2.0f, value(random) * 90.0f);
      const int last = first + count - 1;
      pose.NextPoseId = k + 1 < count ? id + 1 : (clipDesc.loop ? first : id);
      pose.LastPoseId = k > 0 ? id - 1 : (clipDesc.loop ? last : id);
      data.Poses.push_back(std::move(pose));
    }
    data.ClipsData.emplace_back(first, first + count - 1, static_cast<int>(c), clipDesc.loop, clipDesc.length, 1.0f);
    out.firstPose.push_back(first);
    out.clips.push_back(std::move(clip));
  }
  data.StartPoseId = layout.startPoseId;
  data.InitializeCalibration(nullptr);
  return out;
}

}  // namespace ZuvTest
