/*
 * Turns a JSON score into a MusicScore whose names are all resolved to indices, and derives
 * variants and durations from it. Reading goes from the settings to instruments, patterns,
 * sections and the order, as each stage looks up names from the ones before. Any bad value throws,
 * and parse() is the one place that catches, so a caller gets either a complete score or nullptr
 * with a logged reason.
 */
#include "engine/audio/MusicScore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// Its own type, but derived from std::runtime_error so that the catch in parse() handles it
// together with the JSON library's exceptions.
struct ScoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked noreturn so that functions such as waveNamed() can end in a call to it without returning
// a value.
[[noreturn]] void fail(const std::string& why) { throw ScoreError(why); }

// A missing key gives the fallback without a range check, whereas a present value of the wrong
// type or outside the range rejects the whole score. Callers pass the field's current value as the
// fallback, so the defaults live in the structs. `where` only names the place in the error text.
float number(const Json& obj, const char* key, float fallback, float lo, float hi, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) fail(where + " \"" + key + "\" is not a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
        fail(where + " \"" + key + "\" " + it->dump() + " is outside " + std::to_string(lo) + ".." +
             std::to_string(hi));
    return static_cast<float>(v);
}

int integer(const Json& obj, const char* key, int fallback, int lo, int hi, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    // A number written with a fraction is refused even if it is whole, so 4.0 fails where 4
    // passes.
    if (!it->is_number_integer()) fail(where + " \"" + key + "\" is not a whole number");
    // Read as long long so that the range is checked before the value is narrowed to int.
    const long long v = it->get<long long>();
    if (v < lo || v > hi)
        fail(where + " \"" + key + "\" " + it->dump() + " is outside " + std::to_string(lo) + ".." +
             std::to_string(hi));
    return static_cast<int>(v);
}

// Returns a reference into the parsed document, valid only as long as that document lives.
const Json& object(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) fail(where + " needs an object \"" + key + "\"");
    return *it;
}

MusicWave waveNamed(const std::string& s, const std::string& where) {
    if (s == "sine") return MusicWave::Sine;
    if (s == "triangle") return MusicWave::Triangle;
    if (s == "square") return MusicWave::Square;
    if (s == "saw") return MusicWave::Saw;
    if (s == "pulse") return MusicWave::Pulse;
    fail(where + " has an unknown wave \"" + s + "\" (sine, triangle, square, saw, pulse)");
}

ToneSpec readTone(const Json& j, const std::string& w) {
    ToneSpec t;
    if (auto it = j.find("wave"); it != j.end()) {
        if (!it->is_string()) fail(w + " \"wave\" is not a text");
        t.wave = waveNamed(it->get<std::string>(), w);
    }
    t.pulseWidth = number(j, "pulseWidth", t.pulseWidth, 0.05f, 0.95f, w);
    t.detune = number(j, "detune", t.detune, 0, 100, w);
    t.sub = number(j, "sub", t.sub, 0, 1, w);
    t.attack = number(j, "attack", t.attack, 0.001f, 5, w);
    t.decay = number(j, "decay", t.decay, 0.001f, 10, w);
    t.sustain = number(j, "sustain", t.sustain, 0, 1, w);
    t.release = number(j, "release", t.release, 0.005f, 10, w);
    t.cutoff = number(j, "cutoff", t.cutoff, 40, 16000, w);
    t.resonance = number(j, "resonance", t.resonance, 0, 0.9f, w);
    t.filterEnv = number(j, "filterEnv", t.filterEnv, 0, 12000, w);
    t.filterDecay = number(j, "filterDecay", t.filterDecay, 0.005f, 5, w);
    t.vibrato = number(j, "vibrato", t.vibrato, 0, 100, w);
    t.vibratoRate = number(j, "vibratoRate", t.vibratoRate, 0.1f, 15, w);
    t.glide = number(j, "glide", t.glide, 0, 1, w);
    if (auto it = j.find("mono"); it != j.end()) {
        if (!it->is_boolean()) fail(w + " \"mono\" is not true or false");
        t.mono = it->get<bool>();
    }
    return t;
}

