// A bar showing a value in a range: race progress, fuel, sound volume.
// The value is stored exactly as given and shown clamped to
// [minValue, maxValue]: value() is the clamped one, rawValue() the given one.
// The fill child stretches from the start edge to the value; the optional
// handle child sits at the value. Interactable sliders follow a dragging
// pointer; display-only ones (interactable = false) ignore pointers.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/ui/UiKinds.h"
#include "engine/ui/Selectable.h"

namespace eng {

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public ComponentT<Slider, Selectable> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kSlider;
    using KindOwner = Slider;
    Slider() { addKindBits(kKindBit); }
    float minValue = 0;                       // value at the start edge, default 0
    float maxValue = 1;                       // value at the end edge, default 1
    bool wholeNumbers = false;                // rounds shown and dragged values, default false
    SliderDirection direction = SliderDirection::LeftToRight;  // growth direction, default LeftToRight
    RectTransform* fillRect = nullptr;        // stretched child showing the value, default null
    RectTransform* handleRect = nullptr;      // child placed at the value, default null
    std::vector<std::function<void(float)>> onValueChanged;  // shown value changed, default none

    float value() const;
    float rawValue() const { return value_; }
    void setValue(float v);                   // fires onValueChanged when the shown value changes
    void setValueWithoutNotify(float v) { value_ = v; }
    // The shown value as a 0..1 fraction of the range (0 for an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Moves the fill and handle anchors to the shown value (UI layout pass).
    void applyVisuals();

    void pointerDown(int pointerId, Vec2 windowPx) override;
    void pointerDrag(int pointerId, Vec2 windowPx) override;
    void pointerUp(int pointerId, Vec2 windowPx, bool over) override;
    void remapReferences(const RefMap& map) override {
        map.remap(fillRect);
        map.remap(handleRect);
    }

private:
    static constexpr int kNoPointer = -1000000;
    void dragTo(Vec2 windowPx);
    float value_ = 0;
    int dragPointer_ = kNoPointer;
};

}  // namespace eng
