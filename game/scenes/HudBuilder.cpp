/*
 * Creates the race canvas and the HUD root under it, then lets one method per screen area add its
 * widgets and store their pointers in the race controller. Control flows back through the buttons,
 * whose callbacks call that controller. The two root pointers must be set before an area is built,
 * because the area methods dereference them unchecked. The versus screen hangs on the canvas
 * beside the HUD, and the name boxes are root canvases of their own, so hiding the HUD root hides
 * neither. The controller's lists are appended to, so a second build on the same controller would
 * double their entries.
 */
#include "game/scenes/HudBuilder.h"

#include "engine/input/Input.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldAnchor.h"
#include "game/race/GameControllerScript.h"
#include "game/race/OpponentNameDisplay.h"
#include "game/race/PlayerNameScript.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {

// Anchors are fractions of the parent with y pointing up, and positions are offsets from them: {0,
// -70} at kTop lies 70 units below the top edge.
constexpr eng::Vec2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kBottomLeft{0, 0},
    kBottomRight{1, 0}, kCentre{0.5f, 0.5f};
constexpr eng::Color kPanel{0.05f, 0.08f, 0.15f, 0.55f};
constexpr eng::Color kYellow{1.0f, 0.85f, 0.2f};
constexpr eng::Color kPlayerBlue{0.2f, 0.6f, 1.0f};
constexpr eng::Color kRivalRed{1.0f, 0.3f, 0.25f};

// A root canvas that floats over a world point (crown, name boxes).
eng::GameObject& floatingCanvas(eng::World& world, const char* name, eng::Vec2 size) {
    // The anchor gets no target here; the caller adds the background and contents to the returned
    // object.
    eng::Canvas& c = eng::Canvas::create(world, name, 5);
    eng::GameObject& o = c.gameObject();
    o.getComponent<eng::RectTransform>()->sizeDelta = size;
    o.addComponent<eng::WorldAnchor>();
    return o;
}

}  // namespace

// Only stores the references; canvas() must not be called until build() has run.
HudBuilder::HudBuilder(eng::World& world, GameControllerScript& gcs) : world_(world), gcs_(gcs) {}

// Both progress bars have the same width and x offset, so the player's and the rival's progress
// can be compared at a glance, one bar above the other.
void HudBuilder::buildTopBar(const eng::TexturePtr& playerPicture) {
    eng::GameObject& top = UiKit::panel(*hud_, "TopBar", {{0, -70}, {560, 124}, kTop}, kPanel);
    // The backing panel is only decoration, so it must not catch touches meant for something
    // beneath it. The other HUD panels do the same.
    top.getComponent<eng::Image>()->raycastTarget = false;
    // Level captions form a list in the controller, so this one is appended, not assigned.
    gcs_.LevelName.push_back(&UiKit::label(top, "LevelName", {{0, 38}, {300, 40}, kCentre}, "LEVEL 1", 32, kYellow));
    gcs_.playerslider = &UiKit::bar(top, "PlayerProgress", {{20, -2}, {400, 18}, kCentre}, {1, 1, 1, 0.25f}, kPlayerBlue);
    gcs_.Opponentslider =
        &UiKit::bar(top, "OpponentProgress", {{20, -34}, {400, 18}, kCentre}, {1, 1, 1, 0.25f}, kRivalRed);
    gcs_.ingamephoto = &UiKit::image(top, "PlayerBadge", {{-235, -2}, {30, 30}, kCentre}, playerPicture);
    gcs_.ingamephoto->preserveAspect = true;  // a photo keeps its shape
    UiKit::label(top, "RivalTag", {{-235, -34}, {60, 24}, kCentre}, "VS", 18, kRivalRed);
    UiKit::image(top, "FinishFlag", {{240, -18}, {30, 50}, kCentre}, IconPainter::checker());

    eng::GameObject& fuel = UiKit::panel(*hud_, "FuelGauge", {{160, -48}, {290, 64}, kTopLeft}, kPanel);
    fuel.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::image(fuel, "FuelIcon", {{-112, 0}, {46, 46}, kCentre}, IconPainter::fuelCan());
    gcs_.fuelSlider = &UiKit::bar(fuel, "FuelBar", {{26, -6}, {200, 20}, kCentre}, {0, 0, 0, 0.5f}, {1.0f, 0.55f, 0.1f});
    // Starts the gauge at 1 without raising the slider's change event, since nothing has changed
    // in the race yet.
    gcs_.fuelSlider->setValueWithoutNotify(1);
    UiKit::label(fuel, "FuelLabel", {{26, 16}, {200, 22}, kCentre}, "FUEL", 18);

    // The callbacks copy this plain pointer and do not capture the builder. The builder may
    // therefore be a temporary, but the controller must live as long as the buttons can fire.
    GameControllerScript* g = &gcs_;
    eng::Button& profile = UiKit::button(*hud_, "ProfileButton", {{85, -118}, {140, 52}, kTopLeft}, "PROFILE",
                                         {0.2f, 0.5f, 0.95f, 0.9f}, [g] { g->ProfileUIEnable(); }, 22);
    // The arrows and Space drive the truck, so the focus never rests here: P and pad Y open it instead.
    profile.hotkeys = {eng::Key::P};
    profile.padButton = static_cast<int>(eng::PadButton::Y);
}

