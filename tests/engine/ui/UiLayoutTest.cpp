/*
 * Checks where widgets end up on screen and what is drawn for them, from canvas scaling and
 * anchors to image fills, draw order and widgets that follow world points. Positions are given in
 * canvas units with y up and checked mostly in window pixels with y down, so at scale 1 on the 720
 * high window a canvas y becomes 720 - y. Layout has to run, through a frame, a world step or
 * layoutNow, before corners or quads can be read.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldAnchor.h"
#include "UiTestWorld.h"

using namespace eng;

namespace {

float quadArea(const UiQuad& q) {  // shoelace over the four corners
    float a = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = q.p[i];
        const Vec2& n = q.p[(i + 1) % 4];
        a += p.x * n.y - n.x * p.y;
    }
    // The sum is twice the area and its sign depends on the winding, so the result is the same
    // whichever way the corners run. A repeated corner adds nothing, so triangles work too.
    return std::fabs(a) * 0.5f;
}

}  // namespace

TEST(Canvas, ScalesFromReferenceResolution) {
    struct Case { Vec2 viewport; float match; float scale; };
    // The match value blends the width and height ratios as powers, not as a plain average:
    // 1280x1440 has ratios 1 and 2, and 0.5 gives sqrt(2), not 1.5. At 0 only the width counts and
    // at 1 only the height. An empty viewport falls back to 1.
    for (Case c : {Case{{1280, 720}, 0.5f, 1}, Case{{2560, 1440}, 0.5f, 2}, Case{{1280, 1440}, 0.5f, std::sqrt(2.0f)},
                   Case{{640, 1440}, 0.0f, 0.5f}, Case{{640, 1440}, 1.0f, 2}, Case{{0, 0}, 0.5f, 1}}) {
        Canvas cv;
        cv.matchWidthOrHeight = c.match;
        EXPECT_NEAR(cv.scaleFactor(c.viewport), c.scale, 1e-4f) << c.viewport.x << "x" << c.viewport.y;
    }
}

TEST(RectTransform, AnchorsPivotAndParentScaleMapToWindowPixels) {
    UiTestWorld u;
    // A bar stretched along the top edge, 10 units in from the sides, 40 tall.
    auto& bar = RectTransform::create(u.root(), "Bar", {0, -20}, {-20, 40}, {0, 1}, {1, 1});
    // A child in the bar's right end, pivot at its right edge.
    auto& icon = RectTransform::create(bar.gameObject(), "Icon", {0, 0}, {30, 30}, {1, 0.5f}, {1, 0.5f});
    // The pivot is the point that the position places, so at (1, 0.5) the icon's right edge sits
    // on the anchor at the bar's right end.
    icon.pivot = {1, 0.5f};
    u.world.flushPending();  // the canvas registers when it wakes
    u.ui.layoutNow(u.world);
    Vec2 c[4];
    bar.screenCorners(c);
    // The bar is 1280 - 20 = 1260 wide, so it runs from 10 to 1270. Its centre is 20 below the
    // top, which makes it 680 to 720 in canvas y and 0 to 40 in the window.
    EXPECT_NEAR(c[0].x, 10, 1e-3f);
    EXPECT_NEAR(c[0].y, 0, 1e-3f);     // top-left in window pixels
    EXPECT_NEAR(c[2].x, 1270, 1e-3f);
    EXPECT_NEAR(c[2].y, 40, 1e-3f);    // bottom-right
    // The right edge at 1270 less the width of 30 gives 1240, and the middle at 700 less half the
    // height gives 685.
    EXPECT_NEAR(icon.canvasRect().x, 1240, 1e-3f);
    EXPECT_NEAR(icon.canvasRect().y, 685, 1e-3f);

    // At twice the window size everything doubles; a parent's local scale scales its children.
    u.renderer.setViewportSize({2560, 1440});
    // The bar shrinks about its centre, so its right end moves from 640 + 630 to 640 + 315 units,
    // which is 1910 px at scale 2.
    bar.transform().setLocalScale({0.5f, 0.5f, 1});
    u.ui.layoutNow(u.world);
    icon.screenCorners(c);
    // Bar centre (640, 700) canvas -> (1280, 80) px; icon's right edge at the bar's right end, halved.
    EXPECT_NEAR(c[1].x, 1280 + 630 * 2 * 0.5f, 1e-2f);
    // The icon is 30 units high, doubled by the canvas and halved by the bar. The result is
    // negative because the top corner has the smaller window y.
    EXPECT_NEAR(c[1].y - c[2].y, -30 * 2 * 0.5f, 1e-2f);
}

TEST(Image, FillCutsTheQuad) {
    // The corners lo and hi are the expected top left and bottom right in window pixels, left
    // empty for cases that do not check them.
    struct Case { FillMethod method; int origin; float fill; float area; Vec2 lo, hi; };
    // A 100x100 image centred at canvas (640, 360): window x 590..690, y 310..410.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.5f, 5000, {590, 310}, {640, 410}},
        {FillMethod::Horizontal, 1, 0.25f, 2500, {665, 310}, {690, 410}},
        {FillMethod::Vertical, 0, 0.5f, 5000, {590, 360}, {690, 410}},  // bottom half: larger window y
        {FillMethod::Vertical, 1, 0.5f, 5000, {590, 310}, {690, 360}},
        {FillMethod::Horizontal, 0, 1.7f, 10000, {590, 310}, {690, 410}},  // clamped
        {FillMethod::None, 0, 0.1f, 10000, {590, 310}, {690, 410}},        // fill ignored
        {FillMethod::Horizontal, 0, -0.3f, 0, {}, {}},                      // nothing drawn
        {FillMethod::Radial360, 0, 0.25f, 2500, {}, {}},
        {FillMethod::Radial360, 2, 0.625f, 6250, {}, {}},
        {FillMethod::Radial360, 1, 1.0f, 10000, {}, {}},
    };
    for (const Case& c : cases) {
        UiTestWorld u;
        auto& img = u.widget("Bar", {640, 360}).addComponent<Image>();
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.fill;
        u.frame();
        const auto& quads = u.renderer.uiDrawList().quads;
        // A radial fill may take several quads, so their areas are added up. Its fractions are
        // whole eighths of a turn, and on a square each eighth has the same area: 0.625 is five of
        // them, 5 * 1250 = 6250.
        float area = 0;
        for (const UiQuad& q : quads) area += quadArea(q);
        EXPECT_NEAR(area, c.area, 1.0f) << int(c.method) << " origin " << c.origin << " fill " << c.fill;
        // A radial shape has no single rectangle to compare, and an empty fill has no quad at all.
        if (c.method == FillMethod::Radial360 || c.area == 0) continue;
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].p[0].x, c.lo.x, 1e-3f);
        EXPECT_NEAR(quads[0].p[0].y, c.lo.y, 1e-3f);
        EXPECT_NEAR(quads[0].p[2].x, c.hi.x, 1e-3f);
        EXPECT_NEAR(quads[0].p[2].y, c.hi.y, 1e-3f);
    }
}

TEST(Image, HorizontalFillCutsTheTextureToo) {
    UiTestWorld u;
    auto& img = u.widget("Bar", {640, 360}).addComponent<Image>();
    img.sprite = Texture::solid(4, 4, Color::white());
    auto photo = Texture::solid(2, 2, Color::black());
    img.overrideSprite = photo;
    img.fillMethod = FillMethod::Horizontal;
    img.fillAmount = 0.5f;
    u.frame();
    const UiQuad& q = u.renderer.uiDrawList().quads.at(0);
    EXPECT_EQ(q.texture, photo.get());  // the override wins
    // Half the fill shows the left half of the picture; a right edge at 1 would mean the whole
    // picture squeezed into the bar.
    EXPECT_FLOAT_EQ(q.uv[1].x, 0.5f);
    EXPECT_FLOAT_EQ(q.uv[0].x, 0.0f);

    // A square picture in a 100x100 rect stretched to 200 wide keeps its shape, centred.
    img.fillMethod = FillMethod::None;
    img.preserveAspect = true;
    // The rect now spans x 540 to 740, and the square picture keeps 100 of it around the centre,
    // 590 to 690.
    img.gameObject().getComponent<RectTransform>()->sizeDelta = {200, 100};
    u.frame();
    const UiQuad& fit = u.renderer.uiDrawList().quads.at(0);
    EXPECT_NEAR(fit.p[0].x, 590, 1e-3f);
    EXPECT_NEAR(fit.p[2].x, 690, 1e-3f);
}

TEST(UiSystem, DrawsInHierarchyOrderAndHidesInactiveSubtrees) {
    UiTestWorld u;
    auto& back = u.widget("Back", {640, 360});
    back.addComponent<Image>().color = Color(1, 0, 0);
    auto& front = u.widget(back, "Front", {50, 50});
    front.addComponent<Image>().color = Color(0, 1, 0);
    // This canvas is created last, so only its sort order can put its quad first.
    auto& second = Canvas::create(u.world, "Popup", -1);  // lower sort order draws first
    u.widget(second.gameObject(), "PopupBg", {640, 360}).addComponent<Image>().color = Color(0, 0, 1);
    u.frame();
    const auto& quads = u.renderer.uiDrawList().quads;
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].color, Color(0, 0, 1));
    EXPECT_EQ(quads[1].color, Color(1, 0, 0));
    EXPECT_EQ(quads[2].color, Color(0, 1, 0));
    back.setActive(false);
    u.frame();
    // Hiding Back takes its child Front along, which leaves just the popup's quad.
    ASSERT_EQ(u.renderer.uiDrawList().quads.size(), 1u);
    back.setActive(true);
    u.frame();
    EXPECT_EQ(u.renderer.uiDrawList().quads.size(), 3u);
}

TEST(WorldAnchor, FollowsTheProjectedPointAndHidesBehindTheCamera) {
    UiTestWorld u;
    u.world.createObject("Camera").addComponent<Camera>();  // at the origin looking along +Z
    auto& truck = u.world.createObject("Truck", {0, 0, 20});
    auto& box = u.widget("NameBox", {0, 0}, {80, 20});
    auto& anchor = box.addComponent<WorldAnchor>();
    anchor.target = &truck.transform();
    // Counted from the box's lower left corner, (40, 10) is the middle of the 80x20 box, so the
    // label covers it exactly.
    auto& label = u.widget(box, "Name", {40, 10}, {80, 20});
    label.addComponent<Image>();
    u.frame();
    ASSERT_TRUE(anchor.visible());
    // The truck is straight ahead of the camera, so it projects to the middle of the window,
    // whatever position the box was given.
    EXPECT_NEAR(anchor.screenPoint().x, 640, 0.5f);
    EXPECT_NEAR(anchor.screenPoint().y, 360, 0.5f);
    const auto& quads = u.renderer.uiDrawList().quads;
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].p[0].x, 600, 0.5f);  // the child fills the 80x20 box centred on the truck
    EXPECT_NEAR(quads[0].p[0].y, 350, 0.5f);

    // The truck is still on the camera's axis but behind it. Dividing by a negative depth would
    // also give the middle of the window, so the anchor has to test the depth to hide the box.
    truck.transform().setPosition({0, 0, -20});
    u.frame();
    EXPECT_FALSE(anchor.visible());
    EXPECT_TRUE(u.renderer.uiDrawList().quads.empty());
    EXPECT_FALSE(label.getComponent<RectTransform>()->laidOut());
}

TEST(WorldAnchor, FloatingCanvasFollowsItsOwnWorldPosition) {
    UiTestWorld u;
    u.world.createObject("Camera").addComponent<Camera>();
    auto& crown = Canvas::create(u.world, "Crown");
    crown.gameObject().getComponent<RectTransform>()->sizeDelta = {40, 40};
    // No target is set, so the anchor follows the position of the object it sits on, set below.
    crown.gameObject().addComponent<WorldAnchor>();
    crown.gameObject().addComponent<Image>();
    crown.transform().setPosition({0, 0, 10});
    u.frame();
    const auto& quads = u.renderer.uiDrawList().quads;
    ASSERT_EQ(quads.size(), 1u);
    // The 40x40 canvas is centred on (640, 360), so its left edge is at 620 and its bottom at
    // window y 380.
    EXPECT_NEAR(quads[0].p[0].x, 620, 0.5f);
    EXPECT_NEAR(quads[0].p[2].y, 380, 0.5f);
}

TEST(UiSystem, FindsWidgetsByPathAndNameAndReadsThem) {
    UiTestWorld u;
    auto& hud = u.widget("HUD", {640, 360});
    auto& speed = u.widget(hud, "Speed", {0, 0});
    speed.addComponent<Text>("42");
    auto& fuel = u.widget(hud, "Fuel", {0, 0});
    fuel.addComponent<Image>().fillMethod = FillMethod::Horizontal;
    fuel.getComponent<Image>()->fillAmount = 0.25f;
    hud.setActive(false);  // hidden widgets are still found
    // A path must name each level from the canvas down, so "Canvas/Speed" fails below because HUD
    // is left out, while a bare name is found at any depth.
    EXPECT_EQ(UiSystem::find(u.world, "Canvas/HUD/Speed"), &speed);
    EXPECT_EQ(UiSystem::find(u.world, "Fuel"), &fuel);
    EXPECT_EQ(UiSystem::find(u.world, "Canvas/Speed"), nullptr);
    EXPECT_EQ(UiSystem::find(u.world, "Nope/HUD"), nullptr);
    ASSERT_NE(UiSystem::labelText(speed), nullptr);
    EXPECT_EQ(*UiSystem::labelText(speed), "42");
    // The getters report a missing component by their result: labelText returns null without a
    // Text, and imageFill returns -1, which no real fill amount uses.
    EXPECT_FLOAT_EQ(UiSystem::imageFill(fuel), 0.25f);
    EXPECT_EQ(UiSystem::labelText(fuel), nullptr);
    EXPECT_FLOAT_EQ(UiSystem::imageFill(speed), -1);
}

TEST(UiSystem, AddedAfterTheRendererSaysSo) {
    LogCapture log;
    World w;
    // The order of these two calls is the point of the test: the renderer goes in before the UI
    // system.
    w.emplaceSystem<NullRenderer>();
    w.emplaceSystem<UiSystem>();
    Canvas::create(w, "Canvas");
    w.step(0.016f);
    w.step(0.016f);
    // Two steps ran but the message appears once, so it does not fill the log every frame.
    EXPECT_EQ(log.count("UI: the UI system was added after the renderer; widgets are drawn one frame late"), 1);
}

TEST(UiSystem, PicksUpWidgetsThatWokeBeforeIt) {
    World w;
    w.emplaceSystem<Input>();
    auto& canvas = Canvas::create(w, "Canvas");
    auto& rt = RectTransform::create(canvas.gameObject(), "Bar", {100, 100}, {50, 50}, {0, 0}, {0, 0});
    rt.gameObject().addComponent<Image>();
    w.step(0.016f);  // everything is awake, with no UI system to register with
    // The canvas woke without a UI system to register with, so the new system has to look for
    // canvases that are already there.
    auto& ui = w.emplaceSystem<UiSystem>();
    w.step(0.016f);
    EXPECT_EQ(ui.drawList().quads.size(), 1u);
    EXPECT_NEAR(rt.screenCenter().x, 100, 1e-3f);
    EXPECT_NEAR(rt.screenCenter().y, 620, 1e-3f);
}

// A widget turned about z draws turned by that angle on screen (y down, so
// counter-clockwise in canvas units is clockwise on screen), whichever way
// its rotation was set.
TEST(RectTransform, TurnsAboutZByItsLocalRotation) {
    // Includes negative angles and angles past 180, where a turn read back from a rotation may
    // come out as another angle with the same sine and cosine.
    for (float deg : {0.0f, 30.0f, 90.0f, 180.0f, -45.0f, 270.0f, 359.0f}) {
        UiTestWorld u;
        auto& rt = *u.widget("Needle", {640, 360}, {100, 20}).getComponent<RectTransform>();
        rt.transform().setLocalEulerAngles({0, 0, deg});
        u.frame();
        // The matrix combines the turn with the y flip, so at 0 degrees d is already -1. At 30
        // degrees a is 0.866, b and c are -0.5 and d is -0.866.
        const UiAffine& m = rt.toScreen();
        const float r = deg * kDeg2Rad;
        EXPECT_NEAR(m.a, std::cos(r), 1e-4f) << deg;
        EXPECT_NEAR(m.b, -std::sin(r), 1e-4f) << deg;  // canvas y up, window y down
        EXPECT_NEAR(m.c, -std::sin(r), 1e-4f) << deg;
        EXPECT_NEAR(m.d, -std::cos(r), 1e-4f) << deg;
    }
    UiTestWorld u;  // tilted as well: the z part of its Euler angles turns it
    auto& rt = *u.widget("Card", {640, 360}).getComponent<RectTransform>();
    rt.transform().setLocalEulerAngles({20, 0, 30});
    u.frame();
    EXPECT_NEAR(rt.toScreen().a, std::cos(30 * kDeg2Rad), 1e-4f);
}
