// SDL events reaching Input through the window's dispatcher. No display is
// needed: an unopened window converts with its configured 1280x720 size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/input/Input.h"
#include "engine/render/SdlWindow.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

// Feeds hand-built SDL events to a window that is never opened and checks what arrives in the
// world's Input, or whether the world was asked to quit. send() passes the event and the fixture's
// world to the window's handler, which does the conversion, and the test then reads Input
// directly. Stepping the world ends a frame, which matters for state that lasts only one frame.
struct WindowEvents : ::testing::Test {
    World world;
    Input& input = world.emplaceSystem<Input>();
    SdlWindow window;

    void send(const SDL_Event& e) { window.handleEvent(e, world); }
    // Only the scancode identifies the key; the keycode stays 0. The mapping under test therefore
    // goes by physical key, not by keyboard layout.
    static SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
};

TEST_F(WindowEvents, KeysMapToTheGameKeys) {
    struct Case {
        SDL_Scancode sc;
        Key key;
    };
    // Several physical keys may share one game key: the Android back button counts as Escape, and
    // the keypad's Enter as Return.
    for (Case c : {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z}, Case{SDL_SCANCODE_LEFT, Key::Left},
                   Case{SDL_SCANCODE_SPACE, Key::Space}, Case{SDL_SCANCODE_ESCAPE, Key::Escape},
                   Case{SDL_SCANCODE_AC_BACK, Key::Escape}, Case{SDL_SCANCODE_KP_ENTER, Key::Return},
                   Case{SDL_SCANCODE_RSHIFT, Key::RightShift}}) {
        send(key(c.sc, true));
        EXPECT_TRUE(input.getKey(c.key)) << SDL_GetScancodeName(c.sc);
        send(key(c.sc, false));
        // Ends the frame after the release, so the next case starts with its key up. Escape is
        // pressed by two of the cases.
        world.step(0.02f);
        EXPECT_FALSE(input.getKey(c.key)) << SDL_GetScancodeName(c.sc);
    }
    send(key(SDL_SCANCODE_F1, true));  // unmapped keys are ignored
    EXPECT_FALSE(input.anyKeyboard());
}

TEST_F(WindowEvents, MouseTouchAndTextInWindowPixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the buttons left 1, middle 2, right 3, so the right button has to be translated
    // to 1 and not just shifted down by one.
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 50;
    send(e);
    EXPECT_TRUE(input.getMouseButton(1)) << "right button is button 1";
    EXPECT_EQ(input.mousePosition(), Vec2(100, 50));
    // SDL_Event is a union, so it is cleared before reuse to keep bytes of the previous event out
    // of the next one.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 130;
    e.motion.y = 40;
    send(e);
    EXPECT_EQ(input.mousePosition(), Vec2(130, 40));

    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window: 0.5 x 1280 is 640 and 0.25 x 720 is
    // 180.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    send(e);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].position, Vec2(640, 180));
    EXPECT_EQ(input.touches()[0].fingerId, 7);

    e = {};
    e.type = SDL_TEXTINPUT;
    // The text is a fixed array inside the event, so it is copied in. The accented letter takes
    // two bytes in UTF-8 and must arrive whole.
    std::strcpy(e.text.text, "Bé");
    send(e);
    EXPECT_EQ(input.textInput(), "Bé");
}

TEST_F(WindowEvents, ControllerAxesAreNormalisedWithStickUpPositive) {
    struct Case {
        uint8_t axis;
        int16_t raw;
        float want;
    };
    // SDL reports stick up as negative, so Y axes change sign: -32768 becomes 1 and 16384 becomes
    // -0.5. X axes and triggers keep their sign, and triggers run from 0 to 1.
    for (Case c : {Case{SDL_CONTROLLER_AXIS_LEFTX, 32767, 1}, Case{SDL_CONTROLLER_AXIS_LEFTX, -32768, -1},
                   Case{SDL_CONTROLLER_AXIS_LEFTY, -32768, 1}, Case{SDL_CONTROLLER_AXIS_RIGHTY, 16384, -0.5f},
                   Case{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 1}, Case{SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, 0}}) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = c.axis;
        e.caxis.value = c.raw;
        send(e);
        EXPECT_NEAR(input.padAxis(c.axis), c.want, 1e-3f) << int(c.axis) << " " << c.raw;
    }
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    send(b);
    EXPECT_TRUE(input.padButton(PadButton::A));
    // The pad's A button also drives the named Jump axis, not only the button state.
    EXPECT_EQ(input.getAxis("Jump"), 1);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // This id belongs to no controller opened here, yet the held state must still be dropped.
    gone.cdevice.which = 12345;
    send(gone);
    EXPECT_FALSE(input.padButton(PadButton::A)) << "an unplugged pad lets go";
    // The left stick's X was last set to -1 in the loop above, so 0 here shows that axes are reset
    // along with buttons.
    EXPECT_EQ(input.padAxis(0), 0);
}

TEST_F(WindowEvents, CloseRequestsQuit) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Resizing arrives under the same event type as closing, so the handler must look at the
    // window sub-event before it requests a quit.
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    send(e);
    EXPECT_FALSE(world.quitRequested());
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    send(e);
    EXPECT_TRUE(world.quitRequested());
    World other;
    SDL_Event q{};
    q.type = SDL_QUIT;
    window.handleEvent(q, other);  // no Input in this world: still fine
    EXPECT_TRUE(other.quitRequested());
}

}  // namespace

namespace {

TEST_F(WindowEvents, DroppedFilesReachInputForOneFrame) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // SDL_strdup is needed because the receiver releases the string with SDL_free; a string
    // literal could not be freed.
    e.drop.file = SDL_strdup("/home/player/Pictures/me.jpg");  // the window frees it, as SDL asks
    send(e);
    ASSERT_EQ(input.droppedFiles().size(), 1u);
    EXPECT_EQ(input.droppedFiles()[0], "/home/player/Pictures/me.jpg");
    world.step(0.02f);
    EXPECT_TRUE(input.droppedFiles().empty());
}

}  // namespace
