// Image files to and from textures.
#include <gtest/gtest.h>

#include <tinyexr.h>

#include <malloc.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/ImageEncode.h"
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

// ---------------------------------------------------------------- what the loader refuses

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A small real PNG whose header then claims w x h pixels (and, optionally,
// another bit depth and colour type), as a decompression bomb does.
std::vector<uint8_t> pngDeclaring(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colourType = 6) {
    Texture t;
    t.resize(2, 2, Color::white());
    std::vector<uint8_t> b;
    EXPECT_TRUE(ImageIO::encodePng(t, b));
    put32be(b, 16, w);
    put32be(b, 20, h);
    b[24] = depth;
    b[25] = colourType;
    put32be(b, 29, crc32(&b[12], 17));
    return b;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST_F(ImageFiles, OnlyRegularFilesAreReadAndNothingBlocksOrThrows) {
    LogCapture log;
    Log::setQuiet(true);
    // A folder under the photo's name used to throw out of the loader.
    fs::create_directories(dir / "profilepic.png");
    Texture t;
    EXPECT_FALSE(ImageIO::load(path("profilepic.png"), t));
    EXPECT_EQ(ImageIO::load(path("profilepic.png")), nullptr);
    EXPECT_FALSE(ImageIO::loadBounded(path("profilepic.png"), 64, t));
    // Endless devices used to be read until memory ran out.
    fs::create_symlink("/dev/zero", dir / "zero.png");
    EXPECT_FALSE(ImageIO::load(path("zero.png"), t));
    HdrImage hdr;
    EXPECT_FALSE(ImageIO::loadExr(path("zero.png"), hdr));
    // A FIFO with no writer used to hang the caller. If the loader ever waits
    // on it again, a writer comes along after a while so the test reports
    // the wait instead of hanging.
    ASSERT_EQ(::mkfifo(path("fifo.png").c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int fd = ::open(path("fifo.png").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    EXPECT_FALSE(ImageIO::load(path("fifo.png"), t));
    done = true;
    rescue.join();
    EXPECT_EQ(log.count("cannot open image " + path("fifo.png") + ": not a regular file (a FIFO)"), 1);
    EXPECT_EQ(log.count("cannot open image " + path("zero.png") + ": not a regular file (a device)"), 2);
    EXPECT_EQ(log.count("cannot open image " + path("profilepic.png") + ": not a regular file (a folder)"), 3);
    EXPECT_FALSE(t.valid());
    Log::setQuiet(false);
}

TEST_F(ImageFiles, OversizedFilesAndPixelBombsAreRefusedBeforeDecoding) {
    LogCapture log;
    Log::setQuiet(true);
    // Past the default file cap (a sparse file: nothing is written or read).
    {
        std::ofstream f(path("huge.png"), std::ios::binary);
    }
    fs::resize_file(path("huge.png"), (uint64_t{32} << 20) + 1);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"square.png", pngDeclaring(16384, 16384), "more than the 16000000 allowed"},
        {"wide.png", pngDeclaring(10000, 5001), "more than the 16000000 allowed"},
        {"onebit.png", pngDeclaring(30000, 30000, 1, 0), "out of range"},
        // Under both caps, but far more pixels than its few bytes could hold.
        {"short.png", pngDeclaring(3500, 3500), "cannot hold the 3500x3500 pixels"},
    };
    Texture t;
    EXPECT_FALSE(ImageIO::load(path("huge.png"), t));
    EXPECT_TRUE(log.containsSubstring("32.0 MiB allowed")) << "the file cap is told in the log";
    for (const Case& c : cases) {
        writeBytes(path(c.file), c.bytes);
        log.clear();
        EXPECT_FALSE(ImageIO::load(path(c.file), t)) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        EXPECT_NE(log.lines()[0].text.find(c.says), std::string::npos) << log.lines()[0].text;
        int w = 0, h = 0;
        EXPECT_TRUE(ImageIO::probe(c.bytes, w, h));
        EXPECT_FALSE(ImageIO::loadFromMemory(c.bytes, t)) << c.file;
    }
    // Both caps are settings.
    writeBytes(path("ok.png"), pngDeclaring(2, 2));
    EXPECT_TRUE(ImageIO::load(path("ok.png"), t));
    EXPECT_FALSE(ImageIO::load(path("ok.png"), t, ImageLimits{.maxFileBytes = 16}));
    EXPECT_FALSE(ImageIO::load(path("ok.png"), t, ImageLimits{.maxPixels = 3}));
    EXPECT_TRUE(ImageIO::load(path("ok.png"), t, ImageLimits{.maxPixels = 4}));
    Log::setQuiet(false);
}

TEST_F(ImageFiles, DamagedExrFailsWithoutKeepingMemory) {
    const float px[8] = {0.5f, 0.5f, 0.5f, 1, 4, 4, 4, 0.25f};
    const char* err = nullptr;
    ASSERT_EQ(SaveEXR(px, 2, 1, 4, 0, path("a.exr").c_str(), &err), TINYEXR_SUCCESS);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ImageIO::readImageFile(path("a.exr"), bytes));
    bytes.pop_back();  // the last scan line is cut short
    Log::setQuiet(true);
    Texture t;
    {
        LogCapture log;
        EXPECT_FALSE(ImageIO::loadFromMemory(bytes, t, "cut.exr"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(ImageIO::loadFromMemory(bytes, t, "cut.exr"));
    const size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 4 * 1024) << "each failed load used to keep the parsed header and its message";
    Log::setQuiet(false);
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

// A photo wanted small is decoded small: a JPEG at 1/2, 1/4 or 1/8 of its
// size, so the pixel cap counts what is decoded. The same photo at full size
// is over the cap; a PNG has no scaled decoding and stays refused.
TEST_F(ImageFiles, AJpegWantedSmallIsDecodedScaledUnderThePixelCap) {
    LogCapture log;
    Log::setQuiet(true);
    auto big = Texture::solid(4000, 3000, Color(0.2f, 0.4f, 0.9f));
    std::vector<uint8_t> jpg, png;
    ASSERT_TRUE(encodeImage(*big, ImageFormat::Jpg, jpg, 90));
    ASSERT_TRUE(encodeImage(*big, ImageFormat::Png, png));
    writeBytes(path("photo.jpg"), jpg);
    writeBytes(path("photo.png"), png);
    ImageLimits limits;
    limits.maxPixels = 1'000'000;  // 4000 x 3000 is 12 million
    Texture t;
    EXPECT_FALSE(ImageIO::load(path("photo.jpg"), t, limits));
    EXPECT_FALSE(ImageIO::loadBounded(path("photo.png"), 160, t, limits));
    struct Row {
        int maxSize, width, height;
    } rows[] = {{160, 160, 120}, {512, 512, 384}, {900, 900, 675}};
    for (const Row& r : rows) {
        Texture small;
        ASSERT_TRUE(ImageIO::loadBounded(path("photo.jpg"), r.maxSize, small, limits)) << r.maxSize;
        EXPECT_EQ(small.width, r.width);
        EXPECT_EQ(small.height, r.height);
        const Color c = small.pixel(small.width / 2, small.height / 2);
        EXPECT_NEAR(c.b, 0.9f, 0.05f);
        EXPECT_NEAR(c.r, 0.2f, 0.05f);
    }
    // A broken JPEG is refused with one line, as from the full decoder.
    log.clear();
    jpg.resize(jpg.size() / 3);
    writeBytes(path("cut.jpg"), std::vector<uint8_t>(jpg.begin(), jpg.begin() + 200));
    EXPECT_FALSE(ImageIO::loadBounded(path("cut.jpg"), 160, t, limits));
    EXPECT_EQ(log.lines().size(), 1u);
    Log::setQuiet(false);
}
