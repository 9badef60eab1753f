// The music's cost: one 60 Hz frame of each song synthesised (1/60 s of
// samples, the average a frame renders), and the player's whole frame on
// the null device; the memory the music holds once every song is loaded
// and one plays (heap in use, mallinfo2, after minus before).
// Judged by (last line): synthesis per 60 Hz frame (goal <= 0.3 ms) and
// the music's memory (goal <= 2 MB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicSynth.h"
#include "engine/scene/World.h"
#include "game/content/MusicSettings.h"

namespace {

constexpr int kFrame = eng::MusicSynth::kRate / 60;  // samples per 60 Hz frame

const td::MusicSettings& songs() {
    static const td::MusicSettings m = td::MusicSettings::load(std::string(TRUCKDUEL_CONTENT_DIR) + "/music");
    return m;
}

double gWorstMs = 0;

void synthFrame(benchmark::State& state, eng::MusicScoreRef song) {
    eng::MusicSynth synth;
    synth.start(song);
    std::vector<float> out(kFrame);
    for (auto _ : state) {
        synth.render(out.data(), kFrame);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(song->name());
}

void BM_SynthFrameMenu(benchmark::State& s) { synthFrame(s, songs().menu); }
void BM_SynthFrameRace(benchmark::State& s) { synthFrame(s, songs().raceSong(0)); }
void BM_SynthFrameBikePark(benchmark::State& s) { synthFrame(s, songs().bikePark); }
void BM_SynthFrameWin(benchmark::State& s) { synthFrame(s, songs().win); }
BENCHMARK(BM_SynthFrameMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthFrameRace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthFrameBikePark)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthFrameWin)->Unit(benchmark::kMicrosecond);

// A whole frame of the audio system with the race song streaming.
void BM_PlayerFrameRace(benchmark::State& state) {
    eng::World world;
    auto& audio = world.emplaceSystem<eng::AudioSystem>();
    audio.music().play(songs().raceSong(0), 0.1f, 0.1f);
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    for (auto _ : state) world.step(1.0f / 60);
}
BENCHMARK(BM_PlayerFrameRace)->Unit(benchmark::kMicrosecond);

// Mean ms of rendering kFrame samples of `song` over a minute of it.
double frameMs(eng::MusicScoreRef song) {
    eng::MusicSynth synth;
    synth.start(song);
    std::vector<float> out(kFrame);
    const int frames = 60 * 60;  // a minute of music
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) synth.render(out.data(), kFrame);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const size_t before = mallinfo2().uordblks;
    {
        td::MusicSettings loaded = td::MusicSettings::load(std::string(TRUCKDUEL_CONTENT_DIR) + "/music");
        eng::World world;
        auto& audio = world.emplaceSystem<eng::AudioSystem>();
        audio.music().play(loaded.raceSong(0), 0.1f, 0.1f);
        for (int i = 0; i < 120; ++i) world.step(1.0f / 60);
        const double mb = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        for (auto s : {songs().menu, songs().raceSong(0), songs().bikePark, songs().win, songs().lose})
            gWorstMs = std::max(gWorstMs, frameMs(s));
        std::printf("music: synthesis %.3f ms per 60 Hz frame at worst over the songs and jingles (goal 0.3), "
                    "memory %.2f MB with every song loaded and the race song playing on the null device (goal 2)\n",
                    gWorstMs, mb);
    }
    return 0;
}
