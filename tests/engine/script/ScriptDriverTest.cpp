/*
 * Runs short text scripts against a small test game and checks how the driver parses them, when
 * their statements run and what failures report. ScriptTestWorld supplies the world, widgets,
 * store and driver. Tests either call run, which returns the number of frames taken, or load a
 * script and step frames themselves to look between statements. Results are read from the exit
 * code, the widgets and the captured log, so a LogCapture has to exist before the lines it should
 * see are written.
 */
#include "engine/script/ScriptDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScriptTestWorld.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// Game code that logs a line once a given amount of game time has passed.
class Announcer : public ComponentT<Announcer> {
public:
    double at = 2;              // s of game time
    std::string line = "winner is 0";
    void update() override {
        // Uses scaled game time, and the flag keeps the line from being logged again on later
        // frames.
        if (!said_ && world().time().time >= at) {
            said_ = true;
            Log::info(line);
        }
    }

private:
    bool said_ = false;
};

// Records input seen in update().
class InputProbe : public ComponentT<InputProbe> {
public:
    std::vector<uint64_t> rightDownFrames;
    float horizontal = 0;
    void update() override {
        Input& in = world().get<Input>();
        // True for the frame in which the key goes down and not while it is held, so each press
        // adds one entry.
        if (in.getKeyDown(Key::Right)) rightDownFrames.push_back(world().time().frameCount);
        horizontal = in.getAxis("Horizontal");
    }
};

// Looks for the text in error lines alone, so the same words logged at another level do not count.
bool loggedError(const LogCapture& log, std::string_view part) {
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ScriptDriver, PassingScriptPassesAndQuits) {
    LogCapture log;
    ScriptTestWorld g;
    const int frames = g.run(R"(# set up, then check
at 0 pref int TotalCash 300 | pref float Car0wheelradius 0.5 | pref string PlayerName "Bob Ray"
at 0.5 expect pref int TotalCash 300
expect pref float Car0wheelradius 0.5 | expect pref string PlayerName "Bob Ray"
at 1 quit
)");
    EXPECT_FALSE(g.driver.failed());
    EXPECT_TRUE(g.driver.complete());
    EXPECT_EQ(g.driver.exitCode(), 0);
    EXPECT_EQ(g.driver.expectationsPassed(), 3);
    EXPECT_TRUE(g.world.quitRequested());
    // The first frame starts at 0 s, so the 61st starts at 60/60 = 1 s.
    EXPECT_EQ(frames, 61) << "at 1 runs in the first frame starting at 1 s";
    EXPECT_TRUE(log.containsSubstring("test.script passed"));
}

TEST(ScriptDriver, ScriptWithoutQuitEndsWhenDone) {
    ScriptTestWorld g;
    // With no quit statement the driver itself asks the world to quit after the last statement has
    // run.
    g.run("frame 3 pref int X 1");
    EXPECT_EQ(g.driver.exitCode(), 0);
    EXPECT_TRUE(g.world.quitRequested());
    EXPECT_EQ(g.prefs.getInt("X"), 1);
}

// Each expectation against the test HUD: whether it holds and, when it
// does not, what the failure line says was found.
struct ExpectCase {
    const char* statement;
    bool holds;
    // The text expected after "failed: found "; left empty and unread for cases that hold.
    const char* found;
};

// GoogleTest calls this to name a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const ExpectCase& c, std::ostream* os) { *os << c.statement; }

class ScriptExpect : public ::testing::TestWithParam<ExpectCase> {};

TEST_P(ScriptExpect, HoldsOrReportsWhatWasFound) {
    LogCapture log;
    ScriptTestWorld g;
    g.prefs.setInt("TotalCash", 0);
    // The scene load below would otherwise destroy the canvas, and the widget cases would all find
    // no object.
    g.canvas.gameObject().dontDestroyOnLoad();
    // An empty scene is enough: the scene cases compare just its name and index.
    g.world.registerScene(2, "RaceScene", [](World&) {});
    g.world.loadScene(2);
    g.run(std::string("at 0.1 ") + GetParam().statement);
    EXPECT_EQ(g.driver.failed(), !GetParam().holds);
    EXPECT_EQ(g.driver.exitCode(), GetParam().holds ? 0 : 1);
    if (!GetParam().holds) {
        // The report repeats the script line and the statement word for word, so the table's text
        // serves as both input and expected output.
        EXPECT_TRUE(loggedError(log, std::string("line 1: ") + GetParam().statement + " failed: found " +
                                         GetParam().found))
            << GetParam().statement;
        EXPECT_TRUE(log.containsSubstring("test.script FAILED"));
    }
}

