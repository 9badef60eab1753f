/*
 * Paints a cartoon face into a square texture from the colours and options of a profile. Each
 * shape is a small distance function, negative inside, which Canvas::fill turns into soft-edged
 * pixels blended over what is already there. The result depends on the order of painting:
 * backdrop, head, hair, then features, each covering part of the one before. Shapes use unit
 * coordinates, so the same face comes out at any size.
 */
#include "game/scenes/PortraitPainter.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

// Painting works in a unit square: x right, y down, 0..1.
struct Canvas {
    // Borrowed from the caller, which must keep the texture alive while painting.
    eng::Texture& tex;
    int size;

    // Blends `c` over the pixel by `coverage` (0..1).
    void blend(int x, int y, eng::Color c, float coverage) {
        if (coverage <= 0) return;
        // The colour's own alpha scales the coverage, so a highlight with alpha 0.9 still lets a
        // tenth of the old colour through at full coverage.
        coverage = std::min(1.0f, coverage) * c.a;
        eng::Color o = tex.pixel(x, y);
        // Alpha takes the larger value and never drops, so painting over the opaque backdrop keeps
        // it opaque.
        tex.setPixel(x, y, {o.r + (c.r - o.r) * coverage, o.g + (c.g - o.g) * coverage,
                            o.b + (c.b - o.b) * coverage, std::max(o.a, coverage)});
    }

    // Fills the region where sdf(u, v) < 0, with a one-pixel soft edge.
    // Blocks of 8 x 8 pixels whose centre lies far outside are skipped: the
    // distances change by at most twice the step, so no pixel there would
    // be touched (the picture is the same, painted several times faster).
    template <class Sdf>
    void fill(eng::Color c, Sdf&& sdf) {
        constexpr int kBlock = 8;
        const float px = 1.0f / static_cast<float>(size);
        // At size 64 this is 11.3 pixels plus half a pixel, about 0.185 of the square. A new shape
        // whose distance grows faster than twice the step would lose blocks along its edge.
        const float reach = 2.0f * 0.7072f * kBlock * px + 0.5f * px;  // twice the half-diagonal plus the soft edge
        for (int by = 0; by < size; by += kBlock)
            for (int bx = 0; bx < size; bx += kBlock) {
                // The last blocks are cut short when the size is no multiple of 8. At size 20 the
                // last one spans 16 to 20, and its centre is taken from that shortened span.
                const int ex = std::min(size, bx + kBlock), ey = std::min(size, by + kBlock);
                float cu = 0.5f * static_cast<float>(bx + ex) * px, cv = 0.5f * static_cast<float>(by + ey) * px;
                if (sdf(cu, cv) > reach) continue;
                for (int y = by; y < ey; ++y)
                    for (int x = bx; x < ex; ++x) {
                        float u = (static_cast<float>(x) + 0.5f) * px, v = (static_cast<float>(y) + 0.5f) * px;
                        // On the outline the coverage is 0.5; half a pixel inside it reaches 1 and
                        // half a pixel outside it falls to 0.
                        blend(x, y, c, 0.5f - sdf(u, v) / px);
                    }
            }
    }
};

// Signed distance (approximate) to an ellipse centred at (cx, cy).
float ellipse(float u, float v, float cx, float cy, float rx, float ry) {
    // Exact for a circle, and otherwise too small along the longer axis: 0.1 beyond the 0.27
    // radius of the head gives 0.085. Both radii must be above zero.
    float dx = (u - cx) / rx, dy = (v - cy) / ry;
    float k = std::sqrt(dx * dx + dy * dy);
    return (k - 1.0f) * std::min(rx, ry);
}

// Negative inside. Subtracting a margin from the result grows the box by that much on every side
// and keeps its corners square.
float box(float u, float v, float x0, float y0, float x1, float y1) {
    float dx = std::max(x0 - u, u - x1), dy = std::max(y0 - v, v - y1);
    return std::max(dx, dy);
}

// A ring segment (smile, glasses rims): distance to a circle's outline, limited to the lower half.
float arc(float u, float v, float cx, float cy, float r, float thick, bool lowerOnly) {
    float d = std::fabs(std::hypot(u - cx, v - cy) - r) - thick;
    // With v pointing down, this keeps only what lies more than 0.35 r below the centre. For the
    // mouth, centred at 0.56 with r 0.075, the cut is at about 0.586.
    if (lowerOnly && v < cy + r * 0.35f) d = std::max(d, (cy + r * 0.35f - v));
    return d;
}

