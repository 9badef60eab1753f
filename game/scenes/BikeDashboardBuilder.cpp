/*
 * Builds the riding screen on one new canvas and ties it to the camera, the bike switch and the
 * world. build makes the canvas, then the gauges, then the row of buttons at the top, and last
 * either the touch controls or the key hint, so a screen carries one or the other. Gauge widgets
 * are handed over by storing their addresses in the camera's BikeUI, while presses go the other
 * way, through button callbacks. Those callbacks hold plain pointers, so the camera, the switch
 * and the world must outlive the canvas.
 */
#include "game/scenes/BikeDashboardBuilder.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"
#include "game/vehicles/bike/BikeCameraMivo.h"
#include "game/vehicles/bike/BikeSwitch.h"

namespace td {

namespace {

constexpr eng::Vec2 kBottomLeft{0, 0}, kBottomRight{1, 0}, kTopLeft{0, 1}, kTopRight{1, 1}, kCentre{0.5f, 0.5f};
constexpr eng::Color kPanel{0.05f, 0.08f, 0.15f, 0.55f};
constexpr eng::Color kYellow{1.0f, 0.85f, 0.2f};
constexpr eng::Color kButton{0.15f, 0.2f, 0.3f, 0.85f};

// A button held by a finger (or its keys): press -> on, release -> off.
eng::Button& holdButton(eng::GameObject& parent, const char* name, const UiBox& box, const char* caption,
                        eng::Color c, std::function<void()> on, std::function<void()> off) {
    // The click action stays empty; the work hangs on press and release, so an input lasts as long
    // as the finger does.
    eng::Button& b = UiKit::button(parent, name, box, caption, c, {}, 30);
    b.addOnPress(std::move(on));
    b.addOnRelease(std::move(off));
    return b;
}

}  // namespace

BikeDashboardBuilder::BikeDashboardBuilder(eng::World& world, BikeCameraMivo& camera, BikeSwitch& bikes,
                                           const BikeParkAssets& assets)
    : world_(world), camera_(camera), bikes_(bikes), assets_(assets) {}

void BikeDashboardBuilder::buildDashboard(eng::GameObject& canvas, bool touch) {
    // A reference, not a copy: the pointers written below must land in the camera's own BikeUI.
    BikeUIClass& ui = camera_.BikeUI;
    // With the on-screen controls the thumbs need the bottom corners: the dial moves up.
    const UiBox dial = touch ? UiBox{{150, -230}, {260, 260}, kTopLeft} : UiBox{{150, 150}, {260, 260}, kBottomLeft};
    // In the keyboard layout the 260-wide dial centred at x 150 ends at 280 and the 300-wide gauge
    // centred at 440 starts at 290, which leaves 10 units between them.
    const UiBox gauge = touch ? UiBox{{0, -90}, {300, 44}, {0.5f, 1}} : UiBox{{440, 48}, {300, 44}, kBottomLeft};
    eng::GameObject& dash = UiKit::rect(canvas, "Dashboard", dial).gameObject();
    UiKit::image(dash, "RevDial", {{0, 0}, {260, 260}, kCentre}, assets_.dial);
    // The needle turns about its lower end, at the dial's centre.
    eng::Image& needle = UiKit::image(dash, "RevNeedle", {{0, 0}, {14, 110}, kCentre}, assets_.needle);
    needle.gameObject().getComponent<eng::RectTransform>()->pivot = {0.5f, 0};
    ui.tachometerNeedle = &needle;
    UiKit::label(dash, "RpmUnit", {{0, 62}, {120, 24}, kCentre}, "x1000 RPM", 15, {0.8f, 0.8f, 0.85f});
    ui.speedText = &UiKit::label(dash, "SpeedText", {{0, -48}, {150, 52}, kCentre}, "0", 46);
    UiKit::label(dash, "SpeedUnit", {{0, -82}, {120, 22}, kCentre}, "KM/H", 17, kYellow);
    eng::GameObject& gear = UiKit::panel(dash, "GearBox", {{0, 18}, {54, 54}, kCentre}, {0, 0, 0, 0.6f});
    gear.getComponent<eng::Image>()->raycastTarget = false;
    ui.GearText = &UiKit::label(gear, "GearText", {{0, 0}, {54, 54}, kCentre}, "N", 40);

    eng::GameObject& boost = UiKit::panel(canvas, "BoostGauge", gauge, kPanel);
    boost.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::label(boost, "BoostLabel", {{-112, 0}, {70, 30}, kCentre}, "BOOST", 17, kYellow);
    eng::Image& bar = UiKit::image(boost, "BoostBar", {{-72, 0}, {200, 18}, kCentre}, assets_.bar, {0.2f, 0.8f, 1, 1});
    // With the pivot at the left end the bar starts at x -72, just right of its caption, and runs
    // to 128 at its full 200 units; a change of its width or scale leaves the left end in place.
    bar.gameObject().getComponent<eng::RectTransform>()->pivot = {0, 0.5f};
    ui.barShiftGUI = &bar;
}

void BikeDashboardBuilder::buildButtons(eng::GameObject& canvas) {
    // Local pointers are captured because a lambda holding `this` would depend on the builder,
    // which the park scene creates as a temporary.
    BikeCameraMivo* cam = &camera_;
    BikeSwitch* sw = &bikes_;
    eng::World* w = &world_;
    auto& view = UiKit::button(canvas, "CameraButton", {{-80, -50}, {130, 60}, kTopRight}, "VIEW", kButton,
                               [cam] { cam->CameraSwitch(); }, 24);
    (void)view;
    auto& next = UiKit::button(canvas, "SwitchBikeButton", {{-220, -50}, {130, 60}, kTopRight}, "BIKE", kButton,
                               [sw] { sw->NextBike(); }, 24);
    next.hotkeys = {eng::Key::B};
    UiKit::button(canvas, "ResetButton", {{-360, -50}, {130, 60}, kTopRight}, "RESET", kButton,
                  [cam] { cam->RestBike(); }, 24);
    UiKit::button(canvas, "PoliceButton", {{-500, -50}, {130, 60}, kTopRight}, "SIREN", {0.15f, 0.2f, 0.55f, 0.85f},
                  [cam] { cam->PoliceLightSwitch(); }, 24);
    // Scene 1 is the index registerGameScenes gives the main menu; the two must change together.
    auto& menu = UiKit::button(canvas, "MenuButton", {{80, -50}, {130, 60}, kTopLeft}, "MENU", kButton,
                               [w] { w->loadScene(1); }, 24);
    menu.hotkeys = {eng::Key::Escape};
}

void BikeDashboardBuilder::buildKeysHint(eng::GameObject& canvas) {
    // Two lines at a readable size under the row of buttons, clear of the
    // gauges at the bottom also in a narrower (4:3) window.
    eng::Text& hint = UiKit::label(canvas, "KeysHint", {{-265, -118}, {500, 64}, {1, 1}},
                                   "ARROWS/WASD ride   SPACE brake   SHIFT boost\nC view   B bike   G reset   E siren",
                                   21, {1, 1, 1, 0.9f}, false);
    hint.wrap = true;
}

void BikeDashboardBuilder::buildTouchControls(eng::GameObject& canvas) {
    BikeCameraMivo* cam = &camera_;
    // A centred 1280 by 720 frame holds the controls, so their offsets count from the middle:
    // SteerLeft at (-560, -250) has its centre 80 units from the frame's left edge and 110 from
    // its bottom.
    eng::GameObject& pad = UiKit::rect(canvas, "TouchControls", {{0, 0}, {1280, 720}, kCentre}).gameObject();
    // Steering is sent as an axis value: -1 while left is held, 1 for right, and 0 on release so
    // that the input does not stick.
    holdButton(pad, "SteerLeft", {{-560, -250}, {120, 120}, kCentre}, "<", kButton, [cam] { cam->BikeSteer(-1); },
               [cam] { cam->BikeSteer(0); });
    holdButton(pad, "SteerRight", {{-410, -250}, {120, 120}, kCentre}, ">", kButton, [cam] { cam->BikeSteer(1); },
               [cam] { cam->BikeSteer(0); });
    holdButton(pad, "Throttle", {{560, -230}, {130, 150}, kCentre}, "GAS", {0.15f, 0.7f, 0.25f, 0.9f},
               [cam] { cam->BikeAccelForward(1); }, [cam] { cam->BikeAccelForward(0); });
    // The back axis is negative, -1 while held, in contrast to the throttle's 1; both go back to 0
    // on release.
    holdButton(pad, "BrakeBack", {{410, -250}, {120, 120}, kCentre}, "BRK", {0.8f, 0.2f, 0.15f, 0.9f},
               [cam] { cam->BikeAccelBack(-1); }, [cam] { cam->BikeAccelBack(0); });
    // The caption reads JUMP, yet the button drives the hand brake flag.
    holdButton(pad, "HandBrake", {{410, -110}, {120, 90}, kCentre}, "JUMP", kButton,
               [cam] { cam->BikeHandBrake(true); }, [cam] { cam->BikeHandBrake(false); });
    holdButton(pad, "Boost", {{560, -80}, {130, 90}, kCentre}, "BOOST", {0.2f, 0.5f, 0.9f, 0.9f},
               [cam] { cam->BikeShift(true); }, [cam] { cam->BikeShift(false); });
}

eng::GameObject& BikeDashboardBuilder::build(bool touch) {
    eng::GameObject& canvas = eng::Canvas::create(world_, "Canvas", 0).gameObject();
    buildDashboard(canvas, touch);
    buildButtons(canvas);
    if (touch) buildTouchControls(canvas);
    else buildKeysHint(canvas);
    return canvas;
}

}  // namespace td
