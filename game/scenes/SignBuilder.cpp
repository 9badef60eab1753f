/*
 * Places roadside signs along a level's track, sharing one set of meshes and materials that the
 * constructor makes up front. build() steps along the track from the start line, takes the ground
 * height from TrackBuilder, and hands each spot to billboard() for an even counter or spinner()
 * for an odd one. The same counter numbers the objects and picks their colours.
 */
#include "game/scenes/SignBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/race/BillboardScript.h"
#include "game/race/rotationScript.h"
#include "game/scenes/TrackBuilder.h"

namespace td {

namespace {

constexpr float kFaceTurn = -35;      // deg: the face's turn that the billboard's extra 215 deg brings back to the camera
constexpr float kPostRadius = 0.09f;  // m
constexpr int kBlades = 4;

// A sign face: a coloured panel with a border and a bold chevron or stripes.
eng::TexturePtr paintFace(int style) {
    static const eng::Color kPanels[] = {{0.95f, 0.55f, 0.1f}, {0.15f, 0.45f, 0.85f}, {0.9f, 0.15f, 0.2f},
                                         {0.2f, 0.65f, 0.3f}};
    const int w = 128, h = 64;
    auto t = std::make_shared<eng::Texture>();
    t->resize(w, h, kPanels[style % 4]);
    // append, not "text" + string: GCC 12 warns falsely about the latter on 32-bit ARM
    t->name = std::string("sign face ").append(std::to_string(style));
    const eng::Color white{1, 1, 1}, dark{0.1f, 0.1f, 0.12f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A 5-pixel frame on all four sides; it is tested first below, so it covers the ends
            // of the marks.
            const bool border = x < 5 || y < 5 || x >= w - 5 || y >= h - 5;
            const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            bool mark = false;
            if (style % 2 == 0) {
                // Two chevrons pointing along the race.
                for (float c : {0.3f, 0.6f}) {
                    // The shift d grows away from mid-height and bends a straight band into a
                    // chevron. For c = 0.3 the band covers u 0.22 to 0.34 at v = 0.5, but 0.47 to
                    // 0.59 at v = 0, so the tip lies at the lower u.
                    const float d = std::fabs(v - 0.5f) * 0.5f;
                    mark = mark || (u > c - 0.08f + d && u < c + 0.04f + d);
                }
            } else {
                // Six stripe periods across the width, half white and half panel. The v term
                // slants them by one full period over the middle half of the height, the only part
                // they fill.
                mark = std::fmod(u * 6 + v * 2, 1.0f) < 0.5f && v > 0.25f && v < 0.75f;
            }
            if (border) t->setPixel(x, y, dark);
            else if (mark) t->setPixel(x, y, white);
        }
    ++t->revision;
    return t;
}

}  // namespace

SignBuilder::SignBuilder(const SignSettings& settings, eng::GameObject* camera) : s_(settings), camera_(camera) {
    board_ = eng::MeshFactory::quad({s_.boardWidth, s_.boardHeight});
    // Height 1, so the y scale of a post is its length in metres.
    post_ = eng::MeshFactory::cylinder(kPostRadius, 1, 8);
    blade_ = eng::MeshFactory::box({0.35f, s_.spinnerRadius, 0.05f});
    hub_ = eng::MeshFactory::sphere(0.18f, 10, 6);
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_shared<eng::Material>();
        m->texture = paintFace(i);
        m->lit = false;
        faces_.push_back(m);
    }
    postMat_ = eng::Material::make({0.35f, 0.35f, 0.38f});
    hubMat_ = eng::Material::make({0.9f, 0.9f, 0.9f});
    for (eng::Color c : {eng::Color{1, 0.8f, 0.1f}, eng::Color{0.95f, 0.2f, 0.25f}, eng::Color{0.2f, 0.6f, 1}})
        bladeMats_.push_back(eng::Material::make(c));
}