DrumSpec readDrum(const std::string& letter, const Json& j, const std::string& w) {
    // A single small letter cannot be mistaken for the signs of the pattern text, such as "-",
    // ".", "|", "+", "!" and "?".
    if (letter.size() != 1 || !std::islower(static_cast<unsigned char>(letter[0])))
        fail(w + " names a drum \"" + letter + "\"; drums are single small letters");
    if (!j.is_object()) fail(w + " drum \"" + letter + "\" is not an object");
    DrumSpec d;
    d.letter = letter[0];
    d.toneStart = number(j, "toneStart", d.toneStart, 0, 8000, w);
    d.toneEnd = number(j, "toneEnd", d.toneEnd, 0, 8000, w);
    d.sweep = number(j, "sweep", d.sweep, 0.001f, 2, w);
    d.toneDecay = number(j, "toneDecay", d.toneDecay, 0.005f, 3, w);
    d.toneLevel = number(j, "toneLevel", d.toneLevel, 0, 1, w);
    d.noiseLevel = number(j, "noiseLevel", d.noiseLevel, 0, 1, w);
    d.noiseDecay = number(j, "noiseDecay", d.noiseDecay, 0.005f, 3, w);
    d.lowCut = number(j, "lowCut", d.lowCut, 0, 16000, w);
    d.highCut = number(j, "highCut", d.highCut, 100, 16000, w);
    return d;
}

MusicInstrument readInstrument(const std::string& name, const Json& j) {
    const std::string w = "instrument \"" + name + "\"";
    if (!j.is_object()) fail(w + " is not an object");
    MusicInstrument in;
    in.name = name;
    in.gain = number(j, "gain", in.gain, 0, 1, w);
    in.echo = number(j, "echo", in.echo, 0, 1, w);
    if (auto it = j.find("pieces"); it != j.end()) {
        // The presence of "pieces" is what makes an instrument a drum kit. Tone settings beside it
        // are then not read, while gain and echo apply to both kinds.
        if (!it->is_object() || it->empty()) fail(w + " \"pieces\" must name at least one drum");
        in.drums = true;
        for (auto& [letter, spec] : it->items()) in.pieces.push_back(readDrum(letter, spec, w));
    } else {
        in.tone = readTone(j, w);
    }
    return in;
}

// "C4" -> 60, "F#3", "Bb2"; -1 when the token is no note.
int noteNumber(const std::string& t) {
    // Semitones above C in the same octave, indexed by letter - 'A'. A and B come first in the
    // table but lie at the top of the octave, because octave numbers change at C.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (t.size() < 2) return -1;
    // The note letter may be large or small, but a flat is only a small b: "bb2" reads as B flat
    // 2.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semi = kSemis[letter - 'A'];
    size_t at = 1;
    if (t[at] == '#') ++semi, ++at;
    else if (t[at] == 'b') --semi, ++at;
    if (at >= t.size()) return -1;
    bool negative = t[at] == '-';
    if (negative) ++at;
    // Exactly one octave digit must end the token, so "C10" and "C4x" are no notes. The length
    // test comes first, which stops a bare "C-" before a digit is looked for.
    if (at + 1 != t.size() || !std::isdigit(static_cast<unsigned char>(t[at]))) return -1;
    const int octave = (t[at] - '0') * (negative ? -1 : 1);
    // "Bb2" gives 12 * 3 + 10 = 46 and "C-1" gives 0. A flat may cross the octave: "Cb4" is 60 - 1
    // = 59, the same as B3. The limit of 127 lets "G9" through but not "G#9", and keeps the result
    // within the int8_t that cell() stores.
    const int n = 12 * (octave + 1) + semi;
    return n >= 0 && n <= 127 ? n : -1;
}

std::vector<std::string> splitTokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // Skips empty tokens, so runs of spaces or a bar line next to a space add nothing. Tokens
    // handed to cell() are therefore never empty.
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else if (c == '|') {
            // A bar line ends the token before it even without a space: "C4|D4" becomes "C4", "|"
            // and "D4".
            flush();
            out.emplace_back("|");
        } else {
            cur += c;
        }
    }
    flush();
    return out;
}

class PatternReader {
   public:
    PatternReader(const MusicInstrument& in, int stepsPerBar, std::string where)
        : in_(in), stepsPerBar_(stepsPerBar), where_(std::move(where)) {}

