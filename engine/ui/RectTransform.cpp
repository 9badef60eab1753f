/*
 * Turns anchors, pivot, offsets and the object's Transform into a rect about the pivot, a rect
 * within the canvas and a map from local units to window pixels. One of layoutRoot, layout or
 * layoutAt fills all three. A parent has to be laid out before its children, because layout takes
 * the parent's rects and map as input. The corner and hit queries only read these results, going
 * from pixels back to local units through the inverse map.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/GameObject.h"

namespace eng {

UiAffine UiAffine::rotate(float degrees) {
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

UiAffine UiAffine::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};  // collapsed widget: maps everything to 0
    float id = 1.0f / det;
    UiAffine r{d * id, -b * id, -c * id, a * id, 0, 0};
    // Undoes the shift after the linear part is inverted: scale 2 with tx 10 gives a = 0.5 and tx
    // = -5, so pixel 10 goes back to 0.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// The Transform's own part of a widget's map: rotation about z and scale.
UiAffine localTurnAndScale(const Transform& t) {
    const Vec3& s = t.localScale();
    // Most widgets are not turned, or only about z: no Euler conversion for them.
    const Quat& q = t.localRotation();
    float z = 0;
    if (q.x != 0 || q.y != 0) z = t.localEulerAngles().z;
    else if (q.z != 0) z = 2 * std::atan2(q.z, q.w) * kRad2Deg;
    UiAffine m = UiAffine::scale(s.x, s.y);
    // Scale applies first, along the widget's own axes; the other order would skew a turned widget
    // whose x and y scales differ.
    if (z != 0) m = UiAffine::rotate(z) * m;
    return m;
}

}  // namespace

void RectTransform::screenCorners(Vec2 out[4]) const {
    const UiRect& r = rect_;
    out[0] = toScreen_.apply({r.x, r.y + r.height});
    out[1] = toScreen_.apply({r.x + r.width, r.y + r.height});
    out[2] = toScreen_.apply({r.x + r.width, r.y});
    out[3] = toScreen_.apply({r.x, r.y});
}

Vec2 RectTransform::screenToLocal(Vec2 windowPx) const { return toScreen_.inverse().apply(windowPx); }

bool RectTransform::containsScreenPoint(Vec2 windowPx) const {
    if (!laidOut_) return false;
    UiAffine inv = toScreen_.inverse();
    // A collapsed widget's inverse sends every pixel to (0, 0), which lies inside the rect for a
    // usual pivot, so without this test it would be hit everywhere.
    if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) return false;
    return rect_.contains(inv.apply(windowPx));
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

RectTransform& RectTransform::create(GameObject& parent, std::string name, Vec2 pos, Vec2 size, Vec2 aMin,
                                     Vec2 aMax) {
    GameObject& obj = parent.createChild(std::move(name));
    auto& rt = obj.addComponent<RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    rt.anchorMin = aMin;
    rt.anchorMax = aMax;
    return rt;
}

void RectTransform::layout(const UiRect& parentRect, const UiRect& parentCanvasRect, const UiAffine& parentToScreen) {
    Vec2 pMin = parentRect.min();
    Vec2 pSize{parentRect.width, parentRect.height};
    Vec2 aMin{pMin.x + anchorMin.x * pSize.x, pMin.y + anchorMin.y * pSize.y};
    Vec2 aMax{pMin.x + anchorMax.x * pSize.x, pMin.y + anchorMax.y * pSize.y};
    // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give 180; equal anchors leave
    // sizeDelta alone as the size.
    float w = aMax.x - aMin.x + sizeDelta.x;
    float h = aMax.y - aMin.y + sizeDelta.y;
    const Transform& t = transform();
    Vec2 pivotPos{lerp(aMin.x, aMax.x, pivot.x) + anchoredPosition.x + t.localPosition().x,
                  lerp(aMin.y, aMax.y, pivot.y) + anchoredPosition.y + t.localPosition().y};
    rect_ = {-pivot.x * w, -pivot.y * h, w, h};

    // The same corner seen from the canvas and from the parent's pivot: canvas x 300 less local x
    // -50 puts that pivot at 350.
    Vec2 parentPivotCanvas = parentCanvasRect.min() - pMin;
    Vec2 pivotCanvas = parentPivotCanvas + pivotPos;
    canvasRect_ = {pivotCanvas.x + rect_.x, pivotCanvas.y + rect_.y, w, h};

    // Read from right to left: turn and scale about the pivot, move the pivot into place in the
    // parent's units, then apply the parent's map.
    toScreen_ = parentToScreen * UiAffine::translate(pivotPos) * localTurnAndScale(t);
    laidOut_ = true;
}

void RectTransform::layoutAt(Vec2 windowPx, const UiAffine& canvasToScreen) {
    float w = sizeDelta.x, h = sizeDelta.y;
    rect_ = {-pivot.x * w, -pivot.y * h, w, h};
    UiAffine linear = canvasToScreen;
    // Without its shift the map turns anchoredPosition into a pixel offset from windowPx rather
    // than a position on the canvas.
    linear.tx = linear.ty = 0;
    const Transform& t = transform();
    Vec2 shift = linear.apply(anchoredPosition);
    Vec2 at = windowPx + shift;
    Vec2 pivotCanvas = canvasToScreen.inverse().apply(at);
    canvasRect_ = {pivotCanvas.x + rect_.x, pivotCanvas.y + rect_.y, w, h};
    toScreen_ = UiAffine::translate(at) * linear * localTurnAndScale(t);
    laidOut_ = true;
}

}  // namespace eng

namespace eng {

void RectTransform::layoutRoot(const UiRect& canvasRect, const UiAffine& canvasToScreen) {
    rect_ = canvasRect;
    canvasRect_ = canvasRect;
    toScreen_ = canvasToScreen;
    laidOut_ = true;
}

}  // namespace eng
