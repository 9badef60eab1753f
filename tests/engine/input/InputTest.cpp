/*
 * Checks how key, mouse, touch and pad events turn into the state that game code reads during a
 * frame. Tests of plain value mapping use an Input on its own, where a change is visible at once;
 * tests of edges, motion and text put it in a World, whose step ends the frame and drops what
 * belongs to that frame. For the order of events within a step, Rig joins a system that feeds
 * events to a component that records what its update sees, one entry a frame. Rig creates the
 * feeding system before or after Input, since edges must come out the same both ways. The last
 * test counts heap allocations over repeated frames.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// Stands in for the window: feeds events from its frameBegin, which runs
// before or after Input's depending on which system was added first.
class EventPump : public System {
public:
    // Frames are numbered from 0, so an event fed for frame 1 shows up in entry 1 of the reader's
    // lists. Left empty, it feeds nothing.
    std::function<void(Input&, uint64_t frame)> feed;
    // Must be set before a frame runs with a feed, because it is dereferenced without a check.
    Input* input = nullptr;
    void frameBegin(World& w) override {
        if (feed) feed(*input, w.time().frameCount);
    }
};

// Records what components see in update().
class AxisReader : public ComponentT<AxisReader> {
public:
    float horizontal = 0;
    // Entry i holds what update saw in frame i; the tests compare whole lists, so an edge that
    // comes late or lasts too long fails as well.
    std::vector<bool> spaceDown, spaceHeld, spaceUp;
    void update() override {
        Input& in = world().get<Input>();
        horizontal = in.getAxis("Horizontal");
        spaceDown.push_back(in.getKeyDown(Key::Space));
        spaceHeld.push_back(in.getKey(Key::Space));
        spaceUp.push_back(in.getKeyUp(Key::Space));
    }
};

// The world owns the systems and the reader; the pointers are valid as long as the Rig lives.
struct Rig {
    World world;
    Input* input = nullptr;
    EventPump* pump = nullptr;
    AxisReader* reader = nullptr;
    explicit Rig(bool pumpFirst) {
        if (pumpFirst) pump = &world.emplaceSystem<EventPump>();
        input = &world.emplaceSystem<Input>();
        if (!pumpFirst) pump = &world.emplaceSystem<EventPump>();
        // Set only here because with the pump first there is no Input yet when the pump is
        // created.
        pump->input = input;
        reader = &world.createObject("Reader").addComponent<AxisReader>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60);
    }
};

TEST(Input, OverriddenAxisReachesUpdateAndClears) {
    Rig rig(false);
    rig.input->overrideAxis("Horizontal", 0.75f);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.reader->horizontal, 0.75f);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.reader->horizontal, 0.75f) << "an override lasts until cleared";
    rig.input->clearAxisOverride("Horizontal");
    // With the override gone the axis must come from the keys again: Left alone gives -1.
    rig.input->setKey(Key::Left, true);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.reader->horizontal, -1.0f);
}

// Key edges must last exactly one frame whichever of the window and Input
// runs its frameBegin first, for a held key and for a tap inside one frame.
class InputEdgeOrder : public ::testing::TestWithParam<bool> {};

// Pressed in frame 1 and released in frame 4: down is seen in frame 1 only, the key is held in
// frames 1 to 3, and up is seen in frame 4, where it no longer counts as held.
TEST_P(InputEdgeOrder, HeldKeyEdgesLastOneFrame) {
    Rig rig(GetParam());
    rig.pump->feed = [](Input& in, uint64_t f) {
        if (f == 1) in.setKey(Key::Space, true);
        if (f == 2) in.setKey(Key::Space, true);  // key repeat: no new edge
        if (f == 4) in.setKey(Key::Space, false);
    };
    rig.frames(6);
    EXPECT_EQ(rig.reader->spaceDown, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(rig.reader->spaceHeld, (std::vector<bool>{false, true, true, true, false, false}));
    EXPECT_EQ(rig.reader->spaceUp, (std::vector<bool>{false, false, false, false, true, false}));
}

// The key is already up again when update runs, yet frame 1 must report down, held and up
// together. Otherwise a quick tap would be lost on code that asks only whether the key is held.
TEST_P(InputEdgeOrder, TapWithinOneFrameIsSeen) {
    Rig rig(GetParam());
    rig.pump->feed = [](Input& in, uint64_t f) {
        if (f == 1) {
            in.setKey(Key::Space, true);
            in.setKey(Key::Space, false);
        }
    };
    rig.frames(3);
    EXPECT_EQ(rig.reader->spaceDown, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(rig.reader->spaceHeld, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(rig.reader->spaceUp, (std::vector<bool>{false, true, false}));
}

INSTANTIATE_TEST_SUITE_P(PumpOrder, InputEdgeOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WindowFirst" : "InputFirst"; });

TEST(Input, EventsBetweenFramesCountForTheNextFrame) {
    Rig rig(false);
    // The press comes before the first step, so the start of that frame must not clear its edge:
    // update sees it in frame 0 and no longer in frame 1.
    rig.input->setKey(Key::Space, true);  // a test feeding before step()
    rig.frames(2);
    EXPECT_EQ(rig.reader->spaceDown, (std::vector<bool>{true, false}));
}

TEST(Input, KeyboardAxesAreImmediateAndOppositeKeysCancel) {
    Input in;
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    in.setKey(Key::W, true);
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    // W and Down belong to different key pairs of the same axis, and they still cancel: 1 - 1 = 0.
    in.setKey(Key::Down, true);
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    in.setKey(Key::D, true);
    EXPECT_EQ(in.getAxis("Horizontal"), 1);
    // The stick is pushed fully against the held D key. The result stays 1, so the two are not
    // added up.
    in.setPadAxis(PadAxis::LeftX, -1);
    EXPECT_EQ(in.getAxis("Horizontal"), 1) << "a held key wins over the stick";
}

struct StickCase {
    float raw;
    float expected;
};

class InputStick : public ::testing::TestWithParam<StickCase> {};

// The range beyond the dead zone is stretched back to 0 to 1, so the axis starts from 0 at the
// edge instead of jumping. For 0.595 that is (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5. The
// edge itself reads 0, and a raw value of 3 is limited to 1.
TEST_P(InputStick, DeadZoneIsRescaled) {
    Input in;  // dead zone 0.19
    in.setPadAxis(PadAxis::LeftX, GetParam().raw);
    EXPECT_NEAR(in.getAxis("Horizontal"), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Values, InputStick,
                         ::testing::Values(StickCase{0.1f, 0}, StickCase{-0.19f, 0}, StickCase{1, 1},
                                           StickCase{-1, -1}, StickCase{0.595f, 0.5f}, StickCase{3, 1}));

TEST(Input, VerticalFromStickUpAndTriggers) {
    Input in;
    in.setPadAxis(PadAxis::LeftY, 1);  // pushed up
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1);
    in.setPadAxis(PadAxis::LeftY, 0);
    in.setPadAxis(PadAxis::TriggerRight, 1);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1);
    in.setPadAxis(PadAxis::TriggerLeft, 1);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0) << "right minus left";
    in.setPadAxis(PadAxis::TriggerRight, 0);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), -1);
    // Stick and left trigger both ask for -1 and are added to -2 before the limit brings them back
    // to -1.
    in.setPadAxis(PadAxis::LeftY, -1);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), -1) << "clamped";
}

TEST(Input, JumpFromSpaceOrPadA) {
    Input in;
    EXPECT_EQ(in.getAxis("Jump"), 0);
    EXPECT_FALSE(in.getButton("Jump"));
    in.setPadButton(PadButton::A, true);
    EXPECT_EQ(in.getAxis("Jump"), 1);
    EXPECT_TRUE(in.getButton("Jump"));
    // Resetting the pad has to release the held button too, or Jump would stay on.
    in.resetPad();
    EXPECT_EQ(in.getAxis("Jump"), 0);
    in.setKey(Key::Space, true);
    EXPECT_EQ(in.getAxis("Jump"), 1);
}

TEST(Input, MouseAxesFromThisFramesMotion) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    // With no earlier position to compare with, a difference here would show up as a jump of 500
    // pixels.
    in.setMousePosition({500, 300});  // the first position is no motion
    EXPECT_EQ(in.getAxis("Mouse X"), 0);
    in.setMousePosition({510, 280});
    in.addMouseMotion({5, 0});
    // The 10 pixels between the two positions and the 5 of added motion are summed, and a pixel
    // counts 0.1: 15 pixels give 1.5.
    EXPECT_NEAR(in.getAxis("Mouse X"), 1.5f, 1e-5f);
    // Window y grows downwards, so going from 300 to 280 is 20 pixels up, or +2.0.
    EXPECT_NEAR(in.getAxis("Mouse Y"), 2.0f, 1e-5f) << "moving up the window is positive";
    w.step(1.0f / 60);
    EXPECT_EQ(in.getAxis("Mouse X"), 0) << "motion belongs to one frame";
    EXPECT_EQ(in.mousePosition(), Vec2(510, 280));
}

TEST(Input, MouseButtonEdges) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    in.setMouseButton(1, true);
    // The edge can be read at once, within the frame in which the event came; the step below ends
    // it while the button stays held.
    EXPECT_TRUE(in.getMouseButtonDown(1));
    EXPECT_FALSE(in.getMouseButtonDown(0));
    w.step(1.0f / 60);
    EXPECT_TRUE(in.getMouseButton(1));
    EXPECT_FALSE(in.getMouseButtonDown(1));
    in.setMouseButton(1, false);
    EXPECT_TRUE(in.getMouseButtonUp(1));
    // A button number out of range reads as not pressed.
    EXPECT_FALSE(in.getMouseButton(7));
    in.setMouseButton(-1, true);  // out of range: ignored
}

TEST(Input, TouchesOfSeveralFingers) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    in.touchBegin(1, {10, 10});
    in.touchBegin(2, {100, 10});
    ASSERT_EQ(in.touches().size(), 2u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    w.step(1.0f / 60);
    EXPECT_EQ(in.findTouch(1)->phase, TouchPhase::Stationary);
    in.touchMove(2, {110, 15});
    EXPECT_EQ(in.findTouch(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.findTouch(2)->deltaPosition, Vec2(10, 5));
    // An ended touch stays in the list until the frame is over, so that its Ended phase can be
    // read, but looking it up by finger no longer finds it. That leaves the finger's number free
    // for a new touch.
    in.touchEnd(1, {12, 10});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.findTouch(1), nullptr);
    w.step(1.0f / 60);
    // The step removed the ended touch, so finger 2 has moved up to index 0. An index does not
    // identify a finger across frames.
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].fingerId, 2);
    in.touchMove(9, {0, 0});  // unknown finger: ignored
    in.touchEnd(9, {0, 0});
    EXPECT_EQ(in.touches().size(), 1u);
}

// A touch has one phase at a time, so a tap inside one frame is spread over two: Began in this
// frame, Ended at the final position (52, 60) in the next, and gone after that.
TEST(Input, TouchBeganAndEndedInOneFrameEndsInTheNext) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    in.touchBegin(4, {50, 60});
    in.touchEnd(4, {52, 60});
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    w.step(1.0f / 60);
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[0].position, Vec2(52, 60));
    w.step(1.0f / 60);
    EXPECT_TRUE(in.touches().empty());
}

// Pieces arriving in one frame are joined in order, and the end of the frame empties the text.
TEST(Input, TextBelongsToOneFrame) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    in.addText("Bo");
    in.addText("b");
    EXPECT_EQ(in.textInput(), "Bob");
    w.step(1.0f / 60);
    EXPECT_EQ(in.textInput(), "");
}

TEST(Input, BadValuesAreRefusedAndLogged) {
    LogCapture log;
    Input in;
    // A refused override leaves the axis as it was, not overridden.
    in.overrideAxis("Vertical", std::nanf(""));
    EXPECT_FALSE(in.axisOverridden("Vertical"));
    in.setPadAxis(6, 1);
    in.setPadAxis(0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(in.padAxis(0), 0);
    EXPECT_EQ(in.getAxis("Sideways"), 0);
    EXPECT_EQ(in.getAxis("Sideways"), 0);
    EXPECT_EQ(log.count("input: unknown axis \"Sideways\" reads 0"), 1) << "logged once, not every frame";
    // One line each at least for the NaN override, the pad axis 6, the infinite value and the
    // unknown axis name.
    EXPECT_GE(log.lines().size(), 4u);
}

TEST(Input, KeyNames) {
    struct Case {
        const char* name;
        Key key;
    };
    // Names match whatever their case, and "page up" shows that a space inside is accepted.
    // "Shift" stands for the left one, and an unknown or empty name gives None.
    const Case cases[] = {{"Right", Key::Right}, {"right", Key::Right}, {"a", Key::A},       {"Z", Key::Z},
                          {"PageUp", Key::PageUp}, {"page up", Key::PageUp}, {"Shift", Key::LeftShift},
                          {"F11", Key::F11},     {"space", Key::Space},  {"Esc", Key::Escape},
                          {"Nope", Key::None},   {"", Key::None},        {"1", Key::None}};
    for (const Case& c : cases) EXPECT_EQ(Input::keyFromName(c.name), c.key) << c.name;
    // Each key's name must read back as the same key, so a key added without a name, or with one
    // already taken, fails here. Value 0 is left out.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        EXPECT_EQ(Input::keyFromName(Input::keyName(static_cast<Key>(k))), static_cast<Key>(k)) << k;
}

}  // namespace
}  // namespace eng

#include "tests/support/FrameAllocations.h"

namespace eng {
namespace {

TEST(Input, FramesDoNotAllocateOnceRunning) {
    World w;
    Input& in = w.emplaceSystem<Input>();
    in.overrideAxis("Jump", 1);
    // Ends the frame by calling Input's frameEnd directly instead of stepping the world, so that
    // the count covers Input and nothing else.
    auto frame = [&](int i) {
        in.setKey(Key::Right, i % 2 == 0);
        in.setMousePosition({float(i), 0});
        in.touchBegin(i % 3, {1, 2});
        in.touchMove(i % 3, {3, 4});
        // Ends a finger begun two frames earlier: finger 0 begins in frame 0, ends in frame 2 and
        // begins again in frame 3. The touch list thus keeps growing and shrinking while
        // allocations are counted.
        in.touchEnd((i + 1) % 3, {5, 6});
        float sum = in.getAxis("Horizontal") + in.getAxis("Vertical") + in.getAxis("Jump") + in.getAxis("Mouse X");
        EXPECT_GE(sum, -10);
        in.frameEnd(w);
    };
    for (int i = 0; i < 10; ++i) frame(i);  // warm up
    // Counting starts after ten frames have let the storage grow to its working size; the 90
    // frames that follow must reuse it.
    frame_alloc::Scope scope;
    for (int i = 10; i < 100; ++i) frame(i);
    EXPECT_EQ(scope.allocations(), 0);
}

}  // namespace
}  // namespace eng
