// Base of the widgets that take pointer and keyboard input (Button, Slider,
// InputField). The UI system routes pointers to them: the top-most
// raycast target under a pointer hands the press to the nearest active,
// enabled, interactable Selectable on its own object or an ancestor; the
// press then stays with that widget until the pointer is released.
// Pointer ids: -1 is the mouse, others are touch finger ids.
//
// Keyboard and game-controller focus (see UiSystem): widgets marked
// `navigable` can take the focus; the focused one is pressed with Enter,
// Space or pad A (submitDown when the key goes down, submitUp when it comes
// back up).
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Input;
class RectTransform;

class Selectable : public Component {
public:
    static constexpr uint32_t kKindBit = ui_kind::kSelectable;
    using KindOwner = Selectable;
    Selectable() { addKindBits(kKindBit); }
    bool interactable = true;  // takes input; false ignores presses and releases held ones, default true
    bool navigable = false;    // reachable by keyboard / game-controller focus, default false

    // Whether the widget takes input now (active, enabled and interactable).
    bool acceptsInput() const { return interactable && isActiveAndEnabled(); }

    // ---- called by the UI system ----
    virtual void pointerDown(int pointerId, Vec2 windowPx) = 0;
    virtual void pointerDrag(int /*pointerId*/, Vec2 /*windowPx*/) {}
    // `over`: the pointer is still over this widget.
    virtual void pointerUp(int pointerId, Vec2 windowPx, bool over) = 0;
    // The press of a pointer ended without a release over it (widget hidden).
    virtual void pointerCancel(int pointerId) { pointerUp(pointerId, {}, false); }
    // Once per frame with the frame's input (hotkeys, typing). `blocked`: an
    // InputField is being edited elsewhere, or the widget has hotkeys and
    // lies under a popup's backdrop: no new hold or typing may start.
    virtual void frameInput(const Input& /*input*/, bool /*blocked*/) {}
    // Whether keys or controller inputs of its own hold it (a button's hotkeys).
    virtual bool hasHotkeys() const { return false; }
    // The focused widget's submit key went down / came up; `click`: it came
    // up while the widget still had the focus and took input.
    virtual void submitDown() {}
    virtual void submitUp(bool /*click*/) {}

    void onEnable() override;
    void onDisable() override;

protected:
    RectTransform* rect() const;
};

}  // namespace eng
