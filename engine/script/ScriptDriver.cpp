/*
 * Plays a script of timed statements against a running World. Loading parses the text into steps_,
 * and each frameBegin then reads the new log lines, lets go of tapped pad buttons, runs the steps
 * that are due, polls the waiting expectations and checks for the end. done_ runs parallel to
 * steps_ and pending_ refers to steps by index, so steps_ must stay unchanged while a script
 * plays. A failed action or expectation is counted and logged, and the later steps still run; a
 * script that cannot be read or parsed runs nothing and ends as failed.
 */
#include "engine/script/ScriptDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ads/TestAdService.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

constexpr double kTimeEpsilon = 1e-6;         // s, absorbs float drift of summed frame times
constexpr double kDefaultFloatTolerance = 1e-4;  // for "expect pref float"
constexpr double kDefaultFillTolerance = 0.01;   // for "expect fill"
// Marks the lines the driver logs about itself. scanLog skips them; otherwise a report that quotes
// an "expect log" statement would contain the searched text and satisfy that very expectation.
constexpr std::string_view kOwnPrefix = "script: ";

std::string lineTag(const ScriptStep& s) { return std::string(kOwnPrefix) + "line " + std::to_string(s.line) + ": "; }

// Six significant digits, so a failure line can show a number that looks equal to the wanted one:
// 0.12345678 prints as 0.123457.
std::string formatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q.append(1, '"').append(s).append(1, '"');
    return q;
}

// The game's Input system, or null with the problem said.
Input* inputOf(World& world, std::string& problem) {
    Input* in = world.findSystem<Input>();
    if (!in) problem = "the game has no Input system";
    return in;
}

double numberArg(const std::string& w) {
    double v = 0;
    parseScriptNumber(w, v);  // checked by the parser
    return v;
}

// Splits the last non-empty '/'-separated segment off `path` (empty when none).
std::string_view popSegment(std::string_view& path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // For "Menu/Play/" the end slash is already gone, so this finds the one after "Menu": "Play"
    // is returned and "Menu" stays in `path` for the next call. Without a slash the whole rest is
    // the segment. The result is a view into the caller's characters, not a copy.
    const size_t slash = path.rfind('/');
    const std::string_view seg = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path.remove_suffix(seg.size());
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return seg;
}

// Takes the view by value, so the caller's path is not shortened.
std::string_view lastSegment(std::string_view path) { return popSegment(path); }

// The names of `obj`'s chain up to the root must end with the segments of
// `path`; `rooted` tells whether the path's first segment is a root object.
bool matchesTail(const GameObject& obj, std::string_view path, bool& rooted) {
    const GameObject* o = &obj;
    const GameObject* top = o;
    // Walks the path from its end and the object chain upwards in step. For "Menu/Play" and an
    // object Play under Menu under Canvas, both segments match and `top` stops at Menu; Menu has a
    // parent, so `rooted` becomes false.
    for (std::string_view seg = popSegment(path); !seg.empty(); seg = popSegment(path)) {
        // `o` is null here when the path has more segments than the object has ancestors.
        if (!o || o->name() != seg) return false;
        top = o;
        o = o->parentObject();
    }
    rooted = top->parentObject() == nullptr;
    return true;
}

// Looks at the ancestors too, so a child of a template counts as part of it even when only the
// template's root carries the flag.
bool inTemplate(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parentObject())
        if (o->isTemplate()) return true;
    return false;
}

}  // namespace

ScriptDriver::ScriptDriver() : capture_(std::make_unique<LogCapture>()) {}

// Delegating first makes sure capture_ exists before load runs. The result of load is dropped here
// and stays readable through failed_ and parseErrors_.
ScriptDriver::ScriptDriver(const std::string& path) : ScriptDriver() { load(path); }

ScriptDriver::~ScriptDriver() {
    // Silent when no frame ever ran or when finishIfDone has already reported; only a script cut
    // off in the middle is an error here.
    if (started_ && !complete_) {
        size_t notRun = 0;
        for (bool d : done_) notRun += d ? 0 : 1;
        Log::error(std::string(kOwnPrefix) + source_ + ": the run ended before the script finished (" +
                   std::to_string(notRun) + " statements not run, " + std::to_string(pending_.size()) +
                   " expectations pending)");
    }
}

