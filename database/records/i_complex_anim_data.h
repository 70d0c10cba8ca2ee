#pragma once
// The interface of the run-time animation records stored in ZuvAnimData.

#include "database/records/anim_types.h"

namespace Zuv {

class MotionCurveData;
class ZuvAnimator;
struct ZuvPlayableState;

class IComplexAnimData {
 public:
  virtual ~IComplexAnimData() = default;
  virtual EComplexAnimType ComplexAnimType() const = 0;
  // The record's curves, or null (idle sets, or a record loaded without curve data).
  virtual const MotionCurveData* GetMotionCurveData() const = 0;
  MotionCurveData* GetMotionCurveData() {
    return const_cast<MotionCurveData*>(static_cast<const IComplexAnimData*>(this)->GetMotionCurveData());
  }
};

}  // namespace Zuv
