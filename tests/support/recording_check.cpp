// Measures a run recorded through the game's real audio path (OpenAL Soft's
// wave-file back-end, tests/game/e2e/recording_run.sh) and says whether it
// was heard as it should be:
//
//   recording_check RUN.wav GAME.log
//
// The log places the recording: the wave file starts when the sound device
// opens ("audio: playing through"), and the script's marks ("recording:
// ...") say where the menu, the music switch and the race lie. Prints every
// figure it judges; exits 1 when one is off.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/SoundAnalysis.h"
#include "engine/audio/WavFile.h"

namespace {

using eng::SoundAnalysis;

constexpr float kMenuLevelDb = -35;       // the menu's song at least this loud (RMS, dB below full scale)
constexpr float kBassBandDb = -40;        // and this much in the bass band
constexpr float kMelodyBandDb = -45;      // and in the melody band
constexpr eng::FrequencyBand kBass{40, 250};
constexpr eng::FrequencyBand kMelody{500, 2000};
constexpr eng::FrequencyBand kEngine{150, 1500};  // the engine's harmonics under way, above the tyres' rumble
constexpr eng::FrequencyBand kIdle{20, 150};      // and at idle (400 rpm once the pedal is let go: 27 Hz)
constexpr float kSilenceAfter = 0.5f;     // s after the switch by which the music is gone
constexpr float kSilenceDb = -60;         // and the menu this quiet from then on
constexpr float kClickDb = -45;           // a button's click in the quiet menu at least this loud
constexpr float kRaceDropDb = 6;          // the race's melody band this much lower without music (engines stay)
constexpr float kQuarterDb = -12.04f;     // a quarter of the volume, in dB
constexpr float kVolumeToleranceDb = 3;   // allowed off that
constexpr float kEffectsLevelDb = -40;    // the race's engines and the rest still this loud without music
constexpr float kPitchRise = 1.5f;        // the engine's pitch at full pedal over its idle pitch

struct Marks {
    double deviceOpened = -1;
    std::map<std::string, double> at;  // mark -> log time in s
};

// "[   12.345] text" lines.
Marks readLog(const std::string& path) {
    Marks m;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t close = line.find("] ");
        if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
        const double t = std::atof(line.c_str() + 1);
        const std::string text = line.substr(close + 2);
        if (text.rfind("audio: playing through", 0) == 0 && m.deviceOpened < 0) m.deviceOpened = t;
        if (text.rfind("recording: ", 0) == 0) m.at[text.substr(11)] = t;
    }
    return m;
}