// The speed has two read-outs, a large one at the bottom and a small one at the top right. Each
// has its own controller field, so both need updating when the speed changes.
void HudBuilder::buildSpeed() {
    eng::GameObject& speedo = UiKit::panel(*hud_, "Speedometer", {{0, 70}, {220, 110}, kBottom}, kPanel);
    speedo.getComponent<eng::Image>()->raycastTarget = false;
    gcs_.CarSpeedText = &UiKit::label(speedo, "CarSpeedText", {{0, 12}, {200, 70}, kCentre}, "0", 64);
    UiKit::label(speedo, "SpeedUnit", {{0, -36}, {200, 26}, kCentre}, "KM/H", 22, kYellow);

    eng::GameObject& dash = UiKit::panel(*hud_, "Dashboard", {{-110, -48}, {190, 64}, kTopRight}, kPanel);
    dash.getComponent<eng::Image>()->raycastTarget = false;
    // Right alignment keeps the last digit in place beside the unit as the number grows from 9 to
    // 10 to 100.
    gcs_.CarSpeedDummyText =
        &UiKit::label(dash, "CarSpeedDummyText", {{-28, 0}, {110, 50}, kCentre}, "0", 36, eng::Color::white(), true,
                      eng::TextAnchor::MiddleRight);
    UiKit::label(dash, "DashUnit", {{55, -4}, {70, 30}, kCentre}, "KM/H", 18, kYellow);
    eng::GameObject& badge = UiKit::panel(*hud_, "LevelBadge", {{-110, -118}, {190, 52}, kTopRight}, kPanel);
    badge.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::label(badge, "LevelBadgeCaption", {{-30, 0}, {110, 40}, kCentre}, "STAGE", 22, kYellow);
    gcs_.Levelno.push_back(&UiKit::label(badge, "Levelno", {{50, 0}, {60, 40}, kCentre}, "1", 32));
}

