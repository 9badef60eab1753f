/*
 * Finds the pose at a given race time by binary search and interpolation, which relies on the
 * samples being in ascending time order.
 */
#include "game/ghosts/GhostTrack.h"

#include <algorithm>

namespace td {

namespace {

GhostPose blend(const GhostPose& a, const GhostPose& b, float k) {
    return {eng::lerp(a.position, b.position, k), eng::slerp(a.rotation, b.rotation, k)};
}

}  // namespace

bool GhostTrack::sampleAt(float t, GhostSample& out) const {
    if (samples.empty()) return false;
    if (t <= samples.front().time) {
        out = samples.front();
        return true;
    }
    if (t >= samples.back().time) {
        out = samples.back();
        return true;
    }
    // This finds the first sample later than t. The two end checks above guarantee that it exists
    // and has a predecessor. Between samples at 1.0 and 1.2 s, t = 1.05 gives k = 0.25.
    auto next = std::upper_bound(samples.begin(), samples.end(), t,
                                 [](float v, const GhostSample& s) { return v < s.time; });
    const GhostSample& b = *next;
    const GhostSample& a = *(next - 1);
    const float span = b.time - a.time;
    const float k = span > 0 ? (t - a.time) / span : 0;
    out.time = t;
    out.chassis = blend(a.chassis, b.chassis, k);
    for (size_t i = 0; i < GhostSample::kWheels; ++i) out.wheels[i] = blend(a.wheels[i], b.wheels[i], k);
    return true;
}

}  // namespace td
