// The three update rules the motorbike's components share.
#pragma once

#include <algorithm>
#include <cmath>

namespace td::bikemath {

// v becomes the target when within s of it, else moves by s towards it.
inline float MoveToward(float v, float target, float s) {
    if (std::fabs(target - v) <= s) return target;
    return v + (target > v ? s : -s);
}

// v + (target - v) * t, with t clamped to 0..1.
inline float Blend(float v, float target, float t) { return v + (target - v) * std::clamp(t, 0.0f, 1.0f); }

// The difference b - a in degrees, wrapped to -180..180.
inline float AngleDifference(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Blend for angles in degrees, taking the shorter way round.
inline float AngleBlend(float v, float target, float t) {
    return v + AngleDifference(v, target) * std::clamp(t, 0.0f, 1.0f);
}

// Critically damped smoothing of an angle towards a target over about
// smoothTime seconds, the shorter way round; `velocity` carries the state.
inline float SmoothAngle(float v, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(smoothTime, 1e-4f);
    float omega = 2 / smoothTime, x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float near = v + AngleDifference(v, target);  // the target unwrapped next to v
    float change = v - near;
    float tmp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * tmp) * e;
    return near + (change + tmp) * e;
}

}  // namespace td::bikemath
