// Loading the designer data: the shipped files load whole and clean, and a
// missing or broken file logs an error and falls back without stopping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/content/GameContent.h"
#include "game/content/JsonFields.h"

namespace {

const std::string kContent = std::string(TRUCKDUEL_SOURCE_DIR) + "/content";

int errorLines(const eng::LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == eng::LogLevel::Error;
    return n;
}

class ScratchDir {
public:
    ScratchDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("truckduel-content-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(Content, ShippedFilesLoadCompletelyWithoutErrors) {
    eng::LogCapture log;
    GameContent c = loadGameContent(kContent);
    EXPECT_EQ(errorLines(log), 0) << (log.lines().empty() ? "" : log.lines().front().text);
    EXPECT_TRUE(c.trucks.fromFile());
    EXPECT_TRUE(c.levels.fromFile());
    EXPECT_TRUE(c.opponents.fromFile());
    EXPECT_EQ(c.trucks.count(), 40);
    EXPECT_GE(c.levels.count(), 15);
    EXPECT_GE(c.opponents.profiles().size(), 12u);
    EXPECT_GE(c.opponents.statuses().size(), 6u);
    EXPECT_TRUE(c.levels.level(10).night);
    bool lowerL = false;
    for (const auto& p : c.opponents.profiles()) lowerL |= p.name.find('l') != std::string::npos;
    EXPECT_TRUE(lowerL) << "some rival name should show the versus screen's l -> L";
}

TEST(Content, ShippedTrucksAndLevelsAreDistinctAndClimbable) {
    GameContent c = loadGameContent(kContent);
    for (int i = 0; i < c.trucks.count(); ++i)
        for (int j = i + 1; j < c.trucks.count(); ++j) EXPECT_NE(c.trucks.truck(i).name, c.trucks.truck(j).name);
    // The tour grows harder: every track at least as long as the one before,
    // and from level 3 on the rival starts ahead of the player.
    float previous = 0;
    for (int i = 0; i < c.levels.count(); ++i) {
        const auto& l = c.levels.level(i);
        EXPECT_LE(l.maxSlope(), c.settings.layout.maxSlope) << "level " << i;
        EXPECT_FLOAT_EQ(l.heightAt(l.length), 0) << "level " << i << " must meet the finish line";
        EXPECT_GE(l.length, previous) << "level " << i << " is shorter than the one before";
        previous = l.length;
        if (i >= 2) {
            EXPECT_GT(l.rivalStart, 0) << "level " << i;
        }
    }
    EXPECT_FLOAT_EQ(c.levels.level(0).rivalStart, 0);
    EXPECT_TRUE(c.levels.level(0).fuelCans.empty());
}

TEST(Content, MissingFolderFallsBackToBuiltInContent) {
    eng::LogCapture log;
    GameContent c = loadGameContent("/nonexistent/truckduel/content");
    EXPECT_GE(errorLines(log), 4);
    EXPECT_TRUE(log.containsSubstring("trucks.json is missing"));
    EXPECT_FALSE(c.trucks.fromFile());
    EXPECT_EQ(c.trucks.count(), 40);
    EXPECT_EQ(c.levels.count(), 15);
    EXPECT_TRUE(c.levels.level(10).night);
    EXPECT_EQ(c.opponents.profiles().size(), 12u);
    EXPECT_FLOAT_EQ(c.settings.controller.torque, td::ControllerSettings{}.torque);
}

TEST(Content, BrokenFilesLogAndFallBackPerFileAndPerField) {
    ScratchDir dir;
    dir.write("trucks.json", "{ \"trucks\": [ {\"name\": \"Ok\"}, 5, {\"name\": \"\", \"wheelScale\": 9, "
                             "\"bodyColor\": \"#zz0000\", \"shape\": \"blimp\"} ] ");  // cut off: not JSON
    dir.write("levels.json", R"({"levels": [
        {"name": "Short", "length": "long", "hills": [{"at": 10, "width": 20, "height": 2}, {"at": 140, "width": 30, "height": 3}]},
        {"name": "Wall", "length": 200, "hills": [{"at": 30, "width": 10, "height": 12}], "speedZones": [{"at": 195, "length": 20}]},
        7]})");
    dir.write("opponents.json", R"({"profiles": [{"name": "Bill", "hairStyle": "mohawk"}], "statuses": ["ACE", 3]})");
    dir.write("settings.json", R"({"controller": {"torque": -5, "MaxTurnAngle": 25}, "layout": {"playerLaneZ": 1.5}})");
    eng::LogCapture log;
    GameContent c = loadGameContent(dir.path());

    // trucks.json is not JSON at all: the whole built-in line-up.
    EXPECT_TRUE(log.containsSubstring("trucks.json is not valid JSON"));
    EXPECT_FALSE(c.trucks.fromFile());
    EXPECT_EQ(c.trucks.count(), 40);

