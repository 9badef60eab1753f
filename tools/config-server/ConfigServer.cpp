/*
 * Answers GET requests on the loopback interface with a document or with a chosen kind of
 * misbehaviour. start() binds first and then hands the accept loop to a thread, while the handler
 * reads mode_ afresh for every request. Stalls, drips and the lifetime watchdog sleep in
 * waitOrStop(), which shares mutex_, wake_ and stopping_ with stop(), so a stop cuts them short.
 */
#include "tools/config-server/ConfigServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace tools {

bool parseConfigServerMode(const std::string& name, ConfigServerMode& out) {
    if (name == "normal") out = ConfigServerMode::Normal;
    else if (name == "500") out = ConfigServerMode::Status500;
    else if (name == "404") out = ConfigServerMode::Status404;
    else if (name == "stall") out = ConfigServerMode::Stall;
    else if (name == "drip") out = ConfigServerMode::Drip;
    else if (name == "oversize") out = ConfigServerMode::Oversize;
    else if (name == "redirect") out = ConfigServerMode::Redirect;
    else return false;
    return true;
}

ConfigServer::ConfigServer(ConfigServerOptions options) : options_(std::move(options)) {
    mode_ = options_.mode;
}

// Destroying a std::thread that is still joinable ends the process, so stop() must run before the
// members go.
ConfigServer::~ConfigServer() { stop(); }

void ConfigServer::setMode(ConfigServerMode mode) { mode_ = mode; }

std::string ConfigServer::url() const {
    return std::string(https() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/config.json";
}

void ConfigServer::setBody(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    bodySet_ = true;
}

std::string ConfigServer::readDocument() const {
    {
        // The lock covers only the flag and the copy of body_; the file is read outside it. A file
        // that cannot be opened gives an empty string.
        std::lock_guard lock(mutex_);
        if (bodySet_) return body_;
    }
    std::ifstream in(options_.documentPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ConfigServer::waitOrStop(double seconds) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, so after the negation true means the full time
    // passed and false means stopping_ was set. The predicate also absorbs spurious wake-ups and
    // catches a stop that came before the wait.
    return !wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

bool ConfigServer::start() {
    if (https()) {
        server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) {
        std::fprintf(stderr, "config-server: cannot use certificate %s / key %s\n", options_.certFile.c_str(),
                     options_.keyFile.c_str());
        return false;
    }
    server_->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        ++requests_;
        switch (mode_.load()) {
        case ConfigServerMode::Normal:
            res.set_content(readDocument(), "application/json");
            break;
        case ConfigServerMode::Status500:
            res.status = 500;
            res.set_content("configuration host failure", "text/plain");
            break;
        case ConfigServerMode::Status404:
            res.status = 404;
            res.set_content("no such document", "text/plain");
            break;
        case ConfigServerMode::Stall:
            waitOrStop(options_.stallSeconds);
            res.status = 504;
            break;
        case ConfigServerMode::Drip: {
            // The content provider runs after this handler has returned, so the lambda shares
            // ownership of the body. Reading it once also keeps the announced size true if the
            // file is edited mid-transfer.
            auto body = std::make_shared<std::string>(readDocument());
            res.set_content_provider(body->size(), "application/json",
                                     [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // A 20-byte body with dripBytes 8 goes out as at least
                                         // three writes, 8, 8 and 4 bytes, each after its own
                                         // wait.
                                         const size_t n = std::min({length, options_.dripBytes, body->size() - offset});
                                         if (!waitOrStop(options_.dripInterval)) return false;
                                         return sink.write(body->data() + offset, n);
                                     });
            break;
        }
        case ConfigServerMode::Redirect:
            res.set_redirect(options_.redirectTo);
            break;
        case ConfigServerMode::Oversize: {
            std::string body = "{\"pad\":\"";
            // The opening is 8 characters and the closing 2, so oversizeBytes 100 gets 90 of
            // padding. At 10 or less nothing is added, which keeps the unsigned subtraction from
            // wrapping.
            body.append(options_.oversizeBytes > body.size() + 2 ? options_.oversizeBytes - body.size() - 2 : 0, 'x');
            body += "\"}";
            res.set_content(std::move(body), "application/json");
            break;
        }
        }
    });
    // Loopback only: nothing outside this machine can reach the server.
    port_ = options_.port > 0 ? (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1)
                              : server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        std::fprintf(stderr, "config-server: cannot bind 127.0.0.1:%d\n", options_.port);
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would be lost: wait for it.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (options_.lifetimeSeconds > 0)
        watchdog_ = std::thread([this] {
            // Calls server_->stop() and not stop(), which would make this thread join itself. The
            // owner's stop() still has to join both threads.
            if (waitOrStop(options_.lifetimeSeconds)) server_->stop();
        });
    return true;
}

void ConfigServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Waiters must wake before the joins: a stalled handler would otherwise hold up thread_.join()
    // until its stallSeconds ran out.
    wake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tools
