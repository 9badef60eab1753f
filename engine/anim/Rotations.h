// Rotation helpers the rigs need beyond engine/core (which has slerp): the
// shortest turn from one direction to another.
#pragma once

#include "engine/core/Math.h"

namespace eng {

// The smallest rotation that turns direction `from` into direction `to`
// (neither needs unit length; a zero vector gives the identity).
Quat fromToRotation(const Vec3& from, const Vec3& to);

}  // namespace eng
