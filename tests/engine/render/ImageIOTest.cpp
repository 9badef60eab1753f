// Image files to and from textures.
#include <gtest/gtest.h>

#include <tinyexr.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct ImageFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("truckduel_imageio_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }

    static Texture pattern(int w, int h) {
        Texture t;
        t.resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t.setPixel(x, y, Color::rgb8(uint8_t(x * 40), uint8_t(y * 60), 200, uint8_t(255 - x * 10)));
        return t;
    }
};

TEST_F(ImageFiles, PngRoundTripIsExactWithRowZeroAtTheTop) {
    Texture src = pattern(5, 3);
    ASSERT_TRUE(ImageIO::save(path("a.png"), src));
    Texture back;
    ASSERT_TRUE(ImageIO::load(path("a.png"), back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgba, src.rgba);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ImageIO::encodePng(src, bytes));
    Texture mem;
    ASSERT_TRUE(ImageIO::loadFromMemory(bytes, mem));
    EXPECT_EQ(mem.rgba, src.rgba);
}

TEST_F(ImageFiles, JpegRoundTripIsCloseAndOpaque) {
    Texture src = *Texture::solid(16, 16, Color(0.8f, 0.2f, 0.4f, 0.5f));
    ASSERT_TRUE(ImageIO::save(path("a.jpeg"), src));
    auto back = ImageIO::load(path("a.jpeg"));
    ASSERT_TRUE(back);
    Color c = back->pixel(8, 8);
    EXPECT_NEAR(c.r, 0.8f, 0.03f);
    EXPECT_NEAR(c.g, 0.2f, 0.03f);
    EXPECT_NEAR(c.b, 0.4f, 0.03f);
    EXPECT_EQ(c.a, 1.0f) << "JPEG has no alpha";
}

TEST_F(ImageFiles, ExrLoadsAsFloatsAndAsSrgbBytes) {
    // 2x1: linear 0.5 grey (sRGB 188) and an over-bright 4.0 (clamped to 255).
    const float px[8] = {0.5f, 0.5f, 0.5f, 1, 4, 4, 4, 0.25f};
    const char* err = nullptr;
    ASSERT_EQ(SaveEXR(px, 2, 1, 4, 0, path("a.exr").c_str(), &err), TINYEXR_SUCCESS) << (err ? err : "");
    HdrImage hdr;
    ASSERT_TRUE(ImageIO::loadExr(path("a.exr"), hdr));
    ASSERT_EQ(hdr.width, 2);
    EXPECT_FLOAT_EQ(hdr.rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(hdr.rgba[4], 4.0f);
    Texture t;
    ASSERT_TRUE(ImageIO::load(path("a.exr"), t));
    EXPECT_EQ(t.rgba[0], 188);
    EXPECT_EQ(t.rgba[3], 255);
    EXPECT_EQ(t.rgba[4], 255);
    EXPECT_EQ(t.rgba[7], 64);
}

TEST_F(ImageFiles, BadInputFailsWithALogLineNamingTheFile) {
    LogCapture log;
    Log::setQuiet(true);
    {
        std::ofstream f(path("junk.png"), std::ios::binary);
        f << "this is not an image";
    }
    Texture t;
    EXPECT_FALSE(ImageIO::load(path("junk.png"), t));
    EXPECT_TRUE(log.containsSubstring("junk.png"));
    EXPECT_FALSE(ImageIO::load(path("missing.png"), t));
    EXPECT_TRUE(log.containsSubstring("missing.png"));
    EXPECT_EQ(ImageIO::load(path("missing.png")), nullptr);
    HdrImage hdr;
    EXPECT_FALSE(ImageIO::loadExr(path("junk.png"), hdr));
    Texture empty;
    EXPECT_FALSE(ImageIO::savePng(path("empty.png"), empty));
    EXPECT_FALSE(fs::exists(path("empty.png")));
    EXPECT_FALSE(ImageIO::savePng((dir / "no" / "such" / "dir.png").string(), pattern(2, 2)));
    Log::setQuiet(false);
}

TEST_F(ImageFiles, BoundedLoadKeepsTheAspectAndAveragesPixels) {
    Texture big;
    big.resize(400, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) big.setPixel(x, y, (x + y) % 2 ? Color::white() : Color::black());
    ASSERT_TRUE(ImageIO::savePng(path("big.png"), big));
    Texture t;
    ASSERT_TRUE(ImageIO::loadBounded(path("big.png"), 100, t));
    EXPECT_EQ(t.width, 100);
    EXPECT_EQ(t.height, 50);
    EXPECT_NEAR(t.pixel(50, 25).r, 0.5f, 0.01f) << "a checkerboard averages to grey";
    Texture small;
    ASSERT_TRUE(ImageIO::loadBounded(path("big.png"), 1000, small));
    EXPECT_EQ(small.width, 400);
}

TEST(Texture, PixelAccessIsBoundsCheckedAndSolidFills) {
    auto t = Texture::solid(3, 2, Color(1, 0, 0, 1));
    EXPECT_TRUE(t->valid());
    EXPECT_EQ(t->pixel(2, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(t->pixel(3, 0), Color::clear());
    EXPECT_EQ(t->pixel(-1, 0), Color::clear());
    uint32_t rev = t->revision;
    t->setPixel(9, 9, Color::white());  // ignored
    t->setPixel(0, 0, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(t->pixel(0, 0), Color::rgb8(0, 0, 255, 128));
    t->resize(1, 1, Color::white());
    EXPECT_GT(t->revision, rev);
    // A copy is a different GPU resource.
    Texture copy = *t;
    EXPECT_NE(copy.gpuId.value(), t->gpuId.value());
    // Assigning over a texture makes it a new GPU resource even when the
    // revision numbers happen to match.
    uint64_t before = copy.gpuId.value();
    copy = *Texture::solid(1, 1, Color::black());
    EXPECT_NE(copy.gpuId.value(), before);
}

}  // namespace