// ---------------------------------------------------------------- loading

void ScriptDriver::reset() {
    // Clears what belongs to one script. The registered commands and readings are kept, so they
    // need not be registered again before another load.
    steps_.clear();
    done_.clear();
    parseErrors_.clear();
    pending_.clear();
    logTexts_.clear();
    logSeen_.clear();
    nextUndone_ = 0;
    started_ = false;  // script time restarts with the next frame
    quitAsked_ = complete_ = failed_ = summaryLogged_ = false;
    passed_ = failedExpectations_ = failedActions_ = 0;
}

bool ScriptDriver::readScriptFile(const std::string& path, std::string& text, std::string& problem) {
    text.clear();
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // Asks about the open descriptor, not the path, so the type and size belong to the same file
    // that is read below even if the path is replaced meanwhile.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        ok = false;
    } else if (uint64_t(st.st_size) > kMaxScriptBytes) {
        problem = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxScriptBytes) +
                  " a script may have";
        ok = false;
    }
    if (ok) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            // One read may deliver fewer bytes than asked for, so the loop goes on from `got`
            // until the size from fstat is reached or no more data comes. A read interrupted by a
            // signal is repeated.
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // Cuts off the zero bytes resize put at the end if the file became shorter after fstat.
        // Bytes added after fstat are not read.
        text.resize(got);
    }
    ::close(fd);
    return ok;
}

bool ScriptDriver::load(const std::string& path) {
    std::string text, problem;
    if (!readScriptFile(path, text, problem)) {
        // Also drops a script loaded before, so its steps cannot go on under the new source name.
        // With no steps left, the next frameBegin finishes at once and logs the FAILED summary.
        reset();
        source_ = path;
        failed_ = true;
        parseErrors_.push_back({0, "cannot read the script file: " + problem});
        Log::error(std::string(kOwnPrefix) + "cannot read the script file " + path + ": " + problem);
        return false;
    }
    return loadText(text, path);
}

bool ScriptDriver::loadText(std::string_view text, std::string sourceName) {
    reset();
    source_ = std::move(sourceName);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
    if (!ScriptParser::parse(text, steps_, parseErrors_)) {
        for (const ScriptError& e : parseErrors_)
            Log::error(std::string(kOwnPrefix) + source_ + ":" + std::to_string(e.line) + ": " + e.message);
        Log::error(std::string(kOwnPrefix) + source_ + ": " + std::to_string(parseErrors_.size()) +
                   " parse error(s); nothing of the script runs");
        // Drops the statements that did parse, so a script runs as a whole or not at all.
        steps_.clear();
        failed_ = true;
        return false;
    }
    // One flag per step, at the same index as in steps_.
    done_.assign(steps_.size(), false);
    for (const ScriptStep& s : steps_) {
        // Collects the searched texts before the first frame, so scanLog can watch for them from
        // the start. An expectation that runs at 5 s therefore passes on a line logged at 1 s.
        // Statements with the same text share one entry.
        if (s.verb != "expect" || s.args[0] != "log") continue;
        if (std::find(logTexts_.begin(), logTexts_.end(), s.args[1]) == logTexts_.end()) logTexts_.push_back(s.args[1]);
    }
    logSeen_.assign(logTexts_.size(), false);
    Log::info(std::string(kOwnPrefix) + "loaded " + source_ + " (" + std::to_string(steps_.size()) + " statements)");
    return true;
}

namespace {
// Adds `fn` under `name`, or replaces the one of that name; false (logged)
// when `refused`.
template <class F>
bool putNamed(std::vector<std::pair<std::string, F>>& list, std::string name, F fn, bool refused, const char* what) {
    if (refused || name.empty() || !fn) {
        Log::error(std::string(kOwnPrefix) + "refused to register the " + what + " \"" + name + "\"");
        return false;
    }
    for (auto& [n, f] : list)
        if (n == name) {
            // A second registration under the same name replaces the function in place, so names
            // stay unique and the lookups find a single match.
            f = std::move(fn);
            return true;
        }
    list.emplace_back(std::move(name), std::move(fn));
    return true;
}
}  // namespace