// A number after the expected value is the tolerance: 0.1 against a missing value of 0 fails by
// default and holds with 0.2. Fill has some tolerance of its own, since 0.505 matches 0.5 while
// 0.52 does not. Paths may leave out leading parts, as HUD/Speed does for Canvas/HUD/Speed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptExpect,
    ::testing::Values(ExpectCase{"expect pref int TotalCash 150", false, "0"},
                      ExpectCase{"expect pref int TotalCash 0", true, ""},
                      ExpectCase{"expect pref float Missing 0.1", false, "0"},
                      ExpectCase{"expect pref float Missing 0.1 0.2", true, ""},
                      ExpectCase{"expect pref string PlayerName \"Bob\"", false, "\"\""},
                      ExpectCase{"expect text Canvas/HUD/Speed \"12\"", true, ""},
                      ExpectCase{"expect text HUD/Speed \"13\"", false, "\"12\""},
                      ExpectCase{"expect text Canvas/HUD/Fuel \"1\"", false, "no Text on \"Canvas/HUD/Fuel\""},
                      ExpectCase{"expect fill Canvas/HUD/Fuel 0.505", true, ""},
                      ExpectCase{"expect fill Canvas/HUD/Fuel 0.52", false, "fill 0.5"},
                      ExpectCase{"expect fill Fuel 0.6 0.2", true, ""},
                      ExpectCase{"expect fill HUD/Progress 25", true, ""},  // a slider: its value
                      ExpectCase{"expect fill HUD/Progress 1", false, "slider value 25"},
                      ExpectCase{"expect value HUD/Progress 25", true, ""},
                      ExpectCase{"expect value HUD 25", true, ""},  // the first slider below
                      ExpectCase{"expect value Progress 30 1", false, "value 25"},
                      ExpectCase{"expect value HUD/Speed 1", false, "no Slider on \"HUD/Speed\""},
                      ExpectCase{"expect active Canvas/HUD", true, ""},
                      ExpectCase{"expect active Canvas/Result", false, "inactive"},
                      ExpectCase{"expect inactive Result", true, ""},
                      ExpectCase{"expect inactive Canvas/Result/Continue", true, ""},
                      ExpectCase{"expect active Canvas/Nothing", false, "no object \"Canvas/Nothing\""},
                      ExpectCase{"expect scene RaceScene", true, ""},
                      ExpectCase{"expect scene 2", true, ""},
                      ExpectCase{"expect scene 1", false, "scene 2 \"RaceScene\""},
                      ExpectCase{"expect log \"never said\"", false, "no log line containing it"}));

TEST(ScriptDriver, ParseErrorsCarryLineNumbersAndNothingRuns) {
    LogCapture log;
    ScriptTestWorld g;
    const char* script = R"(at 0 pref int TotalCash 300
# a comment line

at soon click Canvas/HUD/Accel
frame -1 quit
at 1 key down NoSuchKey
at 1 expect colour Canvas/HUD "red"
at 1 pref int TotalCash lots | axis Horizontal
at 2 log "unterminated
at 2 click Accel within 3
)";
    EXPECT_FALSE(g.driver.loadText(script, "bad.script"));
    std::vector<int> lines;
    for (const ScriptError& e : g.driver.parseErrors()) lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 7, 8, 8, 9, 10}));
    EXPECT_TRUE(loggedError(log, "bad.script:4: 'at' needs a time in seconds"));
    EXPECT_TRUE(loggedError(log, "bad.script:6: unknown key 'NoSuchKey'"));
    EXPECT_TRUE(loggedError(log, "bad.script:9: unterminated quote"));
    EXPECT_TRUE(loggedError(log, "bad.script:10: 'within' is only for expectations"));
    g.frames(5);
    EXPECT_EQ(g.prefs.getInt("TotalCash"), 0) << "a script with errors runs nothing";
    EXPECT_TRUE(g.world.quitRequested());
    EXPECT_EQ(g.driver.exitCode(), 1);
}

