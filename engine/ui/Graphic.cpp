/*
 * Maps corners from a widget's local units to the screen and appends them as one textured quad,
 * either from a rect or from four free points, with one colour for the whole quad.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace eng {

void Graphic::pushRect(UiDrawList& out, const RectTransform& rt, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c,
                       const Texture* tex) {
    const UiAffine& m = rt.toScreen();
    UiQuad& q = out.quads.emplace_back();
    // Local y grows upwards, so hi.y is the top edge and pairs with uvLo.y, the top of the
    // picture.
    q.p[0] = m.apply({lo.x, hi.y});
    q.p[1] = m.apply({hi.x, hi.y});
    q.p[2] = m.apply({hi.x, lo.y});
    q.p[3] = m.apply({lo.x, lo.y});
    q.uv[0] = {uvLo.x, uvLo.y};
    q.uv[1] = {uvHi.x, uvLo.y};
    q.uv[2] = {uvHi.x, uvHi.y};
    q.uv[3] = {uvLo.x, uvHi.y};
    q.color = c;
    q.texture = tex;
}

void Graphic::pushQuad(UiDrawList& out, const RectTransform& rt, const Vec2 local[4], const Vec2 uv[4], Color c,
                       const Texture* tex) {
    const UiAffine& m = rt.toScreen();
    UiQuad& q = out.quads.emplace_back();
    for (int i = 0; i < 4; ++i) {
        q.p[i] = m.apply(local[i]);
        q.uv[i] = uv[i];
    }
    q.color = c;
    q.texture = tex;
}

}  // namespace eng
