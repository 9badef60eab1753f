/*
 * Renders one sounding note, pitched or drum, by adding it to the caller's buffers. startTone() or
 * startDrum() stores a pointer to the spec, clears the other pointer and works out the decay
 * factors; render() goes by which pointer is set. The running state stays in the voice, so a note
 * carries on from one call to the next. A voice switches itself off when it has died away, which
 * frees it for another note.
 */
#include "engine/audio/MusicVoice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Oscillator.h"

namespace eng {

namespace {

constexpr int kBlock = 32;           // samples between pitch and filter updates
constexpr float kSilent = 1e-4f;     // level below which a voice has died away
constexpr double kTwoPi = 6.283185307179586;

// exp(-1 / (seconds x rate)): the per-sample factor of a decay with that time constant.
float decayFactor(float seconds, int rate) { return std::exp(-1.0f / std::max(1e-4f, seconds * rate)); }

// One-pole low-pass coefficient for a cut-off in Hz.
float onePole(float hz, int rate) {
    return 1.0f - std::exp(static_cast<float>(-kTwoPi) * std::min(hz, 0.45f * rate) / rate);
}

float oscillator(MusicWave wave, double phase, double dt, float width) {
    switch (wave) {
        case MusicWave::Sine:
            return tableSine(phase);
        case MusicWave::Triangle:
            return static_cast<float>(4 * std::fabs(phase - 0.5) - 1);
        case MusicWave::Saw:
            return static_cast<float>(2 * phase - 1) - polyBlep(phase, dt);
        case MusicWave::Square:
            width = 0.5f;
            [[fallthrough]];
        case MusicWave::Pulse: {
            // Phase since the falling edge, wrapped into 0..1 so that polyBlep can round this edge
            // too: with width 0.3, phase 0.1 gives 0.8.
            double down = phase - width;
            if (down < 0) down += 1;
            const float s = phase < width ? 1.0f : -1.0f;
            // Less the mean, so a narrow pulse carries no offset.
            return s + polyBlep(phase, dt) - polyBlep(down, dt) - (2 * width - 1);
        }
    }
    return 0;
}

double advance(double phase, double dt) {
    phase += dt;
    return phase >= 1 ? phase - 1 : phase;
}

}  // namespace

float noteHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

void MusicVoice::startTone(const ToneSpec& spec, int note, float vel, long hold, int rate, bool legato) {
    const bool gliding = legato && active() && tone == &spec && spec.glide > 0;
    tone = &spec;
    drum = nullptr;
    velocity = vel;
    holdSamples = std::max(1L, hold);
    targetFreq = noteHz(static_cast<float>(note));
    // After glide seconds e^-3, about 5 percent, of the interval is left. The power below is
    // needed because renderTone() applies the factor once per block, not per sample; a factor of 0
    // reaches the target at once.
    glideCoef = spec.glide > 0 ? decayFactor(spec.glide / 3, rate) : 0;
    glideCoef = std::pow(glideCoef, static_cast<float>(kBlock));
    attackStep = 1.0f / std::max(1.0f, spec.attack * rate);
    decayCoef = decayFactor(spec.decay / 3, rate);
    releaseCoef = decayFactor(spec.release / 4, rate);
    filterEnvCoef = std::pow(decayFactor(spec.filterDecay, rate), static_cast<float>(kBlock));
    // Set before the early return, so a gliding note opens the filter afresh too.
    filterEnvLevel = 1;
    if (gliding) {
        stage = level >= 1 ? Stage::Decay : Stage::Attack;
        return;
    }
    freq = targetFreq;
    // A voice still sounding keeps its phases, filter and level, since zeroing them in mid-wave
    // would click; the attack climbs on from that level.
    if (!active()) {
        phase1 = phase2 = phaseSub = 0;
        low = band = 0;
        level = 0;
    }
    stage = Stage::Attack;
}

void MusicVoice::startDrum(const DrumSpec& spec, float vel, int rate) {
    drum = &spec;
    tone = nullptr;
    velocity = vel;
    holdSamples = 0;
    phase1 = 0;
    sweepLevel = 1;
    sweepCoef = decayFactor(spec.sweep, rate);
    toneLevel = spec.toneLevel;
    toneCoef = decayFactor(spec.toneDecay, rate);
    noiseLevel = spec.noiseLevel;
    noiseCoef = decayFactor(spec.noiseDecay, rate);
    hp = lp = 0;
    stage = Stage::Sustain;
}

void MusicVoice::releaseNow() {
    if (tone && active()) stage = Stage::Release;
    holdSamples = 0;
}

void MusicVoice::render(float* out, float* echo, int n, float gain, float send, int rate) {
    if (!active()) return;
    if (drum) renderDrum(out, echo, n, gain * velocity, send, rate);
    else if (tone) renderTone(out, echo, n, gain * velocity, send, rate);
    else stage = Stage::Off;
}

void MusicVoice::renderTone(float* out, float* echo, int n, float gain, float send, int rate) {
    const ToneSpec& t = *tone;
    const double detune = t.detune > 0 ? std::exp2(t.detune / 1200.0) : 1.0;
    // More resonance means less damping: 0.2 gives 1.6 and 0.9 gives 0.2.
    const float damp = 2.0f * (1.0f - t.resonance);
    const float sustain = t.sustain;
    for (int i0 = 0; i0 < n && active(); i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        freq = targetFreq + (freq - targetFreq) * glideCoef;
        float f = freq;
        if (t.vibrato > 0) {
            f *= 1.0f + tableSine(vibPhase) * t.vibrato * 5.7762e-4f;  // cents to a factor (ln 2 / 1200)
            vibPhase += t.vibratoRate * static_cast<float>(m) / rate;
            if (vibPhase >= 1) vibPhase -= 1;
        }
        const double dt1 = static_cast<double>(f) / rate, dt2 = dt1 * detune, dtSub = dt1 * 0.5;
        const float fc = std::min(t.cutoff + t.filterEnv * filterEnvLevel, rate / 6.0f);
        // Lowered after use, so the first block gets the full filterEnv: a cut-off of 600 Hz plus
        // 2000 opens at 2600.
        filterEnvLevel *= filterEnvCoef;
        const float F = std::min(2.0f * tableSine(fc / rate * 0.5), 1.9f - damp * 0.5f);
        for (int i = i0; i < i0 + m; ++i) {
            float osc = oscillator(t.wave, phase1, dt1, t.pulseWidth);
            phase1 = advance(phase1, dt1);
            if (t.detune > 0) {
                osc = 0.5f * (osc + oscillator(t.wave, phase2, dt2, t.pulseWidth));
                phase2 = advance(phase2, dt2);
            }
            if (t.sub > 0) {
                osc += t.sub * tableSine(phaseSub);
                phaseSub = advance(phaseSub, dtSub);
            }
            // A state-variable filter: low takes the old band, high the new low, and band is
            // updated last. The order matters, as each line reads what the one before wrote.
            low += F * band;
            const float high = osc - low - damp * band;
            band += F * high;
            switch (stage) {
                case Stage::Attack:
                    level += attackStep;
                    if (level >= 1) level = 1, stage = Stage::Decay;
                    break;
                case Stage::Decay:
                    // A tone stays in this stage for the rest of its hold, nearing the sustain
                    // level without a switch to Sustain.
                    level = sustain + (level - sustain) * decayCoef;
                    break;
                case Stage::Release:
                    level *= releaseCoef;
                    // With release 0.15 the time constant is 0.0375 s, so a note let go at level
                    // 0.7 takes about 0.33 s to get here.
                    if (level < kSilent) stage = Stage::Off;
                    break;
                default:
                    break;
            }
            if (stage == Stage::Off) break;
            // The hold also runs down during the attack, so a note shorter than its attack is
            // released from the level it has reached.
            if (stage != Stage::Release && --holdSamples <= 0) stage = Stage::Release;
            const float s = low * level * gain;
            out[i] += s;
            if (echo) echo[i] += s * send;
        }
    }
}

void MusicVoice::renderDrum(float* out, float* echo, int n, float gain, float send, int rate) {
    const DrumSpec& d = *drum;
    const float start = d.toneStart, end = d.toneEnd;
    // With 0, hp never moves from 0 and the noise passes the high-pass unchanged.
    const float aHigh = d.lowCut > 0 ? onePole(d.lowCut, rate) : 0.0f;
    const float aLow = onePole(d.highCut, rate);
    const float invRate = 1.0f / rate;
    Noise gen(noise);
    for (int i = 0; i < n; ++i) {
        float s = 0;
        if (toneLevel > kSilent) {
            // A sweep from 150 to 50 Hz gives 150 at the hit and about 87 after one time constant,
            // when sweepLevel is 0.37.
            const float hz = end + (start - end) * sweepLevel;
            sweepLevel *= sweepCoef;
            s += tableSine(phase1) * toneLevel;
            phase1 = advance(phase1, hz * invRate);
            toneLevel *= toneCoef;
        }
        if (noiseLevel > kSilent) {
            const float white = gen.next();
            // hp follows the slow part of the noise; subtracting it makes the high-pass, and lp
            // then smooths the rest.
            hp += aHigh * (white - hp);
            lp += aLow * ((white - hp) - lp);
            s += lp * noiseLevel;
            noiseLevel *= noiseCoef;
        }
        s *= gain;
        out[i] += s;
        if (echo) echo[i] += s * send;
        // Both parts must be silent, as a short tone can end under a longer noise tail.
        if (toneLevel <= kSilent && noiseLevel <= kSilent) {
            stage = Stage::Off;
            break;
        }
    }
    // Kept for the next call, so the noise runs on instead of repeating itself.
    noise = gen.state;
}

}  // namespace eng
