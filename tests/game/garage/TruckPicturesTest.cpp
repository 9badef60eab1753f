// The garage's truck pictures: kept per content version in the data folder,
// a damaged or partial set drawn again, painted side views where nothing can
// draw off screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "game/scenes/TruckPictures.h"
#include "tests/game/garage/GarageFixture.h"

namespace fs = std::filesystem;

namespace {

struct PictureFolder {
    std::string dir = (fs::temp_directory_path() / ("td-pictures-" + std::to_string(::getpid()))).string();
    PictureFolder() { fs::remove_all(dir); }
    ~PictureFolder() { fs::remove_all(dir); }
};

}  // namespace

TEST(TruckPictures, AKeptSetOfThisContentIsLoadedAndADamagedOneIsPaintedAgain) {
    const GameContent& c = garageContent();
    PictureFolder data;
    const std::string v = td::TruckPictures::version(c.trucks, c.settings.rig, 32, 20);
    EXPECT_EQ(v.size(), 16u);
    EXPECT_NE(v, td::TruckPictures::version(c.trucks, c.settings.rig, 32, 21)) << "the size is part of the version";
    // Nothing kept yet: painted pictures, still to be drawn.
    td::TruckPictureSet fresh = td::TruckPictures::prepare(data.dir, c.trucks, c.settings.rig, 32, 20);
    EXPECT_FALSE(fresh.final);
    ASSERT_EQ(fresh.pictures.size(), 40u);
    // A whole set on disk is used as it is.
    const std::string dir = td::TruckPictures::folder(data.dir, v);
    fs::create_directories(dir);
    eng::Texture marked;
    marked.resize(32, 20, {0, 1, 0, 1});
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(eng::ImageIO::savePng(dir + "/truck" + std::to_string(i) + ".png", marked));
    td::TruckPictureSet kept = td::TruckPictures::prepare(data.dir, c.trucks, c.settings.rig, 32, 20);
    EXPECT_TRUE(kept.final);
    EXPECT_EQ(kept.pictures[39]->pixel(5, 5).g, 1);
    // One damaged file: drawn again, with a line.
    std::ofstream(dir + "/truck17.png", std::ios::trunc) << "not a picture";
    eng::LogCapture log;
    td::TruckPictureSet redo = td::TruckPictures::prepare(data.dir, c.trucks, c.settings.rig, 32, 20);
    EXPECT_FALSE(redo.final);
    EXPECT_TRUE(log.containsSubstring("truck17.png is missing or damaged"));
}

TEST(TruckPictures, WithoutARendererThatDrawsThePaintedPicturesStayAndNothingIsKept) {
    const GameContent& c = garageContent();
    PictureFolder data;
    eng::HeadlessWorld h(1, data.dir);
    td::TruckPictureSet set = td::TruckPictures::prepare(data.dir, c.trucks, c.settings.rig, 32, 20);
    uint32_t revision = set.pictures[0]->revision;
    EXPECT_FALSE(td::TruckPictures::drawNext(h.world, set, c.trucks, c.settings.rig));
    EXPECT_TRUE(set.final);
    EXPECT_EQ(set.pictures[0]->revision, revision);
    EXPECT_TRUE(set.pictures[0]->valid());
    EXPECT_FALSE(fs::exists(data.dir + "/truckpictures"));
    h.run(1);  // the studio object is gone again
    EXPECT_EQ(h.world.find("PictureStudio"), nullptr);
}
