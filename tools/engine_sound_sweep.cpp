// Renders the engine-sound synthesiser offline to a WAV file, so its sound
// can be heard and measured without a running game or a sound card.
//
//   engine_sound_sweep [out.wav] [--from RPM] [--to RPM] [--seconds S] [--hold S]
//
// Default: a sweep from 800 to 7000 rpm over 8 s, with 1 s held at each end.
// --from == --to gives a steady tone at one rpm.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {

struct Options {
    std::string out = "engine_sweep.wav";
    float from = 800;   // rpm
    float to = 7000;    // rpm
    float seconds = 8;  // s of sweep
    float hold = 1;     // s held before and after the sweep
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](float& dst) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            dst = std::strtof(argv[++i], &end);
            return end && *end == '\0';
        };
        bool ok = true;
        if (a == "--from")
            ok = value(o.from);
        else if (a == "--to")
            ok = value(o.to);
        else if (a == "--seconds")
            ok = value(o.seconds);
        else if (a == "--hold")
            ok = value(o.hold);
        else if (a == "--help" || a == "-h")
            return false;
        else if (!a.empty() && a[0] != '-')
            o.out = a;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad argument: %s\n", a.c_str());
            return false;
        }
    }
    return o.seconds >= 0 && o.hold >= 0 && o.seconds + 2 * o.hold > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: %s [out.wav] [--from RPM] [--to RPM] [--seconds S] [--hold S]\n",
                     argv[0]);
        return 2;
    }
    eng::World world;
    auto device = std::make_unique<eng::NullAudioDevice>();
    eng::NullAudioDevice& dev = *device;
    world.emplaceSystem<eng::AudioSystem>(std::move(device));
    auto& synth = world.createObject("engine").addComponent<eng::EngineSoundSynth>();
    synth.rpm = opt.from;

    const float total = opt.seconds + 2 * opt.hold;
    const float dt = 1.0f / 120;  // s, render frame
    dev.startCapture(eng::ClipSynth::kRate, total + 1);
    for (float t = 0; t < total; t += dt) {
        float k = opt.seconds > 0 ? std::clamp((t - opt.hold) / opt.seconds, 0.0f, 1.0f) : 1.0f;
        synth.rpm = opt.from + (opt.to - opt.from) * k;
        world.step(dt);
    }
    eng::ClipRef clip = dev.capturedClip("engine sweep");
    if (!clip || !eng::WavFile::save(*clip, opt.out)) return 1;
    std::printf("%s: %.2f s, %.0f -> %.0f rpm (firing %.1f -> %.1f Hz)\n", opt.out.c_str(), clip->length(),
                opt.from, opt.to, eng::ClipSynth::firingFrequency(std::max(opt.from, synth.minRpm)),
                eng::ClipSynth::firingFrequency(std::min(opt.to, synth.maxRpm)));
    return 0;
}
