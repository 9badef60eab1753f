// Runs the registered benchmarks and keeps, per benchmark function, the
// median CPU time per iteration over its repetitions and the counters of its
// last run, so a benchmark can print the ratio it is judged by as its last
// line.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Parses the command line and runs every registered benchmark through the reporter.
inline bool runAll(int argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

inline double ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace bench