TEST(ScriptDriver, MissingFileFailsTheRun) {
    LogCapture log;
    // The constructor loads the path itself, and the failure can be read without a world ever
    // being stepped.
    ScriptDriver d("/nonexistent/dir/run.script");
    EXPECT_TRUE(d.failed());
    EXPECT_EQ(d.exitCode(), 1);
    EXPECT_TRUE(loggedError(log, "cannot read the script file /nonexistent/dir/run.script"));
}

TEST(ScriptDriver, LoadsAScriptFile) {
    // The stream below is a temporary that closes at the end of its statement, so the file is
    // complete before load reads it.
    const std::string path = std::string(TRUCKDUEL_BINARY_DIR) + "/script_driver_test.script";
    // Written by a Windows editor: a byte order mark and CR LF line ends.
    std::ofstream(path) << "\xEF\xBB\xBF" "at 0 pref string PlayerName \"Ann # not a comment | nor a split\"\r\n"
                        << "frame 2 pref int Level 3\r\n";
    ScriptTestWorld g;
    ASSERT_TRUE(g.driver.load(path));
    g.frames(3);
    // Inside quotes, the comment sign and the statement separator are plain text. The match also
    // shows that the carriage return was dropped.
    EXPECT_EQ(g.prefs.getString("PlayerName"), "Ann # not a comment | nor a split");
    EXPECT_EQ(g.prefs.getInt("Level"), 3);
    EXPECT_EQ(g.driver.exitCode(), 0);
    std::filesystem::remove(path);
}

TEST(ScriptDriver, PressAndReleaseReachAButton) {
    ScriptTestWorld g;
    // The press names the button by its full path and the release by its bare name; both resolve
    // to the same button.
    g.driver.loadText("at 1 press Canvas/HUD/Accel\nat 2 release Accel\nat 3 click HUD/Accel\nat 4 quit");
    // Frame 61 starts at 1 s, so the press has just run and the release, due at 2 s, has not.
    g.frames(61);
    EXPECT_EQ(g.presses, 1);
    EXPECT_TRUE(g.accel.isPressed());
    EXPECT_EQ(g.releases, 0);
    g.frames(60);
    EXPECT_FALSE(g.accel.isPressed());
    EXPECT_EQ(g.releases, 1);
    EXPECT_EQ(g.clicks, 0) << "a script release is not a click";
    // Goes past 4 s, so the click at 3 s and the quit have both run.
    g.frames(300);
    EXPECT_EQ(g.clicks, 1);
    EXPECT_EQ(g.driver.exitCode(), 0);
}

TEST(ScriptDriver, ActionsThatCannotHappenFailTheRun) {
    struct Case {
        const char* statement;
        const char* why;
    };
    const Case cases[] = {
        {"click Canvas/Result/Continue", "takes no input"},  // its panel is hidden
        {"click Canvas/HUD/Speed", "no Button on \"Canvas/HUD/Speed\""},
        {"press Nowhere", "no object \"Nowhere\""},
        {"release Accel", "the script does not hold it"},
        {"type Canvas/HUD \"x\"", "no InputField"},
        {"bonus complete", "unknown command \"bonus\""},
        {"ad close", "no test-ad service runs"},
    };
    // Each case gets a fresh world and log, so that one failure cannot satisfy the next case's
    // checks.
    for (const Case& c : cases) {
        LogCapture log;
        ScriptTestWorld g;
        // The second statement is due after the failing one and records that the run carried on.
        g.run(std::string("at 0 ") + c.statement + "\nat 0.5 pref int After 1");
        EXPECT_EQ(g.driver.exitCode(), 1) << c.statement;
        EXPECT_TRUE(loggedError(log, std::string("line 1: ") + c.statement + " failed: ")) << c.statement;
        EXPECT_TRUE(loggedError(log, c.why)) << c.statement;
        EXPECT_EQ(g.prefs.getInt("After"), 1) << "the script goes on after a failure: " << c.statement;
    }
}

