#include "engine/ui/Image.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace eng {

float Image::shownFill() const {
    if (fillMethod == FillMethod::None) return 1;
    if (!(fillAmount >= 0)) return 0;  // NaN and negatives show nothing
    return fillAmount > 1 ? 1 : fillAmount;
}

namespace {

// A point on the border of the square [-1, 1]^2 in the direction of `deg`.
Vec2 squareBorder(float deg) {
    float r = deg * kDeg2Rad;
    float x = std::cos(r), y = std::sin(r);
    float m = std::max(std::fabs(x), std::fabs(y));
    return {x / m, y / m};
}

}  // namespace

void Image::emit(UiDrawList& out, const RectTransform& rt, float) {
    Color c = drawColor();
    if (c.a <= 0) return;
    const Texture* tex = activeSprite();
    const UiRect& r = rt.rect();
    Vec2 lo = r.min(), hi = r.max();
    if (preserveAspect && tex && tex->width > 0 && tex->height > 0 && r.width > 0 && r.height > 0) {
        float texAspect = float(tex->width) / float(tex->height);
        float rectAspect = r.width / r.height;
        Vec2 mid = r.center();
        if (texAspect > rectAspect) {
            float h = r.width / texAspect;
            lo.y = mid.y - h * 0.5f;
            hi.y = mid.y + h * 0.5f;
        } else {
            float w = r.height * texAspect;
            lo.x = mid.x - w * 0.5f;
            hi.x = mid.x + w * 0.5f;
        }
    }
    float fill = shownFill();
    if (fill <= 0) return;
    switch (fillMethod) {
    case FillMethod::None:
        pushRect(out, rt, lo, hi, {0, 0}, {1, 1}, c, tex);
        return;
    case FillMethod::Horizontal: {
        float w = (hi.x - lo.x) * fill;
        if (fillOrigin == 1)  // from the right
            pushRect(out, rt, {hi.x - w, lo.y}, hi, {1 - fill, 0}, {1, 1}, c, tex);
        else
            pushRect(out, rt, lo, {lo.x + w, hi.y}, {0, 0}, {fill, 1}, c, tex);
        return;
    }
    case FillMethod::Vertical: {
        float h = (hi.y - lo.y) * fill;
        if (fillOrigin == 1)  // from the top: texture rows from 0 downwards
            pushRect(out, rt, {lo.x, hi.y - h}, hi, {0, 0}, {1, fill}, c, tex);
        else
            pushRect(out, rt, lo, {hi.x, lo.y + h}, {0, 1 - fill}, {1, 1}, c, tex);
        return;
    }
    case FillMethod::Radial360:
        emitRadial(out, rt, lo, hi, fill, c, tex);
        return;
    }
}

// The pie is swept in the unit square and mapped onto the rect, one
// triangle (a quad with its last corner doubled) per 45-degree border run.
void Image::emitRadial(UiDrawList& out, const RectTransform& rt, Vec2 lo, Vec2 hi, float fill, Color c,
                       const Texture* tex) {
    static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left (y up)
    float start = kStart[(fillOrigin % 4 + 4) % 4];
    // Clockwise on screen is clockwise in y-up canvas units too (the flip keeps handedness visually).
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = fill * 360.0f;
    Vec2 mid{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
    Vec2 half{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f};
    auto toLocal = [&](Vec2 s) { return Vec2{mid.x + s.x * half.x, mid.y + s.y * half.y}; };
    auto toUv = [&](Vec2 s) { return Vec2{(s.x + 1) * 0.5f, (1 - s.y) * 0.5f}; };

    float done = 0;
    Vec2 prev = squareBorder(start);
    while (done < sweep - 1e-4f) {
        // Next stop: the next multiple of 45 degrees past the current angle, or the end.
        float next = (std::floor(done / 45.0f + 1e-4f) + 1) * 45.0f;
        // The start may sit off the 45-degree grid only by the origin, which is on it.
        if (next > sweep) next = sweep;
        Vec2 cur = squareBorder(start + dir * next);
        Vec2 pts[4], uvs[4];
        Vec2 a = fillClockwise ? prev : cur, b = fillClockwise ? cur : prev;
        pts[0] = toLocal({0, 0});
        uvs[0] = toUv({0, 0});
        pts[1] = toLocal(a);
        uvs[1] = toUv(a);
        pts[2] = toLocal(b);
        uvs[2] = toUv(b);
        pts[3] = pts[2];
        uvs[3] = uvs[2];
        pushQuad(out, rt, pts, uvs, c, tex);
        prev = cur;
        done = next;
    }
}

}  // namespace eng
