// A push button: the pedals, menu and popup buttons.
//
// A button can be held by several sources at once: any number of pointers
// (mouse, touches), its hotkeys / game-pad axis, the keyboard or controller
// focus (submit), and the script (press()).
// onPress fires when the first source takes hold, onRelease when the last
// one lets go, onClick when a pointer is released over the button, a hotkey
// is released, or click() is called. Hotkeys (and the pad inputs) only take
// hold while a tap at the button's centre would reach it: under a popup's
// backdrop they do nothing new, and a hold taken before lasts until let go. Different buttons are held
// independently, so both pedals work together under two fingers or keys.
// A held button that is hidden, disabled or made non-interactable releases
// (onRelease fires, onClick does not).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/UiKinds.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Graphic;

class Button : public ComponentT<Button, Selectable> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kButton;
    using KindOwner = Button;
    Button() { addKindBits(kKindBit); }
    using Listener = std::function<void()>;

    std::vector<Listener> onClick;       // fired on click, default none
    std::vector<Listener> onPress;       // fired when first held, default none
    std::vector<Listener> onRelease;     // fired when the last hold ends, default none
    std::vector<Key> hotkeys;            // keys that hold the button, default none
    int padAxis = -1;                    // game-pad axis index 0..5 that holds it, -1 = none, default -1
    float padThreshold = 0.5f;           // axis value at or above which the axis holds it, default 0.5
    int padButton = -1;                  // game-pad button (PadButton index) that holds it, -1 = none, default -1
    Graphic* targetGraphic = nullptr;    // tinted while held / disabled; null = the own object's Graphic, default null
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};  // multiplied on the graphic while held, default 78 % grey
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f}; // multiplied while not interactable, default grey, half alpha
    bool cancelButton = false;           // Escape / pad B click it when it is the top-most such button shown, default false

    void addOnClick(Listener fn) { onClick.push_back(std::move(fn)); }
    void addOnPress(Listener fn) { onPress.push_back(std::move(fn)); }
    void addOnRelease(Listener fn) { onRelease.push_back(std::move(fn)); }
    void removeAllListeners();

    bool isPressed() const { return pointerCount_ > 0 || keyHold_ || scriptHold_ || navHold_; }
    int pointerHolds() const { return pointerCount_; }

    // Script driver and tests: hold / let go as a script source, or click.
    // Each returns false (and does nothing) when the button takes no input.
    bool press();
    bool release();
    bool click();
    // Ends every hold (fires onRelease once if the button was held).
    void releaseAll();

    void pointerDown(int pointerId, Vec2 windowPx) override;
    void pointerUp(int pointerId, Vec2 windowPx, bool over) override;
    void frameInput(const Input& input, bool blocked) override;
    bool hasHotkeys() const override { return !hotkeys.empty() || padAxis >= 0 || padButton >= 0; }
    void submitDown() override;
    void submitUp(bool click) override;

    void lateUpdate() override;  // applies the tint
    void onDisable() override;
    void remapReferences(const RefMap& map) override { map.remap(targetGraphic); }

private:
    static constexpr int kMaxPointers = 10;
    void takeHold(bool wasPressed);
    void endHold(bool wasPressed);
    bool holdsPointer(int id) const;
    static void fire(const std::vector<Listener>& list);

    int pointers_[kMaxPointers] = {};
    int pointerCount_ = 0;
    bool keyHold_ = false;
    bool scriptHold_ = false;
    bool navHold_ = false;
};

}  // namespace eng
