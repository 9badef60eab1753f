// The game window: SDL2 with an OpenGL 3.3 core context (shaders are kept to
// what OpenGL ES 3.0 accepts as well). Resizable, high-DPI aware, vsync,
// F11 toggles full screen.
//
// SdlWindow is a System: its frameBegin pumps the SDL events and feeds the
// World's Input (the order of the two systems in the World does not matter:
// Input snapshots its state at frame end). A window close (or SDL_QUIT)
// calls world.requestQuit(). The app loop may also call pump() itself.
//
// All positions handed to Input (mouse, touches) are in drawable pixels,
// origin top-left: the same pixels as Renderer::viewportSize() and the UI.
// SDL's default of also reporting touches as mouse events is kept.
// Controller sticks are fed with up = +1 on the y axes (SDL reports down as
// positive; it is flipped here), triggers 0..1.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/World.h"

struct SDL_Window;
union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace eng {

class Input;

struct WindowSettings {
    std::string title = "truckduel";
    int width = 1280;        // window pixels, raised to 64 when smaller, default 1280
    int height = 720;        // window pixels, raised to 64 when smaller, default 720
    bool fullscreen = false; // desktop full screen at start, default off
    bool vsync = true;       // wait for the display refresh on swap, default on
    bool resizable = true;   // default on
    bool hidden = false;     // never shown (offscreen rendering, tests), default off
    bool highDpi = true;     // drawable at the display's full resolution, default on
    int msaaSamples = 4;     // multisampling of the renderer's frame buffer, 0..8, default 4
    bool preferGles = false; // try an OpenGL ES 3.0 context before desktop GL 3.3, default off
};

class SdlWindow : public System {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window and its GL context (current on this thread). False,
    // with an error log line, when SDL or the context cannot be created.
    bool open(const WindowSettings& settings = {});
    void close();
    bool isOpen() const { return window_ != nullptr; }
    // True when only an OpenGL ES 3.0 context could be made (shaders then
    // use the "#version 300 es" header).
    bool isGles() const { return gles_; }
    const WindowSettings& settings() const { return settings_; }

    // Pumps and dispatches all pending events; frameBegin calls it with the
    // World's Input (when the World has one).
    void pump(World& world);
    void frameBegin(World& world) override { pump(world); }

    void swap();
    // Text events are on from the start on desktops; on touch devices
    // starting text input raises the on-screen keyboard.
    void setTextInput(bool on);
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void setTitle(const std::string& title);

    Vec2 windowSize() const;    // in window coordinates (points)
    Vec2 drawableSize() const;  // in pixels (larger than windowSize on high-DPI screens)
    SDL_Window* sdlWindow() const { return window_; }

    // Events handled since opening (tests, diagnostics).
    uint64_t eventsHandled() const { return eventsHandled_; }
    // Dispatches one event as if SDL had delivered it (tests).
    void handleEvent(const SDL_Event& e, World& world);

private:
    void handleKey(const SDL_Event& e, Input* input);
    void handleController(const SDL_Event& e, Input* input);
    void openController(int deviceIndex);
    void closeController(int instanceId);
    Vec2 toPixels(float x, float y) const;  // window coordinates to drawable pixels

    static constexpr int kMaxControllers = 4;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    SDL_GameController* controllers_[kMaxControllers] = {};
    WindowSettings settings_;
    bool fullscreen_ = false;
    bool ownsSdlVideo_ = false;
    bool gles_ = false;
    uint64_t eventsHandled_ = 0;
};

}  // namespace eng
