// A phone photo of 49 megapixels (8000 x 6125 JPEG) read for the gallery:
// one thumbnail of 160 px, decoded at full size and box-filtered down (how
// every thumbnail and pick was read before), against the scaled JPEG decode
// (1/8 of the size, then filtered down) that the gallery and the pick use
// now. Both sides do the same work: file to a 160 x 123 picture.
// peak_rss_MiB is the process's peak resident memory after the case: run
// one case per process (--benchmark_filter) to compare it, after a first run
// has written the photo to the temporary folder (writing it takes memory too).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"

namespace {

constexpr int kWidth = 8000, kHeight = 6125;  // 49 million pixels
constexpr int kThumb = 160;                   // px, the gallery's thumbnail size

const std::string& photo() {
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path() / "truckduel-bench-49mp.jpg";
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) {
            eng::Texture t;
            t.width = kWidth;
            t.height = kHeight;
            t.rgba.resize(size_t(kWidth) * kHeight * 4);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* px = &t.rgba[(size_t(y) * kWidth + x) * 4];
                    px[0] = uint8_t(x * 255 / kWidth);
                    px[1] = uint8_t(y * 255 / kHeight);
                    px[2] = uint8_t(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
                    px[3] = 255;
                }
            eng::ImageIO::saveJpeg(p, t, 90);
        }
        return p;
    }();
    return path;
}

void peak(benchmark::State& state) {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_ThumbnailFromFullDecode(benchmark::State& state) {
    eng::ImageLimits limits;
    limits.maxPixels = 50'000'000;  // the cap that used to ship
    photo();
    for (auto _ : state) {
        eng::Texture full, thumb;
        if (!eng::ImageIO::load(photo(), full, limits)) state.SkipWithError("decode failed");
        const float s = float(kThumb) / float(std::max(full.width, full.height));
        eng::ImageIO::resize(full, kThumb, int(std::lround(full.height * s)), thumb);
        benchmark::DoNotOptimize(thumb.rgba.data());
    }
    peak(state);
}
BENCHMARK(BM_ThumbnailFromFullDecode)->Unit(benchmark::kMillisecond);

void BM_ThumbnailFromScaledDecode(benchmark::State& state) {
    photo();
    for (auto _ : state) {
        eng::Texture thumb;
        if (!eng::ImageIO::loadBounded(photo(), kThumb, thumb)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(thumb.rgba.data());
    }
    peak(state);
}
BENCHMARK(BM_ThumbnailFromScaledDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