TEST(ScriptDriver, PrefExpectationReadsWhatTheGameStored) {
    ScriptTestWorld g;
    g.accel.addOnClick([&] { g.prefs.setInt("TotalCash", g.prefs.getInt("TotalCash") + 150); });
    // Two clicks in the same frame must each reach the handler: 0 + 150 + 150 = 300.
    g.run("at 0 click Accel | click Accel\nat 0.2 expect pref int TotalCash 300");
    EXPECT_EQ(g.driver.exitCode(), 0);
}

TEST(ScriptDriver, WithinLogExpectationWaitsForTheLine) {
    ScriptTestWorld g;
    auto& a = g.world.createObject("Referee").addComponent<Announcer>();
    a.at = 2;
    const int frames = g.run("at 0 expect log \"winner is 0\" within 5");
    EXPECT_EQ(g.driver.exitCode(), 0);
    EXPECT_EQ(g.driver.expectationsPassed(), 1);
    // Logged in the update of the frame that starts at 2 s, seen in the next frame.
    EXPECT_NEAR(frames, 122, 1);
}

TEST(ScriptDriver, WithinExpectationTimesOut) {
    LogCapture log;
    ScriptTestWorld g;
    g.world.createObject("Referee").addComponent<Announcer>().at = 10;
    // The second expectation starts while the first is still waiting and runs out at 0.5 + 0.25 =
    // 0.75 s. The first runs out at 1.5 s, the start of the 91st frame, and that ends the run.
    const int frames = g.run("at 0 expect log \"winner is 0\" within 1.5\nat 0.5 expect active Canvas/Result within 0.25");
    EXPECT_EQ(g.driver.exitCode(), 1);
    EXPECT_EQ(g.driver.expectationsFailed(), 2);
    EXPECT_NEAR(frames, 91, 1);
    EXPECT_TRUE(loggedError(log, "line 2: expect active Canvas/Result within 0.25 failed: waited 0.25 s, found inactive"));
}

TEST(ScriptDriver, QuitWaitsForPendingExpectations) {
    ScriptTestWorld g;
    g.driver.loadText("at 0 expect active Canvas/Result within 5\nat 0.1 quit\nat 3 pref int Never 1");
    // 30 frames reach about 0.5 s, past the quit at 0.1 s but well within the 5 s wait.
    g.frames(30);
    EXPECT_FALSE(g.world.quitRequested()) << "an expectation is still pending";
    g.result.setActive(true);
    g.frames(5);
    EXPECT_TRUE(g.world.quitRequested());
    // The statement left after quit does not count as unfinished work, so the run still succeeds.
    EXPECT_EQ(g.driver.exitCode(), 0);
    EXPECT_EQ(g.prefs.getInt("Never"), 0) << "statements after quit do not run";
}

TEST(ScriptDriver, KeysAndAxesReachComponentsOnTime) {
    ScriptTestWorld g;
    auto& probe = g.world.createObject("Probe").addComponent<InputProbe>();
    g.driver.loadText(
        "frame 10 key down Right\nframe 20 key up Right\nframe 30 axis Horizontal -0.5\nframe 40 axis Horizontal clear");
    g.frames(15);
    // The component sees the key in the same frame the script names, and once, although the key
    // stays down until frame 20.
    EXPECT_EQ(probe.rightDownFrames, (std::vector<uint64_t>{10}));
    // No axis statement has run yet: the held key alone drives the axis to its full value.
    EXPECT_EQ(probe.horizontal, 1);
    g.frames(10);
    EXPECT_EQ(probe.horizontal, 0);
    g.frames(10);
    // A scripted axis value stays in force after its frame, until the clear at frame 40 hands back
    // a neutral axis.
    EXPECT_EQ(probe.horizontal, -0.5f);
    g.frames(10);
    EXPECT_EQ(probe.horizontal, 0);
    EXPECT_EQ(g.driver.exitCode(), 0);
}

