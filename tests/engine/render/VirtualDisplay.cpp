/*
 * Finds or starts an X server once per process and remembers the outcome. The caller's entry point
 * first tries the current DISPLAY by starting SDL's video subsystem; if that fails, it forks an
 * Xvfb, reads the display number from a pipe, sets DISPLAY and tries again. The child's process id
 * is kept in a global so that an exit handler can stop it.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace testdisplay {

namespace {

// Holds -1 when no server is running, which makes a second stopXvfb() call harmless: a failed
// start calls it at once and the exit handler calls it again.
pid_t gXvfb = -1;

void stopXvfb() {
    if (gXvfb > 0) {
        kill(gXvfb, SIGTERM);
        waitpid(gXvfb, nullptr, 0);
        gXvfb = -1;
    }
}

bool displayWorks() {
    if (!std::getenv("DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool startXvfb(std::string& whyNot) {
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "no pipe for Xvfb";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        whyNot = "cannot fork for Xvfb";
        return false;
    }
    if (pid == 0) {
        // The server goes with the test program even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        // The server writes its chosen display number and a newline to the inherited pipe end,
        // which stays open across exec.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // The parent must drop its write end, or a server that dies early would not show as end of
    // file and the loop below would wait out its 10 seconds.
    close(fds[1]);
    gXvfb = pid;
    std::atexit(stopXvfb);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        whyNot = "Xvfb did not start";
        stopXvfb();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool ensureDisplay(std::string& whyNot) {
    static int state = 0;  // 0 unknown, 1 works, -1 failed
    static std::string reason;
    if (state == 0) {
        // Software GL keeps results the same on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Both variables must be set before SDL starts its video. The driver is forced, while a
        // software GL setting already in the environment is kept.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (displayWorks()) state = 1;
        else state = startXvfb(reason) && displayWorks() ? 1 : -1;
        if (state < 0 && reason.empty()) reason = "no usable X display";
    }
    whyNot = reason;
    return state > 0;
}

}  // namespace testdisplay
