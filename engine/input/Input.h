// Keyboard, mouse, touch and game-controller state for one frame, with named
// axes. Platform events (SDL) and tests/the script driver feed the same
// entry points, so everything can be injected.
//
// Axes: "Horizontal" (A/D, left/right arrows, left stick x), "Vertical"
// (W/S, up/down arrows, left stick y, controller triggers), "Jump" (space,
// controller A), "Mouse X" and "Mouse Y" (mouse motion this frame, in
// hundredths of the window... see Input.cpp for the scale).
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
    Return, Backspace, Delete, Home, End, Tab, Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;  // window pixels, origin top-left
    TouchPhase phase = TouchPhase::Began;
};

enum class PadButton : uint8_t { A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, Count };

class Input : public System {
public:
    Input();

    // ---- queries (valid for the current frame) ----
    float getAxis(std::string_view name) const;
    bool getKey(Key k) const { return keys_[idx(k)]; }
    bool getKeyDown(Key k) const { return keys_[idx(k)] && !prevKeys_[idx(k)]; }
    bool getKeyUp(Key k) const { return !keys_[idx(k)] && prevKeys_[idx(k)]; }
    bool anyKeyboard() const;  // whether any key is held
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b]; }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouse_[b] && !prevMouse_[b]; }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && !mouse_[b] && prevMouse_[b]; }
    Vec2 mousePosition() const { return mousePos_; }
    const std::vector<Touch>& touches() const { return touches_; }
    float padAxis(int axis) const { return axis >= 0 && axis < 6 ? pad_[axis] : 0.0f; }  // -1..1, triggers 0..1
    bool padButton(PadButton b) const { return padButtons_[static_cast<int>(b)]; }
    // Text typed this frame (UTF-8), for text fields.
    const std::string& textInput() const { return text_; }

    // ---- feeding (platform layer, tests, script driver) ----
    void setKey(Key k, bool down) { keys_[idx(k)] = down; }
    void setMouseButton(int b, bool down) { if (b >= 0 && b < 3) mouse_[b] = down; }
    void setMousePosition(Vec2 p) { mouseDelta_ = mouseDelta_ + (p - mousePos_); mousePos_ = p; }
    void addMouseMotion(Vec2 d) { mouseDelta_ = mouseDelta_ + d; }
    void setPadAxis(int axis, float v) { if (axis >= 0 && axis < 6) pad_[axis] = v; }
    void setPadButton(PadButton b, bool down) { padButtons_[static_cast<int>(b)] = down; }
    void touchBegin(int fingerId, Vec2 pos);
    void touchMove(int fingerId, Vec2 pos);
    void touchEnd(int fingerId, Vec2 pos);
    void addText(std::string_view utf8) { text_ += utf8; }
    // Forces an axis to a value until cleared (script driver, tests).
    void overrideAxis(std::string_view name, float value);
    void clearAxisOverride(std::string_view name);

    // System: rolls "this frame" into "last frame" and retires ended touches.
    void frameBegin(World&) override;
    void frameEnd(World&) override;

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    std::array<bool, static_cast<size_t>(Key::Count)> keys_{}, prevKeys_{};
    std::array<bool, 3> mouse_{}, prevMouse_{};
    Vec2 mousePos_, mouseDelta_, frameMouseDelta_;
    std::array<float, 6> pad_{};
    std::array<bool, static_cast<size_t>(PadButton::Count)> padButtons_{};
    std::vector<Touch> touches_;
    std::string text_, frameText_;
    struct Override { std::string name; float value; };
    std::vector<Override> overrides_;
};

}  // namespace eng
