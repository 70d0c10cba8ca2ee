#pragma once
// How often each pose of a data asset was chosen; with it set, the native copies keep only the poses
// used at least ZuvAnimData::PoseUtilisationLevel times.

#include <unordered_map>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace Zuv {

class ZuvAnimData;

class PoseMask : public engine::Asset {
  ENGINE_ASSET_TYPE(PoseMask, "PoseMask")

  engine::AssetRef<ZuvAnimData> TargetAnimData;  // the asset whose poses the mask rates
  std::vector<int> PoseUtilisation;              // one count per pose of the target, by pose id
  int UsedPoseCount = 0;                         // poses with a count above 0

  PoseMask() = default;

  // A null target does nothing; otherwise binds it and zero-fills PoseUtilisation.
  void Initialize(ZuvAnimData* a_target);
  // Sets each (pose id, count). Ids outside PoseUtilisation are ignored. UsedPoseCount is recounted
  // over the whole array, so it never exceeds the pose count however often the mask is set.
  void SetMask(const std::unordered_map<int, int>& a_map);

  // Whether pose p of `a_animData` passes at `a_level`; a mask made for another asset or with a
  // utilisation list of the wrong length lets every pose pass (see ZuvAnimData::PassesPoseMask).
  bool Covers(const ZuvAnimData& a_animData) const;

  template <class V> void Fields(V& v) {
    v("TargetAnimData", TargetAnimData);
    v("PoseUtilisation", PoseUtilisation);
    v("UsedPoseCount", UsedPoseCount);
  }
};

}  // namespace Zuv
