/*
 * Checks fonts and labels through the quads handed to the null renderer, since no picture is
 * drawn. The font tests read the glyph atlas and try unreadable files; the label tests place a
 * text on the canvas, step a frame and measure the result. A label gives one quad for each visible
 * glyph, so the counts tell which text was laid out and how many outline or shadow copies it has.
 * Quad y runs downwards, so canvas heights appear as 720 minus the value. The standard font paths
 * are shared state, and a test that changes them must put them back.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace eng;

TEST(Font, BakesCoverageForGlyphs) {
    for (bool bold : {false, true}) {
        Font* f = Font::standard(bold);
        ASSERT_NE(f, nullptr) << "fonts-dejavu-core is needed";
        const Font::Glyph& a = f->glyph('A');
        ASSERT_TRUE(a.valid);
        const Texture& atlas = *f->atlas();
        int covered = 0;
        // The glyph's u and v are fractions of the atlas, scaled here to texels. Each texel has
        // four bytes and the fourth is its coverage, so this counts those more than half covered.
        for (int y = int(a.v0 * atlas.height); y < int(a.v1 * atlas.height); ++y)
            for (int x = int(a.u0 * atlas.width); x < int(a.u1 * atlas.width); ++x)
                covered += atlas.rgba[(size_t(y) * atlas.width + x) * 4 + 3] > 128;
        EXPECT_GT(covered, 20);
        EXPECT_GT(a.advance, 0);
        // Addresses are compared: a character that was not baked gives the very same glyph object
        // as the question mark.
        EXPECT_EQ(&f->glyph(0x4E2D), &f->glyph('?'));  // outside the atlas
        EXPECT_GT(f->glyph(0xE9).advance, 0);           // é is baked
    }
}

TEST(Font, MissingFileIsLoggedAndLabelsDrawNothing) {
    LogCapture log;
    EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(log.containsSubstring("/nonexistent/font.ttf"));
    Font::setStandardPaths("/nonexistent/a.ttf", "/nonexistent/b.ttf");
    {
        // The world has its own scope, so the label is gone before the standard paths are
        // restored.
        UiTestWorld u;
        u.widget("Speed", {640, 360}).addComponent<Text>("120");
        u.frame();
        // A second frame would log the failure again if the font were retried each time.
        u.frame();
        EXPECT_TRUE(u.renderer.uiDrawList().quads.empty());
        EXPECT_EQ(log.count("Font file missing or unreadable: /nonexistent/a.ttf"), 1);  // once, not per frame
    }
    Font::setStandardPaths(Font::kRegularPath, Font::kBoldPath);
}

TEST(Text, AlignsInsideItsRectAndAddsOutline) {
    struct Case { TextAnchor align; float expectLeft; float expectTop; };
    // Rect 400x100 centred at (640, 360): canvas x 440..840, y 310..410.
    for (Case c : {Case{TextAnchor::UpperLeft, 440, 410}, Case{TextAnchor::LowerRight, -1, -1},
                   Case{TextAnchor::MiddleCenter, -1, -1}}) {
        UiTestWorld u;
        auto& text = u.widget("Label", {640, 360}, {400, 100}).addComponent<Text>("LEVEL 1");
        text.alignment = c.align;
        text.fontSize = 30;
        u.frame();
        const auto& quads = u.renderer.uiDrawList().quads;
        ASSERT_EQ(quads.size(), 6u);  // six visible glyphs, the space has none
        // Starts inverted, so the first corner sets all four bounds of the box around the glyphs.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const UiQuad& q : quads)
            for (const Vec2& p : q.p) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        Vec2 size = text.preferredSize();
        EXPECT_NEAR(maxX - minX, size.x, size.x * 0.1f);
        EXPECT_LT(maxY - minY, 30);
        switch (c.align) {
        case TextAnchor::UpperLeft:
            EXPECT_NEAR(minX, 440, 4);
            // The rect's top at canvas y 410 is window y 310, and the bottom at 310 is 410, so the
            // upper edge is the smaller quad y.
            EXPECT_NEAR(minY, 720 - 410, 10);
            break;
        case TextAnchor::LowerRight:
            EXPECT_NEAR(maxX, 840, 4);
            EXPECT_NEAR(maxY, 720 - 310, 10);
            break;
        default:
            EXPECT_NEAR((minX + maxX) / 2, 640, 3);
            EXPECT_NEAR((minY + maxY) / 2, 360, 6);
        }
        text.outline = true;
        text.shadow = true;
        u.frame();
        EXPECT_EQ(u.renderer.uiDrawList().quads.size(), 6u * 10);  // shadow, 8 outline copies, the glyphs
        EXPECT_EQ(u.renderer.uiDrawList().quads.back().texture, text.font()->atlas().get());
    }
}

TEST(Text, SetTextKeepsItsStorageWhenItFits) {
    Text t;
    // A string this long lives on the heap, so its address changes only if the text is given new
    // storage.
    t.setText("123456789012345678901234567890");  // beyond the small-string buffer
    const char* storage = t.text().data();
    // Includes zero and a step from three digits down to one: shorter texts must reuse the buffer
    // too.
    for (int speed : {0, 7, 99, 120, 5}) {
        t.setInt(speed);
        EXPECT_EQ(t.text(), std::to_string(speed));
        EXPECT_EQ(t.text().data(), storage);
    }
    t.setText("5");
    EXPECT_EQ(t.text().data(), storage);
}

TEST(Text, WrapsAtSpacesToTheRectWidth) {
    UiTestWorld u;
    auto& text = u.widget("Caption", {640, 360}, {160, 200}).addComponent<Text>("Watch two more videos to unlock");
    text.fontSize = 24;
    text.alignment = TextAnchor::UpperLeft;
    text.wrap = true;
    u.frame();
    const auto& quads = u.renderer.uiDrawList().quads;
    ASSERT_EQ(quads.size(), 26u);  // the letters, no spaces
    float maxX = 0, minY = 1e9f, maxY = 0;
    for (const UiQuad& q : quads)
        for (const Vec2& p : q.p) maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    // The rect is 160 wide around x 640, so it spans 560 to 720; half a pixel is left for
    // rounding.
    EXPECT_LE(maxX, 560 + 160 + 0.5f);  // inside the rect's right edge
    EXPECT_GT(maxY - minY, 24 * 2.5f);  // at least three lines
    text.wrap = false;
    u.frame();
    // Cleared, or the wrapped layout's maximum would carry over into this measurement.
    maxX = 0;
    for (const UiQuad& q : u.renderer.uiDrawList().quads)
        for (const Vec2& p : q.p) maxX = std::max(maxX, p.x);
    EXPECT_GT(maxX, 560 + 160);  // one long line runs past it
}

// A label's quads are kept between frames: whatever changes its look
// (colour, tint, place, outline, text) must show in the very next frame.
TEST(Text, KeptQuadsFollowEveryChange) {
    UiTestWorld u;
    auto& text = u.widget("Speed", {640, 360}, {300, 100}).addComponent<Text>("88");
    text.outline = true;
    auto& rt = *text.gameObject().getComponent<RectTransform>();
    // A reference to the renderer's own list, so it shows each new frame without being fetched
    // again.
    const auto& quads = u.renderer.uiDrawList().quads;
    // Returns a copy, as a plain auto return type drops the reference. That is why before still
    // holds the first frame's values later on.
    auto last = [&] { return quads.back(); };  // the glyphs themselves come last
    u.frame();
    ASSERT_EQ(quads.size(), 2u * 9);  // two glyphs: eight outline copies each, then the glyphs
    const UiQuad before = last();
    u.frame();
    EXPECT_EQ(last().p[0], before.p[0]);
    text.color = Color(1, 0, 0);
    u.frame();
    EXPECT_EQ(last().color, Color(1, 0, 0));
    text.tint = Color(1, 1, 1, 0.5f);
    u.frame();
    // The colour's alpha of 1 combined with the tint's 0.5.
    EXPECT_FLOAT_EQ(last().color.a, 0.5f);
    rt.anchoredPosition.x += 10;
    u.frame();
    EXPECT_FLOAT_EQ(last().p[0].x, before.p[0].x + 10);
    text.outline = false;
    u.frame();
    // Without the outline 18 quads shrink to the two glyphs, so stale copies must go as well.
    EXPECT_EQ(quads.size(), 2u);
    text.setText("188");
    u.frame();
    EXPECT_EQ(quads.size(), 3u);
}
