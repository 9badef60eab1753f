/*
 * Draws small pictures in code, by layering shapes on a texture. A shape is a function that gives
 * a signed distance, negative inside, for a point in picture coordinates with y down, and fill()
 * turns that distance into soft-edged paint. Later fills cover earlier ones, so outlines and
 * shadows come first and details last. Only the checker pattern skips this and sets its pixels
 * directly. Every painter ends by raising the texture's revision, after its last pixel is written.
 */
#include "game/scenes/IconPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace td {

namespace {

using Sdf = std::function<float(float, float)>;

// Starts fully transparent, so whatever no shape covers lets the background show through.
eng::TexturePtr blank(int size, const char* name) {
    auto t = std::make_shared<eng::Texture>();
    t->resize(size, size, eng::Color::clear());
    t->name = name;
    return t;
}

// Paints where sdf < 0 (unit square, y down) with a soft one-pixel edge.
void fill(eng::Texture& t, eng::Color c, const Sdf& sdf) {
    // One pixel's size in units of the width, used for both axes. Distances stay undistorted on
    // pictures that are not square, but v then ends at height / width instead of 1.
    float px = 1.0f / static_cast<float>(t.width);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            // Samples at the pixel's centre, which keeps symmetric shapes symmetric.
            float u = (static_cast<float>(x) + 0.5f) * px, v = (static_cast<float>(y) + 0.5f) * px;
            // Coverage is 0.5 exactly on the edge, 1 from half a pixel inside and 0 from half a
            // pixel outside, then scaled by the colour's alpha.
            float cov = std::clamp(0.5f - sdf(u, v) / px, 0.0f, 1.0f) * c.a;
            if (cov <= 0) continue;
            eng::Color o = t.pixel(x, y);
            // Colour moves towards the new one by the coverage, while alpha only builds up: 0.5
            // painted over 0.5 gives 0.75.
            t.setPixel(x, y, {o.r + (c.r - o.r) * cov, o.g + (c.g - o.g) * cov, o.b + (c.b - o.b) * cov,
                              o.a + (1 - o.a) * cov});
        }
}

