// Web requests over the real network: libcurl's multi interface, driven
// from the frame loop without blocking (each frame does what the sockets
// allow and returns). See WebRequests.h for the contract.
#pragma once

#include <memory>

#include "engine/net/WebRequests.h"

namespace eng {

class CurlWebRequests : public WebRequests {
public:
    explicit CurlWebRequests(WebRequestSettings settings = {});
    ~CurlWebRequests() override;
    CurlWebRequests(const CurlWebRequests&) = delete;
    CurlWebRequests& operator=(const CurlWebRequests&) = delete;

    // Blocks until a transfer's socket has something to do or `maxMs` ms
    // pass (for tests and tools that wait on a real server without
    // sleeping; the frame loop never calls it).
    void waitForActivity(int maxMs);

protected:
    void start(const WebRequestPtr& req) override;
    void poll(double now) override;
    void abortAll() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
