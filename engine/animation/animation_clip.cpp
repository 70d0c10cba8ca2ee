/*
 * Stores an animation as per-bone key tracks, named curves and one root-motion sample per frame,
 * and samples them at a time in seconds. Track names are resolved once into a binding of bone
 * indexes, and sampling then lays the interpolated keys over the bind pose. Root motion is kept
 * relative to the first frame, so movement between two times is the inverse of one sample composed
 * with the other, with powers of the last sample standing for whole loops. Extraction moves ground
 * travel and heading out of a bone's track into those samples. Frame count and rate have to be set
 * before root motion is stored or extracted.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/asset_registration.h"
#include "engine/math/quaternion.h"

namespace engine {

namespace {

using engine::math::IsFinite;

// A quaternion and its negative are the same rotation, so b is flipped when the dot product is
// negative. Without that the blend would turn the long way round.
glm::quat SlerpShortest(const glm::quat& a, glm::quat b, float t) {
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

// Neighbouring keys of a sampled track are close, so normalised lerp is indistinguishable from slerp
// there and costs a fraction of it (sampling dominates graph evaluation).
glm::quat NlerpShortest(const glm::quat& a, const glm::quat& b, float t) {
  // The sign goes on the weight instead of on b, which gives the same short way round as negating
  // the quaternion.
  const float s = glm::dot(a, b) < 0.0f ? -t : t;
  return glm::normalize(a * (1.0f - t) + b * s);
}

// A key without a slash is looked up as a bone name. A key with slashes is tried as a full path
// and then by its last segment, so "Hips/Spine/Chest" can still bind to "Chest" in a skeleton with
// a different hierarchy above it. Callers treat a negative result as not found.
int FindTrackBone(const Skeleton& skeleton, const std::string& key) {
  if (key.find('/') == std::string::npos) return skeleton.FindBone(key);
  const int byPath = skeleton.FindBoneByPath(key);
  if (byPath >= 0) return byPath;
  return skeleton.FindBone(std::string_view(key).substr(key.rfind('/') + 1));
}

// Frame position of time t: index i0 and blend a toward i0 + 1 (clamped).
struct FramePos {
  int i0 = 0;
  int i1 = 0;
  float a = 0.0f;
};

// Turns a time into two neighbouring frames and a blend weight, clamped to the clip and never
// wrapped. At 30 frames per second, 0.25 s gives 7.5, so i0 is 7, i1 is 8 and a is 0.5. The
// negated comparisons also send a NaN time or rate to frame 0.
FramePos Locate(float time, float frameRate, int frameCount) {
  FramePos p;
  if (frameCount <= 1 || !(time > 0.0f) || !(frameRate > 0.0f)) return p;
  const float f = time * frameRate;
  const float last = static_cast<float>(frameCount - 1);
  // Handled before the cast to int, since an infinite or huge f would not fit one. The last frame
  // is used for both ends with weight 0.
  if (!(f < last)) {
    p.i0 = p.i1 = frameCount - 1;
    return p;
  }
  p.i0 = static_cast<int>(std::floor(f));
  p.i1 = std::min(p.i0 + 1, frameCount - 1);
  p.a = f - static_cast<float>(p.i0);
  return p;
}

// Channels of one key are constant; a channel shorter than the clip (only from a bad file, which
// Validate reports) clamps to its last key rather than reading past it.
template <class T> const T& Key(const std::vector<T>& keys, int i) {
  // The list must not be empty, because back() is the fallback; SampleTrack tests each channel
  // first. A single key answers for all frames this way.
  const size_t index = static_cast<size_t>(i);
  return index < keys.size() ? keys[index] : keys.back();
}

// A channel without keys leaves its part of out as the caller set it, which in SampleLocal is the
// bind pose.
void SampleTrack(const BoneTrack& track, const FramePos& p, BoneTransform& out) {
  if (!track.positions.empty()) {
    const glm::vec3& a = Key(track.positions, p.i0);
    const glm::vec3& b = Key(track.positions, p.i1);
    out.position = a + (b - a) * p.a;
  }
  if (!track.rotations.empty()) {
    const glm::quat& a = Key(track.rotations, p.i0);
    // Exactly on a frame the stored key is returned untouched, which also saves the blend and its
    // normalisation.
    out.rotation = p.a == 0.0f ? a : NlerpShortest(a, Key(track.rotations, p.i1), p.a);
  }
  if (!track.scales.empty()) {
    const glm::vec3& a = Key(track.scales, p.i0);
    const glm::vec3& b = Key(track.scales, p.i1);
    out.scale = a + (b - a) * p.a;
  }
}

// Root samples use slerp rather than the cheaper blend of the bone tracks. At weight 0 the stored
// rotation is passed through unchanged.
RootSample LerpRoot(const RootSample& a, const RootSample& b, float t) {
  return RootSample{a.position + (b.position - a.position) * t,
                    t == 0.0f ? a.rotation : SlerpShortest(a.rotation, b.rotation, t)};
}

}  // namespace

// Applies b in the frame that a leaves behind, so the order matters. If a moves 1 along z and
// turns 90 degrees about y, a b that moves 1 along z ends at (1, 0, 1). Renormalising keeps
// rounding from building up over long chains.
RootSample ComposeRoot(const RootSample& a, const RootSample& b) {
  return RootSample{a.position + a.rotation * b.position, glm::normalize(a.rotation * b.rotation)};
}

// Gives the step that undoes a: composing it with a, on either side, returns to the origin with no
// turn.
RootSample InverseRoot(const RootSample& a) {
  const glm::quat inv = glm::inverse(a.rotation);
  return RootSample{inv * -a.position, inv};
}

// --- binding ----------------------------------------------------------------------------------

ClipBinding::ClipBinding(const AnimationClip& clip, const Skeleton& skeleton) : m_boneCount(skeleton.BoneCount()) {
  // One entry is stored per track, in track order and including tracks whose bone is not found, so
  // that entry t always belongs to track t.
  m_trackBones.reserve(clip.Tracks().size());
  for (const BoneTrack& track : clip.Tracks()) m_trackBones.push_back(FindTrackBone(skeleton, track.bone));
}

int ClipBinding::BoundTrackCount() const {
  return static_cast<int>(std::count_if(m_trackBones.begin(), m_trackBones.end(), [](int b) { return b >= 0; }));
}

// --- clip -------------------------------------------------------------------------------------

ENGINE_REGISTER_ASSET(AnimationClip);

AnimationClip::AnimationClip(std::string name) : Asset(std::move(name)) {}
AnimationClip::~AnimationClip() = default;

float AnimationClip::GetLength() const {
  // The length counts the intervals between frames, not the frames: 31 frames at 30 per second
  // last 1 second. A single frame has length 0.
  if (m_frameCount <= 1 || !(m_frameRate > 0.0f)) return 0.0f;
  return static_cast<float>(m_frameCount - 1) / m_frameRate;
}

bool AnimationClip::SetFrames(int frameCount, float frameRate) {
  // A refused call changes nothing. An accepted one leaves existing keys and root samples as they
  // are, so their counts have to suit the new frame count.
  if (frameCount < 1 || !std::isfinite(frameRate) || !(frameRate > 0.0f)) return false;
  m_frameCount = frameCount;
  m_frameRate = frameRate;
  return true;
}

// Maps a time into the clip: clamped to [0, length] without looping, wrapped to [0, length) with
// it. For a looping clip of 2 s, -0.5 becomes 1.5 and 2 becomes 0. Non-finite times and clips
// without length give 0.
float AnimationClip::WrapTime(float t) const {
  const float length = GetLength();
  if (!std::isfinite(t) || !(length > 0.0f)) return 0.0f;
  if (!m_loop) return std::clamp(t, 0.0f, length);
  float w = std::fmod(t, length);
  if (w < 0.0f) w += length;
  // Adding length to a tiny negative remainder can round up to length itself, which has to read as
  // the start of the loop.
  return w >= length ? 0.0f : w;
}

// Replaces the track of the same bone key in place, or appends a new one, and returns its index.
// Replacing keeps both index and key, so a cached binding still matches.
int AnimationClip::SetTrack(BoneTrack track) {
  for (size_t i = 0; i < m_tracks.size(); ++i) {
    if (m_tracks[i].bone == track.bone) {
      m_tracks[i] = std::move(track);
      return static_cast<int>(i);
    }
  }
  m_tracks.push_back(std::move(track));
  return static_cast<int>(m_tracks.size()) - 1;
}

const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
  for (const BoneTrack& track : m_tracks)
    if (track.bone == bone) return &track;
  return nullptr;
}

bool AnimationClip::Validate(std::string* error) const {
  auto fail = [&](std::string what) {
    if (error) *error = std::move(what);
    return false;
  };
  if (m_frameCount < 1) return fail("frame count " + std::to_string(m_frameCount) + " is below 1");
  if (!std::isfinite(m_frameRate) || !(m_frameRate > 0.0f)) return fail("frame rate is not a positive number");
  const size_t n = static_cast<size_t>(m_frameCount);
  // A channel may be absent, constant, or hold one key per frame. In a 30-frame clip that means 0,
  // 1 or 30 keys.
  auto sizeOk = [n](size_t s) { return s == 0 || s == 1 || s == n; };
  for (size_t t = 0; t < m_tracks.size(); ++t) {
    const BoneTrack& track = m_tracks[t];
    if (track.bone.empty()) return fail("track " + std::to_string(t) + " names no bone");
    if (!sizeOk(track.positions.size()) || !sizeOk(track.rotations.size()) || !sizeOk(track.scales.size()))
      return fail("track '" + track.bone + "' has a key count that is not 0, 1 or " + std::to_string(n));
    for (const auto& p : track.positions)
      if (!IsFinite(p)) return fail("track '" + track.bone + "' has a non-finite position key");
    // A quaternion of almost no length names no rotation, and normalising it while blending would
    // divide by nearly zero.
    for (const auto& q : track.rotations)
      if (!IsFinite(q) || glm::length(q) < 1e-6f) return fail("track '" + track.bone + "' has an invalid rotation key");
    for (const auto& s : track.scales)
      if (!IsFinite(s)) return fail("track '" + track.bone + "' has a non-finite scale key");
    // Looking only at earlier tracks compares each pair once. Names are compared as text, so a
    // path and a plain name for the same bone count as different here.
    for (size_t u = 0; u < t; ++u)
      if (m_tracks[u].bone == track.bone) return fail("track '" + track.bone + "' appears twice");
  }
  // GetRootMotion takes the sample count as its frame count but uses the clip's rate, so a
  // different count would put root motion out of step with the tracks.
  if (!m_rootMotion.empty() && m_rootMotion.size() != n)
    return fail("root motion has " + std::to_string(m_rootMotion.size()) + " samples for " + std::to_string(n) +
                " frames");
  for (const RootSample& r : m_rootMotion)
    if (!IsFinite(r.position) || !IsFinite(r.rotation)) return fail("root motion has a non-finite sample");
  for (const auto& [name, curve] : m_curves)
    for (const Keyframe& k : curve.Keys())
      if (!std::isfinite(k.time) || !std::isfinite(k.value)) return fail("curve '" + name + "' has a non-finite key");
  return true;
}

// Keeps one binding, for the last skeleton used, and rebuilds it when the skeleton's address, its
// bone count or the track count differs. The lock covers the test and the rebuild together. The
// shared pointer lets a caller finish sampling with its binding even if another call replaces it
// meanwhile.
std::shared_ptr<const ClipBinding> AnimationClip::CachedBinding(const Skeleton& skeleton) const {
  std::lock_guard<std::mutex> lock(m_bindingMutex);
  if (!m_cachedBinding || m_cachedSkeleton != &skeleton || m_cachedBoneCount != skeleton.BoneCount() ||
      m_cachedTrackCount != m_tracks.size()) {
    m_cachedBinding = std::make_shared<const ClipBinding>(*this, skeleton);
    m_cachedSkeleton = &skeleton;
    m_cachedBoneCount = skeleton.BoneCount();
    m_cachedTrackCount = m_tracks.size();
  }
  return m_cachedBinding;
}

void AnimationClip::SampleLocal(const Skeleton& skeleton, float time, Pose& out) const {
  const auto binding = CachedBinding(skeleton);
  SampleLocal(*binding, skeleton, time, out);
}

void AnimationClip::SampleLocal(const ClipBinding& binding, const Skeleton& skeleton, float time, Pose& out) const {
  // The whole pose is reset first, so bones without a track, and channels without keys, show the
  // bind pose rather than values left in out.
  out.SetToBind(skeleton);
  const FramePos p = Locate(time, m_frameRate, m_frameCount);
  const auto& bones = binding.TrackBones();
  // The smaller count guards against a binding built when the clip had a different number of
  // tracks.
  const size_t n = std::min(bones.size(), m_tracks.size());
  for (size_t t = 0; t < n; ++t) {
    const int bone = bones[t];
    if (bone < 0 || bone >= skeleton.BoneCount()) continue;
    SampleTrack(m_tracks[t], p, out.local[static_cast<size_t>(bone)]);
  }
}

// Curve names stay unique: a known name has its curve replaced, a new one is appended.
void AnimationClip::SetCurve(std::string name, AnimationCurve curve) {
  for (auto& entry : m_curves) {
    if (entry.first == name) {
      entry.second = std::move(curve);
      return;
    }
  }
  m_curves.push_back(ClipCurve{std::move(name), std::move(curve)});
}

const AnimationCurve* AnimationClip::FindCurve(std::string_view name) const {
  for (const auto& entry : m_curves)
    if (entry.first == name) return &entry.second;
  return nullptr;
}

// The fallback is returned only when no curve has that name.
float AnimationClip::EvaluateCurve(std::string_view name, float t, float fallback) const {
  const AnimationCurve* curve = FindCurve(name);
  return curve ? curve->Evaluate(t) : fallback;
}

// Empty samples clear the root motion. Otherwise there must be exactly one per frame, so SetFrames
// has to come first; a refused call keeps the old bone and samples.
bool AnimationClip::SetRootMotion(std::string boneName, std::vector<RootSample> samples) {
  if (!samples.empty() && samples.size() != static_cast<size_t>(m_frameCount)) return false;
  m_rootMotionBone = std::move(boneName);
  m_rootMotion = std::move(samples);
  return true;
}

RootSample AnimationClip::GetRootMotion(float time) const {
  if (m_rootMotion.empty()) return {};
  const FramePos p = Locate(time, m_frameRate, static_cast<int>(m_rootMotion.size()));
  return LerpRoot(m_rootMotion[static_cast<size_t>(p.i0)], m_rootMotion[static_cast<size_t>(p.i1)], p.a);
}

RootSample AnimationClip::GetRootAtEnd() const { return m_rootMotion.empty() ? RootSample{} : m_rootMotion.back(); }

// Movement from t0 to t1, seen from the root's frame at t0. Both times are clamped to the clip,
// not wrapped, and t0 after t1 gives the reverse movement.
RootSample AnimationClip::GetRootDelta(float t0, float t1) const {
  if (m_rootMotion.empty()) return {};
  return ComposeRoot(InverseRoot(GetRootMotion(t0)), GetRootMotion(t1));
}

RootSample AnimationClip::GetRootDeltaLooped(float t0, float t1) const {
  const float length = GetLength();
  if (m_rootMotion.empty() || !(length > 0.0f) || !std::isfinite(t0) || !std::isfinite(t1)) return {};
  const double k0 = std::floor(static_cast<double>(t0) / length);
  const double k1 = std::floor(static_cast<double>(t1) / length);
  const float u0 = static_cast<float>(static_cast<double>(t0) - k0 * length);
  const float u1 = static_cast<float>(static_cast<double>(t1) - k1 * length);
  // Absolute root at an unwrapped time is End^k * R(u); the shared End^k0 cancels.
  double loops = k1 - k0;
  const bool backwards = loops < 0.0;
  // The cap bounds the cast and the loop below. Beyond a million loops the result no longer
  // follows the real count.
  loops = std::min(std::fabs(loops), 1.0e6);
  RootSample step = backwards ? InverseRoot(GetRootAtEnd()) : GetRootAtEnd();
  RootSample power{};
  // Repeated squaring: step holds End to the 1st, 2nd, 4th power and so on, and the set bits of n
  // choose which to use. Five loops combine the 1st and 4th powers.
  for (long long n = static_cast<long long>(loops); n > 0; n >>= 1) {
    if (n & 1) power = ComposeRoot(power, step);
    step = ComposeRoot(step, step);
  }
  return ComposeRoot(ComposeRoot(InverseRoot(GetRootMotion(u0)), power), GetRootMotion(u1));
}

namespace {
// For unit rotations the conjugate is the inverse (and unlike glm::inverse it does not divide by a
// norm that rounding keeps only near 1).
RootSample InverseUnitRoot(const RootSample& a) {
  const glm::quat inv = glm::conjugate(a.rotation);
  return RootSample{-(inv * a.position), inv};
}
}  // namespace

// Like GetRootDeltaLooped, but it takes double times and respects the loop flag. A clip that does
// not loop clamps both ends, so a sweep wholly past its end yields no movement.
RootSample AnimationClip::SweepRootMotion(double from, double to) const {
  constexpr double kMaxSweptLoops = 1.0e6;
  if (!HasRootMotion() || from == to || !std::isfinite(from) || !std::isfinite(to)) return {};
  const double length = GetLength();
  if (length <= 0.0) return {};
  if (!IsLooping()) {
    const float c0 = static_cast<float>(std::clamp(from, 0.0, length));
    const float c1 = static_cast<float>(std::clamp(to, 0.0, length));
    if (c0 == c1) return {};
    return ComposeRoot(InverseUnitRoot(GetRootMotion(c0)), GetRootMotion(c1));
  }
  // floor, unlike truncation, keeps the remainder inside the clip for negative times: with a
  // length of 2 s, -0.5 is cycle -1 at 1.5.
  const double n0 = std::floor(from / length);
  const double n1 = std::floor(to / length);
  const RootSample start = GetRootMotion(static_cast<float>(from - n0 * length));
  const RootSample end = GetRootMotion(static_cast<float>(to - n1 * length));
  // Whole loops between the two cycles: End^k, each loop continuing from where the last one ended,
  // by repeated squaring.
  const double loops = n1 - n0;
  // Going backwards over a loop boundary applies the inverse of a whole loop. For a length of 2 s,
  // 2.5 to 1.5 gives loops -1, with start at 0.5 and end at 1.5.
  RootSample step = loops >= 0 ? GetRootAtEnd() : InverseUnitRoot(GetRootAtEnd());
  RootSample whole;
  for (auto k = static_cast<long long>(std::min(std::abs(loops), kMaxSweptLoops)); k > 0; k >>= 1) {
    if (k & 1) whole = ComposeRoot(whole, step);
    step = ComposeRoot(step, step);
  }
  return ComposeRoot(ComposeRoot(InverseUnitRoot(start), whole), end);
}

// Splits the bone's movement in two: travel over the ground and turn about y become root motion,
// while height, tilt and the rest stay in the bone's track. Both failures are found before
// anything is changed, so a false result leaves the clip as it was.
bool AnimationClip::ExtractRootMotion(const Skeleton& skeleton, std::string_view bonePathOrName, std::string* error) {
  auto fail = [&](std::string what) {
    if (error) *error = std::move(what);
    return false;
  };
  const std::string key(bonePathOrName);
  const int root = FindTrackBone(skeleton, key);
  if (root < 0) return fail("root-motion bone '" + key + "' is not in the skeleton");
  if (m_frameCount < 1) return fail("the clip has no frames");

  // The root bone's own track, expanded to one key per frame.
  const std::string path = skeleton.GetPath(root);
  const std::string& name = skeleton.GetBone(root).name;
  int trackIndex = -1;
  // The last match is taken because SampleLocal applies tracks in order, so the last track for a
  // bone has the final word.
  for (size_t t = 0; t < m_tracks.size(); ++t)
    if (FindTrackBone(skeleton, m_tracks[t].bone) == root) trackIndex = static_cast<int>(t);
  // A bone without a track gets an empty one to receive the result. This has to come before the
  // binding is built, or the new track would have no entry in it.
  if (trackIndex < 0) trackIndex = SetTrack(BoneTrack{name, {}, {}, {}});

  const ClipBinding binding(*this, skeleton);
  const size_t n = static_cast<size_t>(m_frameCount);
  std::vector<BoneTransform> model;
  Pose pose;
  const Pose bind = Pose::FromBind(skeleton);
  std::vector<BoneTransform> bindModel;
  ComputeModelSpace(skeleton, bind, bindModel);
  // The bone axis that points forward (+z) in the bind pose defines its facing.
  const glm::vec3 forwardLocal = glm::inverse(bindModel[static_cast<size_t>(root)].rotation) * glm::vec3(0, 0, 1);

  std::vector<RootSample> world(n);
  std::vector<BoneTransform> boneModel(n), parentModel(n);
  float previousYaw = 0.0f;
  for (size_t f = 0; f < n; ++f) {
    // Sampling the full pose, not just this track, brings in movement that comes from the bone's
    // ancestors.
    SampleLocal(binding, skeleton, static_cast<float>(f) / m_frameRate, pose);
    ComputeModelSpace(skeleton, pose, model);
    const BoneTransform& m = model[static_cast<size_t>(root)];
    const int parent = skeleton.GetBone(root).parent;
    boneModel[f] = m;
    parentModel[f] = parent >= 0 ? model[static_cast<size_t>(parent)] : BoneTransform{};
    const glm::vec3 forward = m.rotation * forwardLocal;
    float yaw = previousYaw;
    // When the bone's forward axis points almost straight up or down it has no usable heading, so
    // the previous frame's yaw is kept.
    if (forward.x * forward.x + forward.z * forward.z > 1e-8f) {
      yaw = std::atan2(forward.x, forward.z);
      // Unwrap so that yaw stays continuous over turns of more than half a circle.
      while (yaw - previousYaw > 3.14159265f) yaw -= 6.28318531f;
      while (yaw - previousYaw < -3.14159265f) yaw += 6.28318531f;
    }
    previousYaw = yaw;
    // Height is set to 0 here so that it stays in the bone's own track.
    world[f] = RootSample{glm::vec3(m.position.x, 0.0f, m.position.z), glm::angleAxis(yaw, glm::vec3(0, 1, 0))};
  }

  // The reference is taken only after SetTrack, since appending a track can move the vector's
  // contents.
  BoneTrack& track = m_tracks[static_cast<size_t>(trackIndex)];
  std::vector<glm::vec3> positions(n);
  std::vector<glm::quat> rotations(n);
  std::vector<RootSample> samples(n);
  const RootSample firstInverse = InverseRoot(world[0]);
  for (size_t f = 0; f < n; ++f) {
    // Samples are relative to frame 0, so the first is the identity and the last is the travel of
    // one whole loop, which the looped functions raise to a power.
    samples[f] = ComposeRoot(firstInverse, world[f]);
    // The full ground transform is removed, not just the change since frame 0, so the clip's
    // starting offset and heading leave the bone as well. Multiplying by the inverse of the parent
    // then turns the remainder back into a local key.
    const RootSample inv = InverseRoot(world[f]);
    BoneTransform rest =
        BoneTransform::Compose(BoneTransform{inv.position, inv.rotation, glm::vec3(1.0f)}, boneModel[f]);
    BoneTransform local = BoneTransform::Compose(BoneTransform::Inverse(parentModel[f]), rest);
    positions[f] = local.position;
    rotations[f] = glm::normalize(local.rotation);
  }
  // Keys are replaced only once all frames are sampled. Scale keys are left alone.
  track.positions = std::move(positions);
  track.rotations = std::move(rotations);
  m_rootMotionBone = path;
  m_rootMotion = std::move(samples);
  {
    // Drops the cached binding under its lock, so the next sampling builds one from the present
    // tracks.
    std::lock_guard<std::mutex> lock(m_bindingMutex);
    m_cachedBinding.reset();
  }
  return true;
}

// Reports values as text for people and as typed values for tools. Without root motion the end
// sample is the identity, so displacement and turn read 0.
void AnimationClip::InspectDetails(AssetSummary& summary) const {
  auto number = [](double value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer);
  };
  // The typed form rounds like the text (to the millimetre, the millisecond, the tenth of a degree),
  // through the decimal text so that 8.275 reads 8.275 and not 8.2750000000000004.
  auto rounded = [&number](double value, const char* format) {
    return SummaryValue::MakeNumber(std::strtod(number(value, format).c_str(), nullptr));
  };
  const double length = static_cast<double>(GetLength());
  summary.AddDetail("length", number(length, "%.3f s"), "duration_s", rounded(length, "%.3f"));
  summary.AddDetail("frames", std::to_string(m_frameCount), "frames", SummaryValue::MakeInteger(m_frameCount));
  summary.AddDetail("fps", number(static_cast<double>(m_frameRate), "%g"), "frame_rate_fps",
                    SummaryValue::MakeFloat(m_frameRate));
  summary.AddDetail("loop", m_loop ? "true" : "false", "loop", SummaryValue::MakeBool(m_loop));
  summary.AddDetail("humanoid", m_humanoid ? "true" : "false", "humanoid", SummaryValue::MakeBool(m_humanoid));
  summary.AddDetail("tracks", std::to_string(m_tracks.size()), "tracks",
                    SummaryValue::MakeInteger(static_cast<int64_t>(m_tracks.size())));
  summary.AddDetail("curves", std::to_string(m_curves.size()), "curves",
                    SummaryValue::MakeInteger(static_cast<int64_t>(m_curves.size())));
  summary.AddDetail("root motion bone", m_rootMotionBone.empty() ? "(none)" : m_rootMotionBone, "root_motion_bone",
                    m_rootMotionBone.empty() ? SummaryValue::MakeNull() : SummaryValue::MakeText(m_rootMotionBone));
  const RootSample end = GetRootAtEnd();
  const glm::dvec3 d(end.position);
  const double distance = glm::length(d);
  summary.AddText("root displacement", number(d.x, "(%.3f, ") + number(d.y, "%.3f, ") + number(d.z, "%.3f) m, ") +
                                           number(distance, "%.3f m"));
  summary.AddValue("root_displacement_m",
                   SummaryValue::MakeList({rounded(d.x, "%.3f"), rounded(d.y, "%.3f"), rounded(d.z, "%.3f")}));
  summary.AddValue("root_distance_m", rounded(distance, "%.3f"));
  const glm::vec3 f = end.rotation * glm::vec3(0, 0, 1);
  // In (-180, 180]: a half turn reads 180 whichever way the rounding fell.
  double turn = static_cast<double>(glm::degrees(std::atan2(f.x, f.z)));
  // One decimal would print -179.97 as -180.0, so values from -179.95 down are turned into 180;
  // -179.9 stays as it is.
  if (turn <= -179.95) turn = 180.0;
  summary.AddDetail("root turn", number(turn, "%.1f deg"), "root_turn_deg", rounded(turn, "%.1f"));
}

}  // namespace engine
