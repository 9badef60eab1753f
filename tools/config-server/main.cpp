// config_server: serves the game's remote configuration from a file, for
// development. See the README ("Remote configuration").
//
//   config_server --file config.json [--port 8443] [--cert c.pem --key k.pem]
//                 [--mode normal|500|404|stall|drip|oversize|redirect] [--redirect URL] [--seconds S]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/config-server/ConfigServer.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
// Only sets the flag, because stopping the server locks a mutex and joins threads, which a signal
// handler must not do.
void onSignal(int) { gStop = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: config_server --file DOC.json [--port N] [--cert CERT.pem --key KEY.pem]\n"
                 "                     [--mode normal|500|404|stall|drip|oversize|redirect] [--redirect URL]\n"
                 "                     [--seconds S]\n"
                 "Serves DOC.json on 127.0.0.1 (re-read on every request); stops after S seconds\n"
                 "when given, else on Ctrl-C.\n");
    // main() returns this as its exit code, which keeps bad arguments apart from 1, a failed
    // start.
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    tools::ConfigServerOptions o;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value. At the end of the list it gives null, so the option's test
        // fails and the chain ends in usage().
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--file" && (v = next())) o.documentPath = v;
        else if (a == "--port" && (v = next())) o.port = std::atoi(v);
        else if (a == "--cert" && (v = next())) o.certFile = v;
        else if (a == "--key" && (v = next())) o.keyFile = v;
        else if (a == "--seconds" && (v = next())) seconds = std::atof(v);
        else if (a == "--redirect" && (v = next())) o.redirectTo = v;
        else if (a == "--mode" && (v = next())) {
            if (!tools::parseConfigServerMode(v, o.mode)) return usage();
        } else return usage();
    }
    // A certificate without a key, or the reverse, is refused: https() needs both and would
    // otherwise fall back to HTTP.
    if (o.documentPath.empty() || o.certFile.empty() != o.keyFile.empty()) return usage();
    tools::ConfigServer server(o);
    if (!server.start()) return 1;
    std::printf("config-server: serving %s at %s\n", o.documentPath.c_str(), server.url().c_str());
    // Flushed so that a script reading stdout through a pipe sees the URL while the server still
    // runs.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Zero seconds, which is also what atof makes of non-numeric text, means no time limit. The
    // 100 ms sleep bounds roughly how late a signal is noticed.
    while (!gStop && (seconds <= 0 || std::chrono::steady_clock::now() < until))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
