/*
 * Owns one SDL window, its OpenGL context and up to four game controllers, and turns SDL events
 * into Input calls. open() starts the SDL subsystems, tries two kinds of context in turn and opens
 * the controllers already attached; close() undoes this in reverse order and also runs from the
 * destructor. pump() drains the event queue through handleEvent(), which leaves keys to
 * handleKey() and whatever it does not recognise to handleController(). Pointer positions reach
 * Input in drawable pixels, not window units.
 */
#include "engine/render/SdlWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {

namespace {

Key mapScancode(SDL_Scancode sc) {
    // Letters are mapped by offset, so Key::A to Key::Z must stay contiguous and in alphabetical
    // order: D is 3 after A in both enums.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    switch (sc) {
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // Android back button
        case SDL_SCANCODE_F11: return Key::F11;
        case SDL_SCANCODE_F3: return Key::F3;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_TAB: return Key::Tab;
        default: return Key::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, so the order is swapped here; other buttons
// give -1.
int mapMouseButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// On false, out is left untouched, so the caller must check the result before reading it.
bool mapPadButton(uint8_t b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DPadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DPadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DPadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DPadRight; return true;
        default: return false;
    }
}

// Fingers are identified by 64-bit ids; Input uses ints.
int fingerKey(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }

}  // namespace

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowSettings& requested) {
    // Opening again replaces the old window, and close() has to run first or its handles would be
    // lost.
    if (window_) close();
    settings_ = requested;
    if (settings_.width < 64 || settings_.height < 64) {
        Log::error("window size below 64x64 requested; using at least 64x64");
        settings_.width = std::max(settings_.width, 64);
        settings_.height = std::max(settings_.height, 64);
    }
    settings_.msaaSamples = std::clamp(settings_.msaaSamples, 0, 8);
    // SDL counts subsystem starts, so each success needs exactly one matching quit; ownsSdlVideo_
    // records that close() still owes it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::error(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    ownsSdlVideo_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings_.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The desktop variant covers the screen at its current resolution instead of switching the
    // display mode.
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Desktop GL 3.3 core first; an ES 3.0 context where that is all there is.
    struct Attempt {
        int profile, major, minor;
        bool gles;
    } attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    // Only the order changes: the other profile is still tried if the preferred one gives no
    // context.
    if (settings_.preferGles) std::swap(attempts[0], attempts[1]);
    for (const Attempt& a : attempts) {
        // Attributes left from a failed attempt must not leak into the next. SDL reads them when
        // the window and context are created, so they have to be set before both.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings_.width, settings_.height, flags);
        if (!window_) {
            Log::error(std::string("cannot create the window: ") + SDL_GetError());
            // close() also gives back the subsystems started above.
            close();
            return false;
        }
        glContext_ = SDL_GL_CreateContext(window_);
        if (glContext_) {
            gles_ = a.gles;
            break;
        }
        Log::error(std::string("cannot create an OpenGL ") + (a.gles ? "ES 3.0" : "3.3 core") +
                   " context: " + SDL_GetError());
        // The window was created with this attempt's attributes, so the next attempt needs a new
        // one.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // Both attempts failed and window_ is already null; close() is still needed to release the SDL
    // subsystems.
    if (!glContext_) {
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, glContext_);
    // A failure is reported only when vsync was asked for.
    if (SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0) != 0 && settings_.vsync)
        Log::info("vsync is not available; frames are not synchronised to the display");
    fullscreen_ = settings_.fullscreen;
    // SDL may also queue an added event for these same controllers; openController() ignores any
    // that is already open.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
    Vec2 d = drawableSize();
    Log::info("window open: " + std::to_string(int(d.x)) + "x" + std::to_string(int(d.y)) +
              (gles_ ? " (OpenGL ES 3.0)" : " (OpenGL 3.3 core)"));
    return true;
}

// Goes in reverse order of creation: the context before its window, and the subsystems last
// because the calls above need them. Each handle is cleared, so a second call finds nothing to
// release.
void SdlWindow::close() {
    for (auto*& c : controllers_) {
        if (c) SDL_GameControllerClose(c);
        c = nullptr;
    }
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    glContext_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    ownsSdlVideo_ = false;
}

void SdlWindow::pump(World& world) {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, world);
}

void SdlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void SdlWindow::setTextInput(bool on) {
    if (!window_) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void SdlWindow::setFullscreen(bool on) {
    // handleKey() toggles from fullscreen_, so it is updated only after SDL reports success; a
    // failed switch leaves it matching the real window.
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::error(std::string("cannot switch full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

void SdlWindow::setTitle(const std::string& title) {
    settings_.title = title;
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

Vec2 SdlWindow::windowSize() const {
    // Before open() or after close() the configured size stands in for the real one.
    if (!window_) return {float(settings_.width), float(settings_.height)};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

Vec2 SdlWindow::drawableSize() const {
    if (!window_) return {float(settings_.width), float(settings_.height)};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1 pixel each way, so a caller can divide by the size.
    return {float(std::max(w, 1)), float(std::max(h, 1))};
}

// On a high-DPI display the drawable is larger than the window: with a 1280 wide window and a 2560
// wide drawable, x = 100 becomes 200.
Vec2 SdlWindow::toPixels(float x, float y) const {
    Vec2 ws = windowSize(), ds = drawableSize();
    float sx = ws.x > 0 ? ds.x / ws.x : 1, sy = ws.y > 0 ? ds.y / ws.y : 1;
    return {x * sx, y * sy};
}

void SdlWindow::handleEvent(const SDL_Event& e, World& world) {
    ++eventsHandled_;
    // May be null. Quitting, the F11 toggle and opening or closing controllers work without an
    // Input; the other events are then dropped.
    Input* input = world.findSystem<Input>();
    switch (e.type) {
        case SDL_QUIT: world.requestQuit(); return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.requestQuit();
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: handleKey(e, input); return;
        case SDL_TEXTINPUT:
            if (input) input->addText(e.text.text);
            return;
        case SDL_DROPFILE:
            if (input && e.drop.file) input->addDroppedFile(e.drop.file);
            // SDL2 hands over ownership of this string, so it is freed even when there is no Input
            // to take it.
            SDL_free(e.drop.file);
            return;
        case SDL_MOUSEMOTION:
            if (input) input->setMousePosition(toPixels(float(e.motion.x), float(e.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (input) {
                // The position goes first, so the press is registered where the click happened
                // even if no motion event came before it.
                input->setMousePosition(toPixels(float(e.button.x), float(e.button.y)));
                input->setMouseButton(mapMouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!input) return;
            Vec2 d = drawableSize();
            // SDL gives finger positions as a 0..1 share of the window, so they scale directly by
            // the drawable: 0.5 of 1280 is 640. toPixels() would be wrong here.
            Vec2 p{e.tfinger.x * d.x, e.tfinger.y * d.y};
            int id = fingerKey(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) input->touchBegin(id, p);
            else if (e.type == SDL_FINGERMOTION) input->touchMove(id, p);
            else input->touchEnd(id, p);
            return;
        }
        default: handleController(e, input); return;
    }
}

void SdlWindow::handleKey(const SDL_Event& e, Input* input) {
    bool down = e.type == SDL_KEYDOWN;
    // Handled before the Input check so it works without one. Skipping repeats keeps a held F11
    // from flipping back and forth; the key itself still goes on to Input.
    if (down && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) setFullscreen(!fullscreen_);
    if (e.key.repeat || !input) return;
    Key k = mapScancode(e.key.keysym.scancode);
    if (k != Key::None) input->setKey(k, down);
}

void SdlWindow::handleController(const SDL_Event& e, Input* input) {
    switch (e.type) {
        // For an added device, which is a device index; for a removed one it is an instance id.
        // The two must not be mixed up.
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(e.cdevice.which);
            // Every controller feeds the same Input pad, so the reset happens whichever one left.
            if (input) input->resetPad();
            return;
        case SDL_CONTROLLERAXISMOTION: {
            // The bound keeps axes that Input has no place for from reaching setPadAxis().
            if (!input || e.caxis.axis >= Input::kPadAxes) return;
            // The raw range is -32768..32767, so the lowest value would come out slightly below -1
            // without the clamp.
            float v = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
            int axis = e.caxis.axis;
            if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;  // up is +1
            // The two triggers are SDL's last axes, so this comparison covers both and leaves the
            // sticks alone.
            if (axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT) v = std::max(0.0f, v);
            input->setPadAxis(axis, v);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b;
            // The mapping runs only when there is an Input, and b is read only after it succeeded.
            if (input && mapPadButton(e.cbutton.button, b)) input->setPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        }
        default: return;
    }
}

void SdlWindow::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Device indices shift as controllers come and go, while the instance id stays with one
    // connection, so ids are what gets compared.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (auto* c : controllers_)
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;  // already open
    for (auto*& c : controllers_) {
        // The first free slot is used. If opening fails the slot stays null and free for a later
        // controller.
        if (c) continue;
        c = SDL_GameControllerOpen(deviceIndex);
        if (!c) Log::error(std::string("cannot open game controller: ") + SDL_GetError());
        else {
            const char* name = SDL_GameControllerName(c);
            Log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
        }
        // Returns after one try, so the message below appears only when every slot is taken.
        return;
    }
    Log::info("game controller ignored: at most 4 are used");
}

void SdlWindow::closeController(int instanceId) {
    for (auto*& c : controllers_) {
        // An id that matches no open controller, such as one ignored for lack of a slot, changes
        // nothing.
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instanceId) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
    }
}

}  // namespace eng
