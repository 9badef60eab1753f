// A piece of music as notes, read from a small JSON score: a tempo, the
// instruments (synthesised voices, see MusicSynth), patterns of notes per
// instrument, sections that say which pattern each instrument plays, the
// order of the sections and the point the song loops back to.
//
//   {"tempo": 100, "stepsPerBeat": 4, "beatsPerBar": 4,
//    "instruments": {"bass": {"wave": "saw", "cutoff": 600, "gain": 0.5}, ...},
//    "patterns": {"walk": ["C2 - . C2 | G1 - A1 -"], ...},
//    "sections": {"verse": {"bars": 4, "play": {"bass": "walk", "lead": ["tune", 5]}}},
//    "order": ["intro", "verse", "verse"], "loopTo": 1}
//
// A pattern is one token per step, blanks between them, `|` between bars
// (checked: every bar has beatsPerBar x stepsPerBeat steps): a note (`C4`,
// `F#3`, `Bb2`), notes sounding together (`C4+E4+G4`), `-` holds the note
// before, `.` is silence; a trailing `!` plays a token loud, `?` soft. Drum
// instruments use their pieces' letters (`k`, `s+h`). A pattern given as
// {"div": 4, "notes": ...} has one token per 4 steps. Patterns shorter than
// their section repeat; a section names a pattern, or [pattern, semitones]
// to play it transposed. Without "loopTo" the score plays once (a jingle).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class MusicWave { Sine, Triangle, Square, Saw, Pulse };

// A pitched voice: up to two oscillators and a sub-octave through a
// resonant low-pass, shaped by an attack-decay-sustain-release envelope.
struct ToneSpec {
    MusicWave wave = MusicWave::Saw;
    float pulseWidth = 0.3f;   // 0.05..0.95, share of the cycle a pulse is high, default 0.3
    float detune = 0;          // cents, a second oscillator this far above the first, 0 = none, default 0
    float sub = 0;             // 0..1, sine an octave below, default 0
    float attack = 0.005f;     // s, default 0.005
    float decay = 0.2f;        // s to fall to the sustain level, default 0.2
    float sustain = 0.7f;      // 0..1 level while held, default 0.7
    float release = 0.15f;     // s to die away after the note ends, default 0.15
    float cutoff = 3000;       // Hz, low-pass cut-off, default 3000
    float resonance = 0.2f;    // 0..0.9, default 0.2
    float filterEnv = 0;       // Hz added to the cut-off at the note's start, default 0
    float filterDecay = 0.2f;  // s for that to fade, default 0.2
    float vibrato = 0;         // cents, default 0
    float vibratoRate = 5;     // Hz, default 5
    float glide = 0;           // s, slide between notes of a one-note-at-a-time voice, default 0
    bool mono = false;         // a new note ends the last one, default off (chords ring on)
};

// One drum: a sine swept from toneStart to toneEnd Hz (kick, toms) and a
// burst of band-limited noise (snare, hats), each with its own decay.
struct DrumSpec {
    char letter = 'k';
    float toneStart = 0;     // Hz at the hit, default 0 (no tone)
    float toneEnd = 0;       // Hz the sweep falls to, default 0
    float sweep = 0.04f;     // s, time constant of the sweep, default 0.04
    float toneDecay = 0.2f;  // s, time constant, default 0.2
    float toneLevel = 0;     // 0..1, default 0
    float noiseLevel = 0;    // 0..1, default 0
    float noiseDecay = 0.1f; // s, time constant, default 0.1
    float lowCut = 0;        // Hz, noise high-pass, default 0 (none)
    float highCut = 12000;   // Hz, noise low-pass, default 12000
};

struct MusicInstrument {
    std::string name;
    bool drums = false;
    ToneSpec tone;
    std::vector<DrumSpec> pieces;  // drums only
    float gain = 0.5f;             // 0..1 level in the mix, default 0.5
    float echo = 0;                // 0..1 share sent to the echo, default 0
};

// One step of a pattern that starts something: notes (MIDI numbers, or drum
// piece indices) for `length` steps.
struct MusicCell {
    static constexpr int kMaxNotes = 4;
    uint16_t step = 0;    // step in the pattern where it starts
    uint16_t length = 1;  // steps it is held
    uint8_t count = 0;
    uint8_t velocity = 0;  // 0..255
    std::array<int8_t, kMaxNotes> notes{};
};

struct MusicPattern {
    std::string name;
    int instrument = -1;
    int steps = 0;                 // length in steps
    std::vector<MusicCell> cells;  // by start step
};

struct MusicSection {
    std::string name;
    int steps = 0;
    struct Track {
        int pattern = -1;  // -1: the instrument rests
        int transpose = 0;
    };
    std::vector<Track> tracks;  // by instrument index
};

class MusicScore;
using MusicScoreRef = std::shared_ptr<const MusicScore>;

class MusicScore {
   public:
    // The score in `json`, or nullptr with one error line that names `name`
    // and what is wrong (a bad score never stops the game).
    static MusicScoreRef parse(const std::string& json, const std::string& name);
    static MusicScoreRef load(const std::string& path);
    // The same score in another key and tempo (a level band's variant).
    MusicScoreRef variant(int semitones, float tempoScale) const;

    const std::string& name() const { return name_; }
    float tempo() const { return tempo_; }  // beats per minute
    int stepsPerBeat() const { return stepsPerBeat_; }
    int beatsPerBar() const { return beatsPerBar_; }
    float swing() const { return swing_; }       // 0..0.5 of a step, every second step late
    int transpose() const { return transpose_; }  // semitones over the whole score
    float gain() const { return gain_; }
    float echoSteps() const { return echoSteps_; }        // delay of the echo, in steps
    float echoFeedback() const { return echoFeedback_; }  // 0..0.9
    bool loops() const { return loopTo_ >= 0; }
    int loopTo() const { return loopTo_; }  // index into order(), -1 plays once

    const std::vector<MusicInstrument>& instruments() const { return instruments_; }
    const std::vector<MusicPattern>& patterns() const { return patterns_; }
    const std::vector<MusicSection>& sections() const { return sections_; }
    const std::vector<int>& order() const { return order_; }

    double secondsPerStep() const { return 60.0 / (tempo_ * stepsPerBeat_); }
    // Seconds from the start to the end of the order, and of the part that
    // repeats (loopTo to the end; the whole score for a jingle).
    double lengthSeconds() const;
    double loopSeconds() const;

   private:
    friend class MusicScoreReader;
    std::string name_;
    float tempo_ = 100;
    int stepsPerBeat_ = 4;
    int beatsPerBar_ = 4;
    float swing_ = 0;
    int transpose_ = 0;
    float gain_ = 0.8f;
    float echoSteps_ = 3;
    float echoFeedback_ = 0.3f;
    int loopTo_ = -1;
    std::vector<MusicInstrument> instruments_;
    std::vector<MusicPattern> patterns_;
    std::vector<MusicSection> sections_;
    std::vector<int> order_;
};

}  // namespace eng
