/*
 * Stores the raw value and works out the shown one on every read, so a later change of range or
 * rounding needs no new set. A drag becomes a fraction of the bar, then a value for setValue,
 * which calls the listeners only if the shown value changed. applyVisuals writes the anchors of
 * the fill and handle, so it has to run before those children are laid out.
 */
#include "engine/ui/Slider.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace eng {

float Slider::value() const {
    // The range may run backwards (10 to 0), while std::clamp needs its lower bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = value_;
    if (!(v == v)) v = lo;  // NaN shows as the range's start
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // Written as a negated test so that a NaN range also ends here instead of in the division.
    if (!(std::fabs(range) > 1e-12f)) return 0;
    return clamp01((value() - minValue) / range);
}

void Slider::setValue(float v) {
    float before = value();
    value_ = v;
    float after = value();
    // In a 0 to 1 range, going from 5 to 7 shows 1 both times: the raw value is kept but no
    // listener runs.
    if (after == before) return;
    for (size_t i = 0; i < onValueChanged.size(); ++i) {
        if (!onValueChanged[i]) continue;
        try {
            onValueChanged[i](after);
        } catch (const std::exception& e) {
            Log::error(std::string("Slider listener failed: ") + e.what());
        } catch (...) {
            Log::error("Slider listener failed");
        }
    }
}

void Slider::setNormalizedValue(float t) { setValue(lerp(minValue, maxValue, clamp01(t))); }

void Slider::applyVisuals() {
    float t = normalizedValue();
    if (fillRect) {
        switch (direction) {
        case SliderDirection::LeftToRight: fillRect->anchorMin = {0, 0}; fillRect->anchorMax = {t, 1}; break;
        case SliderDirection::RightToLeft: fillRect->anchorMin = {1 - t, 0}; fillRect->anchorMax = {1, 1}; break;
        case SliderDirection::BottomToTop: fillRect->anchorMin = {0, 0}; fillRect->anchorMax = {1, t}; break;
        case SliderDirection::TopToBottom: fillRect->anchorMin = {0, 1 - t}; fillRect->anchorMax = {1, 1}; break;
        }
    }
    // Both anchors coincide along the slider's axis, so the handle's length there comes from its
    // sizeDelta alone.
    if (handleRect) {
        switch (direction) {
        case SliderDirection::LeftToRight: handleRect->anchorMin = {t, 0}; handleRect->anchorMax = {t, 1}; break;
        case SliderDirection::RightToLeft: handleRect->anchorMin = {1 - t, 0}; handleRect->anchorMax = {1 - t, 1}; break;
        case SliderDirection::BottomToTop: handleRect->anchorMin = {0, t}; handleRect->anchorMax = {1, t}; break;
        case SliderDirection::TopToBottom: handleRect->anchorMin = {0, 1 - t}; handleRect->anchorMax = {1, 1 - t}; break;
        }
    }
}

void Slider::dragTo(Vec2 windowPx) {
    RectTransform* rt = rect();
    if (!rt || !rt->laidOut()) return;
    const UiRect& r = rt->rect();
    // Local units count from the pivot, hence the subtraction of r.x below: with width 200, a
    // centred pivot and p.x = 50, t is (50 + 100) / 200 = 0.75.
    Vec2 p = rt->screenToLocal(windowPx);
    float t = 0;
    switch (direction) {
    case SliderDirection::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
    case SliderDirection::RightToLeft: t = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0; break;
    case SliderDirection::BottomToTop: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
    case SliderDirection::TopToBottom: t = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0; break;
    }
    float v = lerp(minValue, maxValue, clamp01(t));
    if (wholeNumbers) v = std::round(v);
    setValue(v);
}

void Slider::pointerDown(int pointerId, Vec2 windowPx) {
    if (!acceptsInput()) return;
    dragPointer_ = pointerId;
    dragTo(windowPx);
}

void Slider::pointerDrag(int pointerId, Vec2 windowPx) {
    if (pointerId != dragPointer_ || !acceptsInput()) return;
    dragTo(windowPx);
}

void Slider::pointerUp(int pointerId, Vec2, bool) {
    // Does not ask acceptsInput, so a drag also ends on a slider disabled midway; another
    // pointer's release leaves the drag alone.
    if (pointerId == dragPointer_) dragPointer_ = kNoPointer;
}

}  // namespace eng
