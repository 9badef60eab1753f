// Kills the game with SIGKILL at random moments of its first start and of a
// race that picks a profile photo and keeps a ghost, then checks what is
// left on disk after the next start:
//   - the store is seeded completely or not at all ("FirstTime" set means
//     every counter and upgrade value is there);
//   - no temporary file of a save is left;
//   - the ghost and the photo, where they exist, are whole.
//
//   kill_campaign GAME WORK RUNS SEED [EMULATOR...]
//
// Prints one line per finding and a summary; exits 1 when anything was
// found, 2 on bad arguments.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ImageIO.h"
#include "game/ghosts/GhostFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeededCounters = 39;  // "Watchavideo0" .. "Watchavideo38"
constexpr const char* kSuffixes[] = {"wheelradius",    "wheeloffset", "springlength",
                                     "springstrength", "fuelupgrade", "engineupgrade"};

// State of one whole campaign. run() measures an undisturbed first start and race, then for each
// run kills the game at a random moment within the measured time, checks the store as the kill
// left it, starts the game again and checks the files. Even runs kill the first start, odd runs
// kill the race.
struct Campaign {
    std::string game;
    fs::path work;
    // Words put in front of the game's path on the command line; empty when the game is started
    // directly.
    std::vector<std::string> emulator;
    std::mt19937 rng;
    int findings = 0;
    // The first two grow by at most one per run in checkStore(), which lets the summary derive the
    // half-seeded count by subtraction.
    int seededWhole = 0, seededNone = 0, tempsAtKill = 0, ghosts = 0, photos = 0;

    // Raises the count that decides the exit code. One run can report several findings, so the
    // count may exceed the number of runs.
    void finding(const std::string& what) {
        ++findings;
        std::cout << "FOUND " << what << "\n";
    }

