// Base of the widgets that draw (Image, Text): a colour and whether the
// widget catches pointers. The UI system asks each enabled Graphic of an
// active object to emit its quads in hierarchy order.
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"
#include "engine/scene/Component.h"

namespace eng {

class RectTransform;

class Graphic : public Component {
public:
    static constexpr uint32_t kKindBit = ui_kind::kGraphic;
    using KindOwner = Graphic;
    Graphic() { addKindBits(kKindBit); }
    Color color = Color::white();  // multiplied with the picture, default opaque white
    bool raycastTarget = true;     // catches pointers (blocks widgets beneath), default true

    // Colour multiplied on top of `color` at draw time (button press tints).
    Color tint = Color::white();
    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

    // Appends the widget's quads; `pixelsPerUnit` is the canvas scale.
    virtual void emit(UiDrawList& out, const RectTransform& rt, float pixelsPerUnit) = 0;

    // Appends one quad covering the local rect [lo, hi] (canvas units about
    // the pivot) with uvs [uvLo, uvHi] (uv y grows downwards, texture row 0 at the top).
    static void pushRect(UiDrawList& out, const RectTransform& rt, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
                         Color c, const Texture* tex);
    // Appends one quad from four local points (clockwise on screen from top-left).
    static void pushQuad(UiDrawList& out, const RectTransform& rt, const Vec2 local[4], const Vec2 uv[4], Color c,
                         const Texture* tex);
};

}  // namespace eng
