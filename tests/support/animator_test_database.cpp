/*
 * Builds the pose database clip by clip, then adds hand-made event records that start at the first
 * pose of the "vault" clip. Pose ids are indices into data.Poses, so the clip loop has to finish
 * before the events can look up their start pose. The random values come from one generator in
 * sequence, so changing the joint count, prediction times or clips also changes the values drawn
 * later.
 */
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
  for (int j = 0; j < layout.jointCount; ++j) data.MatchBones.push_back(static_cast<engine::HumanBodyBones>(j));
  std::mt19937 random(layout.seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  auto vec = [&] { return glm::vec3(value(random), value(random), value(random)); };

  const int points = static_cast<int>(layout.predictionTimes.size());
  for (size_t c = 0; c < layout.clips.size(); ++c) {
    const AnimatorTestClip& clipDesc = layout.clips[c];
    auto clip = std::make_unique<engine::AnimationClip>(clipDesc.name);
    // One frame more than the intervals, to hold both ends: 1 s at 30 frames per second gives 31.
    clip->SetFrames(static_cast<int>(std::lround(clipDesc.length * 30.0f)) + 1, 30.0f);
    clip->SetLooping(clipDesc.loop);
    // The database gets the raw pointer while out.clips takes ownership below; moving the
    // unique_ptr leaves the clip at the same address.
    data.Clips.emplace_back(clip.get());

    const int first = static_cast<int>(data.Poses.size());
    // The 1e-4 keeps a quotient just under a whole number from losing a pose. A looping clip
    // leaves out its end pose, where the loop starts again: at 0.05 s, a 1 s clip has 20 poses
    // looping and 21 otherwise.
    const int count =
        static_cast<int>(std::floor(clipDesc.length / layout.poseInterval + 1e-4f)) + (clipDesc.loop ? 0 : 1);
    for (int k = 0; k < count; ++k) {
      const int id = first + k;
      Zuv::PoseData pose(id, static_cast<int>(c), static_cast<int>(c), static_cast<float>(k) * layout.poseInterval,
                         vec(), layout.jointCount, points, 1.0f, Zuv::ETags::None, Zuv::ETags::None,
                         Zuv::EGenericTags::None, Zuv::EUserTags::None, Zuv::EZuvAnimtype::Clip);
      for (Zuv::JointData& joint : pose.JointsData) joint = Zuv::JointData(vec(), vec());
      for (int i = 0; i < points; ++i)
        pose.Trajectory[static_cast<size_t>(i)] = Zuv::TrajectoryPoint(vec() * 2.0f, value(random) * 90.0f);
      const int last = first + count - 1;
      // With the default clips, walk holds ids 40 to 59, so 59 continues at 40; vault holds 60 to
      // 80, and 80 points to itself.
      pose.NextPoseId = k + 1 < count ? id + 1 : (clipDesc.loop ? first : id);
      pose.LastPoseId = k > 0 ? id - 1 : (clipDesc.loop ? last : id);
      data.Poses.push_back(std::move(pose));
    }
    data.ClipsData.emplace_back(first, first + count - 1, static_cast<int>(c), clipDesc.loop, clipDesc.length, 1.0f);
    out.firstPose.push_back(first);
    out.clips.push_back(std::move(clip));
  }
  if (layout.events) {
    int vault = -1;
    for (size_t c = 0; c < layout.clips.size(); ++c)
      if (layout.clips[c].name == "vault") vault = out.firstPose[c];
    if (vault >= 0) {
      data.EventNames = {"Vault", "Jump", "Dance"};
      auto record = [&](int id, float windup, std::vector<float> actions, float followThrough, float recovery,
                        int windupPoses) {
        std::vector<Zuv::EventContact> windupOffsets;
        for (int i = 0; i < windupPoses; ++i)
          windupOffsets.emplace_back(glm::vec3(k_windupContactStep * static_cast<float>(i), 0.0f, 1.0f), 0.0f);
        std::vector<Zuv::EventContact> rootOffsets(actions.size(), Zuv::EventContact(glm::vec3(0, 0, -0.5f), 0.0f));
        std::vector<Zuv::EventContact> subOffsets;
        // One offset per step between contacts, so a single action gives none.
        for (size_t k = 1; k < actions.size(); ++k) subOffsets.emplace_back(glm::vec3(0, 0, 0.3f), 0.0f);
        std::vector<float> contactTimes;
        float t = windup;
        for (float a : actions) contactTimes.push_back(t += a);
        std::vector<Zuv::EventFrameData> rows;
        // The 1e-3 stops rounding from adding a row at the last contact: 1.0 s gives 60 rows, the
        // last at 59/60 s.
        const int rowCount = static_cast<int>(std::ceil(contactTimes.back() * 60.0f - 1e-3f));
        for (int r = 0; r < rowCount; ++r) {
          const float rowTime = static_cast<float>(r) / 60.0f;
          // Picks the first contact still ahead; one reached exactly at the row's time counts as
          // past. In record 0, the row at 0.5 s has 0.2 s left to the contact at 0.7, and the row
          // at 0.75 s has 0.25 s left to the one at 1.0.
          size_t k = 0;
          while (k + 1 < contactTimes.size() && contactTimes[k] <= rowTime) ++k;
          Zuv::EventFrameData row;
          row.relativeContactRoot = glm::vec3(0.0f, 0.0f, k_rowContactRoot);
          row.RemainingWarpTime = row.RemainingRotWarpTime = contactTimes[k] - rowTime;
          row.Time = rowTime;
          row.WarpPosThisFrame = row.WarpRotThisFrame = true;
          rows.push_back(row);
        }
        // actions is moved from here, so everything sized or summed from it has to be computed
        // above.
        data.Events.emplace_back(id, windup, std::move(actions), followThrough, recovery, vault, std::move(rootOffsets),
                                 std::move(windupOffsets), std::move(rows), std::move(subOffsets));
      };
      record(0, 0.5f, {0.2f, 0.3f}, 0.1f, 0.4f, 6);
      record(1, 0.3f, {0.4f}, 0.2f, 0.3f, 3);
    }
  }
  data.StartPoseId = layout.startPoseId;
  data.InitializeCalibration(nullptr);
  return out;
}

}  // namespace ZuvTest