TEST(ScriptDriver, ControllerButtonsAndAxesReachTheGameAndATapLastsOneFrame) {
    ScriptTestWorld g;
    std::vector<uint64_t> aHeld;
    g.accel.padAxis = static_cast<int>(PadAxis::TriggerRight);  // the pedal under the right trigger
    g.name.gameObject().setActive(false);  // it lies over the pedal, whose trigger would then hold nothing
    // Button names match without regard to case or underscores: DPad_Up and dpadup are the same
    // button, pressed by one line and let go by the other.
    g.driver.loadText("frame 10 pad tap a\nframe 20 pad down DPad_Up\nframe 30 pad up dpadup\n"
                      "frame 40 pad axis TriggerRight 1\nframe 50 pad axis TriggerRight 0");
    // Steps by hand because a tap lasts a single frame and has to be looked for after each one.
    for (int i = 0; i < 60; ++i) {
        g.world.step(1.0f / 60);
        if (g.input.padButton(PadButton::A)) aHeld.push_back(g.world.time().frameCount);
        // Steps 25 and 35 lie midway between the statements at 20, 30 and 40, so the checks do not
        // depend on whether frames count from 0 or 1.
        if (i == 25) {
            EXPECT_TRUE(g.input.padButton(PadButton::DPadUp));
        }
        if (i == 35) {
            EXPECT_FALSE(g.input.padButton(PadButton::DPadUp));
        }
    }
    EXPECT_EQ(aHeld.size(), 1u) << "held for exactly one frame";
    // Raising the axis to 1 presses the pedal once and returning it to 0 releases it; holding it
    // between does not press again.
    EXPECT_EQ(g.presses, 1);
    EXPECT_EQ(g.releases, 1);
    EXPECT_EQ(g.driver.exitCode(), 0);

    LogCapture log;
    ScriptTestWorld bad;
    // One error for each line: an unknown button, an unknown axis, an unknown verb and an axis
    // without a value.
    EXPECT_FALSE(bad.driver.loadText("at 1 pad tap Z\nat 1 pad axis Sideways 1\nat 1 pad push A\nat 1 pad axis LeftX"));
    EXPECT_EQ(bad.driver.parseErrors().size(), 4u);
    EXPECT_TRUE(loggedError(log, "unknown controller button 'Z'"));
    EXPECT_TRUE(loggedError(log, "unknown controller axis 'Sideways'"));
}

TEST(ScriptDriver, ScriptTimeIsUnscaled) {
    ScriptTestWorld g;
    g.world.time().timeScale = 0;  // a paused game
    const int frames = g.run("at 1 pref int Seen 1");
    EXPECT_EQ(g.prefs.getInt("Seen"), 1);
    // The same count as at normal speed: the 61st frame starts at 1 s of unscaled time.
    EXPECT_EQ(frames, 61);
}