    MusicPattern read(const Json& j, const std::string& name, int instrument) {
        // Steps covered by one token. With a div of 2 each note, hold or rest takes two steps, so
        // slow parts need fewer tokens.
        int div = 1;
        const Json* notes = &j;
        if (j.is_object()) {
            div = integer(j, "div", 1, 1, 64, where_);
            auto it = j.find("notes");
            if (it == j.end()) fail(where_ + " needs \"notes\"");
            notes = &*it;
        }
        std::string text;
        if (notes->is_string()) {
            text = notes->get<std::string>();
        } else if (notes->is_array() && !notes->empty()) {
            for (const Json& line : *notes) {
                if (!line.is_string()) fail(where_ + " lists something that is not a text");
                // Joining with a bar line makes each further line start a new bar, so a list of
                // several non-empty texts is subject to the bar check as well.
                text += (text.empty() ? "" : " | ") + line.get<std::string>();
            }
        } else {
            fail(where_ + " is neither a text nor a list of texts");
        }
        MusicPattern p;
        p.name = name;
        p.instrument = instrument;
        const std::vector<std::string> tokens = splitTokens(text);
        // Run before any cell is built, so a miscounted bar is reported by its number instead of
        // shifting every later note.
        checkBars(tokens, div);
        int index = 0;
        bool open = false;  // the last cell is still held
        for (const std::string& t : tokens) {
            if (t == "|") continue;
            const int step = index * div;
            if (t == "-") {
                // A hold lengthens the last cell, also across a bar line. After a rest, or at the
                // very start, there is nothing open and it only passes time. With div 2, "C4 - .
                // E4" gives C4 at step 0 for 4 steps, E4 at step 6 for 2, and a pattern of 8
                // steps.
                if (open) p.cells.back().length = static_cast<uint16_t>(p.cells.back().length + div);
            } else if (t == ".") {
                open = false;
            } else {
                p.cells.push_back(cell(t, step, div));
                open = true;
            }
            ++index;
        }
        if (index == 0) fail(where_ + " has no steps");
        p.steps = index * div;
        // Comes after the loop, where the 16-bit steps of a far longer pattern could already have
        // wrapped; throwing here discards such a pattern. Within 4096 steps every start and length
        // fits.
        if (p.steps > 4096) fail(where_ + " is longer than 4096 steps");
        return p;
    }

   private:
    void checkBars(const std::vector<std::string>& tokens, int div) const {
        bool bars = false;
        for (const std::string& t : tokens) bars = bars || t == "|";
        // Bar lines are optional: without one the pattern may have any number of tokens up to the
        // step limit.
        if (!bars) return;
        if (stepsPerBar_ % div != 0) fail(where_ + ": a bar of " + std::to_string(stepsPerBar_) +
                                          " steps does not divide into tokens of " + std::to_string(div));
        // With 16 steps to the bar and a div of 2, every bar must hold 8 tokens. Rests and holds
        // count like notes.
        const int want = stepsPerBar_ / div;
        int bar = 1, count = 0;
        auto check = [&] {
            if (count != want)
                fail(where_ + " bar " + std::to_string(bar) + " has " + std::to_string(count) + " tokens, not " +
                     std::to_string(want));
        };
        for (const std::string& t : tokens) {
            if (t == "|") {
                check();
                ++bar;
                count = 0;
            } else {
                ++count;
            }
        }
        // The last bar has no line after it, so it is checked here. This also means that bar lines
        // only separate bars: one at the very end leaves an empty bar and is refused.
        check();
    }

    MusicCell cell(std::string t, int step, int div) const {
        MusicCell c;
        c.step = static_cast<uint16_t>(step);
        c.length = static_cast<uint16_t>(div);
        c.velocity = 190;
        // The mark ends the whole token and applies to every note in it: "C4+E4!" plays both at
        // 255. It is removed first so that it does not reach the note parser.
        if (t.back() == '!' || t.back() == '?') {
            c.velocity = t.back() == '!' ? 255 : 110;
            t.pop_back();
        }
        std::stringstream parts(t);
        std::string part;
        while (std::getline(parts, part, '+')) {
            // Checked before the write below, which keeps c.count within the notes array.
            if (c.count == MusicCell::kMaxNotes)
                fail(where_ + " plays more than " + std::to_string(MusicCell::kMaxNotes) + " notes at once in \"" +
                     t + "\"");
            // For a drum kit the stored number is an index into the instrument's pieces, not a
            // pitch, so a cell can only be understood together with its pattern's instrument.
            const int n = in_.drums ? drumIndex(part) : noteNumber(part);
            if (n < 0)
                fail(where_ + " has \"" + part + "\", which is " +
                     (in_.drums ? "none of the instrument's drums" : "no note (like C4, F#3, Bb2)"));
            c.notes[c.count++] = static_cast<int8_t>(n);
        }
        return c;
    }

