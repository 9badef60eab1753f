// A player's saved files as the game keeps them in its data folder (the
// preference database, a ghost of a best run and the profile photo), filled with the values a
// 32-bit and a 64-bit build could read back differently: both ends of the
// int range, floats that need every bit, empty, long and non-ASCII strings,
// a ghost with negative and tiny coordinates, a photo with odd sides and
// see-through pixels.
// tools: tests/save_fixture_writer writes them; the committed sets under
// tests/game/state/saves/<cpu>/ were written on each CPU the game ships on.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Texture.h"
#include "game/ghosts/GhostFile.h"

namespace savefix {

inline const char* kPrefsFile = "prefs.sqlite";
inline const char* kPhotoFile = "profilepic.png";
// Where the game keeps the ghost of level 12 with truck 39 (relative).
inline const char* kGhostFile = "ghosts/level12-truck39.ghost";

inline std::vector<eng::Prefs::Entry> entries() {
    using I = std::numeric_limits<int32_t>;
    return {
        {"AdsRemoved", int32_t{1}},
        {"Empty", std::string()},
        {"LastVolume", 0.1f},
        {"MinusOne", int32_t{-1}},
        {"Name with spaces and 'quotes'", std::string("Truck \"Zoë\" Müller – 爆走")},
        {"NegativeFloat", -1234.5678f},
        {"PlayerName", std::string(300, 'x')},
        {"SelectedCar", int32_t{39}},
        {"SelectedLevel", int32_t{15}},
        {"SmallestFloat", std::numeric_limits<float>::denorm_min()},
        {"TotalCash", int32_t{I::max()}},
        {"TotalCashLow", int32_t{I::min()}},
        {"Upgrade_3_2", int32_t{4}},
        {"WideFloat", 16777217.0f},  // rounds to 2^24 the same way on every CPU
        {"highscore", 3.4028234e38f},
    };
}

inline eng::Texture photo() {
    eng::Texture t;
    t.resize(37, 23);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            t.setPixel(x, y,
                       eng::Color::rgb8(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x * y) % 256), uint8_t(255 - x * 3)));
    return t;
}

inline td::GhostTrack ghost() {
    td::GhostTrack g;
    g.level = 12;
    g.truck = 39;
    g.trackLength = 1234.56f;
    g.finishTime = 98.765f;
    // Chassis tilts as literals (no maths library: its last bit may differ by CPU).
    constexpr float kTilt[7][2] = {{0, 1},           {0.149438f, 0.988771f}, {0.295520f, 0.955336f},
                                   {0.435682f, 0.900100f}, {0.564642f, 0.825336f}, {0.681639f, 0.731689f},
                                   {-0.783327f, 0.621610f}};
    for (int i = 0; i < 7; ++i) {
        td::GhostSample s;
        s.time = static_cast<float>(i) / 30.0f;
        const float f = static_cast<float>(i);
        s.chassis = {{-3.25f + f * 1.1f, 1e-7f * f, -0.0f}, {0.0f, 0.0f, kTilt[i][0], kTilt[i][1]}};
        for (size_t w = 0; w < s.wheels.size(); ++w)
            s.wheels[w] = {{w < 2 ? -1.5f : 1.5f, -0.6f, 0.1f * f}, {0.0f, 0.0f, 0.7071068f, -0.7071068f}};
        g.samples.push_back(s);
    }
    return g;
}

// Writes the files into `dir` (which must exist); false when any fails.
inline bool write(const std::string& dir) {
    {
        eng::Prefs prefs(dir + "/" + kPrefsFile);
        if (!prefs.persistent()) return false;
        for (const auto& e : entries()) {
            if (auto* i = std::get_if<int32_t>(&e.value))
                prefs.setInt(e.key, *i);
            else if (auto* f = std::get_if<float>(&e.value))
                prefs.setFloat(e.key, *f);
            else
                prefs.setString(e.key, std::get<std::string>(e.value));
        }
    }
    return td::GhostFile::write(dir + "/" + kGhostFile, ghost()) &&
           eng::ImageIO::savePng(dir + "/" + kPhotoFile, photo());
}

}  // namespace savefix
