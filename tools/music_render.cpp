// Renders a music score offline to a WAV file and prints what it measures,
// so a song can be heard and checked without running the game:
//
//   music_render SCORE.json [out.wav] [--seconds S]
//
// Default: the song once to its loop point and once through the part that
// repeats. Prints the length, the loop, and per 5 s the level and the bass
// (40-250 Hz) and melody (400-2000 Hz) band levels in dB below full scale.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/MusicScore.h"
#include "engine/audio/MusicSynth.h"
#include "engine/audio/SoundAnalysis.h"
#include "engine/audio/WavFile.h"

int main(int argc, char** argv) {
    std::string in, out = "music.wav";
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (in.empty() && a[0] != '-') in = a;
        else if (a[0] != '-') out = a;
        else {
            std::fprintf(stderr, "usage: %s SCORE.json [out.wav] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    if (in.empty()) {
        std::fprintf(stderr, "usage: %s SCORE.json [out.wav] [--seconds S]\n", argv[0]);
        return 2;
    }
    eng::MusicScoreRef score = eng::MusicScore::load(in);
    if (!score) return 1;
    const double intro = score->lengthSeconds() - score->loopSeconds();
    if (seconds <= 0) seconds = score->loops() ? intro + score->loopSeconds() + 2 : score->lengthSeconds() + 2;
    eng::MusicSynth synth;
    synth.start(score);
    std::vector<float> samples(static_cast<size_t>(seconds * eng::MusicSynth::kRate));
    int peakVoices = 0;
    for (size_t at = 0; at < samples.size(); at += 1024) {
        const int n = static_cast<int>(std::min<size_t>(1024, samples.size() - at));
        synth.render(samples.data() + at, n);
        peakVoices = std::max(peakVoices, synth.activeVoices());
    }
    eng::ClipRef clip = eng::AudioClip::fromFloat(score->name(), 1, eng::MusicSynth::kRate, samples);
    if (!clip || !eng::WavFile::save(*clip, out)) return 1;
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    std::printf("%s: %.1f s to the end, loops %s after %.1f s (%.1f s repeat), tempo %.0f, peak %.2f, %d voices at most\n",
                in.c_str(), score->lengthSeconds(), score->loops() ? "yes" : "no", intro, score->loopSeconds(),
                score->tempo(), peak, peakVoices);
    for (double t = 0; t + 1 < seconds; t += 5) {
        std::vector<float> s = eng::SoundAnalysis::segment(*clip, t, std::min(seconds, t + 5));
        std::vector<double> spec = eng::SoundAnalysis::spectrum(s);
        std::printf("  %5.1f s: level %6.1f dB, bass %6.1f dB, melody %6.1f dB\n", t, eng::SoundAnalysis::rmsDb(s),
                    eng::SoundAnalysis::bandDb(spec, eng::MusicSynth::kRate, {40, 250}),
                    eng::SoundAnalysis::bandDb(spec, eng::MusicSynth::kRate, {400, 2000}));
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
