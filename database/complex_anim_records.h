#pragma once
// The run-time animation records: one per animation the poses come from. Value records; the curve
// data (a reference type) is shared between copies of one record. Arrays are copied with the record.
// Every kind but IdleSetData starts with a new, empty MotionCurveData that the pre-processor fills.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "database/i_complex_anim_data.h"
#include "database/motion_curve_data.h"
#include "database/tags.h"
#include "engine/animation/animation_curve.h"

namespace Zuv {

class ClipData final : public IComplexAnimData {
public:
    int StartPoseId = 0;  // first pose sampled from the animation
    int EndPoseId = 0;    // last pose sampled from the animation
    int ClipId = 0;       // index in ZuvAnimData::Clips
    bool IsLooping = false;
    float Length = 0.0f;  // seconds
    float PlaybackSpeed = 1.0f;
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    ClipData() = default;
    ClipData(int a_startPoseId, int a_endPoseId, int a_clipId, bool a_isLooping, float a_length, float a_playbackSpeed)
        : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), ClipId(a_clipId), IsLooping(a_isLooping),
          Length(a_length), PlaybackSpeed(a_playbackSpeed) {}

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Clip; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    template <class V>
    void Fields(V& v) {
        v("StartPoseId", StartPoseId);
        v("EndPoseId", EndPoseId);
        v("ClipId", ClipId);
        v("IsLooping", IsLooping);
        v("Length", Length);
        v("PlaybackSpeed", PlaybackSpeed);
        v("CurveData", CurveData);
    }
};

class CompositeData final : public IComplexAnimData {
public:
    int StartPoseId = 0;
    int EndPoseId = 0;
    float Length = 0.0f;       // ClipALength + ClipBLength, seconds
    float ClipALength = 0.0f;  // seconds
    float ClipBLength = 0.0f;  // seconds
    float PlaybackSpeed = 1.0f;
    int ClipIdA = 0;
    int ClipIdB = 0;
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    CompositeData() = default;
    CompositeData(int a_startPoseId, int a_endPoseId, int a_clipIdA, int a_clipIdB, float a_clipALength,
                  float a_clipBLength, float a_playbackSpeed)
        : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), Length(a_clipALength + a_clipBLength),
          ClipALength(a_clipALength), ClipBLength(a_clipBLength), PlaybackSpeed(a_playbackSpeed),
          ClipIdA(a_clipIdA), ClipIdB(a_clipIdB) {}

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Composite; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    template <class V>
    void Fields(V& v) {
        v("StartPoseId", StartPoseId);
        v("EndPoseId", EndPoseId);
        v("Length", Length);
        v("ClipALength", ClipALength);
        v("ClipBLength", ClipBLength);
        v("PlaybackSpeed", PlaybackSpeed);
        v("ClipIdA", ClipIdA);
        v("ClipIdB", ClipIdB);
        v("CurveData", CurveData);
    }
};

// A type only: nothing builds sequences, and its mixer-slot operations do nothing.
class SequenceData final : public IComplexAnimData {
public:
    int StartPoseId = 0;
    int EndPoseId = 0;
    std::vector<int> ClipIds;
    std::vector<engine::AnimationCurve> ClipWeights;  // one weight curve per clip
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    SequenceData() = default;
    SequenceData(int a_startPoseId, int a_endPoseId, std::vector<int> a_clipIds,
                 std::vector<engine::AnimationCurve> a_clipWeights)
        : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), ClipIds(std::move(a_clipIds)),
          ClipWeights(std::move(a_clipWeights)) {}

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Sequence; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    void Setup(ZuvPlayableState&, ZuvAnimator&) const {}
    void Update(ZuvPlayableState&, ZuvAnimator&) const {}
    void Destroy(ZuvPlayableState&, ZuvAnimator&) const {}
};

// A type only: nothing builds one-dimensional blend spaces, and its mixer-slot operations do nothing.
class BlendSpace1DData final : public IComplexAnimData {
public:
    int StartPoseId = 0;
    int EndPoseId = 0;
    float Magnitude = 0.0f;
    float Smoothing = 0.0f;
    std::vector<int> ClipIds;
    std::vector<float> Positions;  // one position per clip
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    BlendSpace1DData() = default;
    BlendSpace1DData(int a_startPoseId, int a_endPoseId, float a_magnitude, float a_smoothing,
                     std::vector<int> a_clipIds, std::vector<float> a_positions)
        : StartPoseId(a_startPoseId), EndPoseId(a_endPoseId), Magnitude(a_magnitude), Smoothing(a_smoothing),
          ClipIds(std::move(a_clipIds)), Positions(std::move(a_positions)) {}

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendSpace1D; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    void Setup(ZuvPlayableState&, ZuvAnimator&) const {}
    void Update(ZuvPlayableState&, ZuvAnimator&) const {}
    void Destroy(ZuvPlayableState&, ZuvAnimator&) const {}
};