// Alpha is left alone and nothing is clamped, so a factor above 1 can push a channel past 1.
eng::Color shade(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Overwrites every pixel with alpha 1 instead of blending, so it has to run before all the other
// painters.
void paintBackdrop(Canvas& cv, const OpponentProfile& p) {
    // A soft radial gradient.
    for (int y = 0; y < cv.size; ++y)
        for (int x = 0; x < cv.size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(cv.size) - 0.5f;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(cv.size) - 0.4f;
            // The brightest spot is at (0.5, 0.4), behind the face, with 1.1; the factor falls to
            // about 0.63 in the bottom corners.
            float k = 1.1f - 0.6f * std::sqrt(u * u + v * v);
            eng::Color b = shade(p.background, std::clamp(k, 0.5f, 1.1f));
            cv.tex.setPixel(x, y, {std::min(b.r, 1.0f), std::min(b.g, 1.0f), std::min(b.b, 1.0f), 1});
        }
}

// Paints from back to front, so each later shape hides the seams of the earlier ones.
void paintHead(Canvas& cv, const OpponentProfile& p) {
    const eng::Color skinDark = shade(p.skin, 0.82f);
    // Long hair falls behind the shoulders.
    if (p.hairStyle == HairStyle::Long)
        cv.fill(shade(p.hair, 0.9f), [](float u, float v) { return box(u, v, 0.22f, 0.3f, 0.78f, 0.82f) - 0.04f; });
    // Shoulders and neck.
    cv.fill(p.shirt, [](float u, float v) { return ellipse(u, v, 0.5f, 1.08f, 0.46f, 0.32f); });
    cv.fill(shade(p.shirt, 0.8f), [](float u, float v) { return ellipse(u, v, 0.5f, 0.8f, 0.12f, 0.05f); });
    // The neck covers the middle of the darker collar, and its top end disappears under the head.
    cv.fill(skinDark, [](float u, float v) { return box(u, v, 0.42f, 0.6f, 0.58f, 0.8f) - 0.01f; });
    // Ears and head.
    cv.fill(skinDark, [](float u, float v) { return ellipse(u, v, 0.27f, 0.47f, 0.05f, 0.075f); });
    cv.fill(skinDark, [](float u, float v) { return ellipse(u, v, 0.73f, 0.47f, 0.05f, 0.075f); });
    // Painted after the ears, so only their outer parts stay visible.
    cv.fill(p.skin, [](float u, float v) { return ellipse(u, v, 0.5f, 0.45f, 0.23f, 0.27f); });
}

// Taking the larger of two distances keeps just their overlap. Here that cuts each hair ellipse
// off at a line near v = 0.3, which leaves the forehead free above the brows at 0.395.
void paintHair(Canvas& cv, const OpponentProfile& p) {
    switch (p.hairStyle) {
        case HairStyle::Short:
            cv.fill(p.hair, [](float u, float v) {
                return std::max(ellipse(u, v, 0.5f, 0.36f, 0.25f, 0.22f), v - 0.3f);
            });
            break;
        case HairStyle::Long:
            cv.fill(p.hair, [](float u, float v) {
                return std::max(ellipse(u, v, 0.5f, 0.38f, 0.27f, 0.24f), v - 0.32f);
            });
            // Two strands run down beside the face in front of the head, joining the top hair to
            // the mass already painted behind it.
            cv.fill(p.hair, [](float u, float v) { return box(u, v, 0.24f, 0.3f, 0.31f, 0.7f); });
            cv.fill(p.hair, [](float u, float v) { return box(u, v, 0.69f, 0.3f, 0.76f, 0.7f); });
            break;
        case HairStyle::Spiky:
            for (int i = 0; i < 6; ++i) {
                // The six spikes stand at 0.3 to 0.7, 0.08 apart. Each widens from a point at v =
                // 0.1 to 0.1 across at v = 0.28, so neighbours merge at the base.
                float cx = 0.3f + 0.08f * static_cast<float>(i);
                cv.fill(p.hair, [cx](float u, float v) {
                    // A spike: triangle approximated by a narrowing box.
                    float w = 0.05f * std::clamp((v - 0.1f) / 0.18f, 0.0f, 1.0f);
                    return std::max(std::fabs(u - cx) - w, std::max(0.1f - v, v - 0.3f));
                });
            }
            cv.fill(p.hair, [](float u, float v) {
                return std::max(ellipse(u, v, 0.5f, 0.34f, 0.24f, 0.16f), v - 0.3f);
            });
            break;
        case HairStyle::Bald:
            // A lighter patch makes the scalp shine; the hair colour is used only for the two
            // short strips at the temples.
            cv.fill(shade(p.skin, 1.08f), [](float u, float v) { return ellipse(u, v, 0.42f, 0.26f, 0.06f, 0.03f); });
            cv.fill(p.hair, [](float u, float v) { return box(u, v, 0.26f, 0.36f, 0.3f, 0.46f); });
            cv.fill(p.hair, [](float u, float v) { return box(u, v, 0.7f, 0.36f, 0.74f, 0.46f); });
            break;
        case HairStyle::Bun:
            // The knot goes first so that the hair below covers its lower edge.
            cv.fill(p.hair, [](float u, float v) { return ellipse(u, v, 0.5f, 0.13f, 0.1f, 0.08f); });
            cv.fill(p.hair, [](float u, float v) {
                return std::max(ellipse(u, v, 0.5f, 0.36f, 0.25f, 0.2f), v - 0.29f);
            });
            break;
        case HairStyle::Cap:
            cv.fill(p.hair, [](float u, float v) {
                return std::max(ellipse(u, v, 0.5f, 0.34f, 0.26f, 0.2f), v - 0.3f);
            });
            // The brim reaches 0.36 to the right of the middle but only 0.26 to the left, so the
            // cap points to the right.
            cv.fill(shade(p.hair, 0.75f), [](float u, float v) { return box(u, v, 0.24f, 0.28f, 0.86f, 0.32f); });
            break;
    }
}

void paintFeatures(Canvas& cv, const OpponentProfile& p) {
    const eng::Color skinDark = shade(p.skin, 0.82f);
    // Eyes: white, iris, pupil, highlight.
    for (float cx : {0.41f, 0.59f}) {
        // The parts of the eye must stay in this order, since each smaller one lies on top of the
        // last.
        cv.fill({1, 1, 1}, [cx](float u, float v) { return ellipse(u, v, cx, 0.46f, 0.045f, 0.035f); });
        cv.fill(p.eyes, [cx](float u, float v) { return ellipse(u, v, cx, 0.465f, 0.024f, 0.024f); });
        cv.fill({0.05f, 0.05f, 0.05f}, [cx](float u, float v) { return ellipse(u, v, cx, 0.465f, 0.011f, 0.011f); });
        cv.fill({1, 1, 1, 0.9f}, [cx](float u, float v) { return ellipse(u, v, cx + 0.01f, 0.455f, 0.006f, 0.006f); });
        cv.fill(shade(p.hair, 0.8f), [cx](float u, float v) { return box(u, v, cx - 0.045f, 0.395f, cx + 0.045f, 0.408f); });
    }
    // Nose and mouth.
    cv.fill(skinDark, [](float u, float v) { return ellipse(u, v, 0.5f, 0.54f, 0.022f, 0.035f); });
    cv.fill({0.55f, 0.15f, 0.15f}, [](float u, float v) { return arc(u, v, 0.5f, 0.56f, 0.075f, 0.008f, true); });
    if (p.beard)
        cv.fill(shade(p.hair, 0.95f), [](float u, float v) {
            // Keeps the lower half of the ellipse, from v = 0.6 to 0.74, which ends just below the
            // chin at 0.72.
            return std::max(ellipse(u, v, 0.5f, 0.6f, 0.2f, 0.14f), 0.6f - v);
        });
    if (p.glasses) {
        for (float cx : {0.41f, 0.59f})
            cv.fill({0.1f, 0.1f, 0.12f}, [cx](float u, float v) { return arc(u, v, cx, 0.46f, 0.06f, 0.007f, false); });
        // The bridge spans exactly the gap between the rims: 0.41 + 0.06 = 0.47 and 0.59 - 0.06 =
        // 0.53. Moving or resizing the rims means changing it too.
        cv.fill({0.1f, 0.1f, 0.12f}, [](float u, float v) { return box(u, v, 0.47f, 0.455f, 0.53f, 0.465f); });
    }
}

}  // namespace

