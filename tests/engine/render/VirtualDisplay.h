// Gives GL tests an X display: the one in DISPLAY when it accepts a window,
// else a private Xvfb started with -displayfd (so it picks a free number) and
// stopped when the test program exits. Tests call GTEST_SKIP() when neither
// works.
#pragma once

#include <string>

namespace testdisplay {

// True when DISPLAY names a usable X server (possibly one started here).
bool ensureDisplay(std::string& whyNot);

}  // namespace testdisplay
