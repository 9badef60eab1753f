// The remote configuration reader on a hostile answer: 1 MiB of "[" (the
// body cap), parsed as JSON straight away (how it was read before) against
// the reader's depth check before parsing. peak_rss_MiB is the process's
// peak resident memory after the case: run one case per process
// (--benchmark_filter) to compare it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "game/garage/Data.h"

namespace {

const std::string kNested(size_t{1} << 20, '[');

void peak(benchmark::State& state) {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_NestedAnswerParsedDirectly(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(kNested, nullptr, false);
        benchmark::DoNotOptimize(doc.is_discarded());
    }
    peak(state);
}
BENCHMARK(BM_NestedAnswerParsedDirectly)->Unit(benchmark::kMillisecond);

void BM_NestedAnswerThroughTheReader(benchmark::State& state) {
    eng::Log::setQuiet(true);
    for (auto _ : state) {
        eng::LogCapture drop;  // one refusal line per round
        Data d;
        benchmark::DoNotOptimize(Data::parse(kNested, d));
    }
    peak(state);
}
BENCHMARK(BM_NestedAnswerThroughTheReader)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
