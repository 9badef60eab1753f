// The remote configuration as the menu downloads it: the switches land in
// the menu and in the run-wide statics in one step, a document without a key
// switches it off, and every bad answer of a real server on 127.0.0.1 --
// refused, unverified, an error status, a stall, too big, not a document,
// from another host -- leaves every switch as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/net/CurlWebRequests.h"
#include "engine/net/MemoryWebRequests.h"
#include "game/content/GameContent.h"
#include "game/garage/UIManager.h"
#include "game/scenes/MenuSceneBuilder.h"
#include "game/scenes/TruckPictures.h"
#include "game/state/GameLoader.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/config-server/ConfigServer.h"

namespace {

const GameContent& shipped() {
    static const GameContent c = loadGameContent(std::string(TRUCKDUEL_SOURCE_DIR) + "/content");
    return c;
}

// The menu scene in a headless world whose web requests go to `web`, with the
// remote configuration at `url`.
struct MenuWithConfig {
    MenuWithConfig(std::unique_ptr<eng::WebRequests> web, const std::string& url)
        : h(1, {}, std::move(web)) {
        content = shipped();
        content.deployment.remoteConfigUrl = url;
        pictures = td::TruckPictures::painted(content.trucks, 16, 10);
        h.world.registerScene(1, "MainMenuScene",
                              [this](eng::World& w) { td::MenuSceneBuilder(w, content, pictures).build(); });
    }
    // Loads the menu and runs frames until its download has ended. Every
    // request ends by itself (an answer, an error or its timeout); a real
    // server is waited for on its sockets, never by sleeping.
    void visit() {
        h.world.loadScene(1);
        h.run(1);
        auto* web = h.world.findSystem<eng::WebRequests>();
        auto* curl = dynamic_cast<eng::CurlWebRequests*>(web);
        while (web->inFlight() > 0) {
            if (curl) curl->waitForActivity(kSocketWaitMs);
            h.run(1);
        }
        h.run(2);
    }
    static constexpr int kSocketWaitMs = 100;  // longest single wait on the sockets
    eng::HeadlessWorld h;
    GameContent content;
    std::vector<eng::TexturePtr> pictures;
};

void presetStatics() {
    GameLoader::resetStatics();
    GameLoader::onlysornaads = "no";
    GameLoader::loadingadenable = "yes";
    GameLoader::popupclosedelay = "yes";
    GameLoader::popupclosetime = 7;
}

void expectStaticsUntouched(const std::string& what) {
    EXPECT_EQ(GameLoader::onlysornaads, "no") << what;
    EXPECT_EQ(GameLoader::loadingadenable, "yes") << what;
    EXPECT_EQ(GameLoader::popupclosedelay, "yes") << what;
    EXPECT_EQ(GameLoader::popupclosetime, 7) << what;
}

std::unique_ptr<eng::MemoryWebRequests> memory(const std::string& body, long status = 200) {
    auto web = std::make_unique<eng::MemoryWebRequests>();
    web->respond("https://config.test/", status, body);
    return web;
}

}  // namespace

TEST(RemoteConfig, SwitchesLandInTheMenuAndTheRunWideStatics) {
    eng::World::resetStatics();
    presetStatics();
    MenuWithConfig m(memory(R"({"sornaadsonly": "yes", "loadingadenable": "no", "popupclosedelay": "yes",
                                "popupclosetime": 5, "displaylockedtruck": "yes", "adloadcheck": "yes"})"),
                     "https://config.test/config.json");
    m.h.world.loadScene(1);
    m.h.run(1);
    UIManager& uim = *UIManager::uim;
    uim.sub_rateenable = "yes";  // the editor's preset, before the answer
    m.visit();
    EXPECT_EQ(GameLoader::onlysornaads, "yes");
    EXPECT_EQ(GameLoader::loadingadenable, "no");
    EXPECT_EQ(GameLoader::popupclosetime, 5);
    EXPECT_EQ(UIManager::uim->sub_displaylockedtruck, "yes");
    // No "rateenable" in the document: the rating is off for this visit;
    // "adloadcheck" without an ad network A manager calls nothing.
    EXPECT_FALSE(UIManager::uim->sub_rateenable.has_value());
    eng::World::resetStatics();
}

