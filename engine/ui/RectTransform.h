// Layout of one widget relative to its parent's rect, in canvas units
// (origin bottom-left, y up; see Canvas.h).
//
//   size        = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivot point = lerp(parent anchorMin point, parent anchorMax point, pivot)
//                 + anchoredPosition + transform().localPosition().xy
//
// The object's Transform adds to this: its local position (x, y) is an extra
// offset in canvas units (animations shake it), its local scale (x, y) scales
// the widget and its children about the pivot, and its local rotation about z
// turns them (degrees, counter-clockwise on screen).
// The UI system computes the results once per frame (layout pass).
#pragma once

#include <string>

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class GameObject;

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct UiAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    UiAffine operator*(const UiAffine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    static UiAffine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static UiAffine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static UiAffine rotate(float degrees);
    UiAffine inverse() const;
    bool operator==(const UiAffine&) const = default;
};

// An axis-aligned rect: x, y is the bottom-left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public ComponentT<RectTransform> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kRectTransform;
    using KindOwner = RectTransform;
    RectTransform() { addKindBits(kKindBit); }
    Vec2 anchorMin{0.5f, 0.5f};    // fraction of the parent rect, default (0.5, 0.5)
    Vec2 anchorMax{0.5f, 0.5f};    // fraction of the parent rect, default (0.5, 0.5)
    Vec2 pivot{0.5f, 0.5f};        // fraction of the own rect, default (0.5, 0.5)
    Vec2 anchoredPosition{0, 0};   // canvas units from the anchor point to the pivot, default (0, 0)
    Vec2 sizeDelta{100, 100};      // canvas units added to the anchored size, default (100, 100)

    // ---- layout results (valid after the UI system's layout pass) ----
    // The own rect in canvas units relative to the pivot (unscaled, unrotated).
    const UiRect& rect() const { return rect_; }
    // The rect in canvas units of the canvas (position within the canvas,
    // scale and rotation of the widget and its parents ignored).
    const UiRect& canvasRect() const { return canvasRect_; }
    // Local canvas units (relative to the pivot) -> window pixels.
    const UiAffine& toScreen() const { return toScreen_; }
    // The four corners in window pixels, clockwise from top-left on screen.
    void screenCorners(Vec2 out[4]) const;
    // The rect's centre in window pixels (where a tap hits the widget).
    Vec2 screenCenter() const { return toScreen_.apply(rect_.center()); }
    // Whether a window-pixel point lies on the widget (rotation respected).
    bool containsScreenPoint(Vec2 windowPx) const;
    // Window pixels -> the own rect's local canvas units (relative to the pivot).
    Vec2 screenToLocal(Vec2 windowPx) const;
    // False until laid out, and for widgets hidden by a WorldAnchor behind the camera.
    bool laidOut() const { return laidOut_; }

    // Sets both anchors and the offsets so the widget fills the parent.
    void stretchToParent();
    // A new child object of `parent` with a RectTransform set to these values.
    static RectTransform& create(GameObject& parent, std::string name, Vec2 anchoredPosition = {},
                                 Vec2 sizeDelta = {100, 100}, Vec2 anchorMin = {0.5f, 0.5f},
                                 Vec2 anchorMax = {0.5f, 0.5f});

    // Layout pass (UiSystem): parent rect in its own local units and its map.
    void layout(const UiRect& parentRect, const UiRect& parentCanvasRect, const UiAffine& parentToScreen);
    // Floating layout (WorldAnchor): rect = sizeDelta, pivot at a window
    // point moved by anchoredPosition; `canvasToScreen` gives the scale.
    void layoutAt(Vec2 windowPx, const UiAffine& canvasToScreen);
    // Canvas root: the rect is the whole canvas, origin at its bottom-left.
    void layoutRoot(const UiRect& canvasRect, const UiAffine& canvasToScreen);
    void setLaidOut(bool v) { laidOut_ = v; }

private:
    UiRect rect_;
    UiRect canvasRect_;
    UiAffine toScreen_;
    bool laidOut_ = false;
};

}  // namespace eng