bool ScriptDriver::registerCommand(std::string name, Command fn) {
    // Must be worked out before the call, because std::move(name) in the argument list could empty
    // the name first. Built-in verbs are refused since runAction tests them before the registered
    // commands, which would leave such a command unreachable.
    const bool builtin = ScriptParser::isBuiltin(name);
    return putNamed(commands_, std::move(name), std::move(fn), builtin, "command");
}

bool ScriptDriver::registerReading(std::string name, Reading fn) {
    // No name is reserved for readings: they are looked up only by "expect reading", in a list of
    // their own.
    return putNamed(readings_, std::move(name), std::move(fn), false, "reading");
}

// ---------------------------------------------------------------- the frame

void ScriptDriver::frameBegin(World& world) {
    // Script time 0 and frame 0 are the first frame after a load, not the load itself, so a slow
    // start of the game does not make steps due early.
    if (!started_) {
        started_ = true;
        startTime_ = world.time().unscaledTime;
        startFrame_ = world.time().frameCount;
    }
    if (complete_) return;
    // Unscaled time, so the script goes on while the game's time scale is 0 or an overlay holds
    // the game.
    const double t = world.time().unscaledTime - startTime_;
    const uint64_t frame = world.time().frameCount - startFrame_;
    // Comes before the steps, so "expect log" sees lines logged up to now. A line logged by a step
    // of this frame is found in the next frame at the earliest, which such an expectation can only
    // reach with a waiting time.
    scanLog();
    // Lets go of last frame's taps before the new steps run; done after runDue, this would undo a
    // press of the same button made in this frame.
    if (Input* in = world.findSystem<Input>(); in && !padTaps_.empty())
        for (PadButton b : padTaps_) in->setPadButton(b, false);
    padTaps_.clear();
    runDue(world, t, frame);
    // Runs after runDue, so an expectation queued in this frame is tested again once the later
    // steps of the frame have acted.
    pollPending(world, t);
    finishIfDone(world);
}

void ScriptDriver::scanLog() {
    if (!logTexts_.empty()) {
        for (const LogLine& l : capture_->lines()) {
            if (l.text.starts_with(kOwnPrefix)) continue;  // the driver's own reports
            // A flag only goes from false to true here, so a text once seen stays seen until the
            // next load.
            for (size_t k = 0; k < logTexts_.size(); ++k)
                if (!logSeen_[k] && l.text.find(logTexts_[k]) != std::string::npos) logSeen_[k] = true;
        }
    }
    capture_->clear();  // keeps the capture from growing over a long run
}

void ScriptDriver::runDue(World& world, double t, uint64_t frame) {
    // Goes on past steps that are not due, so a later statement with an earlier trigger can run
    // first; steps due in the same frame run in script order. nextUndone_ moves only over an
    // unbroken run of finished steps: with done_ = {true, false, true} it stops at 1, and the test
    // of done_ below skips step 2. A quit ends the loop at once.
    for (size_t i = nextUndone_; i < steps_.size() && !quitAsked_; ++i) {
        if (done_[i]) continue;
        const ScriptStep& s = steps_[i];
        // `when` is seconds for an At trigger and a frame number otherwise. With `when` = 1 and
        // frame times that add up to 0.9999995, the epsilon gives 1.0000005, so the step runs in
        // this frame and not one later.
        const bool due = s.trigger == ScriptStep::Trigger::At ? t + kTimeEpsilon >= s.when
                                                              : static_cast<double>(frame) >= s.when;
        if (!due) continue;
        // Set before the step runs and whatever its result, so a step is tried once; repeated
        // tests of an expectation go through pending_.
        done_[i] = true;
        runStep(world, s, i, t);
    }
    while (nextUndone_ < done_.size() && done_[nextUndone_]) ++nextUndone_;
}