// Anyone on the path could rewrite a document that comes over plain http:
// such an address is not even asked (the memory back-end answers every
// address, so only the game's own refusal stops it).
TEST(RemoteConfig, APlainHttpAddressIsNotFetched) {
    eng::World::resetStatics();
    presetStatics();
    auto web = std::make_unique<eng::MemoryWebRequests>();
    web->respond("http://config.test/", 200, R"({"sornaadsonly": "yes"})");
    MenuWithConfig m(std::move(web), "http://config.test/config.json");
    eng::LogCapture log;
    m.visit();
    expectStaticsUntouched("plain http");
    EXPECT_TRUE(log.contains("error from network"));
    EXPECT_TRUE(log.contains("remote configuration http://config.test/config.json: only https addresses are "
                             "fetched for this request"));
    eng::World::resetStatics();
}

TEST(RemoteConfig, AFailedSecondDownloadKeepsTheFirstOnesStatics) {
    eng::World::resetStatics();
    GameLoader::resetStatics();
    auto web = memory(R"({"sornaadsonly": "yes", "popupclosetime": 3})");
    eng::MemoryWebRequests* responder = web.get();
    MenuWithConfig m(std::move(web), "https://config.test/config.json");
    m.visit();
    EXPECT_EQ(GameLoader::onlysornaads, "yes");
    responder->fail("https://config.test/");
    eng::LogCapture log;
    m.visit();
    EXPECT_TRUE(log.contains("error from network"));
    EXPECT_EQ(GameLoader::onlysornaads, "yes");
    EXPECT_EQ(GameLoader::popupclosetime, 3);
    eng::World::resetStatics();
}

