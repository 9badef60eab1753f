// The platform's web-request service: HTTP(S) GET requests that never block
// the frame loop. A request is started with get(); the World's frame loop
// drives the transfers and delivers each completion on the main thread, at
// the start of a frame (frameBegin), never inside get() itself.
//
//   auto* web = world.findSystem<eng::WebRequests>();
//   eng::WebRequestPtr req = web->get("https://example.com/config.json");
//   co_await eng::waitForRequest(req);          // in a timed sequence
//   if (req->succeeded()) use(req->body()); else eng::Log::info(req->error());
//
// or with a callback: web->get(url, [](const eng::WebRequest& r) { ... });
//
// A request succeeds when a connection was made and the final answer's
// status is below 400. It fails with ConnectionError (no network, DNS, TLS,
// a refused certificate), HttpError (status 400 or above; the body is still
// kept), TimedOut (no complete answer within the timeout) or BodyTooLarge
// (the answer is longer than the body cap). Only http:// and https://
// addresses are fetched, redirects included; HTTPS certificates and host
// names are always verified.
//
// Back-ends: CurlWebRequests (libcurl, the real network) and
// MemoryWebRequests (an in-memory responder for tests and headless runs).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sequence.h"
#include "engine/scene/World.h"

namespace eng {

struct WebRequestSettings {
    double timeoutSeconds = 30;        // s from start to the last byte; past it the request fails, default 30
    size_t maxBodyBytes = 1u << 20;    // bytes; a longer answer fails with BodyTooLarge, default 1 MiB
    std::string caBundle;              // PEM file of trusted certificate authorities; empty: the system's, default empty
    int maxRedirects = 5;              // redirects followed (http and https only), default 5
};

// What one request may do beyond the service's settings.
struct WebRequestOptions {
    // Only https, redirects included; plain http only to the loopback
    // address (127.x.x.x, [::1]: a development server on this machine), and
    // even from there a redirect must go to https. Default off.
    bool httpsOnly = false;
};

enum class WebResult { InProgress, Success, ConnectionError, HttpError, TimedOut, BodyTooLarge };
const char* webResultName(WebResult r);

class WebRequest {
public:
    explicit WebRequest(std::string url, WebRequestOptions options = {})
        : url_(std::move(url)), options_(options) {}

    const std::string& url() const { return url_; }
    bool isDone() const { return result_ != WebResult::InProgress; }
    WebResult result() const { return result_; }
    bool succeeded() const { return result_ == WebResult::Success; }
    long status() const { return status_; }          // HTTP status of the final answer, 0 when none came
    const std::string& body() const { return body_; } // the answer's body (empty unless one came within the cap)
    const std::string& error() const { return error_; } // why it failed, empty on success
    // The address the answer finally came from (after redirects); the
    // requested one until the back-end says otherwise.
    const std::string& finalUrl() const { return finalUrl_.empty() ? url_ : finalUrl_; }
    const WebRequestOptions& options() const { return options_; }
    // The host part of an http(s) address ("example.com" of "https://example.com:8443/x"), lower case.
    static std::string hostOf(const std::string& url);
    // A literal loopback address: 127.x.x.x or [::1] (names are not trusted).
    static bool isLoopbackHost(const std::string& host);
    static bool isHttps(const std::string& url);

private:
    friend class WebRequests;
    std::string url_;
    WebRequestOptions options_;
    WebResult result_ = WebResult::InProgress;
    long status_ = 0;
    std::string body_;
    std::string error_;
    std::string finalUrl_;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

// Waits in a timed sequence until the request has completed.
inline WaitUntil waitForRequest(WebRequestPtr r) {
    return waitUntil([r = std::move(r)] { return r->isDone(); });
}

class WebRequests : public System {
public:
    using Callback = std::function<void(const WebRequest&)>;

    explicit WebRequests(WebRequestSettings settings = {});
    ~WebRequests() override;

    // Starts a GET of `url`. The handle completes, and `done` (when given)
    // runs, on the main loop in a later frame. An address that is not http(s)
    // fails with ConnectionError the same way.
    // With options.httpsOnly an http address that is not the loopback one
    // fails the same way, and so does an answer that came over http.
    WebRequestPtr get(const std::string& url, Callback done = {}, WebRequestOptions options = {});
    // Requests started and not yet delivered.
    size_t inFlight() const { return active_.size(); }
    const WebRequestSettings& settings() const { return settings_; }

    // Drives the transfers and delivers finished requests (the frame loop
    // calls it every frame; tests without a World call update()).
    void frameBegin(World& world) override;
    void update();

protected:
    // Back-end: begin the transfer of `req`.
    virtual void start(const WebRequestPtr& req) = 0;
    // Back-end: advance transfers (never blocking) and report each finished
    // one with finish(). `now` is a clock in seconds.
    virtual void poll(double now) = 0;
    // Back-end: drop every transfer (the service is going away).
    virtual void abortAll() {}

    // Records the outcome; the handle shows it from the next delivery on.
    void finish(const WebRequestPtr& req, WebResult result, long status, std::string body, std::string error);
    // Back-end: where the answer came from after redirects.
    static void setFinalUrl(const WebRequestPtr& req, std::string url) { req->finalUrl_ = std::move(url); }
    double clock() const;

private:
    struct Active {
        WebRequestPtr req;
        Callback done;
        bool finished = false;
        WebResult result = WebResult::InProgress;
        long status = 0;
        std::string body;
        std::string error;
    };
    void deliver();

    WebRequestSettings settings_;
    std::vector<Active> active_;
    std::vector<Active> delivering_;
    double worldNow_ = -1;  // unscaled World time of the current frame, -1 outside a World
};

}  // namespace eng
