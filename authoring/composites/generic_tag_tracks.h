#pragma once
// The eight generic tag tracks every composite and blend space carries, in their fixed order: the
// track at index n stands for the EGenericTags flag of bit n, and index n is also its track id.

#include <array>

namespace ZuvEditor {

inline constexpr int kGenericTrackCount = 8;
inline constexpr int kLeftFootStepTrack = 0;
inline constexpr int kRightFootStepTrack = 1;
inline constexpr int kWarpPositionTrack = 2;
inline constexpr int kWarpRotationTrack = 3;
inline constexpr int kEnableRootMotionTrack = 4;
inline constexpr int kPoseFavourTrack = 5;
inline constexpr int kWarpTrajLatTrack = 6;
inline constexpr int kWarpTrajLongTrack = 7;

// Names given when a composite creates them (blend spaces call track 4 "Enable Root Motion").
inline constexpr std::array<const char*, kGenericTrackCount> kCompositeGenericTrackNames = {
    "Footstep Left",    "Footstep Right", "Disable Warp (Position)",           "Disable Warp (Rotation)",
    "Disable Matching", "Pose Favour",    "Disable Trajectory Warp (Angular)", "Disable Trajectory Warp (Long)",
};

// Default value of the pose-favour track (a favour of 1 leaves a pose's cost unchanged).
inline constexpr float kPoseFavourDefault = 1.0f;

}  // namespace ZuvEditor
