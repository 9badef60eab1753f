// Paints the pictures of the local test-ad service (content/ads/*.png): two
// full-screen ad cards (one per network) and two banner strips. Run it from
// the source tree after changing the look:
//   ./build/release/tools/ad_card_painter content/ads
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/render/ImageIO.h"
#include "engine/render/Texture.h"

namespace {

using eng::Color;

// Alpha is mixed along with the colours. t is not clamped: 0 gives a, 1 gives b, and values
// outside that range run past them.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The right and bottom edges are left out, so 0 to 8 paints eight pixels and neighbouring
// rectangles can share an edge value without overlapping.
void rect(eng::Texture& t, int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) t.setPixel(x, y, c);
}

void disc(eng::Texture& t, float cx, float cy, float r, Color c) {
    // Walks the square around the disc and keeps the pixels within the radius.
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            // The half pixel measures from the pixel's centre, which keeps the disc even around
            // (cx, cy). The edge is hard, with no blending.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d <= r) t.setPixel(x, y, c);
        }
}

// A sky-to-ground gradient with rolling hills and a monster truck.
eng::Texture card(Color top, Color bottom, Color hill, Color body) {
    eng::Texture t;
    t.resize(760, 428);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) t.setPixel(x, y, mix(top, bottom, float(y) / t.height));
    for (int x = 0; x < t.width; ++x) {
        // Two waves of different lengths keep the hills from looking regular. Their heights add up
        // to 44 at most, so the ridge stays between rows 256 and 344 of 428.
        int h = int(300 + 30 * std::sin(x * 0.012f) + 14 * std::sin(x * 0.031f + 1.3f));
        // The hill darkens with depth below the ridge. The deepest possible pixel is 171 rows
        // down, and 171 / 260 is about 0.66, so it never turns fully black.
        for (int y = h; y < t.height; ++y) t.setPixel(x, y, mix(hill, Color(0, 0, 0, 1), (y - h) / 260.0f));
    }
    // The truck is placed relative to this point, so changing the two numbers moves it as a whole.
    // The body covers x 300 to 490 and y 210 to 260.
    const float bx = 300, by = 250;
    rect(t, int(bx), int(by - 40), int(bx + 190), int(by + 10), body);
    rect(t, int(bx + 95), int(by - 85), int(bx + 165), int(by - 40), body);
    rect(t, int(bx + 105), int(by - 78), int(bx + 155), int(by - 48), Color(0.7f, 0.85f, 1, 1));
    // Wheels come after the body because they overlap it: centred at y 270 with radius 34, they
    // reach up to y 236. The small light disc must follow the dark one or it would be covered.
    for (float wx : {bx + 30, bx + 160}) {
        disc(t, wx, by + 20, 34, Color(0.08f, 0.08f, 0.1f, 1));
        disc(t, wx, by + 20, 14, Color(0.6f, 0.6f, 0.65f, 1));
    }
    // a frame
    rect(t, 0, 0, t.width, 8, Color(1, 1, 1, 0.9f));
    // The frame is painted last, over the sky and hills that fill the picture to its edges.
    rect(t, 0, t.height - 8, t.width, t.height, Color(1, 1, 1, 0.9f));
    rect(t, 0, 0, 8, t.height, Color(1, 1, 1, 0.9f));
    rect(t, t.width - 8, 0, t.width, t.height, Color(1, 1, 1, 0.9f));
    return t;
}

eng::Texture banner(Color a, Color b) {
    eng::Texture t;
    t.resize(640, 100);
    // This gradient runs from left to right, unlike the card's, and the two white lines then cover
    // its top and bottom four rows.
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) t.setPixel(x, y, mix(a, b, float(x) / t.width));
    rect(t, 0, 0, t.width, 4, Color(1, 1, 1, 1));
    rect(t, 0, t.height - 4, t.width, t.height, Color(1, 1, 1, 1));
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "content/ads";
    bool ok = eng::ImageIO::savePng(dir + "/card-a.png", card({0.25f, 0.55f, 0.95f, 1}, {0.85f, 0.9f, 1, 1},
                                                                 {0.3f, 0.65f, 0.25f, 1}, {0.9f, 0.2f, 0.15f, 1}));
    // &= does not short-circuit, so the remaining pictures are still painted after one fails, and
    // a single failure is enough for exit status 1.
    ok &= eng::ImageIO::savePng(dir + "/card-b.png", card({0.95f, 0.5f, 0.2f, 1}, {1, 0.85f, 0.5f, 1},
                                                         {0.55f, 0.4f, 0.25f, 1}, {0.15f, 0.35f, 0.9f, 1}));
    ok &= eng::ImageIO::savePng(dir + "/banner-a.png", banner({0.85f, 0.92f, 1, 1}, {0.6f, 0.8f, 1, 1}));
    ok &= eng::ImageIO::savePng(dir + "/banner-b.png", banner({1, 0.92f, 0.8f, 1}, {1, 0.75f, 0.5f, 1}));
    std::printf("%s\n", ok ? "painted the ad pictures" : "could not write every picture");
    return ok ? 0 : 1;
}