// The pedals work by holding: the click action is left empty, and separate press and release
// callbacks start and end the input. Dropping a release callback would leave the controller
// without word that the pedal was let go.
void HudBuilder::buildPedals() {
    GameControllerScript* g = &gcs_;
    auto& accel = UiKit::button(*hud_, "AccelButton", {{-115, 115}, {180, 180}, kBottomRight}, "GAS",
                                {0.15f, 0.75f, 0.25f, 0.9f}, {}, 40);
    accel.hotkeys = {eng::Key::Right, eng::Key::D};
    // The trigger is bound as an axis, not as a button; the cast is needed because the field holds
    // a plain int.
    accel.padAxis = static_cast<int>(eng::PadAxis::TriggerRight);
    accel.addOnPress([g] { g->CarAccel(); });
    accel.addOnRelease([g] { g->RealseAccel(); });
    // The animator goes to the controller, so the pedal's look can be driven from there.
    gcs_.Accelanimator = &UiKit::pressAnimation(accel.gameObject());

    auto& brake = UiKit::button(*hud_, "BrakeButton", {{115, 115}, {180, 180}, kBottomLeft}, "BRAKE",
                                {0.85f, 0.2f, 0.15f, 0.9f}, {}, 34);
    brake.hotkeys = {eng::Key::Left, eng::Key::A};
    brake.padAxis = static_cast<int>(eng::PadAxis::TriggerLeft);
    brake.addOnPress([g] { g->CarBreak(); });
    brake.addOnRelease([g] { g->RealseBreak(); });
    gcs_.Brakeanimator = &UiKit::pressAnimation(brake.gameObject());

    gcs_.Acceltostarttxt =
        &UiKit::label(*hud_, "Acceltostarttxt", {{-300, 310}, {420, 50}, kBottomRight}, "PRESS GAS TO START!", 30, kYellow)
             .gameObject();
    // Placed 120 units left of and 110 above the gas pedal's position. The icon's finger points
    // down and to the right, so it aims at the pedal; moving the pedal means moving the hand as
    // well.
    eng::GameObject& hand = UiKit::image(*hud_, "Hand_accel", {{-235, 225}, {90, 90}, kBottomRight}, IconPainter::hand())
                                .gameObject();
    // The hand bobs towards the pedal.
    auto& bob = hand.addComponent<eng::Animator>();
    // Unscaled time keeps the hand moving even when the game's time is slowed or stopped.
    bob.unscaledTime = true;
    // Drops 18 units in the first 0.4 seconds and returns by 0.8. The first and last keys are
    // equal, so the motion can repeat without a jump.
    bob.addState("Bob", 0.8f, true)
        .key(eng::AnimProperty::PositionY, 0, 0)
        .key(eng::AnimProperty::PositionY, 0.4f, -18)
        .key(eng::AnimProperty::PositionY, 0.8f, 0);
    gcs_.Hand_accel = &hand;
    // The hint and the hand start hidden, after their pointers are stored, so the controller can
    // still reach them.
    gcs_.Acceltostarttxt->setActive(false);
    hand.setActive(false);
}

// The labels are stored in the order they are shown: index 0 is "3" and index 3 is "GO!". They all
// sit on the same spot, so only one should be active at a time. Texts and colours are matched by
// index, so a new step needs an entry in both arrays and a higher loop limit.
void HudBuilder::buildCountdown() {
    static const char* const kSteps[] = {"3", "2", "1", "GO!"};
    static const eng::Color kColors[] = {{1, 0.3f, 0.2f}, {1, 0.6f, 0.15f}, {1, 0.9f, 0.2f}, {0.3f, 1, 0.35f}};
    for (int i = 0; i < 4; ++i) {
        auto& t = UiKit::label(*hud_, std::string("Countdown") + kSteps[i], {{0, 60}, {500, 200}, kCentre}, kSteps[i],
                               160, kColors[i]);
        t.outlineWidth = 4;
        t.gameObject().setActive(false);
        gcs_.race123go.push_back(&t.gameObject());
    }
}

