// The web-request service against real servers on 127.0.0.1 (HTTP, and HTTPS
// with a throw-away certificate), and its in-memory twin.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/app/HeadlessWorld.h"
#include "engine/net/CurlWebRequests.h"
#include "engine/net/MemoryWebRequests.h"
#include "tests/support/LocalHttpServer.h"

namespace {

// Drives the service like the frame loop does until the request is delivered.
void pump(eng::WebRequests& web, const eng::WebRequestPtr& req, double maxSeconds = 20) {
    // The limit keeps a request that never completes from hanging the test program. Running out of
    // time is not reported here, so the caller has to check the request afterwards.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!req->isDone() && std::chrono::steady_clock::now() < end) {
        web.update();
        // A short sleep lets the server's and the transfer's work go on instead of spinning on
        // update.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A null body means that the body is not compared; an empty one means that it must be empty.
struct Case {
    const char* path;
    eng::WebResult result;
    long status;
    const char* body;
};

TEST(CurlWebRequests, StatusBodyAndErrorsFromARealServer) {
    LocalHttpServer http;
    http.route("/ok", 200, "all good");
    http.route("/missing", 404, "not here");
    http.route("/broken", 500, "oops");
    http.route("/big", 200, std::string(2048, 'x'));
    http.route("/fits", 200, std::string(1024, 'y'));
    http.routeNever("/never");
    ASSERT_TRUE(http.start());

    eng::WebRequestSettings s;
    // Chosen between the two long bodies: 2048 bytes go over it, while a body of exactly 1024 is
    // still accepted.
    s.maxBodyBytes = 1024;
    // Short, so that the address that never answers times out soon and well within the 20 s of
    // pump.
    s.timeoutSeconds = 0.5;
    eng::CurlWebRequests web(s);
    const Case cases[] = {
        {"/ok", eng::WebResult::Success, 200, "all good"},
        {"/missing", eng::WebResult::HttpError, 404, "not here"},
        {"/broken", eng::WebResult::HttpError, 500, "oops"},
        {"/big", eng::WebResult::BodyTooLarge, 200, ""},
        {"/fits", eng::WebResult::Success, 200, nullptr},
        {"/never", eng::WebResult::TimedOut, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = web.get(http.url(c.path));
        // Even a fast answer must not complete the request inside get; it is delivered by update,
        // called from pump.
        EXPECT_FALSE(req->isDone()) << "completions wait for the frame loop";
        pump(web, req);
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->result(), c.result) << req->error();
        EXPECT_EQ(req->succeeded(), c.result == eng::WebResult::Success);
        // With no answer there is no status worth comparing, so the 0 in the table is left
        // unchecked.
        if (c.result != eng::WebResult::TimedOut) {
            EXPECT_EQ(req->status(), c.status);
        }
        if (c.body) {
            EXPECT_EQ(req->body(), c.body);
        }
        // An error text is there exactly when the request failed, which includes an HTTP error
        // that came with a body.
        EXPECT_EQ(req->error().empty(), req->succeeded());
    }
    EXPECT_EQ(web.inFlight(), 0u);
}

TEST(CurlWebRequests, RefusedConnectionAndNonWebAddressesFail) {
    // Starting a server and letting it go again yields a port number that was free a moment ago,
    // so the connection to it is refused.
    int freePort = 0;
    {
        LocalHttpServer probe;
        ASSERT_TRUE(probe.start());
        freePort = probe.port();
    }  // nothing listens there any more
    eng::CurlWebRequests web;
    // The file and ftp addresses are kinds the service must not fetch, even though curl itself can
    // handle them. They end like a refused connection, with an error text and no body.
    for (std::string url : {"http://127.0.0.1:" + std::to_string(freePort) + "/", std::string("file:///etc/passwd"),
                            std::string("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(url);
        auto req = web.get(url);
        pump(web, req);
        EXPECT_EQ(req->result(), eng::WebResult::ConnectionError);
        EXPECT_TRUE(req->body().empty());
        EXPECT_FALSE(req->error().empty());
    }
}

TEST(CurlWebRequests, HttpsIsVerifiedAgainstTheCaBundleSetting) {
    SelfSignedCert cert;
    ASSERT_TRUE(cert.ok) << "the openssl tool could not make a certificate";
    LocalHttpServer https(&cert);
    https.route("/secure", 200, "secret handshake");
    ASSERT_TRUE(https.start());

    eng::WebRequestSettings trusted;
    // A self-signed certificate is its own issuer, so putting it in the bundle is enough to have
    // it accepted.
    trusted.caBundle = cert.certPath;
    eng::CurlWebRequests good(trusted);
    auto ok = good.get(https.url("/secure"));
    pump(good, ok);
    EXPECT_EQ(ok->result(), eng::WebResult::Success) << ok->error();
    EXPECT_EQ(ok->body(), "secret handshake");

    // Without the certificate in the bundle, the unknown issuer is refused.
    eng::CurlWebRequests strict;
    // Same server and same address as above; only the settings differ, so the refusal is due to
    // the missing bundle.
    auto refused = strict.get(https.url("/secure"));
    pump(strict, refused);
    EXPECT_EQ(refused->result(), eng::WebResult::ConnectionError);
    EXPECT_TRUE(refused->body().empty());

    // The certificate is for 127.0.0.1, not for "localhost".
    auto wrongHost = good.get("https://localhost:" + std::to_string(https.port()) + "/secure");
    // This goes through the service that accepts the certificate, so the failure comes from the
    // host name and not from the issuer.
    pump(good, wrongHost);
    EXPECT_EQ(wrongHost->result(), eng::WebResult::ConnectionError);
}

// A request asked to stay on https (the remote configuration) is made over
// plain http only to the loopback development server, and no redirect takes
// it to http; an ordinary request follows both.
TEST(CurlWebRequests, HttpsOnlyRequestsNeverGoOverPlainHttp) {
    SelfSignedCert cert;
    ASSERT_TRUE(cert.ok) << "the openssl tool could not make a certificate";
    LocalHttpServer http;
    LocalHttpServer https(&cert);
    http.route("/doc", 200, "plain");
    https.route("/doc", 200, "secure");
    ASSERT_TRUE(http.start());
    ASSERT_TRUE(https.start());
    // The redirects are added once both servers run, because their targets are full addresses with
    // the servers' ports.
    http.routeRedirect("/to-http", http.url("/doc"));
    https.routeRedirect("/to-http", http.url("/doc"));
    https.routeRedirect("/to-https", https.url("/doc"));

    eng::WebRequestSettings s;
    s.caBundle = cert.certPath;
    eng::CurlWebRequests web(s);
    struct Row {
        std::string url;
        bool httpsOnly;
        const char* body;  // null: fails with ConnectionError
    } rows[] = {
        {http.url("/doc"), true, "plain"},  // the development server on 127.0.0.1
        {http.url("/to-http"), true, nullptr},
        {https.url("/to-http"), true, nullptr},
        {https.url("/to-https"), true, "secure"},
        {"http://config.example/doc", true, nullptr},
        {http.url("/to-http"), false, "plain"},
        {https.url("/to-http"), false, "plain"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url + (r.httpsOnly ? " https only" : ""));
        // The empty second argument is the completion callback, not needed here because pump
        // watches the request itself.
        auto req = web.get(r.url, {}, {.httpsOnly = r.httpsOnly});
        pump(web, req);
        ASSERT_TRUE(req->isDone());
        if (r.body) {
            EXPECT_EQ(req->result(), eng::WebResult::Success) << req->error();
            EXPECT_EQ(req->body(), r.body);
        } else {
            EXPECT_EQ(req->result(), eng::WebResult::ConnectionError);
            EXPECT_TRUE(req->body().empty());
        }
    }
    // The table saw only a ConnectionError for this address, which a failed name lookup would give
    // as well. The error text shows that the rule refused it, and a single update is enough to
    // deliver that.
    auto named = web.get("http://config.example/doc", {}, {.httpsOnly = true});
    web.update();
    EXPECT_EQ(named->error(), "only https addresses are fetched for this request");

    // Only literal addresses count, with all of 127.x.x.x included. "localhost" is a name that has
    // to be looked up, and "127.0.0.1.example" merely begins like an address. "127.0.0" lacks a
    // part, and 256 does not fit in one.
    const std::pair<const char*, bool> hosts[] = {
        {"127.0.0.1", true},  {"127.1.2.3", true},          {"[::1]", true},   {"localhost", false},
        {"128.0.0.1", false}, {"127.0.0.1.example", false}, {"127.0.0", false}, {"127.0.0.256", false},
        {"", false},
    };
    for (auto [host, loopback] : hosts) EXPECT_EQ(eng::WebRequest::isLoopbackHost(host), loopback) << host;
}

TEST(WebRequests, CompletionsArriveOnTheFrameLoopAndSequencesAwaitThem) {
    LocalHttpServer http;
    http.route("/hello", 200, "hi");
    ASSERT_TRUE(http.start());
    eng::HeadlessWorld h;
    auto& web = h.world.addSystem(std::make_unique<eng::CurlWebRequests>());

    struct Fetcher : eng::ComponentT<Fetcher> {
        std::string url, got;
        int callbacks = 0;
        eng::Sequence Fetch() {
            // The callback and the wait below watch the same request, so both ways of learning
            // about its completion are tested at once. The callback uses this component, which
            // therefore has to outlive the request.
            auto req = world().get<eng::CurlWebRequests>().get(url, [this](const eng::WebRequest&) { ++callbacks; });
            co_await eng::waitForRequest(req);
            // The sequence resumes here once the request is done, so the body can be read without
            // a further check.
            got = req->body();
        }
        void start() override { startSequence(Fetch()); }
    };
    auto& f = h.world.createObject("Fetcher").addComponent<Fetcher>();
    // Set after the component is added and before the first frame: start, which uses the address,
    // must not run until then.
    f.url = http.url("/hello");
    // The answer comes in real time and not in frame time, hence the sleep in each round. 2000
    // rounds allow at least 4 s, and the loop stops as soon as the body has arrived.
    for (int i = 0; i < 2000 && f.got.empty(); ++i) {
        h.run(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(f.got, "hi");
    EXPECT_EQ(f.callbacks, 1);
    EXPECT_EQ(web.inFlight(), 0u);
}

TEST(MemoryWebRequests, AnswersFromItsTableWithTheSameContract) {
    eng::WebRequestSettings s;
    // The body "123456789" is 9 bytes, one over this limit.
    s.maxBodyBytes = 8;
    s.timeoutSeconds = 2;
    eng::World world;
    auto& web = world.addSystem(std::make_unique<eng::MemoryWebRequests>(s));
    web.respond("https://a.example/", 200, "root");
    web.respond("https://a.example/deep/", 500, "deep");
    web.respond("https://a.example/big", 200, "123456789");
    web.stall("https://slow.example/");
    auto root = web.get("https://a.example/x");
    auto deep = web.get("https://a.example/deep/y");
    auto big = web.get("https://a.example/big");
    auto slow = web.get("https://slow.example/");
    auto unknown = web.get("https://nowhere.example/");
    // As with the real service, an answer known at once is still held back until the world steps.
    EXPECT_FALSE(root->isDone());
    world.step(1.0f / 60);
    EXPECT_EQ(root->result(), eng::WebResult::Success);
    EXPECT_EQ(root->body(), "root");
    EXPECT_EQ(deep->result(), eng::WebResult::HttpError);
    EXPECT_EQ(deep->status(), 500);
    EXPECT_EQ(big->result(), eng::WebResult::BodyTooLarge);
    EXPECT_EQ(unknown->result(), eng::WebResult::ConnectionError);
    EXPECT_FALSE(slow->isDone());
    // The timeout runs on the world's time, so nothing has to wait for real: with the step above,
    // 131 steps of 1/60 s make 2.18 s, past the limit of 2 s.
    for (int i = 0; i < 130; ++i) world.step(1.0f / 60);
    EXPECT_EQ(slow->result(), eng::WebResult::TimedOut);
    // Requests that stalled or had no entry are recorded as well.
    EXPECT_EQ(web.requested().size(), 5u);
}

}  // namespace
