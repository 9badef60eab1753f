// Keyboard and game-controller focus: moving it by arrows, Tab, the d-pad
// and the stick, pressing the focused button, Escape / pad B for the cancel
// button, popups keeping the focus, and the focus ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/FocusOnShow.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace eng;

namespace {

// The base canvas with six focusable buttons, B0 to B5. Presses and clicks go into one log, so a
// test can tell a button that was only pressed from one that was clicked, and in what order. The
// handlers capture this, so a NavWorld has to stay where it was built.
struct NavWorld : UiTestWorld {
    std::vector<Button*> grid;  // 3 columns x 2 rows, reading order
    std::vector<std::string> events;

    Button& button(GameObject& parent, const std::string& name, Vec2 at, bool navigable = true) {
        auto& o = widget(parent, name, at, {120, 60});
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.navigable = navigable;
        // The name is captured by value because callers pass temporaries that are gone before the
        // handler runs.
        b.addOnPress([this, name] { events.push_back("press " + name); });
        b.addOnClick([this, name] { events.push_back("click " + name); });
        return b;
    }
    NavWorld() {
        const char* names[] = {"B0", "B1", "B2", "B3", "B4", "B5"};
        // Canvas y grows upwards, so row 0 at y 500 is the upper one. B4 is row 1, column 1: x 200
        // + 300 = 500, y 500 - 200 = 300.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                grid.push_back(&button(root(), names[row * 3 + col], {200.0f + 300 * col, 500.0f - 200 * row}));
        frame();
    }
    // Down and up each get a frame of their own, so the UI sees both edges. One tap therefore
    // moves the world on by two frames.
    void tap(Key k) {
        input.setKey(k, true);
        frame();
        input.setKey(k, false);
        frame();
    }
    void padTap(PadButton b) {
        input.setPadButton(b, true);
        frame();
        input.setPadButton(b, false);
        frame();
    }
    Selectable* focus() const { return ui.navigationFocus(); }
};

}  // namespace

TEST(UiNavigation, ArrowsMoveToTheNearestWidgetInThatDirectionStartingTopLeft) {
    NavWorld w;
    // Both extras sit above the grid where they would win if they counted: Off straight over B1,
    // Shrunk further to the top left than B0.
    w.button(w.root(), "Off", {500, 650}, false);  // not navigable: never focused
    w.button(w.root(), "Shrunk", {100, 650}).transform().setLocalScale({0, 0, 1});  // before its intro
    w.frame();
    EXPECT_EQ(w.focus(), nullptr);
    EXPECT_FALSE(w.ui.focusRingShown());
    w.tap(Key::Right);  // the first press only takes the focus
    EXPECT_EQ(w.focus(), w.grid[0]);
    EXPECT_TRUE(w.ui.focusRingShown());
    // Each step starts where the one before ended. The repeated Right at B2 checks that a row does
    // not wrap, and the last Up from B1 checks that Off above it is passed over.
    struct Step { Key key; int expect; } steps[] = {
        {Key::Right, 1}, {Key::Right, 2}, {Key::Right, 2}, {Key::Down, 5}, {Key::Left, 4}, {Key::Up, 1}, {Key::Up, 1}};
    for (const Step& s : steps) {
        w.tap(s.key);
        EXPECT_EQ(w.focus(), w.grid[size_t(s.expect)]) << Input::keyName(s.key);
    }
    EXPECT_TRUE(w.events.empty()) << "moving presses nothing";
}

TEST(UiNavigation, TabStepsInReadingOrderAndWrapsShiftTabGoesBack) {
    NavWorld w;
    w.tap(Key::Tab);
    EXPECT_EQ(w.focus(), w.grid[0]);
    // Five Tabs walk B1 to B5 and the sixth wraps, as 6 % 6 is 0.
    for (int i = 1; i <= 6; ++i) {
        w.tap(Key::Tab);
        EXPECT_EQ(w.focus(), w.grid[size_t(i % 6)]) << i;
    }
    // Shift is held rather than tapped so that it is still down in the frame that sees Tab. Going
    // back from B0 wraps to B5.
    w.input.setKey(Key::LeftShift, true);
    w.tap(Key::Tab);
    EXPECT_EQ(w.focus(), w.grid[5]);
}

