/*
 * Steps Animators by chosen frame times and compares the resulting poses with values worked out by
 * hand from the keys. Parameters and triggers are set between frames and take effect in the next
 * one, whose time is then already played in the new state. The tests cover transitions, looping,
 * the return to the rest pose, restarts on enabling, and tracks that move children or follow a
 * parameter.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "UiTestWorld.h"

using namespace eng;

namespace {

// The pedal animation: "accel" switches between idle and a pressed squash.
Animator& pedalAnimator(GameObject& obj) {
    auto& a = obj.addComponent<Animator>();
    a.addState("Idle", 0.1f).key(AnimProperty::ScaleUniform, 0, 1);
    // Scale falls linearly from 1 to 0.8 over 0.2 s, so 0.1 s in it is 0.9.
    a.addState("Pressed", 0.2f).key(AnimProperty::ScaleUniform, 0, 1).key(AnimProperty::ScaleUniform, 0.2f, 0.8f);
    a.addTransition("Idle", "Pressed").whenBool("accel", true);
    a.addTransition("Pressed", "Idle").whenBool("accel", false);
    return a;
}

}  // namespace

TEST(Animator, BoolParameterSwitchesStateAndClipMovesTheObject) {
    UiTestWorld u;
    auto& obj = u.widget("Accel", {640, 360});
    auto& a = pedalAnimator(obj);
    u.frame(0.05f);
    // Nothing has picked a state yet: the animator starts in the one added first.
    EXPECT_TRUE(a.isInState("Idle"));
    a.setBool("accel", true);
    u.frame(0.1f);  // enters Pressed and plays 0.1 s of it
    EXPECT_TRUE(a.isInState("Pressed"));
    EXPECT_NEAR(obj.transform().localScale().x, 0.9f, 1e-4f);
    u.frame(0.1f);
    u.frame(0.1f);  // past the end of a non-looping clip: holds the last key
    EXPECT_NEAR(obj.transform().localScale().y, 0.8f, 1e-4f);
    // Time keeps counting past the end of the clip: 0.3 s played of 0.2 s is about 1.5, while the
    // pose stays at the last key.
    EXPECT_GT(a.normalizedTime(), 1);
    a.setBool("accel", false);
    u.frame(0.05f);
    EXPECT_TRUE(a.isInState("Idle"));
    // One frame is enough for the full way back, as the change of state does not blend from the
    // squashed scale.
    EXPECT_NEAR(obj.transform().localScale().x, 1, 1e-4f);
}

TEST(Animator, PlayLoopsTriggersAndRestPose) {
    UiTestWorld u;
    auto& obj = u.widget("Garage", {640, 360});
    auto& img = obj.addComponent<Image>();
    auto& a = obj.addComponent<Animator>();
    // A state without keys, there to give the animator a neutral start before anything is played.
    a.addState("Idle", 1);
    a.addState("shakeanim", 0.4f, true)
        .key(AnimProperty::RotationZ, 0, 0)
        .key(AnimProperty::RotationZ, 0.1f, 10)
        .key(AnimProperty::RotationZ, 0.3f, -10)
        .key(AnimProperty::RotationZ, 0.4f, 0);
    a.addState("Fade", 1).key(AnimProperty::Alpha, 0, 1).key(AnimProperty::Alpha, 1, 0).key(AnimProperty::PositionY, 0, 0).key(AnimProperty::PositionY, 1, 50);
    // An empty source name means any state, so the trigger works from whichever one is playing.
    a.addTransition("", "Fade").whenTrigger("fade");
    u.frame(0.01f);

    ASSERT_TRUE(a.play("shakeanim"));
    u.frame(0.5f);  // 0.1 s into the second loop
    // 0.5 s minus one 0.4 s loop leaves 0.1 s, which is exactly the key at 10 degrees.
    EXPECT_NEAR(obj.transform().localEulerAngles().z, 10, 1e-2f);

    LogCapture log;
    // An unknown name is logged and refused, and the running state carries on.
    EXPECT_FALSE(a.play("NoSuchState"));
    EXPECT_TRUE(log.containsSubstring("NoSuchState"));
    EXPECT_TRUE(a.isInState("shakeanim"));

    a.setTrigger("fade");
    // The trigger is taken first and the whole 0.5 s then goes to Fade, half of its 1 s clip:
    // alpha 0.5 and y 25 of 50.
    u.frame(0.5f);
    EXPECT_TRUE(a.isInState("Fade"));
    EXPECT_NEAR(img.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(obj.transform().localPosition().y, 25, 1e-3f);
    EXPECT_NEAR(obj.transform().localEulerAngles().z, 0, 1e-2f);  // back to rest: Fade has no rotation
    EXPECT_FALSE(a.getBool("fade"));                               // the trigger was used up
    u.frame(0.1f);
    EXPECT_TRUE(a.isInState("Fade"));  // no re-entry from any-state into itself
}

TEST(Animator, EnablingReplaysTheIntroAndUnscaledTimeIgnoresPause) {
    UiTestWorld u;
    auto& obj = u.widget("Play", {640, 360});
    auto& a = obj.addComponent<Animator>();
    a.addState("Intro", 1).key(AnimProperty::ScaleUniform, 0, 0).key(AnimProperty::ScaleUniform, 1, 1);
    // Disabled before its first frame, so the clock must still read exactly 0 after half a second.
    a.setEnabled(false);
    u.frame(0.5f);
    EXPECT_EQ(a.stateTime(), 0);
    a.setEnabled(true);
    u.frame(0.25f);
    EXPECT_NEAR(obj.transform().localScale().x, 0.25f, 1e-4f);

    u.world.time().timeScale = 0;  // a paused race: scaled clips stand still
    u.frame(0.25f);
    EXPECT_NEAR(obj.transform().localScale().x, 0.25f, 1e-4f);
    // Switching the clock does not restart the clip: it goes on from 0.25 and reaches 0.5 although
    // the time scale is still 0.
    a.unscaledTime = true;
    u.frame(0.25f);
    EXPECT_NEAR(obj.transform().localScale().x, 0.5f, 1e-4f);

    a.setEnabled(false);
    a.setEnabled(true);  // starts over
    // No frame ran in between, so enabling itself must apply the first key. Otherwise the old
    // scale would show until the next step.
    EXPECT_NEAR(obj.transform().localScale().x, 0, 1e-4f);
}

TEST(Animator, ChildTracksAndParameterDrivenTracksPoseARig) {
    UiTestWorld u;
    auto& rider = u.world.createObject("Rider");
    auto& body = rider.createChild("Body", {0, 1, 0});
    auto& arm = body.createChild("Arm");
    auto& a = rider.addComponent<Animator>();
    // Lean the body with "right" (-1..1 -> -30..30 degrees), swing the arm over time.
    a.addState("Ride", 1, true)
        .paramKey("right", AnimProperty::RotationZ, -1, -30, "Body")
        .paramKey("right", AnimProperty::RotationZ, 1, 30, "Body")
        .childKey("Body/Arm", AnimProperty::RotationX, 0, 0)
        .childKey("Body/Arm", AnimProperty::RotationX, 1, 90)
        .childKey("Body/Missing", AnimProperty::PositionY, 0, 1);
    a.addState("Fallen", 1);
    // Must exist before the first frame, during which the missing child is reported.
    LogCapture log;
    a.setFloat("right", 0.5f);
    u.frame(0.5f);
    // 0.5 lies three quarters of the way from -1 to 1, and -30 + 0.75 * 60 = 15. The arm is
    // halfway through its clip, at 45 of 90.
    EXPECT_NEAR(body.transform().localEulerAngles().z, 15, 1e-2f);
    EXPECT_NEAR(arm.transform().localEulerAngles().x, 45, 1e-2f);
    EXPECT_EQ(log.count("Animator on 'Rider': no child 'Body/Missing' to animate"), 1);
    a.setFloat("right", -1);
    u.frame(0.1f);
    EXPECT_NEAR(body.transform().localEulerAngles().z, 330, 1e-2f);  // -30 as stored in 0..360
    EXPECT_NEAR(body.transform().localPosition().y, 1, 1e-5f);      // untouched
    // Fallen has no keys, so both joints must drop to rest, and at once: no frame runs before the
    // checks.
    ASSERT_TRUE(a.play("Fallen"));
    EXPECT_NEAR(body.transform().localEulerAngles().z, 0, 1e-2f);  // back to rest
    EXPECT_NEAR(arm.transform().localEulerAngles().x, 0, 1e-2f);
    // Still one line after several poses, so a missing child does not flood the log frame after
    // frame.
    EXPECT_EQ(log.count("Animator on 'Rider': no child 'Body/Missing' to animate"), 1);
}