    int drumIndex(const std::string& part) const {
        if (part.size() != 1) return -1;
        for (size_t i = 0; i < in_.pieces.size(); ++i)
            if (in_.pieces[i].letter == part[0]) return static_cast<int>(i);
        return -1;
    }

    // Held by reference, so the instrument must outlive the reader. readPatterns() adds no
    // instruments while it runs, so the reference into that vector stays valid.
    const MusicInstrument& in_;
    int stepsPerBar_;
    std::string where_;
};

}  // namespace

class MusicScoreReader {
   public:
    static MusicScoreRef read(const Json& j, const std::string& name) {
        if (!j.is_object()) fail("the score is not a JSON object");
        auto s = std::make_shared<MusicScore>();
        s->name_ = name;
        s->tempo_ = number(j, "tempo", s->tempo_, 30, 300, "");
        s->stepsPerBeat_ = integer(j, "stepsPerBeat", s->stepsPerBeat_, 1, 8, "");
        s->beatsPerBar_ = integer(j, "beatsPerBar", s->beatsPerBar_, 1, 16, "");
        s->swing_ = number(j, "swing", s->swing_, 0, 0.5f, "");
        s->transpose_ = integer(j, "transpose", s->transpose_, -24, 24, "");
        s->gain_ = number(j, "gain", s->gain_, 0, 1, "");
        s->echoSteps_ = number(j, "echoSteps", s->echoSteps_, 0.25f, 32, "");
        s->echoFeedback_ = number(j, "echoFeedback", s->echoFeedback_, 0, 0.9f, "");
        // nlohmann::json keeps object keys sorted by default, so instruments are numbered in key
        // order, not in the order of the text. Keys are unique, so looking one up by name has a
        // single answer.
        for (auto& [in, spec] : object(j, "instruments", "the score").items())
            s->instruments_.push_back(readInstrument(in, spec));
        if (s->instruments_.empty() || s->instruments_.size() > 12)
            fail("the score needs 1 to 12 instruments");
        // These three calls must stay in this order: sections refer to patterns, and the order
        // refers to sections.
        readPatterns(*s, object(j, "patterns", "the score"));
        readSections(*s, object(j, "sections", "the score"));
        readOrder(*s, j);
        return s;
    }

