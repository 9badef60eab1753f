/*
 * Turns a level's hills into one ground profile: heightAt sums the cosine bumps covering a point,
 * and maxSlope compares neighbouring samples of that sum, so overlapping hills count together in
 * both.
 */
#include "game/content/LevelSpec.h"

#include <cmath>

namespace td {

float LevelSpec::heightAt(float d) const {
    float y = 0;
    for (const auto& h : hills) {
        if (d <= h.at || d >= h.at + h.width) continue;
        float t = (d - h.at) / h.width;
        y += h.height * 0.5f * (1.0f - std::cos(2.0f * eng::kPi * t));
    }
    return y;
}

float LevelSpec::maxSlope() const {
    float worst = 0;
    constexpr float kStep = 0.25f;
    float prev = heightAt(0);
    for (float d = kStep; d <= length; d += kStep) {
        float y = heightAt(d);
        worst = std::max(worst, std::fabs(y - prev) / kStep);
        prev = y;
    }
    return worst;
}

}  // namespace td
