// The per-user folders: an XDG variable counts only when it holds an
// absolute path; unset, empty or relative it counts as unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/XdgDirs.h"

namespace {

// Sets (or with nullopt removes) an environment variable for a scope.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char* n, std::optional<std::string> v) : name(n) {
        // Copied, because a later setenv may invalidate the pointer from getenv. `old` stays empty
        // for a variable that was not set, so the destructor removes it again instead of leaving
        // an empty one.
        if (const char* o = std::getenv(n)) old = o;
        if (v) ::setenv(n, v->c_str(), 1);
        else ::unsetenv(n);
    }
    ~EnvVar() {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

TEST(XdgDirs, AnEmptyOrRelativeVariableCountsAsUnset) {
    // The trailing slash is deliberate: the expected folders hold a single slash after "player".
    EnvVar home("HOME", "/home/player/");
    struct Case {
        std::optional<std::string> value;
        std::string dataFolder;
    };
    // Only the last value is absolute, so only it moves the data folder; its trailing slash is not
    // doubled either.
    for (const Case& c : {Case{std::nullopt, "/home/player/.local/share/truckduel/game"},
                          Case{"", "/home/player/.local/share/truckduel/game"},
                          Case{"relative/share", "/home/player/.local/share/truckduel/game"},
                          Case{".", "/home/player/.local/share/truckduel/game"},
                          Case{"/srv/data/", "/srv/data/truckduel/game"}}) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        EnvVar data("XDG_DATA_HOME", c.value);
        EXPECT_EQ(eng::Application::defaultDataPath("game"), c.dataFolder);
    }
    EnvVar config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(eng::xdgBaseDir("XDG_CONFIG_HOME", ".config"), "/home/player/.config");
}

TEST(XdgDirs, WithoutAUsableHomeTheAccountsHomeServes) {
    // No HOME, an empty one and a relative one are all unusable.
    for (std::optional<std::string> bad : {std::optional<std::string>{}, std::optional<std::string>{""},
                                           std::optional<std::string>{"nowhere"}}) {
        EnvVar home("HOME", bad);
        const std::string h = eng::homeFolder();
        ASSERT_FALSE(h.empty());
        // The account's home depends on who runs the test, so only its being absolute can be
        // checked.
        EXPECT_EQ(h[0], '/') << h;
        // Emptied so that the data path has to be built from the home folder.
        EnvVar data("XDG_DATA_HOME", "");
        EXPECT_EQ(eng::Application::defaultDataPath("game")[0], '/');
    }
}

}  // namespace
