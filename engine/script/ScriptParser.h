// Reads the text of a driver script into steps (the format is described at
// the top of ScriptDriver.h and in docs/script-format.md). Built-in verbs have
// their arguments checked here; other verbs are kept for the commands the game
// registers and are checked when they run. Every problem is collected with its
// line number, so one run reports them all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// One statement of a script.
struct ScriptStep {
    enum class Trigger { At, Frame };
    int line = 0;                     // 1-based line in the script file
    Trigger trigger = Trigger::At;    // what `when` counts
    double when = 0;                  // s of script time (At) or frame number (Frame)
    std::string verb;                 // "click", "expect", "ad", ...
    std::vector<std::string> args;    // words after the verb, quotes removed
    double within = -1;               // s an expectation may take to come true; < 0 = checked once
    std::string source;               // the statement without its trigger (for messages)
};

struct ScriptError {
    int line = 0;
    std::string message;
};

class ScriptParser {
public:
    // Parses a whole script. `steps` receives every well-formed statement;
    // `errors` every problem found. Returns true when there were none.
    static bool parse(std::string_view text, std::vector<ScriptStep>& steps, std::vector<ScriptError>& errors);

    // Splits one statement into words: blanks separate words, double quotes
    // group a word (\" and \\ escape inside them). False on an unterminated quote.
    static bool splitWords(std::string_view statement, std::vector<std::string>& words, std::string& problem);

    // Whether `verb` is one of the driver's own verbs.
    static bool isBuiltin(std::string_view verb);

private:
    static void parseLine(std::string_view line, int lineNo, ScriptStep& carried, std::vector<ScriptStep>& steps,
                          std::vector<ScriptError>& errors);
    static bool parseStatement(std::string_view statement, int lineNo, ScriptStep& carried, ScriptStep& out,
                               std::string& problem);
    static bool checkArgs(const ScriptStep& s, std::string& problem);
    static bool checkExpect(const ScriptStep& s, std::string& problem);
};

// Number parsing shared by the parser and the driver (whole text must be a number).
bool parseScriptNumber(std::string_view text, double& out);
bool parseScriptInt(std::string_view text, long long& out);

}  // namespace eng