struct Judge {
    int failures = 0;
    void check(bool ok, const std::string& what) {
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
        if (!ok) ++failures;
    }
};

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RUN.wav GAME.log\n", argv[0]);
        return 2;
    }
    eng::ClipRef clip = eng::WavFile::load(argv[1]);
    Marks marks = readLog(argv[2]);
    const char* need[] = {"menu from here", "menu to here", "menu music off", "click", "race full volume",
                          "race quarter volume", "music off", "race 1", "race 8"};
    bool complete = clip && marks.deviceOpened >= 0;
    for (const char* n : need) complete = complete && marks.at.count(n);
    if (!complete) {
        std::fprintf(stderr, "recording_check: no recording, or the log lacks the device line or a mark\n");
        return 1;
    }
    const int rate = clip->sampleRate();
    auto window = [&](double fromLog, double toLog) {
        return SoundAnalysis::segment(*clip, fromLog - marks.deviceOpened, toLog - marks.deviceOpened);
    };
    std::printf("recording: %.1f s at %d Hz, %d channels\n", clip->length(), rate, clip->channels());
    Judge judge;

    // The menu's song.
    std::vector<float> menu = window(marks.at["menu from here"], marks.at["menu to here"]);
    std::vector<double> menuSpec = SoundAnalysis::spectrum(menu);
    const float menuDb = SoundAnalysis::rmsDb(menu);
    const float bassDb = SoundAnalysis::bandDb(menuSpec, rate, kBass);
    const float melodyDb = SoundAnalysis::bandDb(menuSpec, rate, kMelody);
    judge.check(menuDb > kMenuLevelDb, fmt("menu: level %.1f dB (at least %.0f)", menuDb, kMenuLevelDb));
    judge.check(bassDb > kBassBandDb, fmt("menu: bass band 40-250 Hz %.1f dB (at least %.0f)", bassDb, kBassBandDb));
    judge.check(melodyDb > kMelodyBandDb,
                fmt("menu: melody band 500-2000 Hz %.1f dB (at least %.0f)", melodyDb, kMelodyBandDb));

    // The music switched off in the menu: silence from 0.5 s on, until a
    // button's click (an effect) is heard.
    const double menuOff = marks.at["menu music off"], click = marks.at["click"];
    const float quietDb = SoundAnalysis::rmsDb(window(menuOff + kSilenceAfter, click - 0.05));
    const float clickDb = SoundAnalysis::rmsDb(window(click - 0.05, click + 0.25));
    judge.check(quietDb < kSilenceDb, fmt("menu music off: %.1f dB from 0.5 s after the switch (at most %.0f)",
                                          quietDb, kSilenceDb));
    judge.check(clickDb > kClickDb, fmt("menu music off: the button's click at %.1f dB (at least %.0f)", clickDb,
                                        kClickDb));

    // The volume slider at a quarter: music and engines a quarter as loud.
    const double full = marks.at["race full volume"], quarter = marks.at["race quarter volume"];
    const float fullDb = SoundAnalysis::rmsDb(window(full, full + 1.4));
    const float quarterDb = SoundAnalysis::rmsDb(window(quarter + 0.2, quarter + 1.5));
    judge.check(std::abs(quarterDb - fullDb - kQuarterDb) <= kVolumeToleranceDb,
                fmt("volume 0.25: the race at %.1f dB against %.1f dB at full volume (%.1f dB expected)", quarterDb,
                    fullDb, fullDb + kQuarterDb));

    // The music switched off in the race's profile panel: the engines play on.
    const double off = marks.at["music off"];
    std::vector<float> before = window(full, full + 1.4);  // music on, full volume
    std::vector<float> after = window(off + kSilenceAfter, off + 2.0);
    const float beforeDb = SoundAnalysis::bandDb(SoundAnalysis::spectrum(before), rate, kMelody);
    const float afterDb = SoundAnalysis::bandDb(SoundAnalysis::spectrum(after), rate, kMelody);
    const float effectsDb = SoundAnalysis::rmsDb(after);
    judge.check(beforeDb - afterDb >= kRaceDropDb,
                fmt("race music off: melody band %.1f dB with the music, %.1f dB from 0.5 s after the switch (at "
                    "least %.0f dB less)",
                    beforeDb, afterDb, kRaceDropDb));
    judge.check(effectsDb > kEffectsLevelDb,
                fmt("race music off: the effects still play at %.1f dB (at least %.0f)", effectsDb, kEffectsLevelDb));

    // The engine's pitch: idle while the trucks wait (the music off), then a
    // second at a time with the pedal held. Below kEngine.lowHz lie the
    // tyres' rumble and the opponent's idle; the harmonics above still
    // repeat at the engine's firing period.
    auto pitchOf = [&](const std::vector<float>& s, eng::FrequencyBand band) {
        return SoundAnalysis::pitchHz(SoundAnalysis::bandPass(s, rate, band), rate, 30, 500);
    };
    // At idle the firing lies low, among the rumble: its strongest line there.
    std::vector<float> pitches{SoundAnalysis::peakHz(SoundAnalysis::spectrum(after), rate, kIdle)};
    std::printf("     waiting: engine pitch %.1f Hz\n", pitches.back());
    for (int k = 1; k <= 8; ++k) {
        const std::string key = "race " + std::to_string(k);
        if (!marks.at.count(key)) continue;
        std::vector<float> s = window(marks.at[key] + 0.1, marks.at[key] + 0.9);
        pitches.push_back(pitchOf(s, kEngine));
        std::printf("     race %d s: engine pitch %.1f Hz, level %.1f dB\n", k, pitches.back(), SoundAnalysis::rmsDb(s));
    }
    const float idle = pitches.front();
    float top = 0;
    for (float p : pitches) top = std::max(top, p);
    judge.check(idle > 0 && top >= kPitchRise * idle,
                fmt("race: the engine's pitch rises from %.1f Hz at the start to %.1f Hz (at least %.1f x)", idle, top,
                    kPitchRise));
    std::printf("%s\n", judge.failures ? "the recording does not sound right" : "the recording sounds right");
    return judge.failures ? 1 : 0;
}
