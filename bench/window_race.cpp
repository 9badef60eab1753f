// The game binary as a player starts it: a race in a window on the software
// GL driver (Xvfb, 1280 x 720) at the low and high quality levels against
// the same race headless, peak memory against a bare GL window (glxgears)
// in the same run, and the time to the first frame of a windowed and a
// headless start. Each figure is the median of several runs; needs xvfb-run
// and glxgears (mesa-utils).
// Judged by (last lines): windowed low / headless frame (goal <= 5), high /
// headless (<= 15), windowed memory above glxgears (<= 35 MB), headless
// memory (<= 30 MB), first frame windowed (<= 0.25 s) and headless (<= 0.05 s).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr int kFrames = 600;  // 10 s of a race at 60 fps

const std::string kGame = TRUCKDUEL_GAME_BINARY;
const std::string kXvfb = "xvfb-run -a -s \"-screen 0 1280x720x24\" ";
const std::string kData = "/tmp/truckduel-bench-window";

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The number after `key` in the game's --stats lines, or -1.
double field(const std::string& out, const std::string& key) {
    size_t at = out.find(key);
    if (at == std::string::npos) return -1;
    return std::atof(out.c_str() + at + key.size());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double p50Ms = 0, peakMb = 0, firstFrameS = 0;
};

Figures race(const std::string& prefix, const std::string& extra, int frames) {
    std::vector<double> p50, peak, first;
    for (int i = 0; i < kRuns; ++i) {
        std::string out = run(prefix + kGame + " --data-dir " + kData + " --net memory --scene 2 --autoplay --seed 7 --frames " +
                              std::to_string(frames) + " --stats " + extra);
        p50.push_back(field(out, "frame time ms p50 "));
        peak.push_back(field(out, "peak memory "));
        first.push_back(field(out, "first frame after "));
    }
    return {median(p50), median(peak), median(first)};
}

double glxgearsMb() {
    std::vector<double> v;
    for (int i = 0; i < kRuns; ++i) {
        // Peak resident kB of a bare GL window drawing for 3 s.
        std::string out = run(kXvfb + "sh -c '/usr/bin/time -f \"maxrss %M\" timeout -s INT 3 glxgears >/dev/null 2>/tmp/truckduel-bench-gears; cat /tmp/truckduel-bench-gears'");
        v.push_back(field(out, "maxrss ") / 1024.0);
    }
    return median(v);
}

}  // namespace

int main() {
    std::system(("rm -rf " + kData).c_str());
    Figures headless = race("", "--headless", kFrames);
    Figures low = race(kXvfb, "--quality low", kFrames);
    Figures high = race(kXvfb, "--quality high", kFrames);
    double gears = glxgearsMb();
    Figures startWindow = race(kXvfb, "--quality low", 1);
    Figures startHeadless = race("", "--headless", 1);
    std::printf("headless race: %.3f ms per frame (p50), peak %.1f MB\n", headless.p50Ms, headless.peakMb);
    std::printf("windowed race low: %.2f ms per frame, peak %.1f MB\n", low.p50Ms, low.peakMb);
    std::printf("windowed race high: %.2f ms per frame, peak %.1f MB\n", high.p50Ms, high.peakMb);
    std::printf("bare GL window (glxgears): peak %.1f MB\n", gears);
    std::printf("first frame: windowed %.3f s, headless %.3f s\n", startWindow.firstFrameS, startHeadless.firstFrameS);
    std::printf("ratios: low/headless %.1f (goal 5), high/headless %.1f (goal 15), window memory above glxgears "
                "%.1f MB (goal 35), headless memory %.1f MB (goal 30), first frame %.3f s (goal 0.25) / %.3f s (goal 0.05)\n",
                low.p50Ms / headless.p50Ms, high.p50Ms / headless.p50Ms, low.peakMb - gears, headless.peakMb,
                startWindow.firstFrameS, startHeadless.firstFrameS);
    return 0;
}
