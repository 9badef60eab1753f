// The race's profile panel and services: the photo picked from the gallery
// (bounded, stored as profilepic.png, shown in the four images), name,
// music, volume, store page, and the connectivity check with its popup.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/net/CurlWebRequests.h"
#include "engine/net/MemoryWebRequests.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ImageLoader.h"
#include "engine/ui/InjectedGalleryPicker.h"
#include "tests/game/race/RaceFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using Format = GameControllerScript::SaveTextureFileFormat;

// Checks the profile panel's photo, settings and connection handling on a running race. A picked
// photo goes from the injected gallery to the image loader, which decodes it on another thread,
// and comes back to the controller on a later frame to be stored and shown. The helpers write
// good, broken and oversized picture files and compare the stored photo byte for byte. The
// connection tests use scripted answers or a real local server, and both set the address or answer
// before begin(), because the race start sends the check.
std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call reads it.
void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bitwise CRC-32 that PNG chunks use, lowest bit first.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied or masked out without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header declares w x h pixels, followed by a few bytes of data.
std::string pngDeclaring(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // PNG numbers are big-endian: be(13) appends 00 00 00 0d.
    auto be = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    be(13);
    // Remembers where the chunk type begins, because a PNG checksum covers the type and the data
    // but not the length before them.
    const size_t typeAt = s.size();
    s += "IHDR";
    be(w);
    be(h);
    // The explicit length keeps the three zero bytes, which would otherwise end the string after
    // two characters.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    // A correct header checksum matters here: it keeps a decoder from refusing the file for a
    // damaged header before it looks at the declared size.
    be(crc32(reinterpret_cast<const uint8_t*>(s.data() + typeAt), s.size() - typeAt));
    be(4);
    s += "IDAT";
    s += std::string("\x78\x9c\x03\x00", 4);
    // The data chunk gets 0 as its checksum and no end chunk follows, so only the header is well
    // formed.
    be(0);
    return s;
}

std::string photoPath(RaceFixture& f) { return f.h.dataDir + "/profilepic.png"; }

// A running race with a stored photo of `w` x `h` in one colour.
void storePhoto(RaceFixture& f, int w, int h, eng::Color c) {
    auto tex = eng::Texture::solid(w, h, c);
    // Takes the path without an ending, as the save adds ".png" itself. Saving the profile photo
    // also puts it in the four images, which the tests rely on. Call begin() first, since this
    // goes through the controller.
    ASSERT_TRUE(f.gcs->SaveTexture2DToFile(*tex, f.h.dataDir + "/profilepic", Format::PNG));
}

// Runs frames until the picked photo's decode is back and handled.
void settlePick(RaceFixture& f) {
    // The first step hands over the pick and queues the decode, waitIdle() waits for the worker,
    // and the second step delivers the result. The loader may not exist, for example when no photo
    // was ever loaded.
    f.step();
    if (auto* loader = f.h.world.findSystem<eng::ImageLoader>()) loader->waitIdle();
    f.step();
}

std::vector<eng::Image*> photos(GameControllerScript& g) {
    return {g.profilePhoto, g.NameBoxphoto, g.ingamephoto, g.Competitionphoto};
}

TEST(GameControllerProfile, APickedPhotoIsStoredBoundedAndShownInAllFourImages) {
    eng::LogCapture log;
    RaceFixture f;
    f.begin();
    const std::string picked = f.h.dataDir + "/holiday.jpg";
    auto big = eng::Texture::solid(4000, 3000, eng::Color(0.2f, 0.4f, 0.9f));
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(eng::encodeImage(*big, eng::ImageFormat::Jpg, jpg, 90));
    writeBytes(picked, std::string_view(reinterpret_cast<const char*>(jpg.data()), jpg.size()));

    f.gcs->PickImage(512);
    EXPECT_TRUE(log.contains("Permission result: Granted"));
    EXPECT_EQ(f.h.gallery->lastMime(), "image/*");
    EXPECT_EQ(f.h.gallery->lastTitle(), "");
    f.h.gallery->injectPick(picked);
    f.step();
    EXPECT_TRUE(log.contains("Image path: " + picked));
    // Decoded off the frame thread: the frame that handed over the pick
    // neither waited for the photo nor stored it.
    auto* loader = f.h.world.findSystem<eng::ImageLoader>();
    ASSERT_TRUE(loader);
    // Still waiting or decoding: the two checks below show that nothing is stored or shown before
    // the result is handled.
    EXPECT_EQ(loader->pending(), 1u);
    EXPECT_FALSE(std::filesystem::exists(photoPath(f)));
    EXPECT_FALSE(f.gcs->profilePhoto->overrideSprite);
    loader->waitIdle();
    f.step();
    EXPECT_EQ(loader->pending(), 0u);

    eng::Texture stored;
    ASSERT_TRUE(eng::ImageIO::load(photoPath(f), stored));
    // The longer side is brought down to the 512 passed to PickImage and the other follows: 3000 *
    // 512 / 4000 = 384.
    EXPECT_EQ(stored.width, 512);
    EXPECT_EQ(stored.height, 384);
    eng::Color c = stored.pixel(100, 100);
    // JPG is lossy and the picture was also scaled, so the colour is compared with some room.
    EXPECT_NEAR(c.b, 0.9f, 0.05f);
    const eng::Texture* shown = f.gcs->profilePhoto->overrideSprite.get();
    ASSERT_TRUE(shown);
    for (eng::Image* img : photos(*f.gcs)) EXPECT_EQ(img->overrideSprite.get(), shown) << "one picture, four places";
    EXPECT_EQ(shown->width, 512);
    // The store goes through a temporary name with the process id, and no such file may remain.
    EXPECT_FALSE(std::filesystem::exists(photoPath(f) + ".tmp-" + std::to_string(::getpid())));
}

