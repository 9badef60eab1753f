// Drives a running game from a plain-text script (--script FILE): presses UI
// buttons, holds keys, forces axes, writes preferences, takes screenshots and
// checks what the game shows, logs and stores. Runs against the real frame
// loop, headless or windowed.
//
// ---- Script format ----------------------------------------------------------
// One statement per line; '|' separates several statements on one line; '#'
// starts a comment. Both are plain characters inside double quotes.
//
//   [trigger] verb arguments... [within SECONDS]
//
// Triggers (script time starts at the first frame the driver sees):
//   at SECONDS   runs in the first frame that starts at or after SECONDS of
//                unscaled time (time scale 0 does not stop the script)
//   frame N      runs in frame N (the first frame is frame 0)
//   (none)       same trigger as the statement before it (at 0 for the first)
// Statements run in the order they are written among those due in a frame;
// they run at the start of the frame, before any component hook. They do not
// wait for each other: a pending "within" expectation holds nothing back.
//
// Actions:
//   click PATH                 Button::click(): the button's click listeners
//   press PATH / release PATH  hold / let go a Button as the script's finger
//   type PATH "TEXT"           an InputField's text becomes TEXT, then the edit ends
//   slider PATH VALUE          the Slider on PATH (or below) moves to VALUE, as a drag would
//   key down KEY / key up KEY  hold / let go a key ("Right", "Space", "A", "PageUp"...)
//   key tap KEY                down and up within one frame
//   axis NAME VALUE            forces an axis (quote names with blanks: "Mouse X")
//   axis NAME clear            gives the axis back to the devices
//   pref int KEY N | pref float KEY X | pref string KEY "TEXT"
//   screenshot FILE            PNG of the next drawn frame (headless: logged, skipped)
//   log "TEXT"                 writes TEXT to the log (marks a point in the output)
//   quit                       ends the run once no expectation is pending
//   ad close | ad skip | ad tap presses the shown test ad's close or skip button, or taps
//                              the ad (fails when no ad shows or that button is not up)
// While a full-screen ad (or another modal card) is up, widgets under it
// take no click, press or slider move; the ad's own widgets do, a release
// of a button held from before always does, and every other statement
// (keys, prefs, game commands, expectations) runs as usual.
//   VERB ARGS...               any command the game registered
// Expectations (a failure logs what was expected and what was found):
//   expect log "TEXT"          a log line containing TEXT was written since the driver was made
//                              (the driver's own "script: ..." lines do not count)
//   expect pref int KEY N | expect pref float KEY X [TOLERANCE=0.0001] | expect pref string KEY "TEXT"
//   expect active PATH | expect inactive PATH      (active in the hierarchy)
//   expect text PATH "TEXT"    the Text (or InputField) on PATH or below shows exactly TEXT
//   expect fill PATH X [TOLERANCE=0.01]            a Slider's value on PATH, else an Image's fillAmount
//   expect value PATH X [TOLERANCE=0.01]           the value of the Slider on PATH or below
//   expect scene NAME|INDEX    the active scene
//   expect reading NAME PATH X [TOLERANCE=0]       a value the game reads off the object
//                              (registerReading; the game's: rpm, smoke)
// Any expectation may end with "within SECONDS": it is checked every frame
// until it holds, and fails when SECONDS of unscaled time pass first.
//
// PATH is an object name ("DriveNow") or a path of names from a root object
// ("Canvas/Menu/DriveNow"); a path that matches no root is also tried as the
// tail of a longer path. Active objects are preferred over inactive ones.
//
// The run: when every statement has run and no expectation is pending, the
// driver logs a summary and (quitWhenDone) asks the World to quit. A parse
// error (reported with its line number), a missing file, a failed action or a
// failed expectation makes the run fail: exitCode() is then 1. A run that ends
// before the script has finished also counts as failed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptParser.h"

namespace eng {

class GameObject;

class ScriptDriver : public System {
public:
    using Args = std::vector<std::string>;
    // A game command: gets the words after the verb; false means it failed.
    using Command = std::function<bool(const Args& args)>;

    // An empty driver (load or loadText gives it a script).
    ScriptDriver();
    // Loads the script file at `path` (errors are logged and fail the run).
    explicit ScriptDriver(const std::string& path);
    ~ScriptDriver() override;
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    bool quitWhenDone = true;  // ask the World to quit once the script is complete, default on

    static constexpr uint64_t kMaxScriptBytes = uint64_t{1} << 20;  // 1 MiB, the largest script file read