TEST(UiNavigation, EnterSpaceAndPadAPressOnDownAndClickOnRelease) {
    NavWorld w;
    w.tap(Key::Down);  // focus B0
    // Set by hand instead of with tap, to look at the button between its press and its click.
    w.input.setKey(Key::Return, true);
    w.frame();
    EXPECT_EQ(w.events, std::vector<std::string>{"press B0"});
    EXPECT_TRUE(w.grid[0]->isPressed());
    w.input.setKey(Key::Return, false);
    w.frame();
    EXPECT_EQ(w.events, (std::vector<std::string>{"press B0", "click B0"}));
    EXPECT_FALSE(w.grid[0]->isPressed());
    w.events.clear();
    w.tap(Key::Space);
    w.padTap(PadButton::A);
    EXPECT_EQ(w.events, (std::vector<std::string>{"press B0", "click B0", "press B0", "click B0"}));
    // Moving away while the key is held lets go without a click.
    w.events.clear();
    // Space goes down on B0 and comes up with the focus on B1. Neither may click: B0 has lost the
    // focus and B1 was never pressed.
    w.input.setKey(Key::Space, true);
    w.frame();
    w.tap(Key::Right);
    w.input.setKey(Key::Space, false);
    w.frame();
    EXPECT_EQ(w.events, std::vector<std::string>{"press B0"});
    EXPECT_FALSE(w.grid[0]->isPressed());
}

TEST(UiNavigation, DpadAndStickMoveOneStepPerPush) {
    NavWorld w;
    // As with the arrows, the first push only takes the focus, so it lands on B0 and not on B1.
    w.padTap(PadButton::DPadRight);
    EXPECT_EQ(w.focus(), w.grid[0]);
    w.padTap(PadButton::DPadRight);
    EXPECT_EQ(w.focus(), w.grid[1]);
    w.input.setPadAxis(PadAxis::LeftY, -0.9f);  // pulled down, held for many frames
    for (int i = 0; i < 10; ++i) w.frame();
    EXPECT_EQ(w.focus(), w.grid[4]);
    // The stick rests at the centre for a frame, so the pull to the left counts as a new push: B4
    // to B3.
    w.input.setPadAxis(PadAxis::LeftY, 0);
    w.frame();
    w.input.setPadAxis(PadAxis::LeftX, -0.8f);
    w.frame();
    EXPECT_EQ(w.focus(), w.grid[3]);
}

TEST(UiNavigation, APopupKeepsTheFocusAndEscapeClicksTheTopMostCancelButton) {
    NavWorld w;
    w.grid[5]->cancelButton = true;  // the screen's back button
    w.tap(Key::Escape);
    EXPECT_EQ(w.events, (std::vector<std::string>{"press B5", "click B5"}));
    w.events.clear();
    // Down takes the focus at B0 and Right goes on to B1, which also shows that the Escape click
    // left no focus on B5.
    w.tap(Key::Down);
    w.tap(Key::Right);
    ASSERT_EQ(w.focus(), w.grid[1]);
    // A popup over the whole screen: its backdrop hides the grid from the focus.
    auto& popup = w.widget("Popup", {640, 360}, {1280, 720});
    // The popup fills the canvas corner to corner, so its children's positions can still be read
    // as canvas points.
    popup.addComponent<Image>();
    Button& ok = w.button(popup, "Ok", {640, 300});
    Button& close = w.button(popup, "Close", {640, 500});
    close.cancelButton = true;
    w.frame();
    w.frame();
    // Ok was added first, but Close is higher up (y 500 against 300): position decides which is
    // first, not the order of creation.
    EXPECT_EQ(w.focus(), &close) << "the focused widget went under the backdrop: first in the popup";
    w.tap(Key::Down);
    EXPECT_EQ(w.focus(), &ok);
    // B3 lies to the left of Ok at the same height, so it would take the focus if the covered grid
    // still counted.
    w.tap(Key::Left);
    EXPECT_EQ(w.focus(), &ok) << "nothing beneath the backdrop";
    // B5 is still marked as a cancel button too, yet only the popup's own may answer.
    w.padTap(PadButton::B);
    EXPECT_EQ(w.events, (std::vector<std::string>{"press Close", "click Close"}));
    popup.setActive(false);
    w.frame();
    w.frame();
    // The focus starts again at the top left. It does not return to B1, where it was before the
    // popup opened.
    EXPECT_EQ(w.focus(), w.grid[0]);
}

TEST(UiNavigation, TheRingDrawsOverEverythingAndAPointerPressHidesIt) {
    NavWorld w;
    w.frame();
    // The count without a ring, which the ring's four quads are measured against.
    size_t plain = w.ui.drawList().quads.size();
    w.tap(Key::Right);
    EXPECT_EQ(w.ui.drawList().quads.size(), plain + 4);
    // The ring comes last in the list and so is drawn on top. This refers into the live list, so
    // it is read before the click runs more frames.
    const UiQuad& top = w.ui.drawList().quads.back();
    EXPECT_EQ(top.texture, nullptr);
    w.click({500, 300});  // B4 under the mouse
    EXPECT_FALSE(w.ui.focusRingShown());
    EXPECT_EQ(w.ui.drawList().quads.size(), plain);
    EXPECT_EQ(w.focus(), w.grid[4]) << "the focus follows the pointer";
    w.tap(Key::Up);  // the first key shows the ring where the pointer left it
    EXPECT_EQ(w.focus(), w.grid[4]);
    EXPECT_TRUE(w.ui.focusRingShown());
}