void SignBuilder::billboard(eng::GameObject& parent, const eng::Vec3& ground, int k) {
    // The pole stops at the board's lower edge: with a height of 4 and a board 2 high it is 3
    // long, centred 1.5 above the ground.
    const float poleTop = s_.height - s_.boardHeight * 0.5f;
    eng::GameObject& post = parent.createChild("BillboardPost" + std::to_string(k), ground + eng::Vec3(0, poleTop * 0.5f, 0));
    post.transform().setLocalScale({1, poleTop, 1});
    post.addComponent<eng::MeshRenderer>(post_, postMat_);
    eng::GameObject& sign = parent.createChild("Billboard" + std::to_string(k), ground + eng::Vec3(0, s_.height, 0));
    sign.addComponent<BillboardScript>().cameraToLookAt = camera_;
    // The fixed turn needs a child of its own, because BillboardScript steers the sign object. The
    // script's 215 degrees and this -35 add up to a half turn.
    eng::GameObject& face = sign.createChild("Face");
    face.transform().setLocalRotation(eng::Quat::euler(0, kFaceTurn, 0));
    auto& mr = face.addComponent<eng::MeshRenderer>(board_, faces_[static_cast<size_t>(k) % faces_.size()]);
    mr.castShadows = false;
}

void SignBuilder::spinner(eng::GameObject& parent, const eng::Vec3& ground, int k) {
    eng::GameObject& post = parent.createChild("SpinnerPost" + std::to_string(k), ground + eng::Vec3(0, s_.height * 0.5f, 0));
    post.transform().setLocalScale({1, s_.height, 1});
    post.addComponent<eng::MeshRenderer>(post_, postMat_);
    // Facing the camera side of the track, spinning about its forward (-z) axis.
    eng::GameObject& wheel = parent.createChild("Spinner" + std::to_string(k), ground + eng::Vec3(0, s_.height, -0.15f));
    auto& spin = wheel.addComponent<rotationScript>();
    spin.setSpeed(s_.spinnerSpeed * (k % 2 == 0 ? 1.0f : -1.0f));
    wheel.addComponent<eng::MeshRenderer>(hub_, hubMat_);
    for (int b = 0; b < kBlades; ++b) {
        eng::GameObject& pivot = wheel.createChild(std::string("BladePivot").append(std::to_string(b)));
        // The pivot carries the blade's angle round the hub: 0, 90, 180 and 270 degrees. Offset
        // and twist go on the blade inside it, so the 25 degrees turn about the blade's own long
        // axis and its inner end stays at the hub's centre.
        pivot.transform().setLocalRotation(eng::Quat::euler(0, 0, 360.0f / kBlades * b));
        eng::GameObject& blade = pivot.createChild("Blade", {0, s_.spinnerRadius * 0.5f, 0});
        blade.transform().setLocalRotation(eng::Quat::euler(0, 25, 0));
        // Adding k shifts the colours from one pinwheel to the next. With three materials, k = 1
        // gives the blades 1, 2, 0, 1.
        blade.addComponent<eng::MeshRenderer>(blade_, bladeMats_[static_cast<size_t>(b + k) % bladeMats_.size()]);
    }
}

void SignBuilder::build(eng::GameObject& levelRoot, const LevelSpec& level, const TrackBuilder& track) {
    eng::GameObject& signs = levelRoot.createChild("Signs");
    const float x0 = track.startX(level);
    int k = 0;
    // With a length of 100, first 10 and spacing 30, signs stand at 10, 40 and 70; the finish
    // itself gets none. The spacing must be above zero for the loop to end.
    for (float at = s_.first; at < level.length; at += s_.spacing, ++k) {
        const float x = x0 + at;
        const eng::Vec3 ground{x, track.groundY(level, x), s_.z};
        if (k % 2 == 0)
            billboard(signs, ground, k);
        else
            spinner(signs, ground, k);
    }
}

}  // namespace td
