#pragma once
// One row of an event's warping table (60 rows a second).

#include <algorithm>

#include <glm/vec3.hpp>

#include "database/records/trajectory_point.h"

namespace Zuv {

struct EventFrameData {
  glm::vec3 relativeContactRoot{0.0f};   // where the root must stand at the current contact, root space
  float relativeContactRootRotY = 0.0f;  // that root's yaw relative to this row's yaw, degrees
  float RemainingWarpTime = 0.0f;        // seconds of position warping left until the contact
  float RemainingRotWarpTime = 0.0f;     // seconds of rotation warping left until the contact
  float Time = 0.0f;                     // animation time of the row, seconds
  bool WarpPosThisFrame = false;
  bool WarpRotThisFrame = false;

  EventFrameData() = default;

  // The row between two rows: t = a_lerp clamped to [0, 1]; the flags come from a_start below 0.5
  // and from a_end otherwise.
  EventFrameData(const EventFrameData& a_start, const EventFrameData& a_end, float a_lerp) {
    const float t = std::clamp(a_lerp, 0.0f, 1.0f);
    relativeContactRoot = a_start.relativeContactRoot + (a_end.relativeContactRoot - a_start.relativeContactRoot) * t;
    relativeContactRootRotY = LerpAngleShortest(a_start.relativeContactRootRotY, a_end.relativeContactRootRotY, t);
    Time = a_start.Time + (a_end.Time - a_start.Time) * t;
    RemainingWarpTime = a_start.RemainingWarpTime + (a_end.RemainingWarpTime - a_start.RemainingWarpTime) * t;
    RemainingRotWarpTime =
        a_start.RemainingRotWarpTime + (a_end.RemainingRotWarpTime - a_start.RemainingRotWarpTime) * t;
    const EventFrameData& flags = a_lerp < 0.5f ? a_start : a_end;
    WarpPosThisFrame = flags.WarpPosThisFrame;
    WarpRotThisFrame = flags.WarpRotThisFrame;
  }

  template <class V> void Fields(V& v) {
    v("relativeContactRoot", relativeContactRoot);
    v("relativeContactRootRotY", relativeContactRootRotY);
    v("RemainingWarpTime", RemainingWarpTime);
    v("RemainingRotWarpTime", RemainingRotWarpTime);
    v("Time", Time);
    v("WarpPosThisFrame", WarpPosThisFrame);
    v("WarpRotThisFrame", WarpRotThisFrame);
  }
};

}  // namespace Zuv
