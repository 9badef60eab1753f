/*
 * Feeds simulated mouse, touch, key and pad input to widgets and checks which one reacts, how
 * often its listeners run and what value it ends with. Input is first stored in u.input and takes
 * effect on the widgets when u.frame() runs, so the order of setting input, running a frame and
 * checking matters in these tests. Listeners count events in local variables or in Counted, which
 * shows doubled or lost events that a final state would hide.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragReceiver.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace eng;

namespace {

// A button with an image, counting its events.
struct Counted {
    Button* button = nullptr;
    int presses = 0, releases = 0, clicks = 0;
    // The listeners capture this, so a Counted must not be copied or moved once it is attached.
    void attach(GameObject& obj) {
        obj.addComponent<Image>();
        button = &obj.addComponent<Button>();
        button->addOnPress([this] { ++presses; });
        button->addOnRelease([this] { ++releases; });
        button->addOnClick([this] { ++clicks; });
    }
};

}  // namespace

TEST(UiSystem, PointerGoesToTheTopMostActiveInteractableWidget) {
    UiTestWorld u;
    Counted below, above, child;
    below.attach(u.widget("Below", {640, 360}));
    auto& aboveObj = u.widget("Above", {660, 360});  // later sibling: drawn on top
    above.attach(aboveObj);
    u.frame();
    // Below covers x 590 to 690 and Above 610 to 710, so 650 lies in both while 595 lies in Below
    // alone.
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({650, 360})), above.button);
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({595, 360})), below.button);  // only the lower one is there
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({100, 100})), nullptr);

    u.click({650, 360});
    EXPECT_EQ(above.clicks, 1);
    EXPECT_EQ(below.clicks, 0);

    // Hidden or non-interactable widgets are passed over; a child of the lower one on top of both wins.
    aboveObj.setActive(false);
    u.frame();
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({650, 360})), below.button);
    aboveObj.setActive(true);
    above.button->interactable = false;
    u.frame();
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({650, 360})), below.button);
    // The position counts from the parent's lower left corner: Below starts at (590, 310), so (50,
    // 50) puts Inner's centre at (640, 360), a point that Above covers too.
    auto& inner = u.widget(*u.world.find("Below"), "Inner", {50, 50}, {20, 20});
    child.attach(inner);
    u.frame();
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({640, 360})), child.button);  // under the disabled Above
    above.button->interactable = true;
    u.frame();
    // Above comes after Below and its whole subtree, so once interactable it beats Inner as well.
    EXPECT_EQ(u.ui.hitTest(UiTestWorld::px({640, 360})), above.button);
}

TEST(UiSystem, APanelWithoutButtonsBlocksWidgetsBeneath) {
    UiTestWorld u;
    Counted b;
    b.attach(u.widget("Accel", {640, 360}));
    auto& popup = u.widget("Popup", {640, 360}, {400, 400});
    popup.addComponent<Image>();
    // The popup has no listener of its own; its image alone is enough to swallow the press.
    u.click({640, 360});
    EXPECT_EQ(b.presses, 0);
    // With raycastTarget off the image no longer stops the pointer, and the same click reaches the
    // button.
    popup.getComponent<Image>()->raycastTarget = false;
    u.click({640, 360});
    EXPECT_EQ(b.clicks, 1);
}

TEST(Button, PedalsHeldTogetherByTouchesKeysAndPad) {
    UiTestWorld u;
    Counted accel, brake;
    accel.attach(u.widget("Accel", {1100, 100}));
    brake.attach(u.widget("Brake", {180, 100}));
    accel.button->hotkeys = {Key::Right, Key::D};
    brake.button->hotkeys = {Key::Left};
    brake.button->padAxis = int(PadAxis::TriggerLeft);
    u.frame();

    u.input.touchBegin(1, UiTestWorld::px({1100, 100}));
    u.input.setMousePosition(UiTestWorld::px({1100, 100}));  // the window echoes the first finger as the mouse
    u.input.setMouseButton(0, true);
    // A second finger on the other pedal must hold it independently of the first.
    u.input.touchBegin(2, UiTestWorld::px({180, 100}));
    u.frame();
    EXPECT_TRUE(accel.button->isPressed());
    EXPECT_TRUE(brake.button->isPressed());
    u.input.touchEnd(1, UiTestWorld::px({1100, 100}));
    u.input.setMouseButton(0, false);
    u.frame();
    u.frame();
    EXPECT_FALSE(accel.button->isPressed());
    // Finger and echoed mouse held the same button, yet they count as one press, and below as one
    // release and one click.
    EXPECT_EQ(accel.presses, 1);
    EXPECT_TRUE(brake.button->isPressed());
    EXPECT_EQ(accel.releases, 1);
    EXPECT_EQ(accel.clicks, 1);
    EXPECT_EQ(brake.releases, 0);

    // A key joins the finger on the brake: one press, released only when both let go.
    u.input.setKey(Key::Left, true);
    u.frame();
    u.input.touchEnd(2, UiTestWorld::px({180, 100}));
    u.frame();
    u.frame();
    EXPECT_TRUE(brake.button->isPressed());
    // The key went down before the finger lifted, so the hold never broke and no second press was
    // counted.
    EXPECT_EQ(brake.presses, 1);
    u.input.setKey(Key::Left, false);
    u.frame();
    EXPECT_FALSE(brake.button->isPressed());
    EXPECT_EQ(brake.releases, 1);

    // Controller trigger past the threshold, and a key on the other pedal at the same time.
    u.input.setPadAxis(int(PadAxis::TriggerLeft), 0.8f);
    u.input.setKey(Key::D, true);
    u.frame();
    EXPECT_TRUE(brake.button->isPressed());
    EXPECT_TRUE(accel.button->isPressed());
    // The trigger holds the brake at 0.8 and no longer at 0.2, while the D key keeps the other
    // pedal down.
    u.input.setPadAxis(int(PadAxis::TriggerLeft), 0.2f);
    u.frame();
    EXPECT_FALSE(brake.button->isPressed());
    EXPECT_TRUE(accel.button->isPressed());
}

TEST(Button, HidingOrDisablingAHeldButtonReleasesIt) {
    UiTestWorld u;
    Counted b;
    auto& obj = u.widget("Accel", {640, 360});
    b.attach(obj);
    u.frame();
    u.input.touchBegin(7, UiTestWorld::px({640, 360}));
    u.frame();
    ASSERT_TRUE(b.button->isPressed());
    obj.setActive(false);
    // Deactivating the object releases the button at once, with no frame in between.
    EXPECT_FALSE(b.button->isPressed());
    EXPECT_EQ(b.releases, 1);
    u.input.touchEnd(7, UiTestWorld::px({640, 360}));
    u.frame();
    u.frame();
    EXPECT_EQ(b.releases, 1);  // the finger lifting later changes nothing
    EXPECT_EQ(b.clicks, 0);

    obj.setActive(true);
    u.frame();
    // A press from code returns true when the button takes it, and it holds without any pointer or
    // key.
    ASSERT_TRUE(b.button->press());
    b.button->interactable = false;
    // Clearing interactable leads to the same release as hiding, checked here after a frame has
    // run.
    u.frame();
    EXPECT_FALSE(b.button->isPressed());
    EXPECT_EQ(b.releases, 2);
    // A disabled button refuses both calls by returning false, and its listeners are not called.
    EXPECT_FALSE(b.button->press());
    EXPECT_FALSE(b.button->click());
    EXPECT_EQ(b.clicks, 0);
}

TEST(Button, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    UiTestWorld u;
    Counted b;
    b.attach(u.widget("Play", {640, 360}));
    // The throwing listener goes in front of the counting one, so a click count of 1 proves that
    // the loop carried on past the exception.
    b.button->onClick.insert(b.button->onClick.begin(), [] { throw std::runtime_error("boom"); });
    u.frame();
    LogCapture log;
    EXPECT_TRUE(b.button->click());
    EXPECT_EQ(b.clicks, 1);
    EXPECT_TRUE(log.containsSubstring("boom"));
}

TEST(Slider, ShowsTheValueClampedAndKeepsTheGivenOne) {
    // The field set is what the test passes in, shown is the clamped value and normalized its
    // place in the range from 0 to 1.
    struct Case { float min, max, set, shown, normalized; };
    // The last cases are the awkward ones: an empty range of 5 to 5 shows 5 with a normalized
    // value of 0 instead of dividing by zero, and NAN falls back to the minimum. The 0.0005 case
    // shows that small values are not rounded away.
    for (Case c : {Case{0, 1, 1.5f, 1, 1}, Case{0, 1, -0.2f, 0, 0}, Case{0, 100, 40, 40, 0.4f},
                   Case{0, 1, 0.0005f, 0.0005f, 0.0005f}, Case{5, 5, 7, 5, 0}, Case{0, 1, NAN, 0, 0}}) {
        UiTestWorld u;
        auto& obj = u.widget("Fuel", {640, 360}, {200, 20});
        auto& fill = RectTransform::create(obj, "Fill");
        // With no size of its own the fill gets its width from the slider alone: 40 in a range of
        // 0 to 100 is 0.4, which gives 80 of the bar's 200 units.
        fill.sizeDelta = {0, 0};
        fill.gameObject().addComponent<Image>();
        auto& s = obj.addComponent<Slider>();
        s.fillRect = &fill;
        s.minValue = c.min;
        s.maxValue = c.max;
        s.setValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.shown) << c.set;
        EXPECT_NEAR(s.normalizedValue(), c.normalized, 1e-6f) << c.set;
        // NAN is not equal to itself, so this skips the raw comparison for that case, which could
        // not succeed.
        if (c.set == c.set) {
            // The raw value stays unclamped: after setting 1.5 the slider shows 1 but still
            // returns 1.5 here.
            EXPECT_FLOAT_EQ(s.rawValue(), c.set);
        }
        u.frame();
        EXPECT_NEAR(fill.canvasRect().width, 200 * c.normalized, 1e-3f) << c.set;
    }
}

TEST(Slider, DragsWhenInteractableOnly) {
    UiTestWorld u;
    auto& obj = u.widget("Volume", {640, 360}, {200, 20});
    obj.addComponent<Image>();
    auto& s = obj.addComponent<Slider>();
    // Starts outside the slider's range, so a later 1 can only come from the listener.
    float seen = -1;
    s.onValueChanged.push_back([&](float v) { seen = v; });
    u.frame();
    // The bar spans x 540 to 740, so 590 gives (590 - 540) / 200 = 0.25.
    u.input.setMousePosition(UiTestWorld::px({590, 360}));  // a quarter along
    u.input.setMouseButton(0, true);
    u.frame();
    EXPECT_NEAR(s.value(), 0.25f, 1e-4f);
    // This point is off the bar in both x and y; the drag keeps hold of the slider and the value
    // stops at its maximum.
    u.input.setMousePosition(UiTestWorld::px({900, 300}));  // dragged past the end
    u.frame();
    EXPECT_FLOAT_EQ(s.value(), 1);
    EXPECT_FLOAT_EQ(seen, 1);
    u.input.setMouseButton(0, false);
    u.frame();

    s.interactable = false;  // display-only
    // If the slider still took input, this click would set it to 0.1.
    u.click({560, 360});
    EXPECT_FLOAT_EQ(s.value(), 1);
}

TEST(InputField, TakesTypedTextBackspaceAndEndsOnReturn) {
    UiTestWorld u;
    auto& obj = u.widget("Name", {640, 360}, {300, 40});
    obj.addComponent<Image>();
    auto& label = RectTransform::create(obj, "Text");
    label.stretchToParent();
    auto& text = label.gameObject().addComponent<Text>();
    auto& hint = RectTransform::create(obj, "Placeholder").gameObject().addComponent<Text>("Enter name");
    auto& field = obj.addComponent<InputField>();
    field.textComponent = &text;
    field.placeholder = &hint;
    field.characterLimit = 5;
    Counted accel;  // a pedal on the W key must not fire while typing
    accel.attach(u.widget("Accel", {100, 100}));
    accel.button->hotkeys = {Key::W};
    std::string ended;
    field.onEndEdit.push_back([&](const std::string& t) { ended = t; });

    u.input.addText("Wé");  // typed before the field has focus: ignored
    u.frame();
    EXPECT_EQ(field.text(), "");
    u.click({640, 360});
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(u.ui.focusedField(), &field);

    // The field holds only this text afterwards, so what was typed without focus was dropped and
    // not saved up.
    u.input.addText("Zoé");
    u.input.setKey(Key::W, true);
    u.frame();
    EXPECT_EQ(field.text(), "Zoé");
    EXPECT_EQ(text.text(), "Zoé");
    EXPECT_FALSE(hint.enabled());
    // W is down and is the pedal's hotkey, but a focused field keeps hotkeys from pressing
    // buttons.
    EXPECT_FALSE(accel.button->isPressed());
    u.input.setKey(Key::W, false);

    u.input.setKey(Key::Backspace, true);  // removes the whole two-byte é
    u.frame();
    u.input.setKey(Key::Backspace, false);
    EXPECT_EQ(field.text(), "Zo");
    // Two characters are already in, so "rro" fills the limit and both exclamation marks are cut
    // off.
    u.input.addText("rro!!");  // limit of 5 code points
    u.frame();
    EXPECT_EQ(field.text(), "Zorro");
    const auto& quads = u.renderer.uiDrawList().quads;
    EXPECT_GE(quads.size(), 6u);  // background, five glyphs, the caret

    u.input.setKey(Key::Return, true);
    u.frame();
    u.input.setKey(Key::Return, false);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, "Zorro");

    // Clicking elsewhere also ends an edit.
    u.click({640, 360});
    ASSERT_TRUE(field.isFocused());
    // Cleared so that the second "Zorro" must come from a new onEndEdit call and not from the
    // Return above.
    ended.clear();
    u.click({1000, 600});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, "Zorro");
}

TEST(InputField, CaretKeysEditInTheMiddle) {
    UiTestWorld u;
    auto& obj = u.widget("Name", {640, 360}, {300, 40});
    auto& field = obj.addComponent<InputField>();
    int changes = 0;
    field.onValueChanged.push_back([&](const std::string&) { ++changes; });
    u.frame();
    field.setTextWithoutNotify("Bil");
    field.activate();
    // The second frame lets the field see the key up, so that the next tap counts as a new key
    // press.
    auto tap = [&](Key k) {
        u.input.setKey(k, true);
        u.frame();
        u.input.setKey(k, false);
        u.frame();
    };
    tap(Key::Left);
    u.input.addText("l");
    u.frame();
    EXPECT_EQ(field.text(), "Bill");
    tap(Key::Home);
    tap(Key::Delete);
    EXPECT_EQ(field.text(), "ill");
    tap(Key::End);
    u.input.addText("\ty");  // control characters are not text
    u.frame();
    EXPECT_EQ(field.text(), "illy");
    EXPECT_EQ(field.caretPosition(), 4u);
    // The three changes are the typed "l", the Delete and the typed "y". Setting the text without
    // notifying and moving the caret do not count.
    EXPECT_EQ(changes, 3);
}

namespace {
// Records what a drag receiver is told. The vector passed to dragMove and dragEnd is the offset
// from where the press began, not the step since the last frame, so it is stored and not summed.
struct SwipeLog : eng::ComponentT<SwipeLog, eng::DragReceiver> {
    int begins = 0, ends = 0;
    eng::Vec2 last, total;
    void dragBegin(int, eng::Vec2) override { ++begins; }
    void dragMove(int, eng::Vec2 o) override { last = o; }
    void dragEnd(int, eng::Vec2 o) override {
        ++ends;
        total = o;
    }
};
}  // namespace

// A press on a button inside a swipe area clicks when it stays put and turns
// into the area's drag (no click) once it travels.
TEST(UiInput, APressThatTravelsGoesToTheDragReceiverAboveAndDoesNotClick) {
    UiTestWorld u;
    auto& strip = u.widget("Strip", {640, 100}, {1280, 150});
    auto& swipe = strip.addComponent<SwipeLog>();
    // The strip's lower edge is at y 25, so 75 above it puts the tile's centre at (640, 100), the
    // point pressed below.
    auto& tile = u.widget(strip, "Tile", {640, 75}, {120, 100});
    tile.addComponent<eng::Image>();
    auto& b = tile.addComponent<eng::Button>();
    int clicks = 0, releases = 0;
    b.addOnClick([&] { ++clicks; });
    b.addOnRelease([&] { ++releases; });
    u.frame();
    u.click({640, 100});  // stays put: an ordinary click
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(swipe.begins, 0);
    u.input.setMousePosition(UiTestWorld::px({640, 100}));
    u.input.setMouseButton(0, true);
    u.frame();
    // Moving 40 units with the button down is far enough to turn the press into a drag.
    u.input.setMousePosition(UiTestWorld::px({600, 100}));
    u.frame();
    EXPECT_EQ(swipe.begins, 1);
    EXPECT_FALSE(b.isPressed()) << "the button let go when the drag began";
    // One release belongs to the plain click earlier and one to the drag taking the press over.
    EXPECT_EQ(releases, 2);
    u.input.setMousePosition(UiTestWorld::px({500, 104}));
    u.frame();
    // Measured from the press point: 500 - 640 = -140, though the last step was only 100.
    EXPECT_FLOAT_EQ(swipe.last.x, -140);
    u.input.setMouseButton(0, false);
    u.frame();
    EXPECT_EQ(swipe.ends, 1);
    EXPECT_FLOAT_EQ(swipe.total.x, -140);
    EXPECT_FLOAT_EQ(swipe.total.y, -4) << "window y grows downwards";
    EXPECT_EQ(clicks, 1) << "a swipe never clicks";
}

TEST(Button, HotkeysTakeNoNewHoldUnderAPopupAndAHeldOneLastsUntilLetGo) {
    UiTestWorld u;
    Counted accel;
    accel.attach(u.widget("Accel", {1100, 100}));
    accel.button->hotkeys = {Key::Right};
    auto& popup = u.widget("Popup", {640, 360}, {1280, 720});
    popup.addComponent<Image>();  // a popup's backdrop over the pedal
    u.frame();
    u.input.setKey(Key::Right, true);  // moving the focus in the popup
    // The backdrop covers the whole canvas, so a key that goes down now must not start a hold on
    // the pedal.
    u.frame();
    u.input.setKey(Key::Right, false);
    u.frame();
    EXPECT_EQ(accel.presses, 0);
    EXPECT_EQ(accel.clicks, 0);

    popup.setActive(false);
    u.input.setKey(Key::Right, true);
    u.frame();
    EXPECT_TRUE(accel.button->isPressed());
    // Only the start of a hold is blocked by a popup; dropping a running one would let go of a
    // pedal the player still holds.
    popup.setActive(true);  // a popup opens while the pedal is held
    u.frame();
    u.frame();
    EXPECT_TRUE(accel.button->isPressed());
    u.input.setKey(Key::Right, false);
    u.frame();
    EXPECT_FALSE(accel.button->isPressed());
    EXPECT_EQ(accel.presses, 1);
    EXPECT_EQ(accel.releases, 1);
}
