#pragma once
// The authoring record of one foot step: its pace and kind. Same layout as the database's
// Zuv::FootStepData, into which the pre-processor copies it.

#include "database/records/foot_step_data.h"

namespace ZuvEditor {

using Zuv::EFootstepPace;
using Zuv::EFootstepType;

struct FootStepData {
  EFootstepPace Pace = EFootstepPace::Step;
  EFootstepType Type = EFootstepType::Step;

  FootStepData() = default;
  FootStepData(EFootstepPace a_pace, EFootstepType a_type) : Pace(a_pace), Type(a_type) {}

  bool operator==(const FootStepData&) const = default;
  Zuv::FootStepData ToRuntime() const { return Zuv::FootStepData{Pace, Type}; }

  template <class V> void Fields(V& v) {
    v("Pace", Pace);
    v("Type", Type);
  }
};

static_assert(sizeof(FootStepData) == sizeof(Zuv::FootStepData), "authoring and run-time foot steps share one layout");

}  // namespace ZuvEditor
