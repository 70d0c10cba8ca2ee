#pragma once
// The two animation-kind numberings. They differ and are never converted into each other: a pose's
// AnimType selects the record array of the data asset, a record's ComplexAnimType names its kind.
// Stored in assets: never renumber.

namespace Zuv {

// Kind of animation a pose comes from (PoseData::AnimType).
enum class EZuvAnimtype : int {
  Composite = 0,
  IdleSet = 1,
  BlendSpace = 2,
  Clip = 3,
  BlendClip = 4,
  Sequence = 5,
  BlendSpace1D = 6,
};

// Kind of a run-time animation record (IComplexAnimData::ComplexAnimType).
enum class EComplexAnimType : int {
  Clip = 0,
  Composite = 1,
  Sequence = 2,
  BlendSpace1D = 3,
  BlendSpace2D = 4,
  IdleSet = 5,
  BlendClip = 6,
};

}  // namespace Zuv
