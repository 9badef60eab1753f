/*
 * Merges pointer, key, script and focus holds into one pressed state. The methods that change a
 * hold read isPressed() first, then hand the old value to takeHold or endHold, which fire
 * listeners only when the merged state flips. On a let-go that also clicks, the release listeners
 * run before the click listeners. lateUpdate shows the outcome as a tint on the graphic.
 */
#include "engine/ui/Button.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace eng {

void Button::removeAllListeners() {
    onClick.clear();
    onPress.clear();
    onRelease.clear();
}

// One failing listener must not stop the others or the frame.
void Button::fire(const std::vector<Listener>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        try {
            list[i]();
        } catch (const std::exception& e) {
            Log::error(std::string("Button listener failed: ") + e.what());
        } catch (...) {
            Log::error("Button listener failed");
        }
    }
}

void Button::takeHold(bool wasPressed) {
    if (!wasPressed) fire(onPress);
}

// The caller has already cleared its own hold, so isPressed() here tells whether another source
// remains: with two fingers down, lifting one fires nothing.
void Button::endHold(bool wasPressed) {
    if (wasPressed && !isPressed()) fire(onRelease);
}

bool Button::press() {
    if (!acceptsInput()) return false;
    bool was = isPressed();
    scriptHold_ = true;
    takeHold(was);
    return true;
}

bool Button::release() {
    if (!scriptHold_) return false;
    bool was = isPressed();
    scriptHold_ = false;
    endHold(was);
    return true;
}

bool Button::click() {
    if (!acceptsInput()) return false;
    fire(onClick);
    return true;
}

void Button::releaseAll() {
    bool was = isPressed();
    pointerCount_ = 0;
    keyHold_ = false;
    scriptHold_ = false;
    navHold_ = false;
    endHold(was);
}

void Button::submitDown() {
    if (!acceptsInput() || navHold_) return;
    bool was = isPressed();
    navHold_ = true;
    takeHold(was);
}

void Button::submitUp(bool click) {
    if (!navHold_) return;
    bool was = isPressed();
    navHold_ = false;
    endHold(was);
    // Asked again after endHold, because a release listener may have disabled the button.
    if (click && acceptsInput()) fire(onClick);
}

bool Button::holdsPointer(int id) const {
    for (int i = 0; i < pointerCount_; ++i)
        if (pointers_[i] == id) return true;
    return false;
}

void Button::pointerDown(int pointerId, Vec2) {
    if (!acceptsInput() || holdsPointer(pointerId)) return;
    if (pointerCount_ >= kMaxPointers) return;  // more fingers than anyone has
    bool was = isPressed();
    pointers_[pointerCount_++] = pointerId;
    takeHold(was);
}

void Button::pointerUp(int pointerId, Vec2, bool over) {
    int at = 0;
    while (at < pointerCount_ && pointers_[at] != pointerId) ++at;
    // A pointer whose hold was dropped by releaseAll() ends here and cannot click.
    if (at >= pointerCount_) return;
    bool was = isPressed();
    int last = pointerCount_ - 1;
    // Order does not matter, so the last id fills the gap: lifting 3 from {3, 7, 9} leaves {9, 7}.
    pointers_[at] = pointers_[last];
    pointerCount_ = last;
    endHold(was);
    if (over && acceptsInput()) fire(onClick);
}

void Button::frameInput(const Input& input, bool blocked) {
    // This also clears keyHold_, so letting the key go later does not click.
    if (!interactable && isPressed()) releaseAll();
    bool held = false;
    for (Key k : hotkeys) held = held || input.getKey(k);
    if (padAxis >= 0 && input.padAxis(padAxis) >= padThreshold) held = true;
    if (padButton >= 0 && input.padButton(static_cast<PadButton>(padButton))) held = true;
    // Tests the level and not the edge: a key already down when the block lifts takes hold then.
    if (held && !keyHold_ && acceptsInput() && !blocked) {
        bool was = isPressed();
        keyHold_ = true;
        takeHold(was);
    } else if (!held && keyHold_) {
        bool was = isPressed();
        keyHold_ = false;
        endHold(was);
        if (acceptsInput()) fire(onClick);
    }
}

void Button::lateUpdate() {
    Graphic* g = targetGraphic ? targetGraphic : gameObject().getComponent<Graphic>();
    if (!g) return;
    g->tint = !interactable ? disabledTint : isPressed() ? pressedTint : Color::white();
}

void Button::onDisable() {
    Selectable::onDisable();
    releaseAll();
    Graphic* g = targetGraphic ? targetGraphic : gameObject().getComponent<Graphic>();
    // Put back here so the graphic is not left with the pressed or disabled tint.
    if (g) g->tint = Color::white();
}

}  // namespace eng
