#pragma once
// The engine's math layer over GLM: scalars, vectors and quaternions in one include.
// Conventions: +x right, +y up, +z forward (left-handed, y up); degrees unless a name says radians.

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