    pid_t launch(const std::vector<std::string>& args) const {
        std::vector<std::string> all = emulator;
        all.push_back(game);
        all.insert(all.end(), args.begin(), args.end());
        // Text still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::cout.flush();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            // The pointers lead into the strings of "all", which has to stay alive and unchanged
            // until execvp replaces the process.
            for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // Runs to the end; the wall time it took.
    double runWhole(const std::vector<std::string>& args) const {
        const auto t0 = Clock::now();
        pid_t pid = launch(args);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    // "before" is in seconds, counted from the fork, so loading the program (and the emulator) is
    // part of the time in which the kill can fall. If the game ends earlier, its process stays
    // unreaped until waitpid, so the pid can't have passed to another process when the signal is
    // sent.
    void runKilled(const std::vector<std::string>& args, double before) const {
        pid_t pid = launch(args);
        std::this_thread::sleep_for(std::chrono::duration<double>(before));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // Uses the error_code forms so that nothing throws for a directory that is missing or can't be
    // read: a kill may come before the game has written anything. The walk stops at the first
    // error and returns what it has found so far.
    static std::vector<fs::path> temporaries(const fs::path& dir) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Matches the marker inside a name as well as at its end: "a.tmp-12" and "a.tmp" both
            // count, "a.tmpl" doesn't.
            if (name.find(".tmp-") != std::string::npos || name.ends_with(".tmp")) out.push_back(it->path());
        }
        return out;
    }

    // Sorts the store into whole, untouched or half-seeded. It must run before the next start,
    // which works on the same directory and could change what the kill left.
    void checkStore(const fs::path& dir, int run) {
        eng::Prefs prefs((dir / "prefs.sqlite").string());
        int present = 0, expected = 0;
        std::string key;
        for (int i = 0; i < kSeededCounters; ++i, ++expected) {
            key.assign("Watchavideo").append(std::to_string(i));
            present += prefs.getInt(key) == 5;
        }
        // 40 cars with 6 suffixes give 240 keys, from "Car0wheelradius" to "Car39engineupgrade";
        // with the 39 counters, expected ends at 279.
        for (int i = 0; i < 40; ++i)
            for (const char* s : kSuffixes) {
                ++expected;
                key.assign("Car").append(std::to_string(i)).append(s);
                present += prefs.getFloat(key) > 0.05f;
            }
        // The flag and the keys have to agree. Flag set with 279 present is whole, flag clear with
        // 0 present is not seeded; flag set with 278, or flag clear with 1, is a finding.
        const bool first = prefs.getInt("FirstTime") != 0;
        if (first && present == expected) ++seededWhole;
        else if (!first && present == 0) ++seededNone;
        else
            finding("run " + std::to_string(run) + ": half-seeded store, FirstTime " + (first ? "1" : "0") + ", " +
                    std::to_string(present) + " of " + std::to_string(expected) + " seeded keys");
    }

    // Meant for the state after the next start, when a temporary file still there counts as left
    // over. A missing ghost or photo is no finding, since the kill may have come before it was
    // saved; one that exists but doesn't read is.
    void checkFiles(const fs::path& dir, int run) {
        for (const fs::path& t : temporaries(dir)) finding("run " + std::to_string(run) + ": left " + t.string());
        const std::string ghost = td::GhostFile::pathFor(dir.string(), 0, 0);
        td::GhostTrack track;
        const td::GhostReadResult g = td::GhostFile::read(ghost, track);
        if (g == td::GhostReadResult::Ok) ++ghosts;
        else if (g != td::GhostReadResult::Missing)
            finding("run " + std::to_string(run) + ": ghost " + td::toString(g));
        if (fs::exists(dir / "profilepic.png")) {
            eng::Texture photo;
            if (eng::ImageIO::load((dir / "profilepic.png").string(), photo)) ++photos;
            else finding("run " + std::to_string(run) + ": damaged profile photo");
        }
    }

    std::vector<std::string> firstStart(const fs::path& dir) const {
        return {"--headless", "--net", "memory", "--scene", "0", "--frames", "150", "--data-dir", dir.string()};
    }
    std::vector<std::string> race(const fs::path& dir) const {
        return {"--headless", "--net",      "memory",     "--scene",  "2",
                "--autoplay", "--seconds",  "40",         "--script", (work / "photo.script").string(),
                "--data-dir", dir.string()};
    }

    void writeInputs() const {
        fs::create_directories(work);
        auto photo = eng::Texture::solid(1600, 1200, eng::Color(0.2f, 0.5f, 0.9f));
        eng::ImageIO::savePng((work / "photo.png").string(), *photo);
        // The stream is a temporary object, so the script is flushed and closed at the end of this
        // statement, before a game is launched to read it.
        std::ofstream(work / "photo.script") << "at 0.5 click ProfileButton\n"
                                             << "at 0.7 click PhotoButton\n"
                                             << "at 0.9 gallery pick " << (work / "photo.png").string() << "\n"
                                             << "at 1.5 click ProfileCloseButton\n"
                                             << "at 35 log \"race over\"\n";  // the ghost is kept at the finish
    }

    int run(int runs) {
        writeInputs();
        const fs::path calib = work / "calibrate";
        fs::remove_all(calib);
        // Both calibration runs share one directory in this order, so the race is timed on a store
        // that a first start has already set up, as in the odd runs.
        const double tFirst = runWhole(firstStart(calib));
        const double tRace = runWhole(race(calib));
        std::cout << "uninterrupted: first start " << tFirst << " s, race with photo and ghost " << tRace
                  << " s (wall time)\n";
        for (int i = 0; i < runs; ++i) {
            const fs::path dir = work / ("run" + std::to_string(i));
            fs::remove_all(dir);
            fs::create_directories(dir);
            const bool raceRun = i % 2 == 1;
            const double span = raceRun ? tRace : tFirst;
            // With a first start of 2 s and a race of 30 s, run 4 is killed within 0 to 2 s and
            // run 5 within 0 to 30 s. The seed fixes the random fractions, but the moments scale
            // with the measured times and so differ between campaigns.
            const double at = std::uniform_real_distribution<double>(0, span)(rng);
            if (raceRun) {
                // A seeded store from a whole first start, then the race.
                runWhole(firstStart(dir));
                runKilled(race(dir), at);
            } else {
                runKilled(firstStart(dir), at);
            }
            // Counts runs, not files, and has to look before the next start gets a chance to clean
            // up.
            tempsAtKill += !temporaries(dir).empty();
            checkStore(dir, i);
            // Two frames on the same directory, left to finish: the next start whose result
            // checkFiles() judges.
            runWhole({"--headless", "--net", "memory", "--scene", "2", "--frames", "2", "--data-dir", dir.string()});
            checkFiles(dir, i);
            // Removed even after a finding, so the printed lines are what remains of a run.
            fs::remove_all(dir);
        }
        std::cout << "runs " << runs << ", kill -9 at a random moment of each\n"
                  << "store seeded whole " << seededWhole << ", not seeded " << seededNone << ", half-seeded "
                  << (runs - seededWhole - seededNone) << "\n"
                  << "runs with a temporary file at the kill " << tempsAtKill << ", left after the next start "
                  << "(see FOUND lines)\n"
                  << "whole ghosts " << ghosts << ", whole photos " << photos << "\n"
                  << "findings " << findings << "\n";
        return findings == 0 ? 0 : 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: kill_campaign GAME WORK RUNS SEED [EMULATOR...]\n";
        return 2;
    }
    eng::Log::setQuiet(true);
    Campaign c;
    c.game = argv[1];
    c.work = argv[2];
    // atoi gives 0 for text that isn't a number, which the check for RUNS above 0 then turns down.
    const int runs = std::atoi(argv[3]);
    c.rng.seed(static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
    // The emulator of a cross build: words, in one argument or several.
    for (int i = 5; i < argc; ++i) {
        std::string word;
        // The loop has no end condition because the closing null must still store the last word.
        // "emu -L /lib" gives three words; repeated spaces leave the word empty and add nothing.
        for (const char* p = argv[i];; ++p) {
            if (*p && *p != ' ') {
                word += *p;
                continue;
            }
            if (!word.empty()) c.emulator.push_back(word);
            word.clear();
            if (!*p) break;
        }
    }
    if (runs <= 0) {
        std::cerr << "kill_campaign: RUNS must be above 0\n";
        return 2;
    }
    const int rc = c.run(runs);
    // Deletes WORK with everything in it, including what was there before the campaign, so it must
    // be a directory with nothing worth keeping.
    fs::remove_all(c.work);
    return rc;
}
