// The game binary as a player starts it, against a bare GL window: a race in
// a 1280 x 720 window on the software GL driver (Xvfb + llvmpipe) at the
// low, medium and high quality levels, and `glxgears -geometry 1280x720` on
// the same kind of Xvfb screen, every process (the X server included) pinned
// to the same 4 CPUs. Rounds are interleaved (gears, low, medium, high, a
// start to the first frame); each figure is the median over the rounds.
// Needs xvfb-run, glxgears (mesa-utils) and /usr/bin/time.
//
// Usage: bench_window_race [CPUS] [ROUNDS]   (default: the first 4 CPUs this
// process may use, 5 rounds)
//
// Judged by (last lines): race frame time (p50) over glxgears' frame time at
// low (goal <= 2), medium (<= 3) and high (<= 5); each level's p99 over its
// p50 (<= 2); the first frame of a start with the shader programs kept
// (<= 0.25 s); peak memory at low above glxgears' (<= 35 MB).
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 600;       // 600 frames of a race
constexpr int kGearsSeconds = 11;  // glxgears reports its rate every 5 s: two reports

const std::string kGame = TRUCKDUEL_GAME_BINARY;
const std::string kData = "/tmp/truckduel-bench-window";

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The number after the last `key` in `out`, or -1.
double lastField(const std::string& out, const std::string& key) {
    size_t at = out.rfind(key);
    if (at == std::string::npos) return -1;
    return std::atof(out.c_str() + at + key.size());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string firstCpus(int n) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "0-3";
    std::string list;
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < n; ++c)
        if (CPU_ISSET(c, &set)) {
            if (taken++) list += ',';
            list += std::to_string(c);
        }
    return list;
}

struct Level {
    const char* name;
    std::vector<double> p50, p99, peakMb;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string cpus = argc > 1 ? argv[1] : firstCpus(4);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string pinned = "taskset -c " + cpus + " xvfb-run -a -s \"-screen 0 1280x720x24\" ";
    const std::string game = pinned + "/usr/bin/time -f \"maxrss %M\" " + kGame + " --data-dir " + kData +
                             " --net memory --scene 2 --autoplay --seed 7 --stats";
    std::system(("rm -rf " + kData).c_str());
    run(game + " --frames 1 --quality low");  // the first start keeps the shader programs

    Level levels[] = {{"low", {}, {}, {}}, {"medium", {}, {}, {}}, {"high", {}, {}, {}}};
    std::vector<double> gearsMs, gearsMb, firstS;
    for (int r = 0; r < rounds; ++r) {
        std::string gears = run(pinned + "sh -c 'vblank_mode=0 /usr/bin/time -f \"maxrss %M\" timeout -s INT " +
                                std::to_string(kGearsSeconds) + " glxgears -geometry 1280x720'");
        double fps = lastField(gears, "seconds = ");
        gearsMs.push_back(fps > 0 ? 1000 / fps : 0);
        gearsMb.push_back(lastField(gears, "maxrss ") / 1024);
        for (Level& l : levels) {
            std::string out = run(game + " --frames " + std::to_string(kFrames) + " --quality " + l.name);
            l.p50.push_back(lastField(out, "frame time ms p50 "));
            l.p99.push_back(lastField(out, "p99 "));
            l.peakMb.push_back(lastField(out, "maxrss ") / 1024);
        }
        firstS.push_back(lastField(run(game + " --frames 1 --quality low"), "first frame after "));
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }

    const double gMs = median(gearsMs), gMb = median(gearsMb);
    std::printf("all processes pinned to CPUs %s (taskset, X server included), %d interleaved rounds, medians\n",
                cpus.c_str(), rounds);
    std::printf("glxgears -geometry 1280x720: %.3f ms per frame, peak %.1f MB\n", gMs, gMb);
    for (const Level& l : levels)
        std::printf("race %s, %d frames: p50 %.3f ms, p99 %.3f ms per frame, peak %.1f MB\n", l.name, kFrames,
                    median(l.p50), median(l.p99), median(l.peakMb));
    std::printf("first frame of a start with the shader programs kept: %.3f s\n", median(firstS));
    std::printf("frame ratios (race p50 / glxgears): low %.2f (goal 2), medium %.2f (goal 3), high %.2f (goal 5)\n",
                median(levels[0].p50) / gMs, median(levels[1].p50) / gMs, median(levels[2].p50) / gMs);
    std::printf("frame pacing (p99 / p50): low %.2f, medium %.2f, high %.2f (goal 2)\n",
                median(levels[0].p99) / median(levels[0].p50), median(levels[1].p99) / median(levels[1].p50),
                median(levels[2].p99) / median(levels[2].p50));
    std::printf("first frame %.3f s (goal 0.25); peak memory at low above glxgears %.1f MB (goal 35)\n",
                median(firstS), median(levels[0].peakMb) - gMb);
    return 0;
}