    // levels.json: a bad field keeps its default, a hill past the run-in is
    // dropped, a wall is flattened, a zone off the track dropped, a non-object
    // entry replaced, and the list filled up to 15.
    ASSERT_EQ(c.levels.count(), 15);
    const auto& shortLevel = c.levels.level(0);
    EXPECT_EQ(shortLevel.name, "Short");
    EXPECT_FLOAT_EQ(shortLevel.length, td::LevelCatalog::builtInLevel(0).length);
    EXPECT_EQ(shortLevel.hills.size(), 1u);
    EXPECT_LE(c.levels.level(1).maxSlope(), c.settings.layout.maxSlope);
    EXPECT_TRUE(c.levels.level(1).speedZones.empty());
    EXPECT_TRUE(log.containsSubstring("hills flattened"));
    EXPECT_TRUE(log.containsSubstring("levels.json levels[2] is not an object"));

    // opponents.json: one rival and one caption are read, the rest built in.
    ASSERT_GE(c.opponents.profiles().size(), 12u);
    EXPECT_EQ(c.opponents.profiles()[0].name, "Bill");
    EXPECT_EQ(c.opponents.profiles()[0].hairStyle, td::OpponentProfile{}.hairStyle);
    EXPECT_EQ(c.opponents.statuses()[0], "ACE");
    EXPECT_GE(c.opponents.statuses().size(), 6u);

    // settings.json: each bad value falls back alone.
    EXPECT_FLOAT_EQ(c.settings.controller.torque, td::ControllerSettings{}.torque);
    EXPECT_FLOAT_EQ(c.settings.controller.maxTurnAngle, 25);
    EXPECT_NE(c.settings.layout.playerLaneZ, c.settings.layout.opponentLaneZ);
    EXPECT_TRUE(log.containsSubstring("field \"torque\" is out of range"));
}

// A truck's chassis mass out of range keeps the rig's, with the field named.
TEST(Content, ATrucksBadChassisMassFallsBackToTheRigs) {
    ScratchDir dir;
    dir.write("trucks.json", R"({"trucks": [{"name": "Heavy", "chassisMass": 250}, {"name": "Lead", "chassisMass": 1e6},
                                            {"name": "Air", "chassisMass": "light"}]})");
    eng::LogCapture log;
    GameContent c = loadGameContent(dir.path());
    EXPECT_FLOAT_EQ(c.trucks.truck(0).chassisMass, 250);
    EXPECT_FLOAT_EQ(c.trucks.truck(1).chassisMass, 0);  // 0: the rig's mass
    EXPECT_FLOAT_EQ(c.trucks.truck(2).chassisMass, 0);
    EXPECT_TRUE(log.containsSubstring("field \"chassisMass\" is out of range"));
    EXPECT_TRUE(log.containsSubstring("field \"chassisMass\" is not a number"));
}

TEST(Content, ValuesAreCheckedByType) {
    nlohmann::json j = nlohmann::json::parse(
        R"({"n": "3", "i": 2.5, "b": 1, "c": [1, 0.5], "v": [1, "x", 2], "ok": "#ff8000", "okv": [1, 2, 3]})");
    td::JsonFields f(j, "test");
    eng::LogCapture log;
    EXPECT_FLOAT_EQ(f.number("n", 7, 0, 10), 7);
    EXPECT_EQ(f.integer("i", 4, 0, 10), 4);
    EXPECT_TRUE(f.flag("b", true));
    EXPECT_EQ(f.color("c", eng::Color::black()), eng::Color::black());
    EXPECT_EQ(f.vec3("v", eng::Vec3::one()), eng::Vec3::one());
    EXPECT_EQ(log.lines().size(), 5u);
    eng::Color ok = f.color("ok", eng::Color::black());
    EXPECT_FLOAT_EQ(ok.r, 1);
    EXPECT_NEAR(ok.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(f.vec3("okv", {}), eng::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(f.number("absent", 3, 0, 1), 3);  // absent fields fall back silently
    EXPECT_EQ(log.lines().size(), 5u);
}

// Deployment settings: the file fills them by key, --deploy overrides win,
// and a bad override or a mistyped value is logged and changes nothing.
TEST(DeploymentSettings, FileThenOverrides) {
    ScratchDir dir;
    dir.write("deployment.json", R"({"storeHost": "https://shop.test", "remoteConfigUrl": 5,
                                    "adNetworkA": {"rewardedUnitId": "unit-r"}, "adNetworkB": "x"})");
    eng::LogCapture log;
    td::DeploymentSettings d = td::DeploymentSettings::load(dir.path() + "/deployment.json");
    EXPECT_EQ(d.storeHost, "https://shop.test");
    EXPECT_EQ(d.remoteConfigUrl, td::DeploymentSettings{}.remoteConfigUrl);
    EXPECT_EQ(d.adNetworkA.rewardedUnitId, "unit-r");
    EXPECT_EQ(d.adNetworkB.gameId, td::AdNetworkBIds{}.gameId);
    EXPECT_EQ(errorLines(log), 2);

    EXPECT_FALSE(d.applyOverrides({"adNetworkB.gameId=g7", "connectivityCheckUrl=http://127.0.0.1:1/", "nokey=1", "=x", "bare"}));
    EXPECT_EQ(d.adNetworkB.gameId, "g7");
    EXPECT_EQ(d.connectivityCheckUrl, "http://127.0.0.1:1/");
    EXPECT_EQ(errorLines(log), 5);
}
