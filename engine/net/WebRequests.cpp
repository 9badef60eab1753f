/*
 * Holds the part of the service that does not depend on a back-end: checking addresses, recording
 * outcomes and handing them out. get() puts an entry in active_ and starts it; the back-end
 * reports through finish(), which only fills that entry. Once per frameBegin() or update(), poll()
 * runs first and deliver() then copies finished entries into their handles and runs the callbacks,
 * so an outcome found in a poll is delivered in the same call.
 */
#include "engine/net/WebRequests.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>

#include "engine/core/Log.h"

namespace eng {

const char* webResultName(WebResult r) {
    switch (r) {
        case WebResult::InProgress: return "InProgress";
        case WebResult::Success: return "Success";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::HttpError: return "HttpError";
        case WebResult::TimedOut: return "TimedOut";
        case WebResult::BodyTooLarge: return "BodyTooLarge";
    }
    return "?";
}

namespace {
bool webAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

WebRequests::WebRequests(WebRequestSettings settings) : settings_(std::move(settings)) {
    // Written as a negated comparison so that NaN is replaced too.
    if (!(settings_.timeoutSeconds > 0)) {
        Log::error("web requests: timeout must be above 0 s; using 30");
        settings_.timeoutSeconds = 30;
    }
    if (settings_.maxBodyBytes == 0) {
        Log::error("web requests: body cap must be above 0 bytes; using 1 MiB");
        settings_.maxBodyBytes = 1u << 20;
    }
    if (settings_.maxRedirects < 0) settings_.maxRedirects = 0;
}

WebRequests::~WebRequests() = default;

WebRequestPtr WebRequests::get(const std::string& url, Callback done, WebRequestOptions options) {
    auto req = std::make_shared<WebRequest>(url, options);
    // The entry must be in active_ before start() or finish() runs, because finish() looks the
    // request up there. Refused addresses take the same route, so their callback also waits for
    // the next delivery.
    Active a;
    a.req = req;
    a.done = std::move(done);
    active_.push_back(std::move(a));
    if (!webAddress(url))
        finish(req, WebResult::ConnectionError, 0, {}, "only http and https addresses are fetched");
    else if (options.httpsOnly && !WebRequest::isHttps(url) && !WebRequest::isLoopbackHost(WebRequest::hostOf(url)))
        finish(req, WebResult::ConnectionError, 0, {}, "only https addresses are fetched for this request");
    else
        start(req);
    return req;
}

bool WebRequest::isHttps(const std::string& url) {
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

bool WebRequest::isLoopbackHost(const std::string& host) {
    if (host == "[::1]") return true;
    // Four dotted decimal parts, the first 127.
    int parts = 0;
    size_t at = 0;
    // The `<=` gives a trailing dot one more, empty part, so "127.0.0.1." is rejected.
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        // The length and digit tests come before stoi, which therefore can neither throw nor
        // overflow.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

std::string WebRequest::hostOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
        // Brackets stay, as isLoopbackHost() expects: "[::1]:80" becomes "[::1]". Without a
        // closing bracket, npos + 1 is 0 and the host comes out empty.
        authority = authority.substr(0, authority.find(']') + 1);
    } else if (const size_t colon = authority.find(':'); colon != std::string::npos) {
        authority.erase(colon);
    }
    for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return authority;
}

void WebRequests::finish(const WebRequestPtr& req, WebResult result, long status, std::string body,
                         std::string error) {
    for (Active& a : active_) {
        // The first outcome stands; a second report for the same request is ignored.
        if (a.req != req || a.finished) continue;
        a.finished = true;
        a.result = result;
        a.status = status;
        a.body = std::move(body);
        a.error = std::move(error);
        return;
    }
}

double WebRequests::clock() const {
    // Once frameBegin() has run, World time is used. The two clocks have different zero points, so
    // their values must not be mixed.
    if (worldNow_ >= 0) return worldNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WebRequests::frameBegin(World& world) {
    worldNow_ = world.time().unscaledTime;
    poll(clock());
    deliver();
}

void WebRequests::update() {
    poll(clock());
    deliver();
}

void WebRequests::deliver() {
    // Finished entries leave active_ before any callback runs, since a callback that calls get()
    // may reallocate that vector.
    delivering_.clear();
    for (size_t i = 0; i < active_.size();) {
        if (active_[i].finished) {
            delivering_.push_back(std::move(active_[i]));
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (Active& a : delivering_) {
        WebRequest& r = *a.req;
        // Whatever the back-end did, an https-only answer came over https
        // (or from the loopback development server).
        if (r.options_.httpsOnly && a.result != WebResult::ConnectionError && !WebRequest::isHttps(r.finalUrl()) &&
            !WebRequest::isLoopbackHost(WebRequest::hostOf(r.finalUrl()))) {
            a.result = WebResult::ConnectionError;
            a.body.clear();
            a.error = "the answer came over plain http from " + r.finalUrl();
        }
        // All handles of the batch are filled before the first callback, so a callback can also
        // read the other requests that finished with its own.
        r.result_ = a.result;
        r.status_ = a.status;
        r.body_ = std::move(a.body);
        r.error_ = std::move(a.error);
    }
    // Callbacks may start new requests; they go to active_, not this batch.
    for (Active& a : delivering_) {
        if (!a.done) continue;
        try {
            a.done(*a.req);
        } catch (const std::exception& e) {
            Log::error(std::string("web request callback for ") + a.req->url() + " threw: " + e.what());
        }
    }
    delivering_.clear();
}

}  // namespace eng