float circle(float u, float v, float cx, float cy, float r) { return std::hypot(u - cx, v - cy) - r; }
float box(float u, float v, float x0, float y0, float x1, float y1) {
    return std::max(std::max(x0 - u, u - x1), std::max(y0 - v, v - y1));
}
// Distance to the segment (ax, ay)-(bx, by), less a radius: a rounded stick.
float capsule(float u, float v, float ax, float ay, float bx, float by, float r) {
    float ex = bx - ax, ey = by - ay;
    // Projects the point on the segment and clamps to its ends, which gives the round caps. The
    // two ends must differ, or this divides zero by zero.
    float t = std::clamp(((u - ax) * ex + (v - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(u - ax - ex * t, v - ay - ey * t) - r;
}

// A spike pointing up: its half width shrinks from `w` at `base` to 0 at `tip`.
float spike(float u, float v, float cx, float base, float tip, float w) {
    // Runs from 0 at the tip to 1 at the base, and y points down, so `tip` must be smaller than
    // `base`. For the crown's 0.22 and 0.64, v = 0.43 gives 0.5, so half of `w`.
    float t = std::clamp((v - tip) / (base - tip), 0.0f, 1.0f);
    return std::max(std::fabs(u - cx) - w * t, std::max(tip - v, v - base));
}

void done(eng::Texture& t) { ++t.revision; }

}  // namespace

eng::TexturePtr IconPainter::crown(int size) {
    auto t = blank(size, "crown");
    const eng::Color gold{1.0f, 0.8f, 0.15f}, dark{0.75f, 0.5f, 0.05f}, gem{0.9f, 0.15f, 0.2f};
    // The dark band is larger than the gold one painted over it, so a shadow stays visible at the
    // sides and below.
    fill(*t, dark, [](float u, float v) { return box(u, v, 0.12f, 0.62f, 0.88f, 0.86f) - 0.02f; });
    fill(*t, gold, [](float u, float v) { return box(u, v, 0.14f, 0.6f, 0.86f, 0.8f); });
    // The spikes start at 0.64, below the band's top edge at 0.6, so no gap shows, and the balls
    // overlap the tips.
    for (float cx : {0.16f, 0.5f, 0.84f}) {
        fill(*t, gold, [cx](float u, float v) { return spike(u, v, cx, 0.64f, 0.22f, 0.15f); });
        fill(*t, gold, [cx](float u, float v) { return circle(u, v, cx, 0.19f, 0.06f); });
    }
    fill(*t, gem, [](float u, float v) { return circle(u, v, 0.5f, 0.7f, 0.06f); });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::hand(int size) {
    auto t = blank(size, "hand");
    const eng::Color skin{1.0f, 0.86f, 0.7f}, line{0.45f, 0.3f, 0.2f}, sleeve{0.2f, 0.45f, 0.85f};
    // A fist with the index finger pointing down and to the right, at the pedal.
    auto shape = [](float u, float v) {
        float fist = box(u, v, 0.22f, 0.2f, 0.58f, 0.52f) - 0.09f;
        float finger = capsule(u, v, 0.5f, 0.45f, 0.84f, 0.82f, 0.08f);
        float thumb = capsule(u, v, 0.3f, 0.48f, 0.46f, 0.62f, 0.07f);
        // The minimum joins the three parts into one shape, so the outline runs round the whole
        // hand and not round each part.
        return std::min({fist, finger, thumb});
    };
    // The same shape grown by 0.03 goes first; the skin then covers all but a rim of that width.
    fill(*t, line, [&](float u, float v) { return shape(u, v) - 0.03f; });
    fill(*t, skin, shape);
    fill(*t, line, [](float u, float v) { return capsule(u, v, 0.3f, 0.3f, 0.5f, 0.3f, 0.008f); });
    fill(*t, line, [](float u, float v) { return capsule(u, v, 0.3f, 0.4f, 0.48f, 0.4f, 0.008f); });
    // Painted last to hide the fist's left edge, where the wrist enters the sleeve.
    fill(*t, sleeve, [](float u, float v) { return box(u, v, 0.02f, 0.12f, 0.16f, 0.56f) - 0.02f; });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::coin(int size) {
    auto t = blank(size, "coin");
    // Radii 0.45 and 0.37 leave a darker rim 0.08 wide.
    fill(*t, {0.8f, 0.55f, 0.05f}, [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.45f); });
    fill(*t, {1.0f, 0.82f, 0.2f}, [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.37f); });
    fill(*t, {0.85f, 0.6f, 0.1f}, [](float u, float v) { return box(u, v, 0.44f, 0.28f, 0.56f, 0.72f); });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::fuelCan(int size) {
    auto t = blank(size, "fuel");
    // After both boxes are grown, the dark one ends 0.06 outside the light one on every side,
    // which forms the rim.
    fill(*t, {0.6f, 0.05f, 0.05f}, [](float u, float v) { return box(u, v, 0.2f, 0.25f, 0.8f, 0.92f) - 0.04f; });
    fill(*t, {0.9f, 0.15f, 0.1f}, [](float u, float v) { return box(u, v, 0.24f, 0.29f, 0.76f, 0.88f) - 0.02f; });
    fill(*t, {0.95f, 0.8f, 0.2f}, [](float u, float v) { return box(u, v, 0.58f, 0.08f, 0.72f, 0.26f); });
    fill(*t, {0.6f, 0.05f, 0.05f}, [](float u, float v) { return box(u, v, 0.3f, 0.12f, 0.52f, 0.2f); });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::checker(int cells, int cellPixels) {
    // The limits keep at least two cells each way and cap the texture at 64 * 64 = 4096 pixels a
    // side.
    cells = std::clamp(cells, 2, 64);
    cellPixels = std::clamp(cellPixels, 1, 64);
    auto t = std::make_shared<eng::Texture>();
    t->resize(cells * cellPixels, cells * cellPixels, eng::Color::white());
    t->name = "checker";
    // Without smoothing the cells stay sharp when enlarged. The texture repeats, so use an even
    // cell count: an odd one puts two equal cells side by side at the seam.
    t->filterLinear = false;
    t->repeat = true;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x)
            if (((x / cellPixels) + (y / cellPixels)) % 2) t->setPixel(x, y, {0.05f, 0.05f, 0.05f, 1});
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::padlock(int size) {
    auto t = blank(size, "padlock");
    const eng::Color dark{0.15f, 0.12f, 0.1f}, body{0.95f, 0.75f, 0.2f}, shackle{0.8f, 0.82f, 0.86f};
    // The absolute value turns a disc into a ring around its edge: radius 0.2 with 0.08 taken off
    // covers 0.12 to 0.28. The body, painted later, hides the lower half and leaves the arch.
    fill(*t, dark, [](float u, float v) { return std::fabs(circle(u, v, 0.5f, 0.38f, 0.2f)) - 0.08f; });
    fill(*t, shackle, [](float u, float v) { return std::fabs(circle(u, v, 0.5f, 0.38f, 0.2f)) - 0.05f; });
    fill(*t, dark, [](float u, float v) { return box(u, v, 0.18f, 0.42f, 0.82f, 0.92f) - 0.03f; });
    fill(*t, body, [](float u, float v) { return box(u, v, 0.21f, 0.45f, 0.79f, 0.89f) - 0.02f; });
    fill(*t, dark, [](float u, float v) { return circle(u, v, 0.5f, 0.6f, 0.07f); });
    fill(*t, dark, [](float u, float v) { return box(u, v, 0.47f, 0.6f, 0.53f, 0.78f); });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::videoSign(int size) {
    auto t = blank(size, "video");
    fill(*t, {0.85f, 0.1f, 0.15f}, [](float u, float v) { return box(u, v, 0.08f, 0.2f, 0.92f, 0.8f) - 0.08f; });
    // A play triangle: inside all three edges.
    fill(*t, eng::Color::white(), [](float u, float v) {
        // The two slanted edges meet at u = 0.7, v = 0.5. At the left edge, u = 0.38, they lie
        // 0.32 * 0.55 / 0.9, about 0.2, above and below the middle. Their factors give a slope
        // close to 1, so the soft edge stays about one pixel wide.
        float left = 0.38f - u;
        float top = (0.5f - v) * 0.9f - (0.7f - u) * 0.55f;
        float bottom = (v - 0.5f) * 0.9f - (0.7f - u) * 0.55f;
        return std::max({left, top, bottom});
    });
    done(*t);
    return t;
}

eng::TexturePtr IconPainter::tyre(int size) {
    auto t = blank(size, "tyre");
    fill(*t, {0.08f, 0.08f, 0.09f}, [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.47f); });
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 0.5236 radians, 30 degrees each, make a full turn. The treads reach a
        // radius of 0.46 + 0.03 = 0.49, just past the tyre's 0.47, so the outline is bumpy.
        float a = static_cast<float>(i) * 0.5236f, ca = std::cos(a), sa = std::sin(a);
        fill(*t, {0.2f, 0.2f, 0.22f}, [ca, sa](float u, float v) {
            return capsule(u, v, 0.5f + ca * 0.4f, 0.5f + sa * 0.4f, 0.5f + ca * 0.46f, 0.5f + sa * 0.46f, 0.03f);
        });
    }
    fill(*t, {0.75f, 0.75f, 0.8f}, [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.25f); });
    fill(*t, {0.45f, 0.45f, 0.5f}, [](float u, float v) { return capsule(u, v, 0.3f, 0.5f, 0.7f, 0.5f, 0.04f); });
    fill(*t, {0.45f, 0.45f, 0.5f}, [](float u, float v) { return capsule(u, v, 0.5f, 0.3f, 0.5f, 0.7f, 0.04f); });
    fill(*t, {0.95f, 0.75f, 0.2f}, [](float u, float v) { return circle(u, v, 0.5f, 0.5f, 0.07f); });
    done(*t);
    return t;
}

// Lays the truck out from the ground up: wheels, hull on the wheels, cabin on the hull. The
// minimum size of 8 also keeps the division by the width valid.
eng::TexturePtr IconPainter::truckSide(const TruckSpec& truck, int w, int h) {
    auto t = std::make_shared<eng::Texture>();
    t->resize(std::max(w, 8), std::max(h, 8), eng::Color::clear());
    t->name = "truck side";
    // Work in units of the picture's width; v runs to h / w.
    const float aspect = static_cast<float>(t->height) / static_cast<float>(t->width);
    const float len = 0.78f, x0 = 0.11f, x1 = x0 + len;
    // Leaves 0.03 below the tyres. At twice as wide as high and a wheel scale of 1, the axle is at
    // 0.5 - 0.11 - 0.03 = 0.36; a body height of 1 then puts the hull between 0.154 and 0.327.
    const float wheelR = 0.11f * truck.wheelScale, axleV = aspect - wheelR - 0.03f;
    const float hullTop = axleV - wheelR * 0.6f - 0.14f * std::clamp(truck.bodySize.y, 0.5f, 1.6f);
    const float hullBottom = axleV - wheelR * 0.3f;
    const float cabL = len * std::clamp(truck.cabinLength, 0.2f, 0.8f);
    const float cabTop = hullTop - 0.12f * std::clamp(truck.cabinHeight, 0.3f, 1.2f);
    // A van's cabin starts at the left end of the hull. On other shapes it stops 18% of the length
    // short of the right end; even at the longest cabin, 0.8, it starts at 0.126, still on the
    // hull.
    const float cab0 = truck.shape == BodyShape::Van ? x0 : x1 - cabL - len * 0.18f;
    fill(*t, {0.1f, 0.1f, 0.1f, 1}, [=](float u, float v) { return box(u, v, x0 + 0.04f, hullBottom - 0.02f, x1 - 0.04f, hullBottom + 0.04f); });
    fill(*t, truck.bodyColor, [=](float u, float v) { return box(u, v, x0, hullTop, x1, hullBottom) - 0.012f; });
    fill(*t, truck.accentColor, [=](float u, float v) { return box(u, v, x0, hullTop + 0.03f, x1, hullTop + 0.05f); });
    fill(*t, truck.bodyColor, [=](float u, float v) { return box(u, v, cab0, cabTop, cab0 + cabL, hullTop) - 0.012f; });
    // The windows end at 46% and start again at 52% of the cabin, which leaves a pillar in body
    // colour between them.
    fill(*t, truck.windowColor, [=](float u, float v) {
        return box(u, v, cab0 + cabL * 0.52f, cabTop + 0.025f, cab0 + cabL - 0.02f, hullTop - 0.012f);
    });
    fill(*t, truck.windowColor, [=](float u, float v) {
        return box(u, v, cab0 + 0.02f, cabTop + 0.025f, cab0 + cabL * 0.46f, hullTop - 0.012f);
    });
    // Wheels come last so that they cover the hull's lower edge; their centres are at about 0.25
    // and 0.75 of the width.
    for (float cx : {x0 + len * 0.18f, x1 - len * 0.18f}) {
        fill(*t, truck.tyreColor, [=](float u, float v) { return circle(u, v, cx, axleV, wheelR); });
        fill(*t, truck.rimColor, [=](float u, float v) { return circle(u, v, cx, axleV, wheelR * 0.5f); });
    }
    done(*t);
    return t;
}

}  // namespace td