// Whatever goes wrong with a pick, the old photo, its file and the four
// images stay as they were.
TEST(GameControllerProfile, CancelledCorruptAndOversizedPicksChangeNothing) {
    RaceFixture f;
    f.begin();
    storePhoto(f, 64, 32, eng::Color(1, 0, 0));
    const std::string before = readBytes(photoPath(f));
    // Comparing the pointer later also catches a reload that puts an identical picture in place.
    const eng::Texture* shownBefore = f.gcs->profilePhoto->overrideSprite.get();
    ASSERT_TRUE(shownBefore);

    const std::string corrupt = f.h.dataDir + "/corrupt.png";
    // Twenty bytes are the signature, the chunk length, the type and the width, so the file ends
    // before the height.
    writeBytes(corrupt, pngDeclaring(64, 64).substr(0, 20));
    const std::string bomb = f.h.dataDir + "/bomb.png";
    writeBytes(bomb, pngDeclaring(10000, 10000));  // 100 million pixels declared
    const std::string text = f.h.dataDir + "/notes.png";
    writeBytes(text, "these are not pixels");
    struct Case {
        std::string path;
        const char* line;
    };
    // An empty path is a cancelled pick, which logs the path line. The other five, among them a
    // folder and a missing file, must log the load failure.
    for (const Case& c : {Case{"", "Image path: "}, Case{corrupt, nullptr}, Case{bomb, nullptr},
                          Case{text, nullptr}, Case{f.h.dataDir, nullptr}, Case{"/no/such/file.png", nullptr}}) {
        SCOPED_TRACE(c.path);
        eng::LogCapture log;
        f.gcs->PickImage(512);
        f.h.gallery->injectPick(c.path);
        // Without waiting for the decode, the checks below would pass simply because nothing had
        // happened yet.
        settlePick(f);
        EXPECT_TRUE(log.contains(c.line ? c.line : "Couldn't load texture from " + c.path));
        EXPECT_EQ(readBytes(photoPath(f)), before);
        for (eng::Image* img : photos(*f.gcs)) EXPECT_EQ(img->overrideSprite.get(), shownBefore);
    }
}

TEST(GameControllerProfile, ABadStoredPhotoLeavesTheDefaultPictureWithOneLogLine) {
    // No picture at all, a header declaring 81 million pixels, and an empty file. Each is written
    // before begin(), as the race start loads the photo.
    for (const std::string& bytes : {std::string("garbage, not a picture"), pngDeclaring(9000, 9000), std::string()}) {
        eng::LogCapture log;
        RaceFixture f;
        writeBytes(photoPath(f), bytes);
        f.begin();
        for (eng::Image* img : photos(*f.gcs)) EXPECT_FALSE(img->overrideSprite);
        int lines = 0;
        for (const eng::LogLine& l : log.lines())
            if (l.text.find("profilepic.png") != std::string::npos) ++lines;
        // One line for the race, neither silence nor one for each of the four images.
        EXPECT_EQ(lines, 1);
    }
}

TEST(GameControllerProfile, SavesEveryFormatWithItsEnding) {
    RaceFixture f;
    f.begin();
    auto tex = eng::Texture::solid(20, 10, eng::Color(0.8f, 0.3f, 0.1f));
    for (auto [format, ending] : {std::pair{Format::EXR, ".exr"}, std::pair{Format::JPG, ".jpg"},
                                  std::pair{Format::PNG, ".png"}, std::pair{Format::TGA, ".tga"}}) {
        SCOPED_TRACE(ending);
        const std::string base = f.h.dataDir + "/shot";
        // The base has no ending. Loading base + ending below proves that the save added the right
        // one.
        ASSERT_TRUE(f.gcs->SaveTexture2DToFile(*tex, base, format, 80));
        eng::Texture back;
        ASSERT_TRUE(eng::ImageIO::load(base + ending, back));
        EXPECT_EQ(back.width, 20);
        EXPECT_EQ(back.height, 10);
        eng::Color c = back.pixel(5, 5);
        // One tolerance for all four formats, wide enough for the loss in the JPG.
        EXPECT_NEAR(c.r, 0.8f, 0.03f);
        EXPECT_NEAR(c.g, 0.3f, 0.03f);
        EXPECT_NEAR(c.b, 0.1f, 0.03f);
    }
    // Only the PNG profile photo is shown; other files leave the images alone.
    EXPECT_FALSE(f.gcs->profilePhoto->overrideSprite);
}

