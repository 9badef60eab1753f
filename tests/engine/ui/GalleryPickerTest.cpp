// The gallery pickers: the pictures folder, the injected twin's answers on
// the main loop, and the desktop picker's screen (thumbnails, pages, drops,
// Escape and CANCEL).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ImageLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopGalleryPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/InjectedGalleryPicker.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/truckduel-gallery-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name, const std::string& bytes = "x") const {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
};

// Sets an environment variable for the scope of a test.
struct EnvVar {
    std::string name, old;
    bool had;
    EnvVar(const char* n, const std::string& v) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (o) old = o;
        ::setenv(n, v.c_str(), 1);
    }
    ~EnvVar() {
        if (had) ::setenv(name.c_str(), old.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

TEST(PicturesFolder, UserDirsEntryWhenItExistsElseHome) {
    TempDir home;
    EnvVar h("HOME", home.path.string());
    EnvVar c("XDG_CONFIG_HOME", (home.path / "cfg").string());
    EXPECT_EQ(eng::picturesFolder(), home.path.string()) << "no user-dirs file";
    fs::create_directories(home.path / "Bilder");
    fs::create_directories(home.path / "shots");
    struct Case {
        std::string line;
        std::string expected;
    };
    for (const Case& k : {Case{"XDG_PICTURES_DIR=\"$HOME/Bilder\"", (home.path / "Bilder").string()},
                          Case{"XDG_PICTURES_DIR=\"" + (home.path / "shots").string() + "\"", (home.path / "shots").string()},
                          Case{"XDG_PICTURES_DIR=\"$HOME/Gone\"", home.path.string()},
                          Case{"XDG_PICTURES_DIR=relative/path", home.path.string()},
                          Case{"# XDG_PICTURES_DIR=\"$HOME/Bilder\"", home.path.string()}}) {
        SCOPED_TRACE(k.line);
        home.file("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + k.line + "\n");
        EXPECT_EQ(eng::picturesFolder(), k.expected);
    }
}

TEST(PicturesFolder, ListsImageFilesByNameOnly) {
    TempDir d;
    for (const char* n : {"b.JPG", "a.png", "c.jpeg", "notes.txt", ".hidden.png", "d.exr", "e.tga", "noext"})
        d.file(n);
    fs::create_directories(d.path / "folder.png");
    auto files = eng::listImageFiles(d.path.string(), 100);
    std::vector<std::string> names;
    for (auto& f : files) names.push_back(fs::path(f).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.JPG", "c.jpeg", "d.exr", "e.tga"}));
    EXPECT_EQ(eng::listImageFiles(d.path.string(), 2).size(), 2u);
    EXPECT_TRUE(eng::listImageFiles((d.path / "missing").string(), 10).empty());
}

TEST(InjectedGalleryPicker, AnswersArriveNextFrameOncePerPick) {
    eng::World world;
    auto& picker = world.emplaceSystem<eng::InjectedGalleryPicker>();
    std::vector<std::string> got;
    auto record = [&got](const std::string& p) { got.push_back(p); };

    EXPECT_EQ(picker.pickImage(record, "", "image/*"), eng::PickerPermission::Granted);
    EXPECT_TRUE(picker.pickOpen());
    picker.injectPick("/pics/a.png");
    EXPECT_TRUE(got.empty()) << "never inside the call";
    world.step(1.0f / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"/pics/a.png"}));

    picker.injectPick("/pics/b.png");  // before the pick: answers the next one
    picker.pickImage(record, "", "image/*");
    world.step(1.0f / 60);
    EXPECT_EQ(got.back(), "/pics/b.png");

    picker.pickImage(record, "", "image/*");
    picker.pickImage(record, "", "image/*");  // replaces the open one, which is cancelled
    picker.injectPick("/pics/c.png");
    world.step(1.0f / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"/pics/a.png", "/pics/b.png", "", "/pics/c.png"}));

    picker.permission = eng::PickerPermission::Denied;
    EXPECT_EQ(picker.pickImage(record, "", "image/*"), eng::PickerPermission::Denied);
    world.step(1.0f / 60);
    EXPECT_EQ(got.back(), "");
    EXPECT_FALSE(picker.pickOpen());
}

struct DesktopPickerWorld : UiTestWorld {
    TempDir pics;
    eng::DesktopGalleryPicker* picker = nullptr;
    std::vector<std::string> got;

