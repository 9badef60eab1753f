// The skid-mark ring: nanoseconds per AddSkidMark (a streak that keeps
// going, so every call writes a quad; the ring wraps many times), heap
// allocations after start-up (goal: none), and the frame's upload of the
// whole mesh, which happens at most once per frame.
#include <benchmark/benchmark.h>

#include "engine/app/HeadlessWorld.h"
#include "game/vehicles/Skidmarks.h"
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

namespace {

struct Ring {
    eng::HeadlessWorld h;
    Skidmarks* marks = &h.world.createObject("Skidmarks").addComponent<Skidmarks>();
    Ring() {
        h.run(1);  // start-up: the ring and its arrays
        // Fill once and upload, so the mesh's own arrays have their size.
        int last = -1;
        for (int i = 0; i < SkidmarkRing::MaxSkidMarks; ++i) last = marks->AddSkidMark(point(i), {0, 1, 0}, 0.8f, last);
        h.run(1);
    }
    static eng::Vec3 point(int i) { return {static_cast<float>(i % 1000) * 0.3f, 0, static_cast<float>(i / 1000) * 2.0f}; }
};

void BM_AddSkidMark(benchmark::State& state) {
    Ring r;
    int last = -1, i = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        last = r.marks->AddSkidMark(Ring::point(i++), {0, 1, 0}, 0.8f, last);
        benchmark::DoNotOptimize(last);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(scope.allocations()));
    state.counters["ns_per_mark"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddSkidMark)->Iterations(2000000)->Unit(benchmark::kNanosecond);

// A frame of a busy race: eight wheels add a section each in two physics
// steps, then the one upload.
void BM_SkidFrameWithUpload(benchmark::State& state) {
    Ring r;
    int last[8];
    for (int& l : last) l = -1;
    int i = 0;  // steps so far
    const int uploadsBefore = r.marks->uploads();
    long frames = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        for (int step = 0; step < 2; ++step, ++i)
            for (int w = 0; w < 8; ++w) {
                const eng::Vec3 p{static_cast<float>(i % 1000) * 0.3f, 0, static_cast<float>(w) * 2.0f};
                last[w] = r.marks->AddSkidMark(p, {0, 1, 0}, 0.8f, last[w]);
            }
        r.marks->uploadIfChanged();
        r.marks->uploadIfChanged();  // a second call in the same frame finds nothing to send
        ++frames;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(scope.allocations()));
    state.counters["uploads_per_frame"] =
        benchmark::Counter(static_cast<double>(r.marks->uploads() - uploadsBefore) / static_cast<double>(frames));
}
BENCHMARK(BM_SkidFrameWithUpload)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
