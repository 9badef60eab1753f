/*
 * Answers requests from a list of prefix rules and a fallback, without a network. start() copies
 * the matching answer into a pending entry, so a rule added later does not change a request
 * already started. poll() then turns pending entries into finish() calls, which the base class
 * delivers: a stalled entry waits for the timeout, the others finish on their first poll.
 */
#include "engine/net/MemoryWebRequests.h"

namespace eng {

MemoryWebRequests::MemoryWebRequests(WebRequestSettings settings) : WebRequests(std::move(settings)) {}

void MemoryWebRequests::respond(std::string prefix, long status, std::string body) {
    Answer a;
    a.kind = Answer::Kind::Respond;
    a.status = status;
    a.body = std::move(body);
    rules_.push_back({std::move(prefix), std::move(a)});
}

void MemoryWebRequests::fail(std::string prefix, std::string error) {
    Answer a;
    a.kind = Answer::Kind::Fail;
    a.error = std::move(error);
    rules_.push_back({std::move(prefix), std::move(a)});
}

void MemoryWebRequests::answerEverything(long status, std::string body) {
    fallback_.kind = Answer::Kind::Respond;
    fallback_.status = status;
    fallback_.body = std::move(body);
}

void MemoryWebRequests::stall(std::string prefix) {
    Answer a;
    a.kind = Answer::Kind::Stall;
    rules_.push_back({std::move(prefix), std::move(a)});
}

const MemoryWebRequests::Answer& MemoryWebRequests::answerFor(const std::string& url) const {
    const Rule* best = nullptr;
    // Searching back from position 0 makes this a starts-with test, so an empty prefix matches
    // every address.
    for (const Rule& r : rules_)
        if (url.rfind(r.prefix, 0) == 0 && (!best || r.prefix.size() >= best->prefix.size())) best = &r;
    return best ? best->answer : fallback_;
}

void MemoryWebRequests::start(const WebRequestPtr& req) {
    requested_.push_back(req->url());
    pending_.push_back({req, answerFor(req->url())});
}

void MemoryWebRequests::poll(double now) {
    // finish() only records the outcome and runs no callback, so pending_ cannot change under `p`
    // before the erase below.
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        // The timeout counts from the first poll: first polled at 10 s with a 30 s timeout, a
        // stalled request ends once `now` reaches 40.
        if (p.startedAt < 0) p.startedAt = now;
        const Answer& a = p.answer;
        bool done = true;
        if (a.kind == Answer::Kind::Stall) {
            done = now - p.startedAt >= settings().timeoutSeconds;
            if (done)
                finish(p.req, WebResult::TimedOut, 0, {}, "no answer within the timeout (in-memory responder)");
        } else if (a.kind == Answer::Kind::Fail) {
            finish(p.req, WebResult::ConnectionError, 0, {}, a.error);
        } else if (a.body.size() > settings().maxBodyBytes) {
            // The cap is tested before the status, so an oversized 404 reports BodyTooLarge.
            finish(p.req, WebResult::BodyTooLarge, a.status, {},
                   "the answer is longer than " + std::to_string(settings().maxBodyBytes) + " bytes");
        } else if (a.status >= 400) {
            finish(p.req, WebResult::HttpError, a.status, a.body, "HTTP status " + std::to_string(a.status));
        } else {
            finish(p.req, WebResult::Success, a.status, a.body, {});
        }
        if (done)
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

}  // namespace eng
