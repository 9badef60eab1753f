// The pedal throttle ramps per frame in single precision.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/race/UserInputControl.h"

namespace {
// Steps a world holding a single pedal control and counts the frames its throttle needs to reach a
// value. Tests set the two pedal flags directly, and the constructor has already run one frame
// with both released. The world is declared before the pointer because the pointer's initializer
// creates the object in it.
struct Pedals {
    eng::World world;
    UserInputControl* uic;
    Pedals() : uic(&world.createObject("Truck").addComponent<UserInputControl>()) {
        eng::World::resetStatics();
        world.step(1.0f / 60);
    }
    ~Pedals() { eng::World::resetStatics(); }
    // Frames until the throttle first satisfies pred (at most 100).
    template <class P>
    int framesUntil(P pred) {
        // The throttle is checked after each step, so the smallest result is 1; -1 means the
        // condition was never met.
        for (int i = 1; i <= 100; ++i) {
            world.step(1.0f / 60);
            if (pred(uic->Acceleration)) return i;
        }
        return -1;
    }
};
}  // namespace

TEST(UserInputControl, StoresItselfBeforeTheFirstFrame) {
    Pedals p;
    EXPECT_EQ(UserInputControl::uic, p.uic);
}

TEST(UserInputControl, AccelerateReachesFullOnTheTenthFrameAndReleaseClearsOnTheSixth) {
    Pedals p;
    p.uic->_Acceleration = true;
    EXPECT_EQ(p.framesUntil([](float a) { return a >= 1; }), 10);
    EXPECT_GT(p.uic->Acceleration, 1.0f);  // ten float steps of 0.1 end just above 1
    p.world.step(1.0f / 60);
    EXPECT_GT(p.uic->Acceleration, 1.0f);
    EXPECT_LT(p.uic->Acceleration, 1.0001f);  // and stay there
    p.uic->_Acceleration = false;
    // Exact zero is required: five frames still leave something, and the sixth must not overshoot.
    EXPECT_EQ(p.framesUntil([](float a) { return a == 0; }), 6);
}

TEST(UserInputControl, BrakeReversesAndReleaseReturnsToZero) {
    Pedals p;
    p.uic->_Brake = true;
    EXPECT_EQ(p.framesUntil([](float a) { return a <= -1; }), 10);
    p.uic->_Brake = false;
    EXPECT_EQ(p.framesUntil([](float a) { return a == 0; }), 6);
    p.world.step(1.0f / 60);
    EXPECT_EQ(p.uic->Acceleration, 0);
}

TEST(UserInputControl, BothPedalsHoldTheThrottle) {
    Pedals p;
    p.uic->_Acceleration = true;
    p.framesUntil([](float a) { return a >= 0.3f; });
    // A value partway up the ramp is used, so a change in either direction would show.
    const float held = p.uic->Acceleration;
    p.uic->_Brake = true;
    for (int i = 0; i < 20; ++i) p.world.step(1.0f / 60);
    EXPECT_EQ(p.uic->Acceleration, held);
}
