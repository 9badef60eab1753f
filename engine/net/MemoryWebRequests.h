// The in-memory twin of the web-request service: answers from a table of
// address prefixes instead of the network, with the same contract as the
// real one (completions a frame later, the body cap, the timeout).
//
//   auto& web = world.emplaceSystem<eng::MemoryWebRequests>();
//   web.respond("https://example.com/config.json", 200, R"({"a":"yes"})");
//   web.fail("https://example.com/");    // no connection
//   web.stall("https://slow.example/");  // never answers: times out
//
// The longest matching prefix wins (the latest rule among equals); an
// address no rule matches gets the fallback, by default a connection error.
#pragma once

#include <string>
#include <vector>

#include "engine/net/WebRequests.h"

namespace eng {

class MemoryWebRequests : public WebRequests {
public:
    struct Answer {
        enum class Kind { Respond, Fail, Stall } kind = Kind::Fail;
        long status = 0;           // Respond: HTTP status
        std::string body;          // Respond: the body
        std::string error = "no connection (in-memory responder)";  // Fail: the reason
    };

    explicit MemoryWebRequests(WebRequestSettings settings = {});

    void respond(std::string prefix, long status, std::string body = {});
    void fail(std::string prefix, std::string error = "no connection (in-memory responder)");
    void stall(std::string prefix);
    // The answer for addresses that match no rule.
    void setFallback(Answer a) { fallback_ = std::move(a); }
    // Every address without a rule answers `status` with `body` (an online
    // world without a network: headless runs).
    void answerEverything(long status, std::string body = {});
    // Every address asked for, in order.
    const std::vector<std::string>& requested() const { return requested_; }

protected:
    void start(const WebRequestPtr& req) override;
    void poll(double now) override;
    void abortAll() override { pending_.clear(); }

private:
    struct Rule {
        std::string prefix;
        Answer answer;
    };
    struct Pending {
        WebRequestPtr req;
        Answer answer;
        double startedAt = -1;  // set on the first poll
    };
    const Answer& answerFor(const std::string& url) const;

    std::vector<Rule> rules_;
    Answer fallback_;
    std::vector<Pending> pending_;
    std::vector<std::string> requested_;
};

}  // namespace eng