TEST(ScriptDriver, RegisteredCommandsGetTheirWords) {
    LogCapture log;
    ScriptTestWorld g;
    std::vector<std::string> got;
    // Registering returns false for a built-in name, and below also for an empty one, so game code
    // cannot replace a built-in command.
    EXPECT_FALSE(g.driver.registerCommand("ad", [](const ScriptDriver::Args&) { return true; }));  // built in
    EXPECT_TRUE(g.driver.registerCommand("bonus", [&](const ScriptDriver::Args& a) {
        // Overwritten by each call, so after the run it holds the words of the second one. The
        // command name itself is not among them.
        got = a;
        return a.size() == 1 && a[0] == "complete";
    }));
    EXPECT_FALSE(g.driver.registerCommand("click", [](const ScriptDriver::Args&) { return true; }));
    EXPECT_FALSE(g.driver.registerCommand("", [](const ScriptDriver::Args&) { return true; }));
    // An exception becomes a failure of that statement, with its message in the log, and does not
    // escape the run.
    g.driver.registerCommand("boom", [](const ScriptDriver::Args&) -> bool { throw std::runtime_error("no network"); });
    g.run("at 0 bonus complete\nat 1 bonus fail\nat 2 boom");
    EXPECT_EQ(got, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(g.driver.exitCode(), 1);
    EXPECT_FALSE(loggedError(log, "line 1:"));
    EXPECT_TRUE(loggedError(log, "line 2: bonus fail failed: the command reported failure"));
    EXPECT_TRUE(loggedError(log, "line 3: boom failed: the command threw: no network"));
}

TEST(ScriptDriver, TypeFillsAnInputFieldAndEndsTheEdit) {
    ScriptTestWorld g;
    std::string ended;
    g.name.onEndEdit.push_back([&](const std::string& t) { ended = t; });
    // Typing also finishes the edit, so the callback fires with the full text without any further
    // key press. The text expectation can read an input field as well as a plain label.
    g.run("at 0 type Name \"Dara\"\nat 0.1 expect text Canvas/Name \"Dara\"");
    EXPECT_EQ(ended, "Dara");
    EXPECT_EQ(g.driver.exitCode(), 0);
}

TEST(ScriptDriver, ScreenshotHeadlessIsSkippedWithALogLine) {
    LogCapture log;
    ScriptTestWorld g;
    g.run("at 0 screenshot shots/race.png\nat 0.1 log \"after the shot\"");
    // Skipping counts as success, so the same script can run with and without a window.
    EXPECT_EQ(g.driver.exitCode(), 0);
    EXPECT_TRUE(log.containsSubstring("no screenshot possible without a window; skipped shots/race.png"));
    EXPECT_TRUE(log.contains("after the shot"));
    // The request must not stay queued in the renderer, where nothing would ever complete it.
    EXPECT_FALSE(g.renderer.screenshotPending());
}

TEST(ScriptDriver, RunThatStopsEarlyCountsAsFailed) {
    // Lives outside the block below, so it also catches lines logged while the world and its
    // driver are torn down.
    LogCapture log;
    {
        ScriptTestWorld g;
        // The statement is due at 5 s, and the run is cut off before that.
        g.run("at 5 pref int Late 1", 1);
        EXPECT_FALSE(g.driver.complete());
        // Nothing has failed, yet the exit code is 1: success requires the script to be complete
        // as well as free of failures.
        EXPECT_FALSE(g.driver.failed());
        EXPECT_EQ(g.driver.exitCode(), 1);
    }
    EXPECT_TRUE(loggedError(log, "the run ended before the script finished (1 statements not run"));
}

TEST(ScriptDriver, FindsObjectsByNameOrPathPreferringActiveOnes) {
    ScriptTestWorld g;
    // Sits under the hidden result panel, so two objects are named Speed and just one of them is
    // active.
    GameObject& hiddenSpeed = RectTransform::create(g.result, "Speed").gameObject();
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Speed"), &g.speed.gameObject()) << "the active one";
    // A path that fits a single object finds it even when it is inactive.
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Canvas/Result/Speed"), &hiddenSpeed);
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Result/Speed"), &hiddenSpeed) << "a tail of a path";
    EXPECT_EQ(ScriptDriver::findObject(g.world, "HUD/Speed"), &g.speed.gameObject());
    // Empty parts from doubled or trailing slashes are ignored.
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Canvas//HUD/"), &g.hud);
    // Both names exist, but as siblings; each part of a path must be a child of the part before
    // it.
    EXPECT_EQ(ScriptDriver::findObject(g.world, "HUD/Result"), nullptr);
    EXPECT_EQ(ScriptDriver::findObject(g.world, ""), nullptr);
    GameObject& tpl = g.world.createTemplate("Popup");
    tpl.createChild("Speed");
    g.result.setActive(true);
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Popup"), nullptr) << "templates are not in the scene";
    EXPECT_EQ(ScriptDriver::findObject(g.world, "Popup/Speed"), nullptr);
}

TEST(ScriptDriver, LogCaptureOutlivingTheDriverKeepsWorking) {
    // Held by pointer so that it can be destroyed before the newer capture; as plain locals the
    // two would end in the reverse order.
    auto g = std::make_unique<ScriptTestWorld>();  // the driver's capture starts here
    LogCapture later;
    g.reset();  // ends the driver's capture before the newer one
    Log::info("still captured");
    EXPECT_TRUE(later.contains("still captured"));
}

#include "tests/support/FrameAllocations.h"

TEST(ScriptDriver, PollingPendingExpectationsDoesNotAllocate) {
    ScriptTestWorld g;
    // Too long to be stored inside the string object, so copying it during a poll would allocate
    // and be counted.
    g.prefs.setString("PlayerName", "a name longer than short-string storage");
    // Six expectations of different kinds, none of which can come true here, so each poll has to
    // evaluate them all.
    g.driver.loadText(R"(at 0 expect active Canvas/Result within 100
expect pref string PlayerName "someone else entirely, also long" within 100
expect text HUD/Speed "99" within 100 | expect fill Fuel 0.9 within 100
expect log "never written" within 100 | expect pref int TotalCash 5 within 100
at 50 click Accel
)");
    g.frames(10);  // warm up: the statements at 0 ran and wait
    ASSERT_EQ(g.driver.pendingExpectations(), 6);
    frame_alloc::Scope scope;
    // Calls the driver directly instead of stepping the world, so that the allocations counted are
    // those of polling alone. The clock stands still meanwhile, so no wait runs out and the click
    // at 50 s does not fall due.
    for (int i = 0; i < 50; ++i) g.driver.frameBegin(g.world);
    EXPECT_EQ(scope.allocations(), 0);
}

// "slider PATH VALUE" moves a slider as a drag would; values outside its
// range, display-only sliders and objects without one fail the run.
TEST(ScriptDriver, SliderMovesAsADragWould) {
    ScriptTestWorld g;
    auto& volume = RectTransform::create(g.hud, "Volume").gameObject().addComponent<Slider>();
    std::vector<float> heard;
    volume.onValueChanged.push_back([&](float v) { heard.push_back(v); });
    // Lets the new slider come to life before the script moves it.
    g.world.flushPending();
    g.run("at 0 slider HUD/Volume 0.3\nat 0.5 expect value Volume 0.3");
    EXPECT_EQ(g.driver.exitCode(), 0);
    // One entry: the move is reported once, with its final value.
    EXPECT_EQ(heard, (std::vector<float>{0.3f}));
    struct Case {
        const char* statement;
        const char* why;
    } cases[] = {
        {"slider Volume 1.5", "1.5 is outside the slider's range 0 to 1"},
        {"slider Progress 50", "takes no input"},  // a display-only bar
        {"slider Speed 1", "no Slider on \"Speed\""},
        {"slider Nowhere 1", "no object \"Nowhere\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ScriptTestWorld w;
        auto& untouched = RectTransform::create(w.hud, "Volume").gameObject().addComponent<Slider>();
        w.world.flushPending();
        w.run(std::string("at 0 ") + c.statement);
        EXPECT_EQ(w.driver.exitCode(), 1) << c.statement;
        EXPECT_TRUE(loggedError(log, c.why)) << c.statement;
        // A value out of range is refused, not clamped: 1.5 leaves the slider at 0 instead of
        // moving it to 1.
        EXPECT_FLOAT_EQ(untouched.value(), 0) << c.statement;
    }
    LogCapture log;
    ScriptTestWorld w;
    // This world has no Volume slider, yet the error is about the number: the value is checked
    // while parsing, before any object is looked up.
    w.run("at 0 slider Volume loud");
    EXPECT_TRUE(loggedError(log, "the slider value must be a number, found 'loud'"));
}

// Under a modal canvas (a full-screen ad) the widgets below take no click,
// press or slider move, while the canvas's own widgets do, a finger held
// from before can let go, and the game's verbs and expectations run.
TEST(ScriptDriver, UnderAModalCanvasOnlyItsWidgetsAndAReleaseTakeInput) {
    ScriptTestWorld g;
    auto& volume = RectTransform::create(g.hud, "Volume").gameObject().addComponent<Slider>();
    int adClicks = 0, verbs = 0;
    // Creating the canvas from a command lets the script hold the pedal first and cover it in the
    // same line.
    g.driver.registerCommand("cover", [&](const ScriptDriver::Args&) {
        Canvas& ad = Canvas::create(g.world, "Ad", 1000);
        ad.modal = true;
        auto& close = RectTransform::create(ad.gameObject(), "Close", {}, {80, 80});
        close.gameObject().addComponent<Image>();
        close.gameObject().addComponent<Button>().addOnClick([&] { ++adClicks; });
        return true;
    });
    // Counts the call and reports success.
    g.driver.registerCommand("verb", [&](const ScriptDriver::Args&) { return ++verbs, true; });
    LogCapture log;
    // The press comes before the cover, so the pedal is held when the canvas appears. At 1 s the
    // click and the slider move on covered widgets fail, while the ad's own button, the release,
    // the verb and the text expectation succeed.
    g.run("at 0 press Accel | cover\n"
          "at 1 click Accel\n"
          "at 1 slider Volume 0.5\n"
          "at 1 click Ad/Close | release Accel | verb\n"
          "at 1 expect text Speed \"12\"");
    EXPECT_EQ(g.driver.actionsFailed(), 2);
    EXPECT_TRUE(loggedError(log, "line 2: click Accel failed: \"Accel\" is covered by a full-screen ad"));
    EXPECT_TRUE(loggedError(log, "line 3: slider Volume 0.5 failed: \"Volume\" is covered by a full-screen ad"));
    EXPECT_EQ(adClicks, 1);
    // The release goes through because the script already held the pedal; refusing it would leave
    // the pedal stuck down.
    EXPECT_EQ(g.releases, 1);
    EXPECT_FALSE(g.accel.isPressed());
    EXPECT_EQ(g.clicks, 0);
    EXPECT_EQ(verbs, 1);
    EXPECT_EQ(g.driver.expectationsPassed(), 1);
    // The refused move left the slider where it was.
    EXPECT_FLOAT_EQ(volume.value(), 0);
}

// "expect reading NAME PATH VALUE [TOLERANCE]" compares a value the game
// registered a reading for.
TEST(ScriptDriver, ReadingsTheGameRegisteredCanBeExpected) {
    ScriptTestWorld g;
    EXPECT_FALSE(g.driver.registerReading("", [](GameObject&, double&, std::string&) { return true; }));
    // A reading either fills in the value and returns true, or explains itself in problem and
    // returns false. That explanation becomes the "found" part of the failure line.
    auto letters = [](GameObject& obj, double& v, std::string& problem) {
        if (obj.name() == "Fuel") {
            problem = "fuel has no letters";
            return false;
        }
        v = static_cast<double>(obj.name().size());
        return true;
    };
    g.driver.registerReading("letters", letters);
    // Both names have five letters. The second case sits exactly on the edge, as 5 - 4.5 equals
    // the tolerance of 0.5, and still holds.
    g.run("at 0 expect reading letters HUD/Speed 5\nexpect reading letters Accel 4.5 0.5");
    EXPECT_EQ(g.driver.exitCode(), 0);
    struct Case {
        const char* statement;
        const char* found;
    } cases[] = {
        {"expect reading letters Speed 4", "found letters 5"},
        {"expect reading letters Fuel 1", "found fuel has no letters"},
        {"expect reading colour Speed 1", "found no reading \"colour\" in this game"},
        {"expect reading letters Nowhere 1", "found no object \"Nowhere\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ScriptTestWorld w;
        // Readings belong to one driver, so each new world has to register its own. An
        // unregistered name, as in the colour case, fails when the statement runs, in the same
        // "found" wording as a wrong value.
        w.driver.registerReading("letters", letters);
        w.run(std::string("at 0 ") + c.statement);
        EXPECT_EQ(w.driver.exitCode(), 1) << c.statement;
        EXPECT_TRUE(loggedError(log, c.found)) << c.statement;
    }
}
