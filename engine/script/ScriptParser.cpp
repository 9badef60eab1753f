/*
 * Turns script text into a list of steps, checking as much as can be judged without a running
 * game. Text is cut into lines, a line loses its comment and is cut at '|', and a piece becomes
 * words, from which the trigger and a trailing "within" are taken before the remaining arguments
 * are checked by verb. The one state passed between statements is the carried trigger, so they
 * must be parsed in written order. A bad statement adds an error and parsing goes on with the next
 * one. Steps are appended in written order, with their arguments still kept as text.
 */
#include "engine/script/ScriptParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/input/Input.h"

namespace eng {

namespace {

// Words reserved for the script language. The last three trigger words, "at", "frame" and
// "within", are here too although checkArgs refuses them as verbs. A verb handled in checkArgs
// belongs in this list as well, or isBuiltin reports it as free.
constexpr std::string_view kBuiltins[] = {"click", "press", "release", "type", "key", "pad", "axis", "pref",
                                          "screenshot", "log", "quit", "expect", "at", "frame", "within", "ad",
                                          "slider"};

// Strips '\r' too, so files with Windows line endings parse the same. The blanks match those
// splitWords separates on, so text that is non-empty after trimming yields at least one word.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits at `sep` outside double quotes. An escaped quote (\") does not
// toggle the quoting.
template <class F>
void splitOutsideQuotes(std::string_view s, char sep, F&& piece) {
    // For `log "a|b" | quit` the first '|' is inside quotes, so the pieces are `log "a|b" ` and `
    // quit`. With an unterminated quote the rest of the text stays one piece, and splitWords
    // reports it later.
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == sep) {
            piece(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // Runs even when nothing is left, so a trailing '|' produces an empty piece that parseLine
    // reports.
    piece(s.substr(start));
}

std::string_view stripComment(std::string_view line) {
    // Follows the same quote and escape rules as splitOutsideQuotes. The two must agree on where a
    // quote ends, or a '#' or '|' inside a text would be cut.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\' && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '#') return line.substr(0, i);
    }
    return line;
}

bool isIn(std::string_view w, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (w == s) return true;
    return false;
}

std::string quoted(std::string_view w) {
    std::string s;
    s.reserve(w.size() + 2);
    s.append(1, '\'').append(w).append(1, '\'');
    return s;
}

bool needArgs(const ScriptStep& s, size_t lo, size_t hi, std::string_view usage, std::string& problem) {
    // Both bounds are inclusive. Callers rely on a false result to return before they index into
    // args.
    if (s.args.size() >= lo && s.args.size() <= hi) return true;
    problem = "'" + s.verb + "' needs: " + std::string(usage);
    return false;
}

bool needNumber(std::string_view w, std::string_view what, std::string& problem) {
    // The value is used for the check alone; the step keeps the word as text.
    double v;
    if (parseScriptNumber(w, v)) return true;
    problem = std::string(what) + " must be a number, found " + quoted(w);
    return false;
}

bool needInt32(std::string_view w, std::string_view what, std::string& problem) {
    long long v;
    // Parsing as long long first lets values just outside the range be seen and refused:
    // 2147483647 passes, 2147483648 does not.
    if (parseScriptInt(w, v) && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return true;
    problem = std::string(what) + " must be a whole number (32-bit), found " + quoted(w);
    return false;
}

// "pref TYPE KEY VALUE [TOLERANCE]" for both the action and the expectation
// (`args` starts at TYPE).
bool checkPrefArgs(const std::vector<std::string>& a, size_t first, bool allowTolerance, std::string& problem) {
    // Unsigned, so `a` must hold at least `first` words. The action passes 0, and the expectation
    // passes 1 after checkExpect has found the kind in a[0].
    const size_t n = a.size() - first;
    if (n < 3 || !isIn(a[first], {"int", "float", "string"})) {
        problem = "'pref' needs: int|float|string KEY VALUE";
        return false;
    }
    const std::string& type = a[first];
    // "expect pref float speed 1.5 0.01" has n = 4 and passes, with 0.01 as the tolerance. The
    // same words as an action have a limit of 3 and are refused.
    const size_t most = type == "float" && allowTolerance ? 4 : 3;
    if (n > most) {
        problem = "too many words after 'pref " + type + "'";
        return false;
    }
    if (a[first + 1].empty()) {
        problem = "a preference key cannot be empty";
        return false;
    }
    if (type == "int") return needInt32(a[first + 2], "an int preference value", problem);
    if (type == "float") {
        if (!needNumber(a[first + 2], "a float preference value", problem)) return false;
        if (n == 4) return needNumber(a[first + 3], "the tolerance", problem);
    }
    return true;
}

// The statement without its first `count` words (the trigger), as written.
std::string_view skipWords(std::string_view s, size_t count) {
    // Cutting at blanks without regard to quotes is enough here, because a trigger that parsed has
    // no blank inside its words. "at 2.5 click Menu" with count 2 leaves "click Menu"; quotes and
    // escapes in the rest stay as written.
    for (size_t k = 0; k < count; ++k) {
        s = trim(s);
        size_t i = 0;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        s.remove_prefix(i);
    }
    return trim(s);
}

}  // namespace

bool parseScriptNumber(std::string_view text, double& out) {
    // std::from_chars does not accept a leading '+', so one is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "1.5x" fails. from_chars also reads "inf" and "nan",
    // which the isfinite test refuses. `out` is left untouched on failure.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseScriptInt(std::string_view text, long long& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "1.5" stops at the dot and is refused rather than cut to 1; a number too large for long long
    // fails through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool ScriptParser::isBuiltin(std::string_view verb) {
    for (std::string_view b : kBuiltins)
        if (b == verb) return true;
    return false;
}

bool ScriptParser::splitWords(std::string_view statement, std::vector<std::string>& words, std::string& problem) {
    words.clear();
    size_t i = 0;
    const size_t n = statement.size();
    while (i < n) {
        while (i < n && (statement[i] == ' ' || statement[i] == '\t' || statement[i] == '\r')) ++i;
        if (i == n) break;
        std::string word;
        // A quoted word may be empty: "" still adds a word, which is how an empty text is passed
        // as an argument.
        if (statement[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = statement[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character is kept as it is, so "a\b" stays three
                // characters long.
                if (c == '\\' && i < n && (statement[i] == '"' || statement[i] == '\\')) {
                    word += statement[i++];
                    continue;
                }
                word += c;
            }
            if (!closed) {
                problem = "unterminated quote";
                return false;
            }
            // Without this check, "a"b would quietly become two words.
            if (i < n && statement[i] != ' ' && statement[i] != '\t' && statement[i] != '\r') {
                problem = "a closing quote must end its word";
                return false;
            }
        } else {
            while (i < n && statement[i] != ' ' && statement[i] != '\t' && statement[i] != '\r') {
                if (statement[i] == '"') {
                    problem = "a quote may only start a word";
                    return false;
                }
                word += statement[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool ScriptParser::parse(std::string_view text, std::vector<ScriptStep>& steps, std::vector<ScriptError>& errors) {
    // The caller's list may already hold errors, so the result compares sizes and tells about this
    // call alone.
    const size_t errorsBefore = errors.size();
    // Starts as time 0, which is the trigger of a first statement that has none of its own.
    ScriptStep carried;  // trigger of the statement before
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNo;
        parseLine(text.substr(start, end - start), lineNo, carried, steps, errors);
        // The last line has no newline to step over. Empty text, or the end after a final newline,
        // passes through as one blank line and adds nothing.
        if (end == text.size()) break;
        start = end + 1;
    }
    return errors.size() == errorsBefore;
}

void ScriptParser::parseLine(std::string_view line, int lineNo, ScriptStep& carried, std::vector<ScriptStep>& steps,
                             std::vector<ScriptError>& errors) {
    // The comment goes before the split, so a '|' after '#' starts no statement. The return below
    // keeps blank and comment-only lines from being reported as empty statements.
    std::string_view body = stripComment(line);
    if (trim(body).empty()) return;
    splitOutsideQuotes(body, '|', [&](std::string_view statement) {
        statement = trim(statement);
        if (statement.empty()) {
            errors.push_back({lineNo, "empty statement between '|'"});
            return;
        }
        ScriptStep step;
        std::string problem;
        if (!parseStatement(statement, lineNo, carried, step, problem)) {
            errors.push_back({lineNo, problem + " in \"" + std::string(statement) + "\""});
            return;
        }
        // An empty verb means a bare trigger: it has already updated `carried` and makes no step.
        // Good statements on a line are kept even when a neighbour on that line fails.
        if (!step.verb.empty()) steps.push_back(std::move(step));
    });
}

bool ScriptParser::parseStatement(std::string_view statement, int lineNo, ScriptStep& carried, ScriptStep& out,
                                  std::string& problem) {
    std::vector<std::string> words;
    if (!splitWords(statement, words, problem)) return false;
    size_t w = 0;
    // words[0] exists because parseLine passes no blank statement.
    if (words[0] == "at" || words[0] == "frame") {
        if (words.size() < 2) {
            problem = "'" + words[0] + "' needs a " + (words[0] == "at" ? "time in seconds" : "frame number");
            return false;
        }
        if (words[0] == "at") {
            double t;
            if (!parseScriptNumber(words[1], t) || t < 0) {
                problem = "'at' needs a time in seconds (0 or more), found " + quoted(words[1]);
                return false;
            }
            // The trigger is carried from here on, even if the rest of this statement turns out
            // wrong. After "at 2 click A", a following "click B" is also due at 2.
            carried.trigger = ScriptStep::Trigger::At;
            carried.when = t;
        } else {
            long long f;
            if (!parseScriptInt(words[1], f) || f < 0) {
                problem = "'frame' needs a frame number (0 or more), found " + quoted(words[1]);
                return false;
            }
            carried.trigger = ScriptStep::Trigger::Frame;
            // `when` is shared with times in seconds and so is a double; frame numbers are exact
            // up to 2^53.
            carried.when = static_cast<double>(f);
        }
        w = 2;
    }
    out.line = lineNo;
    out.trigger = carried.trigger;
    out.when = carried.when;
    if (w == words.size()) return true;  // a bare trigger sets the time of what follows
    out.source = std::string(skipWords(statement, w));
    out.verb = words[w];
    // A quoted empty verb must fail here, since parseLine would take it for a bare trigger and
    // drop the statement silently.
    if (out.verb.empty()) {
        problem = "a statement needs a verb";
        return false;
    }
    out.args.assign(words.begin() + static_cast<std::ptrdiff_t>(w) + 1, words.end());
    // "... within SECONDS" ends an expectation.
    if (out.args.size() >= 2 && out.args[out.args.size() - 2] == "within") {
        if (out.verb != "expect") {
            problem = "'within' is only for expectations";
            return false;
        }
        double s;
        // Negative values are refused because a negative `within` in the step means "checked
        // once"; 0 remains a real deadline.
        if (!parseScriptNumber(out.args.back(), s) || s < 0) {
            problem = "'within' needs seconds (0 or more), found " + quoted(out.args.back());
            return false;
        }
        out.within = s;
        // Must happen before checkArgs, whose word counts leave no room for these two. `expect log
        // "x" within 5` goes on as log and x, with within = 5.
        out.args.resize(out.args.size() - 2);
    }
    return checkArgs(out, problem);
}

// VERB down|up|tap NAME (key, pad): `known` says whether NAME names one.
static bool checkHoldArgs(const ScriptStep& s, const std::string& name, std::string_view hows, bool known,
                          const std::string& unknown, std::string& problem) {
    // The count is tested before `known`: callers look up an empty name when the word is missing,
    // and that result must not decide the message.
    if (!needArgs(s, 2, 2, "down|up|tap " + name, problem)) return false;
    if (!isIn(s.args[0], {"down", "up", "tap"})) {
        problem = "'" + s.verb + "' needs " + std::string(hows) + ", found " + quoted(s.args[0]);
        return false;
    }
    if (!known) {
        problem = unknown + quoted(s.args[1]);
        return false;
    }
    return true;
}

// pad down|up|tap BUTTON, or pad axis AXIS VALUE
static bool checkPadArgs(const ScriptStep& s, std::string& problem) {
    if (!s.args.empty() && s.args[0] == "axis") {
        if (!needArgs(s, 3, 3, "axis AXIS VALUE", problem)) return false;
        // A negative index means the name matches no axis.
        if (Input::padAxisFromName(s.args[1]) < 0) {
            problem = "unknown controller axis " + quoted(s.args[1]);
            return false;
        }
        return needNumber(s.args[2], "the axis value", problem);
    }
    return checkHoldArgs(s, "BUTTON or axis AXIS VALUE", "down, up, tap or axis",
                         Input::padButtonFromName(s.args.size() > 1 ? s.args[1] : "") != PadButton::Count,
                         "unknown controller button ", problem);
}

bool ScriptParser::checkArgs(const ScriptStep& s, std::string& problem) {
    const std::string& v = s.verb;
    // Reached when such a word stands where the verb belongs, as in "at 1 at 2 click A", where the
    // second "at" becomes the verb.
    if (v == "at" || v == "frame" || v == "within") {
        problem = quoted(v) + " must come first in a statement";
        return false;
    }
    if (v == "click" || v == "press" || v == "release") return needArgs(s, 1, 1, "an object name or path", problem);
    if (v == "type") return needArgs(s, 2, 2, "PATH \"TEXT\"", problem);
    // The && matters: args[1] may be read only once the count is known to be 2.
    if (v == "slider") return needArgs(s, 2, 2, "PATH VALUE", problem) && needNumber(s.args[1], "the slider value", problem);
    if (v == "screenshot") return needArgs(s, 1, 1, "a file path", problem);
    if (v == "log") return needArgs(s, 1, 1, "one (quoted) text", problem);
    if (v == "quit") return needArgs(s, 0, 0, "nothing", problem);
    if (v == "key")
        return checkHoldArgs(s, "KEY", "down, up or tap", Input::keyFromName(s.args.size() > 1 ? s.args[1] : "") != Key::None,
                             "unknown key ", problem);
    if (v == "pad") return checkPadArgs(s, problem);
    if (v == "axis") {
        if (!needArgs(s, 2, 2, "NAME VALUE|clear", problem)) return false;
        return s.args[1] == "clear" || needNumber(s.args[1], "the axis value", problem);
    }
    if (v == "pref") return checkPrefArgs(s.args, 0, false, problem);
    if (v == "ad") {
        if (!needArgs(s, 1, 1, "close|skip|tap", problem)) return false;
        if (!isIn(s.args[0], {"close", "skip", "tap"})) {
            problem = "'ad' needs close, skip or tap, found " + quoted(s.args[0]);
            return false;
        }
        return true;
    }
    if (v == "expect") return checkExpect(s, problem);
    return true;  // a game command, checked when it runs
}

bool ScriptParser::checkExpect(const ScriptStep& s, std::string& problem) {
    if (s.args.empty()) {
        problem = "'expect' needs: log|pref|active|inactive|text|fill|value|scene|reading ...";
        return false;
    }
    const std::string& kind = s.args[0];
    // Counts the words after the kind, while indexes into args still include it. For "expect
    // reading rpm Truck 900 5", n is 4, the value is args[3] and the tolerance args[4].
    const size_t n = s.args.size() - 1;
    auto count = [&](size_t lo, size_t hi, std::string_view usage) {
        if (n >= lo && n <= hi) return true;
        problem = "'expect " + kind + "' needs: " + std::string(usage);
        return false;
    };
    if (kind == "log") return count(1, 1, "one (quoted) text");
    if (kind == "active" || kind == "inactive") return count(1, 1, "an object name or path");
    if (kind == "text") return count(2, 2, "PATH \"TEXT\"");
    if (kind == "scene") return count(1, 1, "a scene name or build index");
    if (kind == "pref") return checkPrefArgs(s.args, 1, true, problem);
    // Whether a reading of that name is registered is not checked here, only the shape and the
    // numbers.
    if (kind == "reading") {
        if (!count(3, 4, "NAME PATH VALUE [TOLERANCE]")) return false;
        if (!needNumber(s.args[3], "the reading", problem)) return false;
        return n < 4 || needNumber(s.args[4], "the tolerance", problem);
    }
    if (kind == "fill" || kind == "value") {
        if (!count(2, 3, "PATH VALUE [TOLERANCE]")) return false;
        if (!needNumber(s.args[2], kind == "fill" ? "the fill" : "the value", problem)) return false;
        // The tolerance is optional; the comparison with n keeps args[3] from being read when it
        // is absent.
        return n < 3 || needNumber(s.args[3], "the tolerance", problem);
    }
    problem = "unknown expectation " + quoted(kind);
    return false;
}

}  // namespace eng
