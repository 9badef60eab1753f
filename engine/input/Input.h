// Keyboard, mouse, touch and game-controller state for one frame, with named
// axes. Platform events (the SDL window) and tests/the script driver feed the
// same entry points, so everything can be injected.
//
// Axes (getAxis):
//   "Horizontal"  A/D and Left/Right arrows give -1/0/1 at once; otherwise the
//                 left stick x (dead zone applied).
//   "Vertical"    W/S and Up/Down arrows give -1/0/1 at once; otherwise the
//                 left stick y (pushed up = positive) plus the right trigger
//                 minus the left trigger, clamped to -1..1.
//   "Jump"        1 while Space or pad A is held, else 0.
//   "Mouse X"     this frame's mouse motion times mouseAxisScale (10 px ~ 1),
//   "Mouse Y"     right / up positive (window y grows downwards, so it is negated).
// An axis override (overrideAxis) wins over every device until cleared.
//
// Frame bookkeeping: the "previous" state is snapshotted in frameEnd, after
// every hook of the frame has read input. Events that arrive at any time
// before the next frame's hooks (before or after this system's frameBegin,
// or between frames from a test) therefore all count for the next frame,
// whatever order the window and Input were added to the World in. A key or
// mouse button pressed and released within one frame still reports its down
// and up edges and reads as held for that frame; a touch that begins and ends
// within one frame reports Began in that frame and Ended in the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {

enum class Key : uint8_t {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Left, Right, Up, Down, PageUp, PageDown, LeftShift, RightShift, Escape, F11, Space,
    Return, Backspace, Delete, Home, End, Tab, F3, Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // window pixels, origin top-left
    Vec2 deltaPosition;  // window pixels moved this frame
    TouchPhase phase = TouchPhase::Began;
};

enum class PadButton : uint8_t {
    A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

// Game-controller axis indices for setPadAxis / padAxis. Values are
// normalised by the feeder (the window): sticks -1..1 with x positive to the
// right and y positive when pushed UP (away from the player), triggers 0..1.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

class Input : public System {
public:
    static constexpr int kPadAxes = static_cast<int>(PadAxis::Count);
    static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
    static constexpr size_t kMaxTouches = 10;

    Input();

    // ---- settings ----
    float stickDeadZone = 0.19f;    // stick magnitude ignored around the centre, 0..0.9, default 0.19
    float triggerDeadZone = 0.05f;  // trigger travel ignored at rest, 0..0.9, default 0.05
    float mouseAxisScale = 0.1f;    // axis units per window pixel of mouse motion, default 0.1 (10 px ~ 1)

    // ---- queries (valid for the current frame) ----
    // Unknown axis names read 0 (logged once per name).
    float getAxis(std::string_view name) const;
    // A named axis read as a button: held while the axis is not 0 ("Jump").
    bool getButton(std::string_view name) const { return getAxis(name) != 0; }
    bool getKey(Key k) const { return keys_[idx(k)] || keyDown_[idx(k)]; }
    bool getKeyDown(Key k) const { return keyDown_[idx(k)]; }
    bool getKeyUp(Key k) const { return keyUp_[idx(k)]; }
    bool anyKeyboard() const;  // whether any key is held
    bool getMouseButton(int b) const { return okButton(b) && (mouse_[b] || mouseDown_[b]); }
    bool getMouseButtonDown(int b) const { return okButton(b) && mouseDown_[b]; }
    bool getMouseButtonUp(int b) const { return okButton(b) && mouseUp_[b]; }
    Vec2 mousePosition() const { return mousePos_; }
    Vec2 mouseDelta() const { return mouseDelta_; }  // window pixels moved this frame
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* findTouch(int fingerId) const;  // the live touch of that finger, or null
    float padAxis(int axis) const { return axis >= 0 && axis < kPadAxes ? pad_[axis] : 0.0f; }
    float padAxis(PadAxis a) const { return padAxis(static_cast<int>(a)); }
    bool padButton(PadButton b) const { return b < PadButton::Count && padButtons_[static_cast<int>(b)]; }
    // Text typed this frame (UTF-8), for text fields.
    const std::string& textInput() const { return text_; }

