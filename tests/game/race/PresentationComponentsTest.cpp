// The race's presentation components on their own: name boxes (any stored
// name, the rival's profile), the race camera's view after the finish, the
// free-look camera's pitch limit, spinners, billboards and display trucks.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/BillboardScript.h"
#include "game/race/CarSmoothFollow.h"
#include "game/race/DonutControll.h"
#include "game/race/GameControllerScript.h"
#include "game/race/LookCamera.h"
#include "game/race/OpponentNameDisplay.h"
#include "game/race/PlayerNameScript.h"
#include "game/race/crownrotationScript.h"
#include "game/race/rotationScript.h"
#include "game/vehicles/MonsterTruckController.h"

namespace {

// Runs one presentation component at a time in a headless world and checks what it shows after a
// known number of frames. A test builds its objects, fills the component's public fields, sets
// stored preferences or input overrides, runs frames and reads the result back. World1 supplies
// the world and resets the engine's statics twice: once the world is built but before a test adds
// objects, and again while the world still exists. NameBox adds a canvas, a label and the script
// that fills the label from the store.
struct World1 {
    eng::HeadlessWorld h;
    World1() { eng::World::resetStatics(); }
    ~World1() { eng::World::resetStatics(); }
    void run(int n = 1, float dt = 1.0f / 60) { h.run(n, dt); }
    eng::Input& input() { return h.world.get<eng::Input>(); }
};

// A name box like the race's: a 120-unit label at 24 units.
struct NameBox : World1 {
    eng::Text* label = nullptr;
    PlayerNameScript* script = nullptr;
    NameBox() {
        eng::Canvas& c = eng::Canvas::create(h.world, "Box");
        label = &eng::RectTransform::create(c.gameObject(), "Label", {}, {120, 36}).gameObject().addComponent<eng::Text>();
        label->fontSize = 24;
        script = &c.gameObject().addComponent<PlayerNameScript>();
        // The constructor runs no frame, so the label is in place before the script first needs it
        // and the first shows() call is also the script's first frame.
        script->playername = label;
    }
    // Stores the name, then runs one frame, because the script picks up a new name while frames
    // run. Reading the label without that frame would give the previous text.
    std::string shows(std::string_view stored) {
        h.prefs.setString("PlayerName", stored);
        run();
        return label->text();
    }
    // Width the text asks for, which can exceed the label's 120 units; comparing the two reveals
    // an overflow.
    float width() { return label->preferredSize().x; }
};

}  // namespace

TEST(PlayerNameScript, ShowsTheStoredNameOrYou) {
    NameBox b;
    EXPECT_EQ(b.shows(""), "YOU");
    EXPECT_EQ(b.shows("Bill"), "Bill");
    EXPECT_EQ(b.shows("  Ana  "), "Ana");
    EXPECT_EQ(b.shows("\x01\x02\t\n"), "YOU");  // nothing printable left
    EXPECT_EQ(b.shows("Zoë"), "Zoë");
}

TEST(PlayerNameScript, AnyStoredBytesStayInsideTheBox) {
    NameBox b;
    struct Case {
        const char* what;
        std::string stored;
    } cases[] = {
        {"10 000 characters", std::string(10000, 'W')},
        {"invalid UTF-8", std::string("Bo\xff\xfe\xc3(\xe2\x82", 9)},
        {"truncated sequence at the end", std::string("Max\xf0\x9f", 5)},
        {"control characters", std::string("Ti\x1b[31mm\x7f\r\nmy", 14)},
        {"overlong and surrogate", std::string("\xc0\xaf\xed\xa0\x80ok", 7)},
        {"long words with blanks", "The Quick Brown Fox Jumps Over"},
    };
    // Whatever the bytes, the box must show something, within 64 bytes and without control
    // characters.
    for (const Case& c : cases) {
        const std::string shown = b.shows(c.stored);
        EXPECT_FALSE(shown.empty()) << c.what;
        EXPECT_LE(shown.size(), 64u) << c.what;
        // The bytes are read as unsigned char because a plain char may be signed; the lead byte of
        // a valid multi-byte letter would then be negative and fail the comparison.
        for (unsigned char ch : shown) EXPECT_GE(ch, 0x20) << c.what;
        // The width is compared only when a standard font is available. The half unit above 120
        // leaves room for rounding.
        if (eng::Font::standard(false)) {
            EXPECT_LE(b.width(), 120.5f) << c.what << ": " << shown;
        }
    }
    // A stray byte is replaced, not dropped: two letters and one invalid byte give two letters and
    // one question mark.
    EXPECT_EQ(b.shows(std::string("Bo\xff", 3)), "Bo?");
    const std::string cut = b.shows(std::string(10000, 'W'));
    EXPECT_TRUE(cut.ends_with("...")) << cut;
}

