#pragma once
// All run-time animation record kinds. Every kind but IdleSetData starts with a new, empty
// MotionCurveData that the pre-processor fills.

#include "database/records/blend_clip_data.h"
#include "database/records/blend_space_1d_data.h"
#include "database/records/blend_space_data.h"
#include "database/records/clip_data.h"
#include "database/records/composite_data.h"
#include "database/records/idle_set_data.h"
#include "database/records/sequence_data.h"
