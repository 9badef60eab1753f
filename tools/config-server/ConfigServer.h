// A development server for the game's remote configuration: it serves one
// JSON document from a file over HTTP or HTTPS on 127.0.0.1 only, re-reading
// the file on every request so that an edit reaches the game on its next
// menu visit. Switches make it misbehave the ways a real host can: answer
// with status 500, stall, drip the body a few bytes at a time, or send an
// oversized body. Used from the command line (config_server) and in-process
// by the tests.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tools {

enum class ConfigServerMode {
    Normal,     // the document, status 200
    Status500,  // status 500 with a short text body
    Status404,  // status 404 (the document is not there)
    Stall,      // accepts the request and answers nothing until stallSeconds passed
    Drip,       // the document, dripBytes bytes every dripInterval seconds
    Oversize,   // a valid JSON object padded to oversizeBytes
    Redirect,   // 302 to redirectTo
};

struct ConfigServerOptions {
    std::string documentPath;                 // the JSON document to serve, at every path
    std::string certFile;                     // PEM certificate; with keyFile: serve HTTPS
    std::string keyFile;                      // PEM private key
    int port = 0;                             // 0: any free port
    ConfigServerMode mode = ConfigServerMode::Normal;  // default Normal
    double stallSeconds = 60;                 // s a stalled request is held, default 60
    size_t dripBytes = 8;                     // bytes per drip, default 8
    double dripInterval = 0.25;               // s between drips, default 0.25
    size_t oversizeBytes = 10u << 20;         // bytes of an oversized body, default 10 MiB
    std::string redirectTo;                   // where Redirect sends the game, default none
    double lifetimeSeconds = 0;               // s after which the server stops by itself, 0: never, default 0
};

// Parses a mode name: "normal", "500", "404", "stall", "drip", "oversize", "redirect".
bool parseConfigServerMode(const std::string& name, ConfigServerMode& out);

class ConfigServer {
public:
    explicit ConfigServer(ConfigServerOptions options);
    ~ConfigServer();  // stops
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    // Binds 127.0.0.1 and serves on a thread of its own; false (with a line
    // on stderr) when the port or the certificate cannot be used.
    bool start();
    void stop();

    int port() const { return port_; }
    bool https() const { return !options_.certFile.empty() && !options_.keyFile.empty(); }
    // "http(s)://127.0.0.1:<port>/config.json"
    std::string url() const;
    int requestsServed() const { return requests_.load(); }
    void setMode(ConfigServerMode mode);
    // Answers every later request with `body` instead of the file (tests).
    void setBody(std::string body);

private:
    std::string readDocument() const;
    bool waitOrStop(double seconds);  // false once stop() was called

    ConfigServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_, watchdog_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<ConfigServerMode> mode_{ConfigServerMode::Normal};
    std::string body_;
    bool bodySet_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace tools