TEST(PlayerNameScript, HasAPhotoSlotAndSkipsWorkWhileTheNameStaysTheSame) {
    NameBox b;
    EXPECT_EQ(b.script->profilepic, nullptr);  // the scene or the profile fills it
    b.shows("Rita");
    b.label->setText("changed elsewhere");
    b.run(3);
    EXPECT_EQ(b.label->text(), "changed elsewhere");  // fitted again only when the stored name changes
    EXPECT_EQ(b.shows("Rita2"), "Rita2");
}

TEST(OpponentNameDisplay, ShowsTheRevealedProfileUnchangedAndFollowsItsFlips) {
    World1 w;
    auto& gcs = w.h.world.createObject("GameController").addComponent<GameControllerScript>();
    // The display finds the profile lists through this static pointer, so it is set by hand before
    // the first frame.
    GameControllerScript::gcs = &gcs;
    gcs.setEnabled(false);  // only its lists are needed here
    gcs.profileNames = {"Sally", "Bill", "Nell"};
    // Each profile gets its own texture object, so comparing pointers later proves which index was
    // used.
    for (int i = 0; i < 3; ++i) gcs.profileIcons.push_back(std::make_shared<eng::Texture>());
    eng::Canvas& c = eng::Canvas::create(w.h.world, "OpponentNameBox");
    auto& d = c.gameObject().addComponent<OpponentNameDisplay>();
    d.opponentName = &eng::RectTransform::create(c.gameObject(), "Name", {}, {120, 36}).gameObject().addComponent<eng::Text>();
    d.profilepic = &eng::RectTransform::create(c.gameObject(), "Pic", {}, {36, 36}).gameObject().addComponent<eng::Image>();
    w.h.prefs.setInt("opponentprofileno", 1);
    w.run();
    EXPECT_EQ(d.opponentName->text(), "Bill");  // not "BiLL" as on the versus screen
    EXPECT_EQ(d.profilepic->sprite, gcs.profileIcons[1]);
    w.h.prefs.setInt("opponentprofileno", 2);
    w.run();
    EXPECT_EQ(d.opponentName->text(), "Nell");
    eng::LogCapture log;
    // Only indices 0 to 2 exist here. With 7 the box keeps the last good profile, and three frames
    // are run to show that the message is not repeated.
    w.h.prefs.setInt("opponentprofileno", 7);  // a stale index from an older build
    w.run(3);
    EXPECT_EQ(d.opponentName->text(), "Nell");
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text.find("is not a profile") != std::string::npos;
    EXPECT_EQ(lines, 1);  // once, not every frame
}

TEST(CarSmoothFollow, AfterTheFinishTheViewWidensByTheStepShareAndTheCameraStays) {
    World1 w;
    // The fixed step and the frames below are both 0.02 s long, so one frame stands for one step
    // in the expected numbers.
    w.h.world.time().fixedDeltaTime = 0.02f;
    eng::GameObject& target = w.h.world.createObject("Truck", {10, 0, 0});
    eng::GameObject& camObj = w.h.world.createObject("Cam", {0, 3, -10});
    auto& cam = camObj.addComponent<eng::Camera>();
    cam.fieldOfView = 60;
    auto& f = camObj.addComponent<CarSmoothFollow>();
    f.target = &target;
    f.smoothSpeed = 4;
    f.offset = {0, 3, -10};
    f.stopfollow = true;
    w.run(1, 0.02f);
    // The view grows by 0.1 in this step, which is 0.02 of the 5 degrees between 60 and 65. The
    // way back below takes the same 0.1 off 65.
    EXPECT_NEAR(cam.fieldOfView, 60.1f, 1e-4f);
    // Target plus offset is (10, 3, -10), so a camera that still followed would have left this
    // position.
    EXPECT_EQ(camObj.transform().position(), eng::Vec3(0, 3, -10));
    f.stopfollow = false;
    cam.fieldOfView = 65;
    w.run(1, 0.02f);
    EXPECT_NEAR(cam.fieldOfView, 64.9f, 1e-4f);
    // One step: the position moves 4 * 0.02 = 8 % of the way (spherically) towards target + offset.
    const eng::Vec3 want = eng::slerp({0, 3, -10}, {10, 3, -10}, 0.08f);
    EXPECT_NEAR(eng::distance(camObj.transform().position(), want), 0, 1e-4f);
    w.input().overrideAxis("Horizontal", 1);
    f.movedOffest = {0, 0, 2};
    const eng::Vec3 before = camObj.transform().position();
    w.run(1, 0.02f);
    // A smoothed 8 % share of the 2 units would be just 0.16. The bound of 1.5 therefore requires
    // the steering offset to reach the camera almost whole within one step.
    EXPECT_GT(camObj.transform().position().z, before.z + 1.5f);
}

