// Runs the registered benchmarks and keeps, per benchmark function, the
// median CPU time per iteration over its repetitions and the counters of its
// last run, so a benchmark can print the ratio it is judged by as its last
// line. Repetitions of different benchmarks run interleaved in random order
// (a noisy machine then slows both sides alike), and sameEnd() checks that
// the two sides of a ratio ended in the same place.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;
            // In microseconds whatever the benchmark's display unit.
            double us = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
            times_[name].push_back(us);
            counters_[name] = r.counters;
        }
    }

    // Median CPU microseconds per iteration of a benchmark function; 0 if it did not run.
    double medianUs(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double counter(const std::string& name, const std::string& key) const {
        auto it = counters_.find(name);
        if (it == counters_.end()) return 0;
        auto c = it->second.find(key);
        return c == it->second.end() ? 0 : c->second.value;
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, benchmark::UserCounters> counters_;
};

// Parses the command line and runs every registered benchmark through the
// reporter, repetitions interleaved unless the command line says otherwise.
inline bool runAll(int argc, char** argv, RatioReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i) given |= std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given) args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

inline double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Prints whether the engine and the plain side ended alike ("check: ... ok"
// or "... FAILED"), within `tolerancePercent` of the plain side's value or
// `floor` in its unit, whichever is larger; returns whether they did.
inline bool sameEnd(const char* what, const char* unit, double engine, double plain, double tolerancePercent,
                    double floor = 0) {
    const double diff = engine - plain, allowed = std::max(std::fabs(plain) * tolerancePercent / 100, floor);
    const bool ok = std::fabs(diff) <= allowed;
    std::printf("check: %s: engine %.2f %s, plain bullet %.2f %s (%+.2f %s, allowed +-%.2f): %s\n", what, engine, unit,
                plain, unit, diff, unit, allowed, ok ? "ok" : "FAILED");
    return ok;
}

// The last line when a check failed: the ratio compares unlike runs.
inline int failedChecks() {
    std::printf("FAILED: the two sides did not end in the same place; the ratio above compares unlike work\n");
    return 3;
}

}  // namespace bench
