// Validation shared by the collider setters: sizes must be positive and finite.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace eng {

constexpr float kMinShapeSize = 1e-3f;  // m, smallest edge or radius a shape keeps

inline float positiveSize(float v, const char* what) {
    if (std::isfinite(v) && v >= kMinShapeSize) return v;
    Log::error(std::string("physics: invalid ") + what + " " + std::to_string(v) + ", using 0.001 m");
    return kMinShapeSize;
}

inline int axisIndex(int axis) {
    if (axis >= 0 && axis <= 2) return axis;
    Log::error("physics: invalid axis " + std::to_string(axis) + ", using y");
    return 1;
}

inline float maxComponent(const Vec3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }
inline float component(const Vec3& v, int axis) { return std::fabs(axis == 0 ? v.x : axis == 1 ? v.y : v.z); }

}  // namespace eng