TEST(UiNavigation, NothingMovesWhileATextFieldIsBeingEdited) {
    NavWorld w;
    w.tap(Key::Right);
    auto& fieldObj = w.widget("Name", {640, 650}, {300, 50});
    fieldObj.addComponent<Image>();
    auto& field = fieldObj.addComponent<InputField>();
    w.frame();
    // Text editing has a focus of its own: the field takes the typing while the navigation focus
    // stays on B0.
    w.ui.setFocus(&field);
    w.tap(Key::Right);
    w.tap(Key::Escape);
    EXPECT_EQ(w.focus(), w.grid[0]);
}

TEST(UiNavigation, AShownPopupTakesTheFocusWithTheRingAndHidesTheBackButtonBeneath) {
    NavWorld w;
    w.grid[5]->cancelButton = true;  // the screen's back button
    auto& popup = w.widget("Popup", {640, 360}, {1280, 720});
    popup.addComponent<Image>();
    Button& video = w.button(popup, "Video", {640, 400});
    Button& go = w.button(popup, "Continue", {640, 250});
    popup.addComponent<FocusOnShow>().first = &go;
    go.gameObject().setActive(false);  // waits to appear (a delayed close button)
    // Hidden for a frame first, so that the activation below is a real showing of the popup.
    popup.setActive(false);
    w.frame();

    popup.setActive(true);
    w.frame();
    EXPECT_EQ(w.focus(), &video) << "the preferred widget is hidden: the first inside";
    EXPECT_TRUE(w.ui.focusRingShown()) << "no key was used, the ring still shows";
    w.tap(Key::Escape);
    EXPECT_TRUE(w.events.empty()) << "the back button under the backdrop is not clicked";

    popup.setActive(false);
    w.frame();
    go.gameObject().setActive(true);
    video.gameObject().setActive(false);
    // No grid button reaches (100, 100), as B3 starts at x 140. With the ring off beforehand, the
    // one expected below can only come from the popup being shown.
    w.click({100, 100});  // a pointer press hides the ring
    popup.setActive(true);
    w.frame();
    EXPECT_EQ(w.focus(), &go);
    EXPECT_TRUE(w.ui.focusRingShown());
    w.tap(Key::Return);
    EXPECT_EQ(w.events, (std::vector<std::string>{"press Continue", "click Continue"}));

    // The preferred button is shown but not in yet (its intro): the focus
    // goes to it once it is in, even when another was focusable first.
    popup.setActive(false);
    w.frame();
    video.gameObject().setActive(true);
    // Active but at zero scale, so it cannot take the focus yet, while Video can.
    go.transform().setLocalScale({0, 0, 1});
    popup.setActive(true);
    w.frame();
    w.frame();
    go.transform().setLocalScale({1, 1, 1});
    w.frame();
    EXPECT_EQ(w.focus(), &go);
    video.gameObject().setActive(false);

    // Nothing focusable inside yet: the focus comes once something is.
    popup.setActive(false);
    w.frame();
    go.gameObject().setActive(false);
    popup.setActive(true);
    w.frame();
    w.frame();
    EXPECT_NE(w.focus(), &go);
    // The wish for the focus outlives the frames in which nothing could take it, and is met one
    // frame after the button appears.
    go.gameObject().setActive(true);
    w.frame();
    EXPECT_EQ(w.focus(), &go);
}

TEST(UiNavigation, AFullScreenAdKeepsTheFocusWhereItWasAndOnlyItsCloseTakesEscape) {
    NavWorld w;
    w.grid[5]->cancelButton = true;
    w.tap(Key::Right);
    w.tap(Key::Right);
    ASSERT_EQ(w.focus(), w.grid[1]);
    size_t plain = 0;
    Canvas& ad = Canvas::create(w.world, "Ad", 100);
    // The ad has no backdrop image, so it is this flag that keeps keys from the canvas beneath.
    ad.modal = true;
    Button& close = w.button(ad.gameObject(), "AdClose", {1200, 680});
    close.cancelButton = true;
    w.frame();
    // Counted with the ad already up, so its own quads are included and a ring would show as extra
    // ones.
    plain = w.ui.drawList().quads.size();
    w.tap(Key::Down);
    // With B1 focused, a press here would be logged. The empty log also shows that AdClose did not
    // take the focus.
    w.tap(Key::Return);
    EXPECT_EQ(w.events, (std::vector<std::string>{})) << "nothing beneath the ad moves or presses";
    EXPECT_EQ(w.ui.drawList().quads.size(), plain) << "no ring over the ad";
    w.tap(Key::Escape);
    EXPECT_EQ(w.events, (std::vector<std::string>{"press AdClose", "click AdClose"}));
    ad.gameObject().setActive(false);
    w.frame();
    // A popup resets the focus to the top left once it closes, but a modal canvas leaves it on B1.
    EXPECT_EQ(w.focus(), w.grid[1]) << "the focus is where the ad found it";
}