TEST(GameControllerProfile, NameMusicVolumePanelAndStorePage) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    g.profilename->setText("");
    g.ApplyName();
    EXPECT_EQ(f.prefs().getString("PlayerName"), "");
    // getString also gives an empty string for a name that was never stored, so the dump is
    // searched to prove that the entry exists.
    EXPECT_NE(f.prefs().dump().find("PlayerName string"), std::string::npos);
    g.profilename->setText("Bill");
    g.ApplyName();
    EXPECT_EQ(f.prefs().getString("PlayerName"), "Bill");

    g.MusioOnOff();
    EXPECT_EQ(f.prefs().getInt("Music"), 1) << "a fresh install stores 1 on the first press";
    g.MusioOnOff();
    EXPECT_EQ(f.prefs().getInt("Music"), 0);

    // One slider value has to reach both the running mixer and the stored pref.
    g.soundslider->setValue(0.3f);
    g.SoundApply();
    EXPECT_FLOAT_EQ(f.world.get<eng::AudioSystem>().masterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(f.prefs().getFloat("Sound"), 0.3f);

    g.ProfileUIEnable();
    EXPECT_TRUE(shown(g.ProfileUI));
    EXPECT_EQ(f.world.time().timeScale, 0);
    g.ProfileUIDisable();
    EXPECT_FALSE(shown(g.ProfileUI));
    EXPECT_EQ(f.world.time().timeScale, 1);

    g.rate();
    ASSERT_FALSE(f.h.app.openedURLs().empty());
    EXPECT_EQ(f.h.app.openedURLs().back(), "https://store.example.com/truckduel");
}

TEST(GameControllerProfile, OfflineRaceShowsThePopupWithTimeStoppedAndTheButtonChecksAgain) {
    eng::LogCapture log;
    RaceFixture f;
    // Set before begin(), so that the very first check fails.
    f.h.web->fail(f.checkUrl);
    f.begin();
    f.step();
    EXPECT_TRUE(log.contains("Error"));
    EXPECT_TRUE(log.contains("Internet Not Available"));
    EXPECT_TRUE(shown(f.gcs->InternetPopup));
    EXPECT_EQ(f.world.time().timeScale, 0);

    // The answer has to change before the popup is closed, because closing it loads the race again
    // and the new race sends its own check.
    f.h.web->respond(f.checkUrl, 200);  // back online
    f.gcs->InternetPopupClose();
    EXPECT_EQ(f.world.time().timeScale, 1);
    f.step();
    EXPECT_EQ(f.builds, 2) << "the race scene loads again";
    // One more frame for the reloaded race to receive its answer.
    f.step();
    EXPECT_TRUE(log.contains("Success"));
    EXPECT_TRUE(log.contains("Internet Available!"));
    EXPECT_FALSE(shown(f.gcs->InternetPopup));
    EXPECT_EQ(f.world.time().timeScale, 1);
}

// Against a real server on 127.0.0.1: 200 is online; an error status and a
// server that never answers (the request's timeout) are offline.
TEST(GameControllerProfile, ConnectivityCheckAgainstALocalServer) {
    // Declared before the loop, so the server outlives every fixture that sends requests to it.
    LocalHttpServer http;
    http.route("/ok", 200, "fine");
    http.route("/error", 500, "down");
    http.routeNever("/never");
    ASSERT_TRUE(http.start());
    struct Case {
        const char* path;
        bool online;
    };
    for (const Case& c : {Case{"/ok", true}, Case{"/error", false}, Case{"/never", false}}) {
        SCOPED_TRACE(c.path);
        eng::LogCapture log;
        eng::WebRequestSettings s;
        // Nothing else ends the request to /never, so this sets how long that row takes.
        s.timeoutSeconds = 0.5;
        // Replaces the scripted web requests with real ones, so the answers arrive in real time
        // and not after a fixed number of frames.
        RaceFixture f(std::make_unique<eng::CurlWebRequests>(s));
        f.checkUrl = http.url(c.path);
        f.begin();
        const char* answer = c.online ? "Internet Available!" : "Internet Not Available";
        // Ten seconds is only the upper bound for a slow machine, far above the half-second
        // timeout. The loop normally ends as soon as the answer is logged.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!log.contains(answer) && std::chrono::steady_clock::now() < end) {
            f.step();
            // Gives the network some real time between frames instead of spinning through them.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(log.contains(answer));
        EXPECT_TRUE(log.contains(c.online ? "Success" : "Error"));
        EXPECT_EQ(shown(f.gcs->InternetPopup), !c.online);
        // The popup stops time, so an offline answer leaves the scale at 0 and an online one
        // leaves it at 1.
        EXPECT_EQ(f.world.time().timeScale, c.online ? 1 : 0);
    }
}

}  // namespace
