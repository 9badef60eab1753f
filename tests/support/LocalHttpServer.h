// A real HTTP or HTTPS server on 127.0.0.1 for tests of web requests, on a
// port the system picks. Routes answer with a status and body, or never
// (the handler holds the connection until the server stops). The server
// stops when the object goes away, and by itself after `lifetime` seconds
// so that a stuck test cannot leave it running.
//
//   LocalHttpServer http;                       // plain HTTP
//   http.route("/ok", 200, "fine");
//   http.start();
//   get(http.url("/ok"));
//
//   SelfSignedCert cert;                        // throw-away certificate for 127.0.0.1
//   LocalHttpServer https(&cert);               // trust it with caBundle = cert.certPath
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Makes a self-signed certificate for 127.0.0.1 with the openssl tool in a
// fresh temporary folder, removed again at the end.
struct SelfSignedCert {
    std::string dir, certPath, keyPath;
    bool ok = false;

    SelfSignedCert() {
        char tmpl[] = "/tmp/truckduel-cert-XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        dir = tmpl;
        certPath = dir + "/cert.pem";
        keyPath = dir + "/key.pem";
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" + keyPath + "' -out '" + certPath +
                                "' >/dev/null 2>&1";
        ok = std::system(cmd.c_str()) == 0 && std::filesystem::exists(certPath);
    }
    ~SelfSignedCert() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

class LocalHttpServer {
public:
    explicit LocalHttpServer(const SelfSignedCert* cert = nullptr, double lifetime = 60) : lifetime_(lifetime) {
        if (cert)
            server_ = std::make_unique<httplib::SSLServer>(cert->certPath.c_str(), cert->keyPath.c_str());
        else
            server_ = std::make_unique<httplib::Server>();
        scheme_ = cert ? "https" : "http";
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void route(const std::string& path, int status, std::string body = {}) {
        server_->Get(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        });
    }
    // Answers 302 with a Location header.
    void routeRedirect(const std::string& path, std::string location) {
        server_->Get(path, [location](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", location);
        });
    }
    // Answers nothing until the server stops.
    void routeNever(const std::string& path) {
        server_->Get(path, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_; });
            res.status = 503;
        });
    }

    // Binds to a free port on 127.0.0.1 and serves in a thread. False when
    // the server could not start (a broken certificate, no free port).
    bool start() {
        if (!server_->is_valid()) return false;
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // A stop before the accept loop runs would be lost: wait for it.
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::duration<double>(lifetime_), [this] { return stopping_; });
            lock.unlock();
            server_->stop();
        });
        return true;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    double lifetime_;
    int port_ = 0;
    std::thread thread_, watchdog_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};