TEST(RemoteConfig, BadAnswersOfARealServerChangeNothing) {
    SelfSignedCert cert;
    ASSERT_TRUE(cert.ok) << "openssl could not make a certificate";
    SelfSignedCert otherCert;  // one the game does not trust
    const std::string doc = R"({"sornaadsonly": "yes", "loadingadenable": "no", "popupclosetime": 1})";

    struct Case {
        const char* what;
        tools::ConfigServerMode mode;
        std::string body;      // "" = the good document
        const char* reason;    // a network failure: "error from network" and this reason; null: a bad document
        const char* line;      // a bad document: the one line that says so (the redirect's names its target)
        bool trusted = true;   // the server's certificate is in the game's CA bundle
        bool refused = false;  // nothing listens
    };
    const char* notJson = "remote configuration: the answer is not valid JSON; nothing changes";
    const std::string bad[] = {
        "", "{\"sornaadsonly\": \"yes\"", "[{\"sornaadsonly\": \"yes\"}]", "{\"sornaadsonly\": \"y\xff\"}"};
    std::vector<Case> cases = {
        {"connection refused", tools::ConfigServerMode::Normal, doc, "Failed to connect to 127.0.0.1", nullptr, true, true},
        {"certificate not trusted", tools::ConfigServerMode::Normal, doc, "SSL certificate problem", nullptr, false},
        {"status 500", tools::ConfigServerMode::Status500, doc, "HTTP status 500", nullptr},
        {"status 404", tools::ConfigServerMode::Status404, doc, "HTTP status 404", nullptr},
        {"stall past the timeout", tools::ConfigServerMode::Stall, doc, "Operation timed out", nullptr},
        {"10 MiB body", tools::ConfigServerMode::Oversize, doc, "the answer is longer than 1048576 bytes", nullptr},
        {"redirect to plain http", tools::ConfigServerMode::Redirect, doc, "Protocol \"http\"", nullptr},
        {"empty body", tools::ConfigServerMode::Normal, bad[0], nullptr, notJson},
        {"truncated JSON", tools::ConfigServerMode::Normal, bad[1], nullptr, notJson},
        {"a JSON array", tools::ConfigServerMode::Normal, bad[2], nullptr,
         "remote configuration: the answer is not a JSON object; nothing changes"},
        {"invalid UTF-8", tools::ConfigServerMode::Normal, bad[3], nullptr, notJson},
    };
    // The host the redirect points at: the same document, served as "localhost".
    tools::ConfigServerOptions elsewhereOptions;
    elsewhereOptions.documentPath = "/dev/null";
    elsewhereOptions.lifetimeSeconds = 60;
    tools::ConfigServer elsewhere(elsewhereOptions);
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setBody(doc);

    for (const Case& c : cases) {
        eng::World::resetStatics();
        presetStatics();
        tools::ConfigServerOptions o;
        o.documentPath = "/dev/null";
        o.certFile = c.trusted ? cert.certPath : otherCert.certPath;
        o.keyFile = c.trusted ? cert.keyPath : otherCert.keyPath;
        o.mode = c.mode;
        o.stallSeconds = 5;
        o.lifetimeSeconds = 60;
        o.redirectTo = "http://localhost:" + std::to_string(elsewhere.port()) + "/config.json";
        tools::ConfigServer server(o);
        ASSERT_TRUE(server.start()) << c.what;
        server.setBody(c.body);
        std::string url = server.url();
        if (c.refused) server.stop();  // the port is free again: nothing answers

        eng::WebRequestSettings web;
        web.caBundle = cert.certPath;
        // Only the stall waits out its timeout; the others end when their answer
        // does, so theirs is long enough for a slow (emulated) CPU to read 1 MiB.
        web.timeoutSeconds = c.mode == tools::ConfigServerMode::Stall ? 1 : 20;
        MenuWithConfig m(std::make_unique<eng::CurlWebRequests>(web), url);
        eng::LogCapture log;
        m.visit();
        expectStaticsUntouched(c.what);
        EXPECT_FALSE(UIManager::uim->sub_displaylockedtruck.has_value() &&
                     *UIManager::uim->sub_displaylockedtruck == "yes")
            << c.what;
        // Exactly the line of this failure, and nothing of the others.
        const bool network = c.reason != nullptr;
        EXPECT_EQ(log.contains("error from network"), network) << c.what;
        if (network) {
            const std::string why = "remote configuration " + url + ": " + c.reason;  // the reason, its start
            bool said = false;
            for (const auto& l : log.lines()) said |= l.text.starts_with(why);
            EXPECT_TRUE(said) << c.what << ": " << why;
            EXPECT_FALSE(log.containsSubstring("remote configuration:")) << c.what;
        } else {
            const std::string line = c.mode == tools::ConfigServerMode::Redirect
                                         ? "remote configuration: the answer came from another host (" + o.redirectTo +
                                               "); nothing changes"
                                         : std::string(c.line);
            EXPECT_TRUE(log.contains(line)) << c.what << ": " << line;
        }
        EXPECT_FALSE(log.containsSubstring("remote configuration applied")) << c.what;
    }
    eng::World::resetStatics();
}

TEST(RemoteConfig, WrongTypesAndOddCloseTimesFromARealServer) {
    eng::World::resetStatics();
    presetStatics();
    tools::ConfigServerOptions o;
    o.documentPath = "/dev/null";
    o.lifetimeSeconds = 60;
    tools::ConfigServer server(o);
    ASSERT_TRUE(server.start());
    server.setBody(R"({"sornaadsonly": 1, "loadingadenable": null, "popupclosedelay": ["yes"],
                       "popupclosetime": 1000000000000, "rateenable": "yes", "extra": {"a": 1}})");
    MenuWithConfig m(std::make_unique<eng::CurlWebRequests>(), server.url());
    m.visit();
    // Wrong types count as unset: the run-wide switches are off, the close delay 0.
    EXPECT_FALSE(GameLoader::onlysornaads.has_value());
    EXPECT_FALSE(GameLoader::loadingadenable.has_value());
    EXPECT_FALSE(GameLoader::popupclosedelay.has_value());
    EXPECT_EQ(GameLoader::popupclosetime, 0);
    EXPECT_EQ(UIManager::uim->sub_rateenable, "yes");
    eng::World::resetStatics();
}
