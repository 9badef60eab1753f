// The renderer's bookkeeping and projection without a GPU.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

// Each test gets a fresh world with a renderer already in it, so cameras, lights and meshes
// register as the test adds them. The member order matters: `renderer` is initialised by a call on
// `world`, which must therefore be constructed first.
struct Headless : ::testing::Test {
    World world;
    NullRenderer& renderer = world.emplaceSystem<NullRenderer>();

    Camera& camera(const std::string& name, Vec3 pos, const std::string& tag = "Untagged") {
        auto& o = world.createObject(name, pos);
        o.setTag(tag);
        return o.addComponent<Camera>();
    }
};

TEST_F(Headless, ViewportAndWorldToScreenOfThePointAhead) {
    EXPECT_EQ(renderer.viewportSize(), Vec2(1280, 720));
    Vec2 p;
    EXPECT_FALSE(renderer.worldToScreen({0, 0, 5}, p)) << "no camera yet";
    auto& cam = camera("cam", {2, 1, -3}, "MainCamera");
    cam.transform().setEulerAngles({0, 90, 0});  // looking along +x
    world.step(0.02f);
    // With a yaw of 90 degrees the camera at (2, 1, -3) has this point 10 units straight ahead, so
    // it lands at half of 1280 x 720.
    ASSERT_TRUE(renderer.worldToScreen({12, 1, -3}, p));
    EXPECT_NEAR(p.x, 640, 0.01f);
    EXPECT_NEAR(p.y, 360, 0.01f);
    EXPECT_FALSE(renderer.worldToScreen({-8, 1, -3}, p)) << "behind the camera";
    // The camera's right (here -z) lands right of centre, world up above it.
    ASSERT_TRUE(renderer.worldToScreen({12, 3, -5}, p));
    // The point is 2 units up and 2 to the right at depth 10. Screen y grows downwards, so higher
    // in the world means a smaller y.
    EXPECT_GT(p.x, 640);
    EXPECT_LT(p.y, 360);
}

TEST_F(Headless, WorldToScreenMatchesTheFieldOfView) {
    auto& cam = camera("cam", {0, 0, 0});
    cam.fieldOfView = 90;  // the top edge of the view is at 45 degrees
    world.step(0.02f);
    Vec2 p;
    // The field of view is vertical: at depth 10 the half height is 10 * tan(45°) = 10, so y = 10
    // falls on the top row.
    ASSERT_TRUE(renderer.worldToScreen({0, 10, 10}, p));
    EXPECT_NEAR(p.y, 0, 0.01f);
    EXPECT_NEAR(p.x, 640, 0.01f);
    // Horizontal extent follows the 16:9 aspect.
    ASSERT_TRUE(renderer.worldToScreen({10 * 16.0f / 9.0f, 0, 10}, p));
    EXPECT_NEAR(p.x, 1280, 0.05f);
    // screenToWorldDirection is the inverse.
    Vec3 d = cam.screenToWorldDirection({1280, 0}, renderer.viewportSize());
    Vec3 want = Vec3(16.0f / 9.0f, 1, 1).normalized();
    EXPECT_NEAR(d.x, want.x, 1e-4f);
    EXPECT_NEAR(d.y, want.y, 1e-4f);
    EXPECT_NEAR(d.z, want.z, 1e-4f);
}

TEST_F(Headless, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
    auto& a = camera("a", {});
    auto& b = camera("b", {}, "MainCamera");
    world.step(0.02f);
    EXPECT_EQ(renderer.mainCamera(), &b);
    b.gameObject().setActive(false);  // leaves the renderer, comes back on reactivation
    // No step in between: deactivating the object changes the renderer's list at once.
    EXPECT_EQ(renderer.mainCamera(), &a);
    EXPECT_EQ(renderer.cameras().size(), 1u);
    a.setEnabled(false);
    EXPECT_EQ(renderer.mainCamera(), nullptr);
    b.gameObject().setActive(true);
    EXPECT_EQ(renderer.mainCamera(), &b);
    world.destroy(b.gameObject());
    world.step(0.02f);
    // `a` is still disabled here, so destroying `b` leaves no camera to fall back on.
    EXPECT_EQ(renderer.mainCamera(), nullptr);
    EXPECT_TRUE(renderer.cameras().empty());
}