    // ---- feeding (platform layer, tests, script driver) ----
    void setKey(Key k, bool down);
    void setMouseButton(int b, bool down);
    // Absolute pointer position; also counts the motion from the last one
    // (the first position ever set counts no motion).
    void setMousePosition(Vec2 p);
    // Relative motion without a position (pointer locked); do not call it for
    // motion already given through setMousePosition.
    void addMouseMotion(Vec2 d);
    void setPadAxis(int axis, float v);  // out-of-range axes and non-finite values are ignored (logged)
    void setPadAxis(PadAxis a, float v) { setPadAxis(static_cast<int>(a), v); }
    void setPadButton(PadButton b, bool down);
    // Releases every pad button and centres every axis (controller unplugged).
    void resetPad();
    void touchBegin(int fingerId, Vec2 pos);
    void touchMove(int fingerId, Vec2 pos);
    void touchEnd(int fingerId, Vec2 pos);
    void touchCancel(int fingerId);
    void addText(std::string_view utf8) { text_ += utf8; }
    // Files dropped on the window this frame (full paths, in drop order).
    void addDroppedFile(std::string path) { dropped_.push_back(std::move(path)); }
    const std::vector<std::string>& droppedFiles() const { return dropped_; }
    // Forces an axis to a value until cleared (script driver, tests).
    // Non-finite values are refused (logged).
    void overrideAxis(std::string_view name, float value);
    void clearAxisOverride(std::string_view name);
    void clearAxisOverrides() { overrides_.clear(); }
    bool axisOverridden(std::string_view name) const;

    // Key names as scripts write them: "A".."Z", "Left", "Right", "Up",
    // "Down", "PageUp", "PageDown", "LeftShift", "RightShift", "Escape",
    // "F3", "F11", "Space", "Return", "Backspace", "Delete", "Home", "End", "Tab"
    // (case-insensitive; "Page Up", "page up" and "Shift" = LeftShift also
    // work). Unknown names give Key::None.
    static Key keyFromName(std::string_view name);
    static std::string_view keyName(Key k);
    // Controller names as scripts write them, matched like key names:
    // buttons "A", "B", "X", "Y", "Start", "Back", "LeftShoulder",
    // "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"
    // (PadButton::Count when unknown); axes "LeftX", "LeftY", "RightX",
    // "RightY", "TriggerLeft", "TriggerRight" (-1 when unknown).
    static PadButton padButtonFromName(std::string_view name);
    static int padAxisFromName(std::string_view name);

    // System: frameBegin does nothing (see the frame bookkeeping above);
    // frameEnd retires this frame's edges, motion, text and ended touches.
    void frameBegin(World&) override {}
    void frameEnd(World&) override;

private:
    static size_t idx(Key k) { return k < Key::Count ? static_cast<size_t>(k) : 0; }
    static bool okButton(int b) { return b >= 0 && b < kMouseButtons; }
    float keyPair(Key negA, Key negB, Key posA, Key posB) const;
    float stick(PadAxis a) const;
    float trigger(PadAxis a) const;
    Touch* liveTouch(int fingerId);
    void logUnknownAxis(std::string_view name) const;

    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> keys_{}, keyDown_{}, keyUp_{};
    std::array<bool, kMouseButtons> mouse_{}, mouseDown_{}, mouseUp_{};
    Vec2 mousePos_, mouseDelta_;
    bool mouseSeen_ = false;
    std::array<float, kPadAxes> pad_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> padButtons_{};
    std::vector<Touch> touches_;
    std::vector<int> endNextFrame_;  // fingers that began and ended in one frame
    std::string text_;
    std::vector<std::string> dropped_;
    struct Override { std::string name; float value; };
    std::vector<Override> overrides_;
    mutable std::vector<std::string> unknownAxes_;  // already logged
};

}  // namespace eng