TEST(LookCamera, TurnsOnlyWithTheRightButtonAndStopsThePitchAt89_5) {
    World1 w;
    eng::GameObject& o = w.h.world.createObject("LookCamera");
    auto& look = o.addComponent<LookCamera>();
    w.input().overrideAxis("Mouse Y", 10);
    w.input().overrideAxis("Mouse X", 2);
    w.run(3);
    EXPECT_EQ(look.pitch(), 0);  // no button, no turn
    w.input().setMouseButton(LookCamera::kLookButton, true);
    // The overridden axes keep their values in every frame, so the pitch is pushed up for 20
    // frames and has to stop at the limit.
    w.run(20);
    EXPECT_FLOAT_EQ(look.pitch(), 89.5f);
    const eng::Vec3 e = o.transform().localEulerAngles();
    // Euler angles are read back in the range 0 to 360, so a local pitch of -89.5 appears as
    // 270.5. A positive pitch() is a negative local x angle.
    EXPECT_NEAR(e.x, 360 - 89.5f, 0.05f);  // local pitch -89.5
    // The yaw has no such limit: 10 degrees in each of 20 frames give 200. Had the three frames
    // without the button counted, it would be 230.
    EXPECT_NEAR(e.y, std::fmod(10.0f * 20, 360.0f), 0.5f);
    w.input().setKey(eng::Key::U, true);
    w.run();
    EXPECT_EQ(o.transform().localPosition(), eng::Vec3(0, 3500, 0));
}

TEST(Spinners, TurnAtTheirSpeedAboutTheirOwnAxisOnlyWhileEnabled) {
    World1 w;
    eng::GameObject& crown = w.h.world.createObject("Crown");
    auto& c = crown.addComponent<crownrotationScript>();
    c.setSpeed(90);
    eng::GameObject& sign = w.h.world.createObject("Pinwheel");
    auto& r = sign.addComponent<rotationScript>();
    r.setSpeed(45);
    w.run(60);  // 1 s
    EXPECT_TRUE(c.rotating());
    EXPECT_NEAR(crown.transform().eulerAngles().y, 90, 0.5f);
    EXPECT_NEAR(sign.transform().eulerAngles().z, 45, 0.5f);
    // The crown turns about its own up axis, so that axis must still point straight up after the
    // quarter turn.
    EXPECT_NEAR(crown.transform().up().y, 1, 1e-4f);
    crown.setActive(false);
    // No frame runs between switching the object and asking, so rotating() has to follow the
    // active state at once.
    EXPECT_FALSE(c.rotating());
    crown.setActive(true);
    EXPECT_TRUE(c.rotating());
}

TEST(BillboardScript, FacesTheCameraThenTurnsAFurther215Degrees) {
    World1 w;
    eng::GameObject& cam = w.h.world.createObject("Cam", {0, 0, -10});
    eng::GameObject& sign = w.h.world.createObject("Sign", {0, 0, 0});
    sign.addComponent<BillboardScript>().cameraToLookAt = &cam;
    w.run();
    // The extra turn is about the vertical axis and comes after facing the camera, so the opposite
    // turn is multiplied on the left to recover the direction to the camera.
    const eng::Vec3 toCam = (eng::Quat::euler(0, -BillboardScript::kExtraTurn, 0) * sign.transform().forward());
    EXPECT_NEAR(toCam.z, -1, 1e-4f);  // undoing the extra turn points straight at the camera
    cam.transform().setPosition({10, 0, 0});
    w.run();
    EXPECT_NEAR((eng::Quat::euler(0, -BillboardScript::kExtraTurn, 0) * sign.transform().forward()).x, 1, 1e-3f);
}

TEST(DonutControll, ShowsOneOfItsBodiesAndDrivesInCircles) {
    World1 w;
    eng::GameObject& truck = w.h.world.createObject("Display");
    auto& mtc = truck.addComponent<MonsterTruckController>();
    mtc.AIControl = true;
    auto& d = truck.addComponent<DonutControll>();
    eng::GameObject& only = truck.createChild("Body0");
    // The list is filled after the component is added but before the first frame, and the body
    // starts hidden, so it can only become visible through the component's own choice.
    d.Carbodys = {&only};
    only.setActive(false);
    w.run();
    EXPECT_TRUE(only.activeSelf());  // one body: always that one
    EXPECT_EQ(mtc.aiInput, 1);
    EXPECT_EQ(mtc.horizontalInput, 1);
    // Several bodies: exactly one shows, and over many draws every one (the last too).
    std::vector<eng::GameObject*> bodies;
    for (const char* name : {"BodyA", "BodyB", "BodyC"}) bodies.push_back(&truck.createChild(name));
    d.Carbodys = bodies;
    bool seen[3] = {};
    // Enabling again makes a new draw without a frame in between. If the draws are even, one given
    // body is missed in all 60 with a chance of (2/3)^60, about 3 in 100 billion, so the final
    // check does not fail by luck.
    for (int k = 0; k < 60; ++k) {
        d.setEnabled(false);
        d.setEnabled(true);
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            if (bodies[static_cast<size_t>(i)]->activeSelf()) ++shown, seen[i] = true;
        EXPECT_EQ(shown, 1);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}
