#pragma once
// Animation clips: per-bone position/rotation/scale tracks sampled at a fixed frame rate, float
// curves by name, and a root-motion track.
//
// Time: seconds in [0, GetLength()]; frame f sits at f / frameRate and the last frame at the length.
// Sampling outside the range clamps (looping callers wrap the time themselves, see WrapTime).
//
// Root motion: at import (or generation) the ground-plane translation and the yaw of the root-motion
// bone (the hips, or a named root bone) are taken out of its track and stored per frame as the root
// track, relative to the first frame (frame 0 is the origin, identity rotation; the character's
// reference frame at frame 0 is the hips' ground projection facing +z). The bone's track keeps the
// rest (height, tilt, sway). Root positions are in metres in the clip's frame at time 0.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animation_curve.h"
#include "engine/animation/pose.h"
#include "engine/animation/skeleton.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/fields.h"

namespace engine {

// One bone's keys. Each channel is empty (the bone keeps its bind value for it), holds one key
// (constant over the clip) or holds exactly FrameCount() keys.
struct BoneTrack {
  std::string bone;                  // bone name or "/"-path ("Hips/Spine"); paths win over names
  std::vector<glm::vec3> positions;  // local, metres
  std::vector<glm::quat> rotations;  // local, unit
  std::vector<glm::vec3> scales;     // local

  template <class V> void Fields(V& v) {
    v("m_bone", bone);
    v("m_positions", positions);
    v("m_rotations", rotations);
    v("m_scales", scales);
  }
};

// A named float curve; reads like a std::pair (first: name, second: curve).
struct ClipCurve {
  std::string first;
  AnimationCurve second;

  template <class V> void Fields(V& v) {
    v("m_name", first);
    v("m_curve", second);
  }
};

struct RootSample {
  glm::vec3 position{0.0f};                         // metres, clip frame at time 0 (y stays 0)
  glm::quat rotation = glm::identity<glm::quat>();  // yaw about +y

  template <class V> void Fields(V& v) {
    v("m_position", position);
    v("m_rotation", rotation);
  }
};

class AnimationClip;

// Which skeleton bone each track of a clip drives (-1: no such bone). Build once per skeleton/clip
// pair; it stays valid while neither changes its tracks or bones.
class ClipBinding {
 public:
  ClipBinding() = default;
  ClipBinding(const AnimationClip& clip, const Skeleton& skeleton);

  const std::vector<int>& TrackBones() const { return m_trackBones; }
  int BoundTrackCount() const;
  int BoneCount() const { return m_boneCount; }

 private:
  std::vector<int> m_trackBones;  // per track
  int m_boneCount = 0;
};

class AnimationClip : public Asset {
  ENGINE_ASSET_TYPE(AnimationClip, "AnimationClip")

  explicit AnimationClip(std::string name = {});
  ~AnimationClip() override;

  // --- description -------------------------------------------------------------------------
  // Seconds; (FrameCount() - 1) / frameRate, 0 for a single-frame or empty clip.
  float GetLength() const;
  float GetFrameRate() const { return m_frameRate; }
  int FrameCount() const { return m_frameCount; }
  bool IsLooping() const { return m_loop; }
  bool IsHumanoid() const { return m_humanoid; }
  void SetLooping(bool loop) { m_loop = loop; }
  void SetHumanoid(bool humanoid) { m_humanoid = humanoid; }
  // Frames per second (> 0, finite) and frame count (>= 1). Returns false (nothing changed) for
  // invalid values. Existing tracks must be resized by the caller to match.
  bool SetFrames(int frameCount, float frameRate);

  // Wraps t into [0, length) for looping use; non-looping clips clamp to [0, length].
  float WrapTime(float t) const;

  // --- tracks ------------------------------------------------------------------------------
  const std::vector<BoneTrack>& Tracks() const { return m_tracks; }
  std::vector<BoneTrack>& Tracks() { return m_tracks; }
  // Replaces the track with the same bone key, or appends. Returns its index.
  int SetTrack(BoneTrack track);
  const BoneTrack* FindTrack(std::string_view bone) const;
  // Checks channel sizes against FrameCount(), finiteness of all keys and root samples, and unique
  // track keys. False with the first fault in *error.
  bool Validate(std::string* error = nullptr) const;

  // Samples every bone at time t (seconds, clamped). Bones without a track keep the bind pose;
  // out.local is resized to the skeleton's bone count.
  void SampleLocal(const Skeleton& skeleton, float time, Pose& out) const;
  void SampleLocal(const ClipBinding& binding, const Skeleton& skeleton, float time, Pose& out) const;

