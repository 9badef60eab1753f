// Hands addresses to the desktop's opener (xdg-open), which shows them in
// the player's browser. The opener is started without a shell, with the
// address as its one argument; it runs on by itself (a browser may take its
// time), and poll() collects it later on the main loop, logging an opener
// that failed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace eng {

// The first executable regular file called `name` in the folders of `path`
// (a PATH-style list; empty and relative entries are skipped), or "".
std::string findProgram(const std::string& name, const std::string& path);

class UrlOpener {
public:
    explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

    // Starts the opener for `url` (checked by the caller). False, with one
    // error line naming the address, when no opener is installed or it
    // cannot be started.
    bool open(const std::string& url);
    // Collects openers that have ended; one that ended with a failure
    // writes one error line naming its address.
    void poll();
    size_t running() const { return children_.size(); }

private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    std::string program_;
    std::vector<Child> children_;
};

}  // namespace eng
