#include "engine/net/WebRequests.h"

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

WebRequestPtr WebRequests::get(const std::string& url, Callback done) {
    auto req = std::make_shared<WebRequest>(url);
    Active a;
    a.req = req;
    a.done = std::move(done);
    active_.push_back(std::move(a));
    if (!webAddress(url))
        finish(req, WebResult::ConnectionError, 0, {}, "only http and https addresses are fetched");
    else
        start(req);
    return req;
}

std::string WebRequest::hostOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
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