    // Replaces the script; false (logged, run failed) on a missing file, one
    // that is not a regular file or is larger than kMaxScriptBytes, or parse
    // errors.
    bool load(const std::string& path);
    // Reads a script file: regular files only (opened without blocking, so a
    // FIFO or device never hangs or floods the game), at most kMaxScriptBytes.
    // On failure `problem` says why and nothing is read.
    static bool readScriptFile(const std::string& path, std::string& text, std::string& problem);
    bool loadText(std::string_view text, std::string sourceName = "<script>");

    // Adds a verb for the game (e.g. "ad"). Refused (false, logged) for an
    // empty name or a built-in verb; a second registration replaces the first.
    bool registerCommand(std::string name, Command fn);

    // A value the game reads off an object for "expect reading NAME PATH
    // VALUE [TOLERANCE]" (e.g. a truck's engine rpm). False, with `problem`,
    // when the object has no such value.
    using Reading = std::function<bool(GameObject& obj, double& value, std::string& problem)>;
    static constexpr double kDefaultReadingTolerance = 0;  // readings compare exactly unless told
    // Refused (false, logged) for an empty name; a second registration replaces the first.
    bool registerReading(std::string name, Reading fn);

    bool failed() const { return failed_; }
    // 0 when the script completed without a failure, 1 otherwise.
    int exitCode() const { return failed_ || !complete_ ? 1 : 0; }
    // Every statement ran and no expectation is pending.
    bool complete() const { return complete_; }
    const std::vector<ScriptError>& parseErrors() const { return parseErrors_; }
    const std::vector<ScriptStep>& steps() const { return steps_; }
    int expectationsPassed() const { return passed_; }
    int expectationsFailed() const { return failedExpectations_; }
    int pendingExpectations() const { return static_cast<int>(pending_.size()); }
    int actionsFailed() const { return failedActions_; }

    // Finds an object by name or path as scripts write them (see above).
    static GameObject* findObject(World& world, std::string_view path);

    // System: runs due statements and polls pending expectations.
    void frameBegin(World& world) override;

private:
    struct Pending {
        size_t step;       // index into steps_
        double deadline;   // script time (s) at which it fails
    };

    void reset();
    void runDue(World& world, double t, uint64_t frame);
    void runStep(World& world, const ScriptStep& s, size_t index, double t);
    bool runAction(World& world, const ScriptStep& s, std::string& problem);
    bool runKey(World& world, const ScriptStep& s, std::string& problem);
    bool runPad(World& world, const ScriptStep& s, std::string& problem);
    bool runAxis(World& world, const ScriptStep& s, std::string& problem);
    bool runPref(World& world, const ScriptStep& s, std::string& problem);
    bool runButton(World& world, const ScriptStep& s, std::string& problem);
    bool runAd(World& world, const ScriptStep& s, std::string& problem);
    bool runType(World& world, const ScriptStep& s, std::string& problem);
    bool runSlider(World& world, const ScriptStep& s, std::string& problem);
    static bool covered(World& world, const GameObject& obj, const std::string& path, std::string& problem);
    void runScreenshot(World& world, const ScriptStep& s);
    bool runCommand(const ScriptStep& s, std::string& problem);
    // Evaluates an expectation now; `found` (when given) says what was there.
    bool check(World& world, const ScriptStep& s, std::string* found) const;
    bool checkPref(World& world, const ScriptStep& s, std::string* found) const;
    bool checkObject(World& world, const ScriptStep& s, std::string* found) const;
    bool checkReading(World& world, const ScriptStep& s, std::string* found) const;
    void pollPending(World& world, double t);
    void scanLog();
    void fail(const ScriptStep& s, std::string_view message);
    void finishIfDone(World& world);
    void logSummary() const;

    std::string source_;
    std::vector<ScriptStep> steps_;
    std::vector<bool> done_;
    std::vector<ScriptError> parseErrors_;
    std::vector<std::pair<std::string, Command>> commands_;
    std::vector<std::pair<std::string, Reading>> readings_;
    std::vector<Pending> pending_;
    std::unique_ptr<LogCapture> capture_;
    std::vector<std::string> logTexts_;  // every text an "expect log" asks for
    std::vector<bool> logSeen_;          // parallel to logTexts_
    mutable std::string scratch_;        // string preference reads while polling
    std::vector<PadButton> padTaps_;     // controller buttons tapped last frame, let go this frame
    bool started_ = false;
    double startTime_ = 0;    // world unscaled time at the first frame
    uint64_t startFrame_ = 0; // world frame count at the first frame
    size_t nextUndone_ = 0;   // first step not yet run
    bool quitAsked_ = false;
    bool complete_ = false;
    bool failed_ = false;
    bool summaryLogged_ = false;
    int passed_ = 0;
    int failedExpectations_ = 0;
    int failedActions_ = 0;
};

}  // namespace eng