   private:
    static int instrumentIndex(const MusicScore& s, const std::string& name) {
        for (size_t i = 0; i < s.instruments_.size(); ++i)
            if (s.instruments_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    static void readPatterns(MusicScore& s, const Json& all) {
        // Relies on the beat settings having been read already. 4 steps per beat and 4 beats give
        // 16 steps to the bar.
        const int stepsPerBar = s.stepsPerBeat_ * s.beatsPerBar_;
        for (auto& [in, group] : all.items()) {
            const int index = instrumentIndex(s, in);
            if (index < 0) fail("patterns for \"" + in + "\", which is no instrument");
            if (!group.is_object()) fail("patterns of \"" + in + "\" are not an object of named patterns");
            for (auto& [name, p] : group.items()) {
                PatternReader reader(s.instruments_[static_cast<size_t>(index)], stepsPerBar,
                                     "pattern \"" + in + "." + name + "\"");
                s.patterns_.push_back(reader.read(p, name, index));
            }
        }
    }

    static int patternIndex(const MusicScore& s, int instrument, const std::string& name) {
        // Matches the instrument too, since two instruments may each have a pattern of the same
        // name.
        for (size_t i = 0; i < s.patterns_.size(); ++i)
            if (s.patterns_[i].instrument == instrument && s.patterns_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    static void readSections(MusicScore& s, const Json& all) {
        const int stepsPerBar = s.stepsPerBeat_ * s.beatsPerBar_;
        for (auto& [name, j] : all.items()) {
            const std::string w = "section \"" + name + "\"";
            if (!j.is_object()) fail(w + " is not an object");
            MusicSection sec;
            sec.name = name;
            // The fallback of 0 lies outside the allowed 1..64, so a result of 0 can only mean
            // that the key is missing. 4 bars of 16 steps make a section of 64 steps.
            sec.steps = integer(j, "bars", 0, 1, 64, w) * stepsPerBar;
            if (sec.steps == 0) fail(w + " needs \"bars\"");
            // One track for each instrument, at the instrument's own index. Instruments not named
            // under "play" keep the default track.
            sec.tracks.resize(s.instruments_.size());
            for (auto& [in, ref] : object(j, "play", w).items()) {
                const int index = instrumentIndex(s, in);
                if (index < 0) fail(w + " plays \"" + in + "\", which is no instrument");
                std::string pattern;
                int transpose = 0;
                // Either a plain pattern name or a pair such as ["riff", 12], which plays the same
                // pattern shifted by that many semitones.
                if (ref.is_string()) {
                    pattern = ref.get<std::string>();
                } else if (ref.is_array() && ref.size() == 2 && ref[0].is_string() && ref[1].is_number_integer()) {
                    pattern = ref[0].get<std::string>();
                    transpose = ref[1].get<int>();
                    if (transpose < -36 || transpose > 36) fail(w + " transposes \"" + in + "\" too far");
                } else {
                    fail(w + " gives \"" + in + "\" neither a pattern name nor [name, semitones]");
                }
                const int p = patternIndex(s, index, pattern);
                if (p < 0) fail(w + " plays \"" + in + "." + pattern + "\", which is no pattern");
                sec.tracks[static_cast<size_t>(index)] = {p, transpose};
            }
            s.sections_.push_back(std::move(sec));
        }
    }

    static void readOrder(MusicScore& s, const Json& j) {
        auto it = j.find("order");
        if (it == j.end() || !it->is_array() || it->empty()) fail("the score needs an \"order\" of sections");
        for (const Json& e : *it) {
            if (!e.is_string()) fail("\"order\" lists something that is not a section name");
            int found = -1;
            for (size_t i = 0; i < s.sections_.size(); ++i)
                if (s.sections_[i].name == e.get<std::string>()) found = static_cast<int>(i);
            if (found < 0) fail("\"order\" names \"" + e.get<std::string>() + "\", which is no section");
            // Sections are stored by index, so a name may appear in the order several times
            // without copying the section.
            s.order_.push_back(found);
        }
        // Read last because its upper limit is the last place in the order: with four entries it
        // may be -1 to 3. It is a place in the order, not a section index.
        s.loopTo_ = integer(j, "loopTo", -1, -1, static_cast<int>(s.order_.size()) - 1, "");
    }
};

MusicScoreRef MusicScore::parse(const std::string& json, const std::string& name) {
    try {
        // The parsed document is a temporary that lives until read() returns, long enough for the
        // references the helpers take into it.
        return MusicScoreReader::read(Json::parse(json), name);
    } catch (const std::exception& e) {
        Log::error("music score '" + name + "': " + e.what() + "; it stays silent");
        return nullptr;
    }
}

MusicScoreRef MusicScore::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Without a slash find_last_of() returns npos, and adding 1 wraps it to 0, so the whole path
    // serves as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!in) {
        Log::error("music score '" + name + "': " + path + " cannot be read; it stays silent");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), name);
}

MusicScoreRef MusicScore::variant(int semitones, float tempoScale) const {
    // Works on a copy, so anyone sharing the original score hears no change.
    auto v = std::make_shared<MusicScore>(*this);
    v->transpose_ = transpose_ + semitones;
    // Kept within the 30..300 the reader accepts: 200 at a scale of 2 becomes 300. A scale that is
    // zero, negative or not finite leaves the tempo alone.
    if (std::isfinite(tempoScale) && tempoScale > 0) v->tempo_ = std::clamp(tempo_ * tempoScale, 30.0f, 300.0f);
    return v;
}

double MusicScore::lengthSeconds() const {
    long steps = 0;
    // Adds up the order, not the list of sections, so a section played twice counts twice.
    for (int i : order_) steps += sections_[static_cast<size_t>(i)].steps;
    return static_cast<double>(steps) * secondsPerStep();
}

double MusicScore::loopSeconds() const {
    long steps = 0;
    // A loopTo of -1 counts as 0, the whole order. With sections of 64, 128 and 64 steps, a loopTo
    // of 1 gives 192 steps.
    for (size_t k = static_cast<size_t>(std::max(0, loopTo_)); k < order_.size(); ++k)
        steps += sections_[static_cast<size_t>(order_[k])].steps;
    return static_cast<double>(steps) * secondsPerStep();
}

}  // namespace eng