void ScriptDriver::runStep(World& world, const ScriptStep& s, size_t index, double t) {
    if (s.verb == "expect") {
        std::string found;
        if (check(world, s, &found)) {
            ++passed_;
            Log::info(lineTag(s) + "ok: " + s.source);
        } else if (s.within > 0) {
            // The wait counts from the moment the step ran, not from its trigger time: run at 2.01
            // s with `within` 3, it expires at 5.01 s.
            pending_.push_back({index, t + s.within});
        } else {
            ++failedExpectations_;
            fail(s, s.source + " failed: found " + found);
        }
        return;
    }
    if (s.verb == "quit") {
        // Only stops further steps. Expectations already in pending_ are still polled until they
        // pass or expire, and finishIfDone then asks the World to quit.
        quitAsked_ = true;
        return;
    }
    std::string problem;
    if (!runAction(world, s, problem)) {
        ++failedActions_;
        fail(s, s.source + " failed: " + problem);
    }
}

void ScriptDriver::pollPending(World& world, double t) {
    // `i` moves on only when the entry stays; after the erase below, the next entry already sits
    // at index `i`.
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        const ScriptStep& s = steps_[p.step];
        // Tested before the deadline, so a condition that comes true in the very frame the wait
        // expires still passes. The null argument spares building the "found" text on each poll.
        if (check(world, s, nullptr)) {
            ++passed_;
            Log::info(lineTag(s) + "ok: " + s.source);
        } else if (t + kTimeEpsilon >= p.deadline) {
            std::string found;
            // Repeats the test only to get the text of what was found; its result is not used.
            check(world, s, &found);
            ++failedExpectations_;
            fail(s, s.source + " failed: waited " + formatNumber(s.within) + " s, found " + found);
        } else {
            ++i;
            continue;
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ScriptDriver::fail(const ScriptStep& s, std::string_view message) {
    // Stays set until the next load, so one failure makes the summary FAILED however many later
    // expectations pass.
    failed_ = true;
    Log::error(lineTag(s) + std::string(message));
}

void ScriptDriver::finishIfDone(World& world) {
    // Both tests must let through: no expectation may wait, and each step must have run unless a
    // quit dropped the rest. An empty script passes both in its first frame.
    if (!pending_.empty()) return;
    if (!quitAsked_ && nextUndone_ < steps_.size()) return;
    // From now on frameBegin returns early, and the destructor does not report the script as cut
    // off.
    complete_ = true;
    if (quitAsked_) {
        size_t skipped = 0;
        for (bool d : done_) skipped += d ? 0 : 1;
        if (skipped) Log::info(std::string(kOwnPrefix) + std::to_string(skipped) + " statements after quit were not run");
    }
    logSummary();
    // A quit statement ends the game even when quitWhenDone is off. Without either, the game runs
    // on after the summary.
    if (quitAsked_ || quitWhenDone) world.requestQuit();
}

void ScriptDriver::logSummary() const {
    // The first number is the size of the script and includes statements skipped after a quit.
    const std::string counts = std::to_string(steps_.size()) + " statements, " + std::to_string(passed_) +
                               " expectations passed, " + std::to_string(failedExpectations_) + " failed, " +
                               std::to_string(failedActions_) + " actions failed";
    if (failed_) Log::error(std::string(kOwnPrefix) + source_ + " FAILED (" + counts + ")");
    else Log::info(std::string(kOwnPrefix) + source_ + " passed (" + counts + ")");
}

// ---------------------------------------------------------------- actions

bool ScriptDriver::runAction(World& world, const ScriptStep& s, std::string& problem) {
    const std::string& v = s.verb;
    if (v == "click" || v == "press" || v == "release") return runButton(world, s, problem);
    if (v == "type") return runType(world, s, problem);
    if (v == "slider") return runSlider(world, s, problem);
    if (v == "key") return runKey(world, s, problem);
    if (v == "pad") return runPad(world, s, problem);
    if (v == "axis") return runAxis(world, s, problem);
    if (v == "pref") return runPref(world, s, problem);
    if (v == "screenshot") {
        // Counts as success even when no picture can be taken, so a script with screenshots also
        // passes without a window.
        runScreenshot(world, s);
        return true;
    }
    if (v == "log") {
        // Logged without the driver's prefix, so scanLog reads it like a line of the game and an
        // "expect log" can match it from the next frame on.
        Log::info(s.args[0]);
        return true;
    }
    if (v == "ad") return runAd(world, s, problem);
    // Whatever is not built in must be a registered command; an unknown verb is a failed action
    // when its turn comes, not a load error.
    return runCommand(s, problem);
}

// The buttons of the test-ad service's full-screen ad, as a player presses them.
bool ScriptDriver::runAd(World& world, const ScriptStep& s, std::string& problem) {
    auto* ads = world.findSystem<TestAdService>();
    if (!ads) {
        problem = "no test-ad service runs";
        return false;
    }
    const std::string& what = s.args[0];
    if (what == "close") return ads->pressClose(&problem);
    if (what == "skip") return ads->pressSkip(&problem);
    // Any word other than "close" and "skip" presses the ad itself.
    return ads->pressAd(&problem);
}

// A widget under a shown modal canvas (a full-screen ad, a consent card)
// takes no new press: true, with the problem, when `obj` is covered.
bool ScriptDriver::covered(World& world, const GameObject& obj, const std::string& path, std::string& problem) {
    auto* ui = world.findSystem<UiSystem>();
    // Without a UiSystem nothing counts as covered.
    if (!ui || !ui->coveredByModal(obj)) return false;
    problem = quote(path) + " is covered by a full-screen ad";
    return true;
}

bool ScriptDriver::runButton(World& world, const ScriptStep& s, std::string& problem) {
    GameObject* obj = findObject(world, s.args[0]);
    // A finger that held a button before the ad came up can always let go.
    if (obj && s.verb != "release" && covered(world, *obj, s.args[0], problem)) return false;
    if (!obj) {
        problem = "no object " + quote(s.args[0]);
        return false;
    }
    // The Button must sit on the named object itself; unlike runSlider, this does not search the
    // children.
    Button* b = obj->getComponent<Button>();
    if (!b) {
        problem = "no Button on " + quote(s.args[0]);
        return false;
    }
    bool ok;
    if (s.verb == "click") ok = b->click();
    else if (s.verb == "press") ok = b->press();
    else ok = b->release();
    if (!ok)
        problem = s.verb == "release" ? "the script does not hold it"
                                      : "it takes no input (inactive, disabled or not interactable)";
    return ok;
}

// Moves a slider as a drag would: its value changes and its listeners run.
bool ScriptDriver::runSlider(World& world, const ScriptStep& s, std::string& problem) {
    GameObject* obj = findObject(world, s.args[0]);
    Slider* slider = obj ? obj->getComponent<Slider>() : nullptr;
    // Lets a script name the parent of the slider; a Slider on the object itself comes first.
    if (obj && !slider) slider = obj->getComponentInChildren<Slider>(true);
    if (!slider) {
        problem = obj ? "no Slider on " + quote(s.args[0]) : "no object " + quote(s.args[0]);
        return false;
    }
    // Tests the slider's own object, which may be a child of the one the path names.
    if (covered(world, slider->gameObject(), s.args[0], problem)) return false;
    if (!slider->acceptsInput()) {
        problem = "it takes no input (inactive, disabled or not interactable)";
        return false;
    }
    const double v = numberArg(s.args[1]);
    // The ends may be set in reverse: minValue 10 and maxValue 0 still give the range 0 to 10.
    const float lo = std::min(slider->minValue, slider->maxValue);
    const float hi = std::max(slider->minValue, slider->maxValue);
    // A value outside the range fails the action here, before setValue is called, so the slider
    // keeps its value. Both ends are allowed.
    if (v < lo || v > hi) {
        problem = formatNumber(v) + " is outside the slider's range " + formatNumber(lo) + " to " + formatNumber(hi);
        return false;
    }
    slider->setValue(static_cast<float>(v));
    return true;
}

bool ScriptDriver::runType(World& world, const ScriptStep& s, std::string& problem) {
    GameObject* obj = findObject(world, s.args[0]);
    InputField* f = obj ? obj->getComponent<InputField>() : nullptr;
    if (!f) {
        problem = obj ? "no InputField on " + quote(s.args[0]) : "no object " + quote(s.args[0]);
        return false;
    }
    if (!f->acceptsInput()) {
        problem = "it takes no input (inactive, disabled or not interactable)";
        return false;
    }
    // The text goes in between activate and deactivate, so the field is not left active for the
    // following steps.
    f->activate();
    f->setText(s.args[1]);
    f->deactivate();
    return true;
}

bool ScriptDriver::runKey(World& world, const ScriptStep& s, std::string& problem) {
    Input* in = inputOf(world, problem);
    if (!in) return false;
    const Key k = Input::keyFromName(s.args[1]);
    const std::string& how = s.args[0];
    // A tap passes both tests, so the key goes down and up within this call and nothing is left to
    // let go in the next frame, unlike a pad button.
    if (how == "down" || how == "tap") in->setKey(k, true);
    if (how == "up" || how == "tap") in->setKey(k, false);
    return true;
}

// A tap holds the button for one frame: the game reads controller buttons
// as held or not, so a press and release in the same frame would not count.
bool ScriptDriver::runPad(World& world, const ScriptStep& s, std::string& problem) {
    Input* in = inputOf(world, problem);
    if (!in) return false;
    const std::string& how = s.args[0];
    if (how == "axis") {
        in->setPadAxis(Input::padAxisFromName(s.args[1]), static_cast<float>(numberArg(s.args[2])));
        return true;
    }
    const PadButton b = Input::padButtonFromName(s.args[1]);
    // "down" and "tap" both press; only "up" lets go.
    in->setPadButton(b, how != "up");
    if (how == "tap") padTaps_.push_back(b);
    return true;
}

bool ScriptDriver::runAxis(World& world, const ScriptStep& s, std::string& problem) {
    Input* in = inputOf(world, problem);
    if (!in) return false;
    if (s.args[1] == "clear") in->clearAxisOverride(s.args[0]);
    else in->overrideAxis(s.args[0], static_cast<float>(numberArg(s.args[1])));
    return true;
}

bool ScriptDriver::runPref(World& world, const ScriptStep& s, std::string&) {
    const std::string& type = s.args[0];
    const std::string& key = s.args[1];
    const std::string& value = s.args[2];
    // The same store checkPref reads and the game reaches through the World.
    Prefs& p = world.prefs();
    if (type == "int") {
        long long v = 0;
        parseScriptInt(value, v);
        p.setInt(key, static_cast<int32_t>(v));
    } else if (type == "float") {
        p.setFloat(key, static_cast<float>(numberArg(value)));
    } else {
        p.setString(key, value);
    }
    return true;
}

void ScriptDriver::runScreenshot(World& world, const ScriptStep& s) {
    const std::string& path = s.args[0];
    Renderer* r = world.findSystem<Renderer>();
    // A NullRenderer draws nothing, so it is treated like having no renderer: the step is noted in
    // the log and skipped.
    if (!r || dynamic_cast<NullRenderer*>(r)) {
        Log::info(lineTag(s) + "no screenshot possible without a window; skipped " + path);
        return;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "shot.png" has an empty parent and needs no folder. The error_code
    // overload reports a failure in `ec` instead of throwing.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) Log::error(lineTag(s) + "cannot create the folder " + parent.string() + ": " + ec.message());
    r->requestScreenshot(path);
}

bool ScriptDriver::runCommand(const ScriptStep& s, std::string& problem) {
    for (auto& [name, fn] : commands_) {
        if (name != s.verb) continue;
        // An exception from a command becomes a failed action with its message, so it does not
        // leave the frame loop and the rest of the script still runs.
        try {
            // The command gets only its words; if it needs the World or other state, it must bring
            // that along itself, for example in a lambda's capture.
            if (fn(s.args)) return true;
            problem = "the command reported failure";
        } catch (const std::exception& e) {
            problem = std::string("the command threw: ") + e.what();
        } catch (...) {
            problem = "the command threw";
        }
        return false;
    }
    problem = "unknown command " + quote(s.verb);
    return false;
}

// ---------------------------------------------------------------- expectations
// A null `found` only evaluates (the per-frame polls); otherwise it receives
// what was there, for the failure line.

bool ScriptDriver::check(World& world, const ScriptStep& s, std::string* found) const {
    const std::string& kind = s.args[0];
    if (kind == "log") {
        // Relies on the flags scanLog has set and does not search the log again, so polling this
        // is cheap.
        for (size_t k = 0; k < logTexts_.size(); ++k)
            if (logTexts_[k] == s.args[1] && logSeen_[k]) return true;
        if (found) *found = "no log line containing it";
        return false;
    }
    if (kind == "pref") return checkPref(world, s, found);
    if (kind == "scene") {
        long long index;
        // A word that parses as an integer is compared with the build index, any other with the
        // scene name. A scene whose name is "3" can therefore only be checked by its index.
        const bool ok = parseScriptInt(s.args[1], index) ? world.activeSceneIndex() == index
                                                         : world.activeSceneName() == s.args[1];
        if (found) *found = "scene " + std::to_string(world.activeSceneIndex()) + " " + quote(world.activeSceneName());
        return ok;
    }
    if (kind == "reading") return checkReading(world, s, found);
    return checkObject(world, s, found);
}

// "expect reading NAME PATH VALUE [TOLERANCE]": a value the game reads off an object.
bool ScriptDriver::checkReading(World& world, const ScriptStep& s, std::string* found) const {
    const Reading* reading = nullptr;
    for (const auto& [n, f] : readings_)
        if (n == s.args[1]) reading = &f;
    GameObject* obj = findObject(world, s.args[2]);
    std::string problem;
    double value = 0;
    if (!reading) problem = "no reading " + quote(s.args[1]) + " in this game";
    else if (!obj) problem = "no object " + quote(s.args[2]);
    else if (!(*reading)(*obj, value, problem) && problem.empty()) problem = "no reading there";
    // A reading fails by returning false or by leaving a text in `problem`; with either, `value`
    // is not compared.
    if (!problem.empty()) {
        if (found) *found = problem;
        return false;
    }
    const double tol = s.args.size() > 4 ? numberArg(s.args[4]) : kDefaultReadingTolerance;
    if (found) *found = s.args[1] + " " + formatNumber(value);
    // The tolerance is inclusive: 2.5 against 2.25 passes with a tolerance of 0.25. A reading of
    // NaN fails with any tolerance, because comparisons with NaN are false.
    return std::fabs(value - numberArg(s.args[3])) <= tol;
}

bool ScriptDriver::checkPref(World& world, const ScriptStep& s, std::string* found) const {
    const std::string& type = s.args[1];
    const std::string& key = s.args[2];
    const std::string& want = s.args[3];
    Prefs& p = world.prefs();
    if (type == "int") {
        long long w = 0;
        parseScriptInt(want, w);
        const int32_t v = p.getInt(key);
        if (found) *found = std::to_string(v);
        // Compared as long long, so a wanted number outside the int32 range never matches instead
        // of wrapping to one that does.
        return v == w;
    }
    if (type == "float") {
        const double tol = s.args.size() > 4 ? numberArg(s.args[4]) : kDefaultFloatTolerance;
        const float v = p.getFloat(key);
        if (found) *found = formatNumber(v);
        // An exact comparison would fail for most decimals: 0.1 kept as a float is about
        // 0.1000000015 as a double, which the default tolerance absorbs.
        return std::fabs(static_cast<double>(v) - numberArg(want)) <= tol;
    }
    // scratch_ is a member so that polling the same pref every frame can reuse its buffer.
    p.getString(key, scratch_);
    if (found) *found = quote(scratch_);
    return scratch_ == want;
}

bool ScriptDriver::checkObject(World& world, const ScriptStep& s, std::string* found) const {
    const std::string& kind = s.args[0];
    const std::string& path = s.args[1];
    GameObject* obj = findObject(world, path);
    // A missing object fails every kind, "inactive" included: an object that was destroyed or
    // never created does not count as inactive.
    if (!obj) {
        if (found) *found = "no object " + quote(path);
        return false;
    }
    if (kind == "active" || kind == "inactive") {
        // Takes the parents into account: an object that is itself switched on is inactive under a
        // parent that is off.
        const bool active = obj->activeInHierarchy();
        if (found) *found = active ? "active" : "inactive";
        return active == (kind == "active");
    }
    if (kind == "text") {
        // An InputField on the object wins over a Text on it, and only then are the children
        // searched, so a button's path finds its label. The match below is exact, not a search
        // within the text.
        const std::string* shown = nullptr;
        if (auto* f = obj->getComponent<InputField>()) shown = &f->text();
        else if (auto* t = obj->getComponent<Text>()) shown = &t->text();
        else if (auto* c = obj->getComponentInChildren<Text>(true)) shown = &c->text();
        if (found) *found = shown ? quote(*shown) : "no Text on " + quote(path);
        return shown && *shown == s.args[2];
    }
    if (kind == "value") {
        const Slider* slider = obj->getComponent<Slider>();
        if (!slider) slider = obj->getComponentInChildren<Slider>(true);
        if (!slider) {
            if (found) *found = "no Slider on " + quote(path);
            return false;
        }
        // The tolerance is the optional fourth word here, after kind, path and value; "expect
        // reading" has one word more before it.
        const double tol = s.args.size() > 3 ? numberArg(s.args[3]) : kDefaultFillTolerance;
        if (found) *found = "value " + formatNumber(slider->value());
        return std::fabs(static_cast<double>(slider->value()) - numberArg(s.args[2])) <= tol;
    }
    // fill: a Slider's value (a bar gauge), else an Image's fill amount
    const double tol = s.args.size() > 3 ? numberArg(s.args[3]) : kDefaultFillTolerance;
    // Only a Slider on the object itself counts for "fill"; one in a child is passed over in
    // favour of an Image, whereas "value" does search the children.
    if (const auto* slider = obj->getComponent<Slider>()) {
        if (found) *found = "slider value " + formatNumber(slider->value());
        return std::fabs(static_cast<double>(slider->value()) - numberArg(s.args[2])) <= tol;
    }
    const Image* img = obj->getComponent<Image>();
    if (!img) img = obj->getComponentInChildren<Image>(true);
    if (!img) {
        if (found) *found = "no Image on " + quote(path);
        return false;
    }
    if (found) *found = "fill " + formatNumber(img->fillAmount);
    return std::fabs(static_cast<double>(img->fillAmount) - numberArg(s.args[2])) <= tol;
}

// ---------------------------------------------------------------- lookup

GameObject* ScriptDriver::findObject(World& world, std::string_view path) {
    const std::string_view last = lastSegment(path);
    if (last.empty()) return nullptr;
    // A path without any slash names an object at any depth. A leading slash makes a difference:
    // "/Play" prefers a root object Play, while "Play" treats all of that name alike.
    const bool plainName = path.find('/') == std::string_view::npos;
    // Best first: rooted and active, rooted, tail and active, tail.
    GameObject* best = nullptr;
    // Worse than the worst rank, 3, so the first match is taken whatever its rank.
    int bestRank = 4;
    for (const auto& o : world.objects()) {
        // The cheap comparison of the last name comes first and spares the walk up the parents for
        // most objects.
        if (o->isDestroyed() || o->name() != last) continue;
        bool rooted = false;
        if (!matchesTail(*o, path, rooted) || inTemplate(*o)) continue;
        if (plainName) rooted = true;  // a plain name: only activity ranks
        // Being rooted weighs more than being active: a rooted but inactive object gets 0 + 1 = 1
        // and beats an active one deeper down with 2 + 0 = 2.
        const int rank = (rooted ? 0 : 2) + (o->activeInHierarchy() ? 0 : 1);
        // Strictly less, so among equals the first in the World's object order wins. Rank 0 cannot
        // be beaten and ends the search.
        if (rank < bestRank) {
            best = o.get();
            bestRank = rank;
            if (rank == 0) break;
        }
    }
    return best;
}

}  // namespace eng