  // --- float curves ------------------------------------------------------------------------
  const std::vector<ClipCurve>& Curves() const { return m_curves; }
  void SetCurve(std::string name, AnimationCurve curve);
  const AnimationCurve* FindCurve(std::string_view name) const;
  // The curve's value at t, or fallback when the clip has no such curve.
  float EvaluateCurve(std::string_view name, float t, float fallback = 0.0f) const;

  // --- root motion -------------------------------------------------------------------------
  bool HasRootMotion() const { return !m_rootMotion.empty(); }
  // Bone the root motion was taken from (name or path); empty when the clip has none.
  const std::string& GetRootMotionBone() const { return m_rootMotionBone; }
  // Per frame; empty or FrameCount() samples.
  const std::vector<RootSample>& RootMotionTrack() const { return m_rootMotion; }
  // Takes the root track as it stands (samples relative to frame 0); returns false when the size
  // does not match FrameCount().
  bool SetRootMotion(std::string boneName, std::vector<RootSample> samples);

  // Root at time t (clamped), interpolated between frames; identity without root motion.
  RootSample GetRootMotion(float time) const;
  // The root at the clip's end: where a loop restarts from (continuity across the wrap).
  RootSample GetRootAtEnd() const;
  // Motion from t0 to t1 (both clamped to the clip) expressed in the root frame at t0: position is
  // the displacement rotated into that frame, rotation is inverse(root(t0)) * root(t1).
  RootSample GetRootDelta(float t0, float t1) const;
  // As GetRootDelta for a looping play head: t0 and t1 are unwrapped times (t1 may exceed the length
  // by several loops, or be less than t0 when playing backwards); each pass through the end
  // continues from GetRootAtEnd().
  RootSample GetRootDeltaLooped(float t0, float t1) const;
  // The root motion a play head sweeps moving from `from` to `to` (seconds, unbounded, either
  // direction), in the root frame at `from`. A looping clip wraps with continuous motion as in
  // GetRootDeltaLooped, in double precision and with at most a million whole loops (a hostile speed
  // must not stall the caller); any other clip clamps both times to the clip, so it stops moving at
  // its ends. Identity without root motion, for a zero-length clip or for non-finite times.
  RootSample SweepRootMotion(double from, double to) const;
  // Total ground displacement from frame 0 to the last frame (metres).
  glm::vec3 GetRootDisplacement() const { return GetRootAtEnd().position; }

  // Takes root motion out of the named bone's track (see the top of this file). The bone's model
  // space comes from the skeleton's bind pose and the clip's own tracks of its ancestors. Returns
  // false, with the reason in *error, when the bone is missing or the clip has no frames.
  bool ExtractRootMotion(const Skeleton& skeleton, std::string_view bonePathOrName, std::string* error = nullptr);

  template <class V> void Fields(V& v) {
    v("m_frameCount", m_frameCount);
    v("m_frameRate", m_frameRate);
    v("m_loop", m_loop);
    v("m_humanoid", m_humanoid);
    v("m_tracks", m_tracks);
    v("m_curves", m_curves);
    v("m_rootMotionBone", m_rootMotionBone);
    v("m_rootMotion", m_rootMotion);
  }
  // Length, frames, fps, loop, humanoid, track and curve counts, root bone and displacement.
  void InspectDetails(AssetSummary& summary) const;

  // Serialised (see Fields). Files are not trusted: sampling stays in bounds whatever they hold,
  // and loaders call Validate.
  int m_frameCount = 1;
  float m_frameRate = 30.0f;
  bool m_loop = false;
  bool m_humanoid = false;
  std::vector<BoneTrack> m_tracks;
  std::vector<ClipCurve> m_curves;
  std::string m_rootMotionBone;
  std::vector<RootSample> m_rootMotion;

 private:
  std::shared_ptr<const ClipBinding> CachedBinding(const Skeleton& skeleton) const;

  mutable std::mutex m_bindingMutex;
  mutable const Skeleton* m_cachedSkeleton = nullptr;
  mutable int m_cachedBoneCount = -1;
  mutable size_t m_cachedTrackCount = 0;
  mutable std::shared_ptr<const ClipBinding> m_cachedBinding;
};

// Composes root motion: first a, then b expressed in a's end frame.
RootSample ComposeRoot(const RootSample& a, const RootSample& b);
RootSample InverseRoot(const RootSample& a);

}  // namespace engine
