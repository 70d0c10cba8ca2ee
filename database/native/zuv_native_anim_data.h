#pragma once
// The search-ready copy of the poses of one required-tag set of a ZuvAnimData. The asset builds one
// per distinct Tags word on first use and hands them out as shared, read-only objects: a holder's
// copy stays valid (its arrays alive) until the holder lets go, even after the asset has disposed
// its own copies. See packed_pose_arrays.h for the array contracts.

#include "database/native/packed_pose_arrays.h"

namespace Zuv {

class ZuvNativeAnimData : public PackedPoseArrays {
 public:
  ETags Tags = ETags::None;  // the required-tag set of this copy

  explicit ZuvNativeAnimData(ETags a_tags) : Tags(a_tags) {}

  // A pose passes when its Tags equal this copy's and it passes the asset's pose mask. Passing
  // poses are packed in ascending pose id. A pose holding fewer joints or points than the asset's
  // counts is reported and left out, so the copy is never half filled. Main thread.
  void Initialize(const ZuvAnimData& a_animData);

  // Frees every created native array; UsedPoseIds and UsedPoseIdMap stay. Idempotent.
  void DisposeAll() { DisposeNativeArrays(); }
};

}  // namespace Zuv