eng::TexturePtr PortraitPainter::paint(const OpponentProfile& profile, int size) {
    // Zero or negative sizes become 16, which also keeps the divisions by the size valid.
    size = std::clamp(size, 16, 512);
    auto tex = std::make_shared<eng::Texture>();
    tex->resize(size, size, eng::Color::white());
    tex->name = "portrait " + profile.name;
    Canvas cv{*tex, size};
    paintBackdrop(cv, profile);
    paintHead(cv, profile);
    paintHair(cv, profile);
    paintFeatures(cv, profile);
    // Raised once, after the last stroke, so the new revision stands for the finished picture.
    ++tex->revision;
    return tex;
}

// Uses the same painter with a muted grey palette; hair style, beard and glasses keep the defaults
// of OpponentProfile, so changing those defaults changes this picture.
eng::TexturePtr PortraitPainter::paintPlayer(int size) {
    OpponentProfile you;
    you.name = "you";
    you.skin = {0.8f, 0.82f, 0.86f};
    you.hair = {0.45f, 0.48f, 0.55f};
    you.eyes = {0.3f, 0.32f, 0.4f};
    you.shirt = {0.35f, 0.4f, 0.5f};
    you.background = {0.6f, 0.7f, 0.85f};
    return paint(you, size);
}

}  // namespace td