TEST_F(Headless, RenderersAndLightsFollowActivationAndCullingUsesBounds) {
    camera("cam", {0, 0, -10}, "MainCamera");
    auto& inView = world.createObject("in", {0, 0, 0});
    inView.addComponent<MeshRenderer>(MeshFactory::box(), nullptr);
    auto& behind = world.createObject("behind", {0, 0, -30});
    behind.addComponent<MeshRenderer>(MeshFactory::box(), nullptr);
    auto& light = world.createObject("sun").addComponent<Light>();
    world.step(0.02f);
    EXPECT_EQ(renderer.meshRenderers().size(), 2u);
    EXPECT_EQ(renderer.lights().size(), 1u);
    // The camera at z = -10 looks along +z: the box at 0 is 10 units ahead, the one at -30 is 20
    // behind.
    EXPECT_EQ(renderer.stats().meshesDrawn, 1);
    EXPECT_EQ(renderer.stats().meshesCulled, 1);
    inView.setActive(false);
    light.setEnabled(false);
    world.step(0.02f);
    EXPECT_EQ(renderer.meshRenderers().size(), 1u);
    EXPECT_TRUE(renderer.lights().empty());
    // The draw count starts again each frame (1, then 0), while `frames` adds up over both steps.
    EXPECT_EQ(renderer.stats().meshesDrawn, 0);
    EXPECT_EQ(renderer.stats().frames, 2u);
}

TEST_F(Headless, ScreenshotsAreDroppedWithALogLineAndBadViewportsRaised) {
    LogCapture log;
    // Quiet is a global switch, so it must be reset at the end. The checks here are all EXPECT,
    // which carry on after a failure and so reach the reset.
    Log::setQuiet(true);
    renderer.requestScreenshot("/tmp/never.png");
    world.step(0.02f);
    EXPECT_FALSE(renderer.screenshotPending());
    EXPECT_TRUE(log.containsSubstring("headless renderer draws no pixels"));
    // Each side is raised to at least 1.
    renderer.setViewportSize({0, -5});
    EXPECT_EQ(renderer.viewportSize(), Vec2(1, 1));
    Log::setQuiet(false);
}

TEST_F(Headless, TemplateCopiesOfCamerasRegisterOnInstantiate) {
    auto& tpl = world.createTemplate("camTpl");
    tpl.setTag("MainCamera");
    tpl.addComponent<Camera>().fieldOfView = 40;
    world.step(0.02f);
    EXPECT_EQ(renderer.mainCamera(), nullptr) << "templates stay inactive";
    auto& copy = world.instantiate(tpl);
    world.step(0.02f);
    ASSERT_NE(renderer.mainCamera(), nullptr);
    // Comparing addresses shows that the camera belongs to the copy, not to the template with the
    // same tag.
    EXPECT_EQ(&renderer.mainCamera()->gameObject(), &copy);
    EXPECT_EQ(renderer.mainCamera()->fieldOfView, 40);
}

}  // namespace

namespace {

// Uses its own world because the fixture's already has a renderer before any object exists.
TEST(HeadlessLateRenderer, PicksUpComponentsEnabledBeforeItJoined) {
    World world;
    auto& cam = world.createObject("cam").addComponent<Camera>();
    world.createObject("box").addComponent<MeshRenderer>(MeshFactory::box(), nullptr);
    auto& off = world.createObject("off");
    off.addComponent<Light>();
    off.setActive(false);
    world.step(0.02f);
    auto& r = world.emplaceSystem<NullRenderer>();
    world.step(0.02f);
    EXPECT_EQ(r.mainCamera(), &cam);
    EXPECT_EQ(r.meshRenderers().size(), 1u);
    EXPECT_TRUE(r.lights().empty()) << "inactive objects stay out";
    off.setActive(true);
    EXPECT_EQ(r.lights().size(), 1u);
}

}  // namespace