// Each frame is created before its picture and lies behind it. The frame is 240 units wide and the
// picture 220, which leaves a coloured border of 10 on each side.
void HudBuilder::buildVersus(const eng::TexturePtr& playerPicture) {
    eng::GameObject& vs = UiKit::fullPanel(*canvas_, "VersusScreen", {0.04f, 0.06f, 0.14f, 0.92f});
    UiKit::panel(vs, "PlayerFrame", {{-330, 50}, {240, 240}, kCentre}, kPlayerBlue);
    gcs_.Competitionphoto = &UiKit::image(vs, "PlayerPicture", {{-330, 50}, {220, 220}, kCentre}, playerPicture);
    gcs_.Competitionphoto->preserveAspect = true;  // a photo keeps its shape
    UiKit::label(vs, "PlayerCaption", {{-330, -110}, {300, 50}, kCentre}, "YOU", 40);
    auto& v = UiKit::label(vs, "VsCaption", {{0, 50}, {240, 160}, kCentre}, "VS", 120, {1, 0.55f, 0.1f});
    v.outlineWidth = 4;
    UiKit::panel(vs, "OpponentFrame", {{330, 50}, {240, 240}, kCentre}, kRivalRed);
    // The rival is not known yet, so picture, name and status start empty and are reached later
    // through the controller's pointers.
    gcs_.opponentprofilepic = &UiKit::image(vs, "OpponentPicture", {{330, 50}, {220, 220}, kCentre}, nullptr);
    gcs_.opponentname = &UiKit::label(vs, "OpponentName", {{330, -110}, {360, 50}, kCentre}, "", 40);
    gcs_.opponentStatus = &UiKit::label(vs, "OpponentStatus", {{330, -155}, {360, 34}, kCentre}, "", 26, kYellow);
    UiKit::label(vs, "VersusTitle", {{0, 260}, {800, 60}, kCentre}, "FINDING YOUR RIVAL...", 36, kYellow);
    vs.setActive(false);
    gcs_.verusUI = &vs;
}

// Copies the name limit into both name scripts, so setMaxNameChars() has an effect only when
// called before build().
void HudBuilder::buildFloating(const eng::TexturePtr& playerPicture) {
    eng::GameObject& pbox = floatingCanvas(world_, "PlayerNameBox", {170, 42});
    pbox.addComponent<eng::Image>().color = {0.1f, 0.35f, 0.8f, 0.85f};
    gcs_.NameBoxphoto = &UiKit::image(pbox, "PlayerNamePhoto", {{-62, 0}, {36, 36}, kCentre}, playerPicture);
    gcs_.NameBoxphoto->preserveAspect = true;  // a photo keeps its shape
    auto& pname = pbox.addComponent<PlayerNameScript>();
    pname.playername = &UiKit::label(pbox, "PlayerNameLabel", {{18, 0}, {120, 36}, kCentre}, "YOU", 24);
    // The script and the controller point at the same image, so a picture set through either one
    // shows in the box.
    pname.profilepic = gcs_.NameBoxphoto;
    pname.maxNameChars = maxNameChars_;
    gcs_.PlayerNameDisplay = &pbox;

    eng::GameObject& obox = floatingCanvas(world_, "OpponentNameBox", {170, 42});
    obox.addComponent<eng::Image>().color = {0.75f, 0.15f, 0.12f, 0.85f};
    // Side by side the two trucks line up on screen: the rival's box sits a row higher.
    obox.getComponent<eng::WorldAnchor>()->screenOffset = {0, 46};
    auto& oname = obox.addComponent<OpponentNameDisplay>();
    oname.profilepic = &UiKit::image(obox, "OpponentNamePhoto", {{-62, 0}, {36, 36}, kCentre}, nullptr);
    oname.opponentName = &UiKit::label(obox, "OpponentNameLabel", {{18, 0}, {120, 36}, kCentre}, "RIVAL", 24);
    oname.maxNameChars = maxNameChars_;
    gcs_.OpponentNamedisplay = &obox;
}

// The HUD root is created before the versus screen, its sibling on the canvas, so that the
// full-size panel comes later and covers the HUD.
eng::GameObject& HudBuilder::build(const eng::TexturePtr& playerPicture) {
    eng::Canvas& c = eng::Canvas::create(world_, "Canvas", 10);
    canvas_ = &c.gameObject();
    // Stretching the root over the canvas makes the edge anchors of the HUD parts refer to the
    // screen's edges.
    auto& hudRt = eng::RectTransform::create(*canvas_, "HUD");
    hudRt.stretchToParent();
    hud_ = &hudRt.gameObject();
    buildTopBar(playerPicture);
    buildSpeed();
    buildPedals();
    buildCountdown();
    buildVersus(playerPicture);
    buildFloating(playerPicture);
    return *canvas_;
}

}  // namespace td
