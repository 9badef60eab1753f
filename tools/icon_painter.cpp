// Paints the game's desktop icon: packaging/icons/truckduel.svg and the
// 48, 128 and 256 px PNGs next to it, all from the same shapes (a monster
// truck on a green hill under a blue sky, on a rounded square). Run it from
// the source tree after changing the look:
//   ./build/release/tools/icon_painter packaging/icons
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"
#include "engine/render/Texture.h"

namespace {

constexpr float kCanvas = 256;  // the shapes' coordinate space (SVG viewBox)
constexpr float kCorner = 48;   // radius of the icon's rounded square

struct Rgb {
    uint8_t r, g, b;
};

// A filled circle or rounded rectangle, painted in order.
struct Shape {
    enum Kind { Circle, RoundRect } kind;
    float x, y, w, h, r;  // circle: centre x, y and radius r; rect: corner x, y, size w, h, corner radius r
    Rgb colour;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> s = {
        {Shape::RoundRect, 0, 0, 256, 256, kCorner, {0x3f, 0xa9, 0xf5}},      // sky
        {Shape::Circle, 40, 60, 0, 0, 22, {0xff, 0xd5, 0x4f}},               // sun
        {Shape::Circle, 128, 470, 0, 0, 300, {0x43, 0xa0, 0x47}},            // hill
        {Shape::RoundRect, 36, 112, 184, 56, 14, {0xe5, 0x39, 0x35}},        // body
        {Shape::RoundRect, 112, 72, 76, 50, 12, {0xc6, 0x28, 0x28}},         // cabin
        {Shape::RoundRect, 124, 82, 54, 30, 6, {0xbb, 0xde, 0xfb}},          // window
        {Shape::RoundRect, 46, 124, 52, 10, 5, {0xff, 0xff, 0xff}},          // stripe
        {Shape::Circle, 80, 178, 0, 0, 40, {0x21, 0x21, 0x21}},              // rear tyre
        {Shape::Circle, 80, 178, 0, 0, 17, {0xbd, 0xbd, 0xbd}},              // rear rim
        {Shape::Circle, 180, 178, 0, 0, 40, {0x21, 0x21, 0x21}},             // front tyre
        {Shape::Circle, 180, 178, 0, 0, 17, {0xbd, 0xbd, 0xbd}},             // front rim
    };
    return s;
}

bool inside(const Shape& s, float px, float py) {
    if (s.kind == Shape::Circle) return std::hypot(px - s.x, py - s.y) <= s.r;
    float cx = std::clamp(px, s.x + s.r, s.x + s.w - s.r), cy = std::clamp(py, s.y + s.r, s.y + s.h - s.r);
    return px >= s.x && px <= s.x + s.w && py >= s.y && py <= s.y + s.h && std::hypot(px - cx, py - cy) <= s.r;
}

// 4 x 4 samples per pixel; outside the rounded square stays transparent.
eng::Texture paint(int size) {
    eng::Texture t;
    t.resize(size, size);
    const Shape& frame = shapes().front();
    const float scale = kCanvas / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = (x + (sx + 0.5f) / 4) * scale, py = (y + (sy + 0.5f) / 4) * scale;
                    if (!inside(frame, px, py)) continue;
                    Rgb c{};
                    for (const Shape& s : shapes())
                        if (inside(s, px, py)) c = s.colour;
                    acc[0] += c.r;
                    acc[1] += c.g;
                    acc[2] += c.b;
                    acc[3] += 255;
                }
            uint8_t* p = &t.rgba[(size_t(y) * size + x) * 4];
            for (int k = 0; k < 4; ++k) p[k] = uint8_t(std::lround(acc[k] / 16));
        }
    ++t.revision;
    return t;
}

std::string hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string svg() {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                      "  <clipPath id=\"frame\"><rect width=\"256\" height=\"256\" rx=\"48\"/></clipPath>\n"
                      "  <g clip-path=\"url(#frame)\">\n";
    char buf[200];
    for (const Shape& s : shapes()) {
        if (s.kind == Shape::Circle)
            std::snprintf(buf, sizeof buf, "    <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n", s.x, s.y, s.r,
                          hex(s.colour).c_str());
        else
            std::snprintf(buf, sizeof buf, "    <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n",
                          s.x, s.y, s.w, s.h, s.r, hex(s.colour).c_str());
        out += buf;
    }
    return out + "  </g>\n</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_painter OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (int size : {48, 128, 256}) ok = eng::ImageIO::savePng(dir + "/truckduel-" + std::to_string(size) + ".png", paint(size)) && ok;
    std::ofstream f(dir + "/truckduel.svg", std::ios::binary);
    f << svg();
    ok = ok && bool(f);
    return ok ? 0 : 1;
}