    explicit DesktopPickerWorld(int images) {
        for (int i = 0; i < images; ++i) {
            auto tex = eng::Texture::solid(40 + i, 30, eng::Color(0.1f * i, 0.5f, 0.2f));
            eng::ImageIO::savePng((pics.path / ("photo" + std::to_string(i) + ".png")).string(), *tex);
        }
        pics.file("broken.jpg", "not a picture");
        picker = &world.addSystem(std::make_unique<eng::DesktopGalleryPicker>(world, pics.path.string()));
    }
    void open() {
        picker->pickImage([this](const std::string& p) { got.push_back(p); }, "", "image/*");
        frame();
    }
    eng::GameObject* thumb(int i) {
        eng::Transform* t = picker->screen() ? &picker->screen()->transform() : nullptr;
        for (const char* n : {"Dim", "Card", "Thumbnails"}) t = t ? t->find(n) : nullptr;
        t = t ? t->find("Thumb" + std::to_string(i)) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    eng::Button* button(const char* name) {
        eng::Transform* t = &picker->screen()->transform();
        for (const char* n : {"Dim", "Card", name}) t = t ? t->find(n) : nullptr;
        return t ? t->gameObject().getComponent<eng::Button>() : nullptr;
    }
};

TEST(DesktopGalleryPicker, ShowsThePicturesAsThumbnailsAPageAtATimeAndPicksOneOnClick) {
    DesktopPickerWorld w(9);
    w.open();
    ASSERT_TRUE(w.picker->screen());
    EXPECT_EQ(w.picker->offered().size(), 10u);  // nine photos and the broken file
    EXPECT_EQ(w.picker->pageCount(), 2);
    // Sorted by name: broken.jpg first, drawn without a picture.
    ASSERT_TRUE(w.thumb(0));
    EXPECT_FALSE(w.thumb(0)->transform().find("Picture")->gameObject().getComponent<eng::Image>()->sprite);
    auto* pic = w.thumb(1)->transform().find("Picture")->gameObject().getComponent<eng::Image>();
    ASSERT_TRUE(pic->sprite);
    EXPECT_EQ(pic->sprite->width, 40);
    EXPECT_TRUE(w.thumb(7));
    EXPECT_FALSE(w.thumb(8));

    ASSERT_TRUE(w.button("NextPage")->click());
    w.frame();
    EXPECT_EQ(w.picker->page(), 1);
    ASSERT_TRUE(w.thumb(1));
    EXPECT_FALSE(w.thumb(2));
    ASSERT_TRUE(w.thumb(1)->getComponent<eng::Button>()->click());
    w.frame();
    ASSERT_EQ(w.got.size(), 1u);
    EXPECT_EQ(w.got[0], (w.pics.path / "photo8.png").string());
    w.frame();
    EXPECT_FALSE(w.picker->screen());
    EXPECT_FALSE(w.world.find("GalleryPicker")) << "the screen is gone";
}

TEST(DesktopGalleryPicker, ADroppedFilePicksItEnterTakesTheFocusedPhotoEscapeAndCancelDoNot) {
    DesktopPickerWorld w(2);
    w.open();
    w.input.addDroppedFile("/elsewhere/dropped.jpg");
    w.frame();
    w.frame();
    ASSERT_EQ(w.got.size(), 1u);
    EXPECT_EQ(w.got[0], "/elsewhere/dropped.jpg");

    w.open();
    w.input.setKey(eng::Key::Escape, true);
    w.frame();
    w.input.setKey(eng::Key::Escape, false);
    w.frame();
    ASSERT_EQ(w.got.size(), 2u);
    EXPECT_EQ(w.got[1], "");

    w.open();
    ASSERT_TRUE(w.button("CancelPick")->click());
    w.frame();
    ASSERT_EQ(w.got.size(), 3u);
    EXPECT_EQ(w.got[2], "");

    // The keyboard starts on the first photo: Enter takes it.
    w.open();
    w.frame();
    w.input.setKey(eng::Key::Return, true);
    w.frame();
    w.input.setKey(eng::Key::Return, false);
    w.frame();
    w.frame();
    ASSERT_EQ(w.got.size(), 4u);
    EXPECT_EQ(w.got[3], (w.pics.path / "broken.jpg").string());  // the first by name

    w.open();
    ASSERT_TRUE(w.button("CancelPick")->click());
    w.frame();
    ASSERT_EQ(w.got.size(), 5u);
    // A drop while no pick is open is not taken.
    w.input.addDroppedFile("/elsewhere/late.jpg");
    w.frame();
    EXPECT_EQ(w.got.size(), 5u);
}

}  // namespace

// With the image loader in the world the thumbnails are decoded off the
// frame thread: the page shows its tiles at once and the pictures when
// they are back; pictures of a page left before they came never land on
// the next page's tiles.
TEST(DesktopGalleryPicker, ThumbnailsArriveFromTheLoaderAndStalePagesAreDropped) {
    DesktopPickerWorld w(12);
    auto& loader = w.world.emplaceSystem<eng::ImageLoader>();
    // Pictures are only handed back at a frame's start: between the page's
    // build and the next frame none can have landed.
    w.picker->pickImage([&w](const std::string& p) { w.got.push_back(p); }, "", "image/*");
    auto picture = [&](int i) {
        return w.thumb(i)->transform().find("Picture")->gameObject().getComponent<eng::Image>();
    };
    EXPECT_EQ(w.picker->thumbnailsAsked(), 8);
    EXPECT_FALSE(picture(1)->sprite) << "building the page did not decode";
    w.picker->showPage(1);  // before the first page's pictures came
    w.frame();
    loader.waitIdle();
    w.frame();
    EXPECT_EQ(w.picker->page(), 1);
    EXPECT_EQ(w.picker->thumbnailsAsked(), 13);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(picture(i)->sprite) << i;
        // Sorted by name, the second page holds photo5.png .. photo9.png, 45 .. 49 pixels wide.
        EXPECT_EQ(picture(i)->sprite->width, 45 + i) << i;
    }
    EXPECT_EQ(loader.pending(), 0u);
}

// Headless, a picture lands exactly one frame after it was asked for, so a
// seeded run plays the same every time.
TEST(ImageLoader, HeadlessHandsEachPictureBackOnTheNextFrame) {
    TempDir pics;
    const std::string file = (pics.path / "p.png").string();
    eng::ImageIO::savePng(file, *eng::Texture::solid(300, 200, eng::Color(0, 1, 0)));
    eng::World world;
    auto& loader = world.emplaceSystem<eng::ImageLoader>(true);
    std::vector<int> widths;
    loader.loadBounded(file, 64, {}, [&](eng::TexturePtr t) { widths.push_back(t ? t->width : -1); });
    loader.loadBounded("/no/such.png", 64, {}, [&](eng::TexturePtr t) { widths.push_back(t ? t->width : -1); });
    eng::LogCapture log;
    world.step(1.0f / 60);
    EXPECT_EQ(widths, (std::vector<int>{64, -1}));
    EXPECT_EQ(log.lines().size(), 1u) << "the failed one's line, written on the main loop";
}
