/*
 * Computes mono clips sample by sample from oscillators, noise and decay curves. The public
 * builders bring their arguments into range, fill a float buffer at kRate and pass it to make(),
 * most of them after normalize() has set the peak to the asked amplitude. engineLoop works
 * differently: it first picks a length holding whole firing cycles, then mixes harmonics with
 * noise and levels the result by RMS, so that it can repeat without a seam.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Oscillator.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kRateF = static_cast<float>(ClipSynth::kRate);

// At least one frame comes back, even for zero, negative or NaN seconds, so buffers are not empty
// and the lengths divided by below are not zero. Anything over 60 s is cut to 60.
int framesFor(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    return std::max(1, static_cast<int>(std::lround(std::min(seconds, 60.0f) * kRateF)));
}

// phase is the position in the cycle, 0 up to 1, and dt the cycles per sample. polyBlep rounds off
// the jumps of the saw and the square, which would otherwise alias.
float waveAt(Waveform wave, double phase, double dt) {
    switch (wave) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case Waveform::Saw:
            return static_cast<float>(2 * phase - 1) - polyBlep(phase, dt);
        case Waveform::Square: {
            float s = phase < 0.5 ? 1.0f : -1.0f;
            // The square jumps up at phase 0 and down at 0.5. Shifting the phase by half a cycle
            // puts the downward jump at 0 for the second correction, hence the opposite sign.
            return s + polyBlep(phase, dt) - polyBlep(std::fmod(phase + 0.5, 1.0), dt);
        }
    }
    return 0;
}

float envelopeAt(const Envelope& env, float t, float length) {
    float a = env.attack > 0 ? std::min(1.0f, t / env.attack) : 1.0f;
    float d = env.decay > 0 ? std::clamp((length - t) / env.decay, 0.0f, 1.0f) : 1.0f;
    return a * d;
}

// A finite value goes to the nearer limit; NaN and infinity have no useful one and take the
// fallback.
float sanitize(float v, float lo, float hi, float fallback, const char* what) {
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    float fixed = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    Log::info(std::string("sound synthesis: ") + what + " " + std::to_string(v) + " out of range, using " +
              std::to_string(fixed));
    return fixed;
}

void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer stays as it is, since dividing by its peak would blow up rounding noise or
    // give NaN.
    if (m <= 1e-9f) return;
    float k = peak / m;
    for (float& v : s) v *= k;
}

ClipRef make(std::string name, std::vector<float> s) {
    return AudioClip::fromFloat(std::move(name), 1, ClipSynth::kRate, std::move(s));
}

// Adds a decaying bell partial (sine with exponential decay time constant tau s).
void addPartial(std::vector<float>& s, size_t offset, float freq, float amp, float tau,
                float attack = 0.002f) {
    for (size_t i = offset; i < s.size(); ++i) {
        // Time counts from the offset, so each partial enters at sin(0) = 0 wherever it is placed.
        // It rings to the end of the buffer and adds to what is there; attack must be above 0.
        float t = static_cast<float>(i - offset) / kRateF;
        float e = std::min(1.0f, t / attack) * std::exp(-t / tau);
        s[i] += amp * e * static_cast<float>(std::sin(kTwoPi * freq * t));
    }
}

}  // namespace

ClipRef ClipSynth::tone(float freq, float seconds, Waveform wave, Envelope env, float amplitude,
                        std::string name) {
    // Half the sample rate is the highest frequency the samples can carry.
    freq = sanitize(freq, 1, kRateF / 2, 440, "tone frequency");
    amplitude = sanitize(amplitude, 0, 1, 0.7f, "amplitude");
    const int n = framesFor(seconds);
    const float length = n / kRateF;
    const double dt = freq / kRate;
    std::vector<float> s(static_cast<size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        // There is no normalize() here: amplitude scales the wave directly, so a short tone whose
        // ramps overlap peaks lower.
        s[static_cast<size_t>(i)] = amplitude * envelopeAt(env, i / kRateF, length) * waveAt(wave, phase, dt);
        phase += dt;
        // One subtraction is enough, as dt is at most 0.5.
        if (phase >= 1) phase -= 1;
    }
    return make(std::move(name), std::move(s));
}

ClipRef ClipSynth::click(float seconds, float amplitude) {
    amplitude = sanitize(amplitude, 0, 1, 0.8f, "amplitude");
    const int n = framesFor(seconds);
    std::vector<float> s(static_cast<size_t>(n));
    Noise noise(7);
    // Five time constants fit in the clip, so it has faded to e^-5, about 0.7 %, at the end.
    const float tau = (n / kRateF) / 5;
    for (int i = 0; i < n; ++i) {
        float t = i / kRateF;
        float e = std::exp(-t / tau);
        s[static_cast<size_t>(i)] =
            e * (0.6f * static_cast<float>(std::sin(kTwoPi * 3200 * t)) + 0.4f * noise.next());
    }
    normalize(s, amplitude);
    return make("click", std::move(s));
}

ClipRef ClipSynth::noiseBurst(float seconds, float cutoffHz, float amplitude, uint32_t seed) {
    cutoffHz = sanitize(cutoffHz, 10, kRateF / 2, 4000, "noise cutoff");
    amplitude = sanitize(amplitude, 0, 1, 0.6f, "amplitude");
    const int n = framesFor(seconds);
    // Coefficient of a one-pole low-pass: the share of the gap to the new input closed per sample.
    // A cutoff at a twentieth of the sample rate gives about 0.27; at half the rate it is about
    // 0.96, hardly filtering.
    const float alpha = 1 - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / kRateF);
    const float tau = (n / kRateF) / 6;  // about -50 dB at the end
    std::vector<float> s(static_cast<size_t>(n));
    Noise noise(seed);
    float y = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRateF;
        y += alpha * (noise.next() - y);
        // The 2 ms ramp starts the burst from zero, so it does not open with a jump.
        s[static_cast<size_t>(i)] = y * std::min(1.0f, t / 0.002f) * std::exp(-t / tau);
    }
    normalize(s, amplitude);
    return make("noise", std::move(s));
}

ClipRef ClipSynth::ting(float freq, float seconds, float amplitude) {
    // The upper limit leaves room for the partial at 2.76 times the pitch: 2.76 / 6 is 0.46 of the
    // sample rate, still under half.
    freq = sanitize(freq, 50, kRateF / 6, 1760, "ting frequency");
    amplitude = sanitize(amplitude, 0, 1, 0.6f, "amplitude");
    std::vector<float> s(static_cast<size_t>(framesFor(seconds)));
    const float length = s.size() / kRateF;
    // The fundamental outlasts the upper partial, so the sound starts bright and ends nearly pure.
    addPartial(s, 0, freq, 1.0f, length / 5);
    addPartial(s, 0, freq * 2.76f, 0.45f, length / 12);  // the bell's bright inharmonic partial
    normalize(s, amplitude);
    return make("ting", std::move(s));
}

ClipRef ClipSynth::sweep(float f0, float f1, float seconds, float amplitude) {
    f0 = sanitize(f0, 20, kRateF / 2, 300, "sweep start");
    f1 = sanitize(f1, 20, kRateF / 2, 1200, "sweep end");
    amplitude = sanitize(amplitude, 0, 1, 0.5f, "amplitude");
    const int n = framesFor(seconds);
    std::vector<float> s(static_cast<size_t>(n));
    Noise noise(11);
    const float length = n / kRateF;
    // Rises over the first fifth and falls over the last half, leaving full level from 0.2 to 0.5
    // of the length.
    const Envelope env{length * 0.2f, length * 0.5f};
    double phase = 0;
    float air = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRateF;
        // Moves by equal ratios, not equal steps in Hz, which the ear hears as an even glide: from
        // 300 to 1200 the midpoint is 600.
        double f = f0 * std::pow(static_cast<double>(f1) / f0, t / length);
        air += 0.2f * (noise.next() - air);
        s[static_cast<size_t>(i)] =
            envelopeAt(env, t, length) * (0.7f * static_cast<float>(std::sin(kTwoPi * phase)) + 0.3f * air);
        // The phase is summed step by step because the frequency changes; sin of 2π·f·t with a
        // moving f would sound at the wrong pitch.
        phase = std::fmod(phase + f / kRate, 1.0);
    }
    normalize(s, amplitude);
    return make("slide", std::move(s));
}

ClipRef ClipSynth::thump(float freq, float seconds, float amplitude) {
    freq = sanitize(freq, 20, 2000, 110, "thump frequency");
    amplitude = sanitize(amplitude, 0, 1, 0.8f, "amplitude");
    const int n = framesFor(seconds);
    std::vector<float> s(static_cast<size_t>(n));
    const float tau = (n / kRateF) / 4;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRateF;
        // At 110 Hz it starts at 220, is near 150 after 15 ms and then settles on 110.
        double f = freq * (1 + std::exp(-t / 0.015f));  // falls from twice the pitch
        s[static_cast<size_t>(i)] =
            std::min(1.0f, t / 0.001f) * std::exp(-t / tau) * static_cast<float>(std::sin(kTwoPi * phase));
        phase = std::fmod(phase + f / kRate, 1.0);
    }
    normalize(s, amplitude);
    return make("tup", std::move(s));
}

ClipRef ClipSynth::coin(float amplitude) {
    amplitude = sanitize(amplitude, 0, 1, 0.5f, "amplitude");
    // The first note fills the samples before this index and the second begins on it, so they do
    // not overlap. That leaves 0.38 s for the second to ring, about three of its 0.12 s time
    // constants.
    const size_t second = static_cast<size_t>(0.07f * kRateF);
    std::vector<float> s(static_cast<size_t>(0.45f * kRateF));
    // B5 then E6, each with a little of its octave for sparkle.
    for (size_t i = 0; i < second; ++i) {
        float t = i / kRateF;
        float e = std::min(1.0f, t / 0.002f);
        s[i] += e * static_cast<float>(std::sin(kTwoPi * 987.77 * t) + 0.3 * std::sin(kTwoPi * 1975.5 * t));
    }
    addPartial(s, second, 1318.5f, 1.0f, 0.12f);
    addPartial(s, second, 2637.0f, 0.3f, 0.06f);
    normalize(s, amplitude);
    return make("coin", std::move(s));
}

ClipRef ClipSynth::jingle(float amplitude) {
    amplitude = sanitize(amplitude, 0, 1, 0.5f, "amplitude");
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};  // C6 E6 G6 C7
    const float step = 0.11f;
    // The last note starts at 0.33 s and gets 0.8 s to die away, just over three of its time
    // constants.
    std::vector<float> s(static_cast<size_t>((3 * step + 0.8f) * kRateF));
    for (int k = 0; k < 4; ++k) {
        size_t at = static_cast<size_t>(k * step * kRateF);
        // The first three notes fade to about a fifth by the time the next one enters, which keeps
        // the run clear; the last rings on.
        float tau = k == 3 ? 0.25f : 0.07f;
        addPartial(s, at, notes[k], 1.0f, tau);
        addPartial(s, at, notes[k] * 2, 0.25f, tau / 2);
    }
    normalize(s, amplitude);
    return make("jingle", std::move(s));
}

// In a four-stroke engine each cylinder fires once in two turns: 3000 rpm with 4 cylinders is 50 ×
// 4 / 2 = 100 Hz. Negative rpm counts as 0 and fewer than one cylinder as one.
float ClipSynth::firingFrequency(float rpm, int cylinders) {
    return std::max(0.0f, rpm) / 60.0f * std::max(1, cylinders) / 2.0f;
}

int ClipSynth::engineLoopFrames(float firingHz, float seconds, int* cycles) {
    if (!std::isfinite(firingHz) || firingHz <= 0) firingHz = 50;
    if (!std::isfinite(seconds) || seconds <= 0) seconds = 1;
    // The cycle count near `seconds` whose length lands closest to a whole
    // number of samples, so the loop's pitch is the asked one almost exactly.
    const double period = kRate / static_cast<double>(firingHz);
    const int k0 = std::max(1, static_cast<int>(std::lround(seconds * firingHz)));
    int best = k0;
    double bestErr = 1e9;
    // Searches a quarter either way: 50 Hz for 1 s tries 38 to 62 cycles. The loop may therefore
    // be up to about a quarter shorter or longer than asked.
    for (int k = std::max(1, k0 - k0 / 4); k <= k0 + k0 / 4; ++k) {
        const double len = k * period;
        // The error is taken relative to the length, since that ratio is how far the pitch would
        // be off.
        const double err = std::fabs(len - std::round(len)) / len;
        // The small margin lets rounding noise pass as a tie, and a tie keeps the shorter loop. If
        // one period is a whole number of samples, the first count tried wins.
        if (err < bestErr - 1e-12) {
            bestErr = err;
            best = k;
        }
    }
    if (cycles) *cycles = best;
    return std::max(1, static_cast<int>(std::lround(best * period)));
}

namespace {

// Noise low-passed around a loop, so its end meets its start; unit RMS.
std::vector<float> loopNoise(size_t count, float cutoffHz, uint32_t seed) {
    std::vector<float> noise(count);
    Noise gen(seed);
    for (float& v : noise) v = gen.next();
    const float alpha = 1 - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / kRateF);
    float y = 0;
    // The first pass just brings the filter to the state it has at the end of the loop. The second
    // starts from there and stores its output, so the first sample follows on from the last. A
    // single pass would start from 0 and leave a step at the seam.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < count; ++i) {
            y += alpha * (noise[i] - y);
            if (pass == 1) noise[i] = y;
        }
    return noise;
}

// One harmonic's cosine, stepped by rotating its phasor instead of calling
// cos for every sample; re-anchored on the exact phase every kAnchor samples
// so the rounding never drifts.
struct Partial {
    double amp, w, phi;  // amplitude, rad per sample, phase at sample 0
    double c = 0, s = 0;    // the phasor now
    double cw = 0, sw = 0;  // its turn per sample: cos and sin of w
};

// Adds the harmonics of firing frequency f (Hz) to s: amplitudes by
// brightness, phases scattered by (1 - rumble) and turned by `turn` rad.
void addHarmonics(std::vector<float>& s, double f, int harmonics, float brightness, float rumble,
                  double turn) {
    constexpr size_t kAnchor = 256;
    std::vector<Partial> partials;
    Noise phases(1234);
    // Harmonics at or above 0.45 of the sample rate are dropped before they can alias, so a high
    // firing frequency may get fewer than asked.
    for (int h = 1; h <= harmonics && h * f < ClipSynth::kRate * 0.45; ++h) {
        // The level falls as 1/h² at brightness 0 and as 1/h at brightness 1: the fourth harmonic
        // has 1/16 or 1/4 of the first. At rumble 1 the scatter vanishes and every partial starts
        // at turn.
        Partial p{1.0 / std::pow(h, 2.0 - brightness), kTwoPi * h * f / ClipSynth::kRate,
                  (1 - rumble) * kTwoPi * (phases.next() * 0.5 + 0.5) + turn};
        p.cw = std::cos(p.w);
        p.sw = std::sin(p.w);
        partials.push_back(p);
    }
    for (size_t i0 = 0; i0 < s.size(); i0 += kAnchor) {
        for (Partial& p : partials) {
            const double a = p.w * static_cast<double>(i0) + p.phi;
            p.c = std::cos(a);
            p.s = std::sin(a);
        }
        const size_t end = std::min(s.size(), i0 + kAnchor);
        for (size_t i = i0; i < end; ++i) {
            float acc = 0;  // the harmonics in order from the lowest, as a plain sum would add them
            for (Partial& p : partials) {
                acc += static_cast<float>(p.amp * p.c);
                // Rotates the phasor by w using the angle-sum formulas. The new cosine waits in a
                // local because the sine line still needs the old one.
                const double c = p.c * p.cw - p.s * p.sw;
                p.s = p.s * p.cw + p.c * p.sw;
                p.c = c;
            }
            s[i] = acc;
        }
    }
}

void scaleToRms(std::vector<float>& s, float target) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    const double r = std::sqrt(sum / std::max<size_t>(1, s.size()));
    // Silence has no level to scale from and is left alone.
    if (r <= 1e-12) return;
    const float k = static_cast<float>(target / r);
    for (float& v : s) v *= k;
}

}  // namespace

ClipRef ClipSynth::engineLoop(float firingHz, EngineTimbre timbre, float seconds, std::string name) {
    firingHz = sanitize(firingHz, 5, 2000, 50, "engine firing frequency");
    seconds = sanitize(seconds, 0.05f, 10, 1, "engine loop length");
    const int harmonics = std::clamp(timbre.harmonics, 1, 32);
    const float brightness = std::clamp(timbre.brightness, 0.0f, 1.0f);
    const float noiseShare = std::clamp(timbre.noise, 0.0f, 1.0f);
    const float rumble = std::clamp(timbre.rumble, 0.0f, 1.0f);
    // Quarter turns, repeating after four: 5 gives the same phases as 1. The noise seed below uses
    // the full number, so their noise is seeded differently.
    const double turn = (timbre.phaseTurn % 4) * (kTwoPi / 4);

    int cycles = 1;
    const int n = engineLoopFrames(firingHz, seconds, &cycles);
    const size_t count = static_cast<size_t>(n);
    // From here the pitch comes from f, not firingHz. Harmonic h makes h × cycles full turns in n
    // samples, so every harmonic meets its own start at the seam.
    const double f = static_cast<double>(cycles) * kRate / n;  // exact: whole cycles in the loop

    // Harmonics of the firing frequency. Rumble lines their phases up into
    // one sharp pulse per firing; without it they are scattered and smooth.
    std::vector<float> s(count, 0.0f);
    addHarmonics(s, f, harmonics, brightness, rumble, turn);
    // The tone and the noise are each brought to RMS 1 before mixing, so noiseShare weighs two
    // equally loud signals.
    scaleToRms(s, 1.0f);

    // Combustion noise in a burst after each firing.
    const uint32_t seed =
        99u + 7919u * static_cast<uint32_t>(timbre.phaseTurn) + static_cast<uint32_t>(firingHz * 64);
    // The noise brightens with engine speed: its cutoff is 20 times the firing frequency, 1000 Hz
    // at 50 Hz, held at 6000 Hz from 300 Hz up.
    std::vector<float> noise = loopNoise(count, static_cast<float>(std::min(6000.0, f * 20)), seed);
    // The burst's two exponentials are stepped by their per-sample ratio and
    // taken afresh at each firing, so exp runs once per cycle, not per sample.
    const double step = f / kRate;
    const double fast = std::exp(-60 * step), slow = std::exp(-5 * step);
    // Starting lastPhase at 1 makes the first sample, at phase 0, count as a firing, so both
    // exponentials are set before they are stepped.
    double lastPhase = 1, rise = 1, fall = 1;
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) * step;
        const double cyclePhase = x - std::floor(x);
        // The phase falls just when a new cycle begins. Restarting from the exact phase matters
        // because a firing usually lands between two samples.
        if (cyclePhase < lastPhase) {
            rise = std::exp(-cyclePhase * 60);
            fall = std::exp(-5.0 * cyclePhase);
        } else {
            rise *= fast;
            fall *= slow;
        }
        lastPhase = cyclePhase;
        // Zero at the firing, about 0.74 a twentieth of a cycle later, then down to under 1 %
        // before the next.
        noise[i] *= static_cast<float>((1 - rise) * fall);
    }
    scaleToRms(noise, 1.0f);

    double mean = 0;
    for (size_t i = 0; i < count; ++i) {
        s[i] = (1 - noiseShare) * s[i] + noiseShare * noise[i];
        mean += s[i];
    }
    mean /= static_cast<double>(count);
    // A constant offset is inaudible but would count in the RMS and use up headroom, so it goes
    // before the final levelling.
    for (float& v : s) v -= static_cast<float>(mean);
    // Every loop at the same loudness, so crossfades stay even; peaks kept
    // low enough for two layers to sound together.
    scaleToRms(s, kEngineLoopRms);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Works downwards only: a peak of 0.9 scales the loop by about 0.78, which puts it below the
    // common RMS, while lower peaks stay as they are.
    if (peak > 0.7f) normalize(s, 0.7f);
    return make(std::move(name), std::move(s));
}

}  // namespace eng
