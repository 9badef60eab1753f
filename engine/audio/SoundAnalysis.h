// Measuring sound: levels, the share of energy in frequency bands (an FFT
// of our own) and the pitch of a periodic sound, for the tools and tests
// that check what the game plays (a recording of a run, a rendered song).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

struct FrequencyBand {
    float lowHz = 0;
    float highHz = 0;
};

class SoundAnalysis {
   public:
    static constexpr int kFftSize = 4096;

    // The clip's samples from `fromSeconds` to `toSeconds` (both channels averaged).
    static std::vector<float> segment(const AudioClip& clip, double fromSeconds, double toSeconds);
    // Root-mean-square level in dB below full scale (-120 for silence).
    static float rmsDb(const std::vector<float>& s);
    // Mean power spectrum (Hann-windowed kFftSize frames, half overlapping),
    // kFftSize / 2 bins of rate / kFftSize Hz each.
    static std::vector<double> spectrum(const std::vector<float>& s);
    // Level in dB below full scale of the energy between the band's edges.
    static float bandDb(const std::vector<double>& spectrum, int rate, FrequencyBand band);
    // The samples with everything outside the band taken out (one FFT over
    // the whole segment).
    static std::vector<float> bandPass(const std::vector<float>& s, int rate, FrequencyBand band);
    // The fundamental in minHz..maxHz by normalised autocorrelation; 0 when
    // nothing in that range repeats (correlation below 0.3).
    static float pitchHz(const std::vector<float>& s, int rate, float minHz, float maxHz);
    // The frequency of the strongest line between the band's edges (the
    // pitch of an engine, whose lowest harmonic is its loudest), refined
    // between bins; 0 when the band holds nothing.
    static float peakHz(const std::vector<double>& spectrum, int rate, FrequencyBand band);
};

}  // namespace eng
