// Tracked curves of ZuvAnimator: the value of an animation's named curve at the playback position
// of one slot or blended over several.

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"

namespace Zuv {

namespace {

// Floating modulo that is never negative; 0 for a length that is not positive.
float WrapPositive(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // fmod keeps the sign of t, hence the correction after it: for length 2, t = 5 gives 1, while t
  // = -0.25 stays -0.25 and becomes 1.75.
  const float w = std::fmod(t, length);
  return w < 0.0f ? w + length : w;
}

// Slots carry plain integer ids, so the range is checked here; a null result makes the curve
// lookup return 0.
template <class T> const T* RecordAt(const std::vector<T>& records, int id) {
  return id >= 0 && id < static_cast<int>(records.size()) ? &records[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

// The name is resolved in the current animation data; without any data the handle is -1.
int ZuvAnimator::GetCurveHandle(const std::string& name) const {
  const ZuvAnimData* data = CurrentAnimData();
  return data ? data->CurveIdFromName(name) : -1;
}

// A name that resolves to a negative handle is dropped silently, so no entry is made for it.
void ZuvAnimator::RegisterTrackedCurve(const std::string& name) {
  const int handle = GetCurveHandle(name);
  if (handle >= 0) RegisterTrackedCurve(handle);
}

// The entry starts at 0, and from then on GetCurveValue returns the stored value for this handle
// instead of computing one.
void ZuvAnimator::RegisterTrackedCurve(int handle) {
  // A second registration of a handle keeps the first entry (and its stored value).
  m_cachedCurveValues.emplace(handle, 0.0f);
}

void ZuvAnimator::RegisterTrackedCurves(std::span<const std::string> names) {
  // Reserving for the worst case, where each name is new, avoids repeated rehashing during the
  // loop.
  m_cachedCurveValues.reserve(m_cachedCurveValues.size() + names.size());
  for (const std::string& name : names) RegisterTrackedCurve(name);
}

void ZuvAnimator::RegisterTrackedCurves(std::span<const int> handles) {
  m_cachedCurveValues.reserve(m_cachedCurveValues.size() + handles.size());
  for (int handle : handles) RegisterTrackedCurve(handle);
}

float ZuvAnimator::GetCurveValueFromChannel(const ZuvPlayableState& slot, int handle) const {
  // The record comes from the data the slot plays (after a data swap an older slot still plays the
  // previous data).
  const ZuvAnimData* data = nullptr;
  if (slot.AnimDataId >= 0 && slot.AnimDataId < static_cast<int>(m_animData.size()))
    data = m_animData[static_cast<size_t>(slot.AnimDataId)].Get();
  // An out-of-range id or an empty list entry falls back to the current data.
  if (!data) data = CurrentAnimData();
  if (!data) return 0.0f;
  const float t = slot.Time();
  switch (slot.AnimType) {
    // A composite's time is passed on unwrapped, whereas blend spaces and blend clips wrap theirs
    // to the record length.
    case EZuvAnimtype::Composite:
      if (const CompositeData* r = RecordAt(data->Composites, slot.AnimId); r && r->CurveData)
        return r->CurveData->GetCurveValue(handle, t);
      return 0.0f;
    case EZuvAnimtype::BlendSpace:
      if (const BlendSpaceData* r = RecordAt(data->BlendSpaces, slot.AnimId); r && r->CurveData)
        return r->CurveData->GetCurveValue(handle, WrapPositive(t, r->Length));
      return 0.0f;
    case EZuvAnimtype::Clip:
      // Only looping clips wrap: with length 2 and t = 2.5 a looping clip is read at 0.5, any
      // other at 2.5.
      if (const ClipData* r = RecordAt(data->ClipsData, slot.AnimId); r && r->CurveData)
        return r->CurveData->GetCurveValue(handle, r->IsLooping ? WrapPositive(t, r->Length) : t);
      return 0.0f;
    case EZuvAnimtype::BlendClip:
      if (const BlendClipData* r = RecordAt(data->BlendClips, slot.AnimId); r && r->CurveData)
        return r->CurveData->GetCurveValue(handle, WrapPositive(t, r->Length));
      return 0.0f;
    default:
      return 0.0f;
  }
}

float ZuvAnimator::GetCurveValue(int handle, ECurveBlendType blendType) const {
  // A tracked handle is answered from the cache first, so blendType has no influence on it.
  if (auto it = m_cachedCurveValues.find(handle); it != m_cachedCurveValues.end()) return it->second;
  if (m_animationStates.empty()) return 0.0f;
  const int count = static_cast<int>(m_animationStates.size());
  // The clamp turns an unset or outdated channel into a valid index; it relies on the list not
  // being empty, as tested above.
  const ZuvPlayableState& dominant =
      m_animationStates[static_cast<size_t>(std::clamp(m_dominantBlendChannel, 0, count - 1))];
  const ZuvPlayableState& primary =
      m_animationStates[static_cast<size_t>(std::clamp(m_primaryBlendChannel, 0, count - 1))];
  switch (blendType) {
    case ECurveBlendType::Dominant:
      return GetCurveValueFromChannel(dominant, handle);
    case ECurveBlendType::Chosen:
      return GetCurveValueFromChannel(primary, handle);
    case ECurveBlendType::DominantAndChosen: {
      // With one slot in both roles the average would only return that slot's value, so a single
      // lookup is enough.
      if (&dominant == &primary) return GetCurveValueFromChannel(primary, handle);
      const float sum = dominant.Weight + primary.Weight;
      // Both slots at weight 0 (a frame of released slots) would give 0 / 0.
      if (!(sum > 0.0f)) return GetCurveValueFromChannel(primary, handle);
      // Dividing by the sum lets the two weights add up to less than 1. A primary value of 2 at
      // weight 0.75 and a dominant value of 4 at 0.25 give 2.5.
      return (GetCurveValueFromChannel(primary, handle) * primary.Weight +
              GetCurveValueFromChannel(dominant, handle) * dominant.Weight) /
             sum;
    }
    case ECurveBlendType::All: {
      float sum = 0.0f, weights = 0.0f;
      for (const ZuvPlayableState& slot : m_animationStates) {
        if (slot.BlendStatus == EBlendStatus::None) continue;
        sum += GetCurveValueFromChannel(slot, handle) * slot.Weight;
        weights += slot.Weight;
      }
      // Normalised over the slots in use: values 1 and 0 at weights 0.5 and 0.3 give 0.5 / 0.8 =
      // 0.625. If no slot has weight the result is 0.
      return weights > 0.0f ? sum / weights : 0.0f;
    }
  }
  return 0.0f;
}

// Resolves the name on each call; code that reads a curve often can keep the handle and use the
// other overload.
float ZuvAnimator::GetCurveValue(const std::string& name, ECurveBlendType blendType) const {
  return GetCurveValue(GetCurveHandle(name), blendType);
}

}  // namespace Zuv
