#pragma once
// All run-time animation record kinds. Every kind but IdleSetData starts with a new, empty
// MotionCurveData that the pre-processor fills.

#include "database/blend_clip_data.h"
#include "database/blend_space_1d_data.h"
#include "database/blend_space_data.h"
#include "database/clip_data.h"
#include "database/composite_data.h"
#include "database/idle_set_data.h"
#include "database/sequence_data.h"