class BlendSpaceData final : public IComplexAnimData {
public:
    int StartPoseId = 0;
    int EndPoseId = 0;
    glm::vec2 Magnitude{0.0f};
    glm::vec2 Smoothing{0.0f};  // per-axis smoothing rates of the blend-space position
    bool NormalizeTime = false;
    std::vector<int> ClipIds;          // entry 0 is the clip nearest the origin
    std::vector<glm::vec2> Positions;  // one per clip
    float Length = 0.0f;
    float PlaybackSpeed = 1.0f;
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    BlendSpaceData() = default;
    // Moves the clip with the shortest position to index 0 (first on ties); the rest keep their
    // order. Arrays of unequal length are cut to the shorter one.
    BlendSpaceData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const glm::vec2& a_magnitude,
                   const glm::vec2& a_smoothing, const std::vector<int>& a_clipIds,
                   const std::vector<glm::vec2>& a_positions, float a_length, float a_playbackSpeed);

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendSpace2D; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    template <class V>
    void Fields(V& v) {
        v("StartPoseId", StartPoseId);
        v("EndPoseId", EndPoseId);
        v("Magnitude", Magnitude);
        v("Smoothing", Smoothing);
        v("NormalizeTime", NormalizeTime);
        v("ClipIds", ClipIds);
        v("Positions", Positions);
        v("Length", Length);
        v("PlaybackSpeed", PlaybackSpeed);
        v("CurveData", CurveData);
    }
};

class BlendClipData final : public IComplexAnimData {
public:
    int StartPoseId = 0;
    int EndPoseId = 0;
    bool NormalizeTime = false;
    std::vector<int> ClipIds;       // kept clips (weight strictly positive)
    std::vector<float> Weightings;  // one weight per kept clip
    float Length = 0.0f;
    float PlaybackSpeed = 1.0f;
    std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

    BlendClipData() = default;
    // Keeps the clips whose weight is > 1.401298e-45 (drops zero, negative and NaN weights), in order.
    // Every weight dropped leaves both arrays empty; players must treat that as nothing to play.
    BlendClipData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const std::vector<int>& a_clipIds,
                  const std::vector<float>& a_weightings, float a_length, float a_playbackSpeed);

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendClip; }
    const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

    template <class V>
    void Fields(V& v) {
        v("StartPoseId", StartPoseId);
        v("EndPoseId", EndPoseId);
        v("NormalizeTime", NormalizeTime);
        v("ClipIds", ClipIds);
        v("Weightings", Weightings);
        v("Length", Length);
        v("PlaybackSpeed", PlaybackSpeed);
        v("CurveData", CurveData);
    }
};

class IdleSetData final : public IComplexAnimData {
public:
    ETags Tags = ETags::None;  // the required-tag set the idle set serves
    int PrimaryClipId = 0;
    std::vector<int> TransitionClipIds;
    std::vector<int> SecondaryClipIds;
    std::vector<int> PrimaryPoseIds;
    std::vector<int> TransitionPoseIds;
    std::vector<int> SecondaryPoseIds;
    int MinLoops = 0;
    int MaxLoops = 0;
    ETags Traits = ETags::None;  // idle-trait bits (ZuvAnimData::IdleTraits)
    float PlaybackSpeed = 1.0f;

    IdleSetData() = default;
    // Sized form: zero-filled id arrays for the caller to fill (negative counts give empty arrays).
    IdleSetData(ETags a_tags, int a_primaryClipId, int a_primaryPoseCount, int a_transitionClipCount,
                int a_secondaryClipCount, int a_minLoops, int a_maxLoops, float a_playbackSpeed, ETags a_traits);
    // Copying form.
    IdleSetData(ETags a_tags, int a_primaryClipId, std::vector<int> a_primaryPoseIds,
                std::vector<int> a_transitionClipsIds, std::vector<int> a_transitionPoseIds,
                std::vector<int> a_secondaryClipIds, std::vector<int> a_secondaryPoseIds, int a_minLoops,
                int a_maxLoops, float a_playbackSpeed, ETags a_traits);

    EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::IdleSet; }
    const MotionCurveData* GetMotionCurveData() const override { return nullptr; }

    template <class V>
    void Fields(V& v) {
        v("Tags", Tags);
        v("PrimaryClipId", PrimaryClipId);
        v("TransitionClipIds", TransitionClipIds);
        v("SecondaryClipIds", SecondaryClipIds);
        v("PrimaryPoseIds", PrimaryPoseIds);
        v("TransitionPoseIds", TransitionPoseIds);
        v("SecondaryPoseIds", SecondaryPoseIds);
        v("MinLoops", MinLoops);
        v("MaxLoops", MaxLoops);
        v("Traits", Traits);
        v("PlaybackSpeed", PlaybackSpeed);
    }
};

}  // namespace Zuv
