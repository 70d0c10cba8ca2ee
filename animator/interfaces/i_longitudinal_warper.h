#pragma once
// Optional stride warper found below the animator's object at initialisation. No implementation is
// part of the system; only the calls are fixed.

namespace Zuv {

class ILongitudinalWarper {
 public:
  virtual ~ILongitudinalWarper() = default;
  // Called in phase 2 with the longitudinal error scale when the warp type is Stride.
  virtual void ApplySpeedScale(float scale) = 0;
  // Factor on the root-motion delta and the warp delta in modes On and RootMotionApplicator.
  virtual float RootMotionScale() = 0;
};

}  // namespace Zuv
