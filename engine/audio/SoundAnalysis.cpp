/*
 * Turns a stretch of audio into numbers: loudness, energy per frequency band and pitch. segment
 * cuts mono samples out of a clip, and the other measurements start from such a vector. spectrum
 * averages windowed FFT frames for bandDb and peakHz, which must be given the samples' own rate
 * because the bins carry no frequencies. bandPass puts the whole input through the same FFT, while
 * pitchHz compares the samples with shifted copies of themselves. No state is kept between calls.
 */
#include "engine/audio/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace eng {

namespace {

constexpr double kPi = 3.141592653589793;

// In-place radix-2 FFT (size a power of two).
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Moves each element to its bit-reversed index, with j counting in reverse beside i. For n =
    // 8, i = 1 gives j = 4 and i = 3 gives j = 6; the i < j test keeps a pair from being swapped
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

}  // namespace

std::vector<float> SoundAnalysis::segment(const AudioClip& clip, double fromSeconds, double toSeconds) {
    const double rate = clip.sampleRate();
    // Clamping before the cast keeps negative or overlong times inside the clip; a range that ends
    // before it starts gives an empty vector.
    const size_t from = static_cast<size_t>(std::clamp(fromSeconds * rate, 0.0, static_cast<double>(clip.frames())));
    const size_t to = static_cast<size_t>(std::clamp(toSeconds * rate, 0.0, static_cast<double>(clip.frames())));
    std::vector<float> out;
    for (size_t f = from; f < to; ++f) out.push_back(clip.monoSample(f));
    return out;
}

float SoundAnalysis::rmsDb(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    const double ms = s.empty() ? 0 : sum / static_cast<double>(s.size());
    // 1e-12 is -120 dB, so the floor meets the curve without a step.
    return ms > 1e-12 ? static_cast<float>(10 * std::log10(ms)) : -120.0f;
}

std::vector<double> SoundAnalysis::spectrum(const std::vector<float>& s) {
    const size_t n = kFftSize;
    std::vector<double> power(n / 2, 0.0);
    std::vector<double> window(n);
    double windowEnergy = 0;
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
        // Dividing by this sum below makes up for the level the window takes away, and the factor
        // 2 there stands for the mirrored upper half. A full-scale sine adds up to about 0.5, or
        // -3 dB.
        windowEnergy += window[i] * window[i];
    }
    std::vector<std::complex<double>> buf(n);
    int frames = 0;
    // Fewer than 4096 samples give no frame and an all-zero spectrum; 8192 give three frames. A
    // tail too short for a frame is left out.
    for (size_t at = 0; at + n <= s.size(); at += n / 2, ++frames) {
        for (size_t i = 0; i < n; ++i) buf[i] = s[at + i] * window[i];
        fft(buf);
        // Scaled so the bins of a band add up to that band's mean square.
        for (size_t k = 0; k < n / 2; ++k) power[k] += 2 * std::norm(buf[k]) / (static_cast<double>(n) * windowEnergy);
    }
    if (frames > 0)
        for (double& p : power) p /= frames;
    return power;
}

float SoundAnalysis::bandDb(const std::vector<double>& spectrum, int rate, FrequencyBand band) {
    const double binHz = static_cast<double>(rate) / kFftSize;
    double sum = 0;
    for (size_t k = 0; k < spectrum.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= band.lowHz && hz < band.highHz) sum += spectrum[k];
    }
    return sum > 1e-12 ? static_cast<float>(10 * std::log10(sum)) : -120.0f;
}

std::vector<float> SoundAnalysis::bandPass(const std::vector<float>& s, int rate, FrequencyBand band) {
    size_t n = 1;
    while (n < s.size()) n <<= 1;
    std::vector<std::complex<double>> buf(n);
    for (size_t i = 0; i < s.size(); ++i) buf[i] = s[i];
    fft(buf);
    const double binHz = static_cast<double>(rate) / static_cast<double>(n);
    for (size_t k = 0; k < n; ++k) {
        // Bins k and n - k hold the same frequency, so both are kept or cleared together;
        // otherwise the output would not stay real.
        const double hz = static_cast<double>(std::min(k, n - k)) * binHz;
        if (hz < band.lowHz || hz >= band.highHz) buf[k] = 0;
    }
    // The inverse transform: conjugate, transform, conjugate, scale.
    for (auto& c : buf) c = std::conj(c);
    fft(buf);
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(buf[i].real() / static_cast<double>(n));
    return out;
}

float SoundAnalysis::pitchHz(const std::vector<float>& s, int rate, float minHz, float maxHz) {
    const size_t minLag = static_cast<size_t>(rate / std::max(1.0f, maxHz));
    const size_t maxLag = static_cast<size_t>(rate / std::max(1.0f, minHz));
    if (minLag < 1 || s.size() < 2 * maxLag + 2) return 0;
    // The furthest read below is s[window + maxLag], the last sample. At 48000 Hz, 50 to 500 Hz
    // means lags 96 to 960 and needs 1922 samples.
    const size_t window = s.size() - maxLag - 1;
    std::vector<double> r(maxLag + 2, 0.0);
    double e0 = 0;
    for (size_t i = 0; i < window; ++i) e0 += static_cast<double>(s[i]) * s[i];
    double best = 0;
    // One lag past the range is measured so that maxLag has a right-hand neighbour in the peak
    // test.
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double num = 0, e = 0;
        for (size_t i = 0; i < window; ++i) {
            num += static_cast<double>(s[i]) * s[i + lag];
            e += static_cast<double>(s[i + lag]) * s[i + lag];
        }
        r[lag] = e0 > 0 && e > 0 ? num / std::sqrt(e0 * e) : 0;
        if (lag <= maxLag) best = std::max(best, r[lag]);
    }
    if (best < 0.3) return 0;
    // The shortest lag that repeats nearly as well as the best: the period, not a multiple.
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return static_cast<float>(rate) / static_cast<float>(lag);
    return 0;
}

float SoundAnalysis::peakHz(const std::vector<double>& spectrum, int rate, FrequencyBand band) {
    const double binHz = static_cast<double>(rate) / kFftSize;
    size_t best = 0;
    // Both end bins are skipped because the parabola needs two neighbours, which also frees 0 to
    // mean that nothing was found.
    for (size_t k = 1; k + 1 < spectrum.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= band.lowHz && hz < band.highHz && (best == 0 || spectrum[k] > spectrum[best])) best = k;
    }
    if (best == 0 || spectrum[best] <= 1e-12) return 0;
    // The top of a parabola through the peak and its neighbours (in dB).
    const double a = std::log(spectrum[best - 1] + 1e-30), b = std::log(spectrum[best] + 1e-30),
                 c = std::log(spectrum[best + 1] + 1e-30);
    const double denom = a - 2 * b + c;
    // A peak at the band's edge may lie on a slope, so the shift is held to half a bin. Logs of
    // -2, 0 and -1 give 0.5 * -1 / -3, or 0.17 bin upwards.
    const double shift = denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
    return static_cast<float>((static_cast<double>(best) + shift) * binHz);
}

}  // namespace eng
