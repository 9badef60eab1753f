/*
 * Supplies one picture per truck, first from the disk cache or as simple paintings, then as
 * snapshots of the real models. prepare() picks the starting set, and drawNext() is called
 * repeatedly, replacing one painting per call until the set is final. A digest of everything that
 * shapes the pictures names the cache folder, so changed content looks in a new folder and is
 * drawn afresh. The last successful drawNext() writes the whole set to disk.
 */
#include "game/scenes/TruckPictures.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileWrite.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/TruckBodyBuilder.h"

namespace td {

namespace {

namespace fs = std::filesystem;

constexpr int kStyle = 1;  // bump when the studio (camera, light) changes

// Where the studio camera stands, in truck space: off the right-hand side and a
// little ahead, so the truck faces right in a three-quarter view.
const eng::Vec3 kEye{7.2f, 2.0f, 3.6f};
// Eye, target and field of view are not part of the digest, so without a new kStyle the cached
// pictures would go on being used after a change here.
const eng::Vec3 kTarget{0, 0.1f, 0};
constexpr float kFieldOfView = 25;

struct Digest {
    uint64_t h = 1469598103934665603ull;
    // Mixes in one byte at a time by xor and multiply, so the order of the calls matters as much
    // as the values.
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void i(int v) { bytes(&v, sizeof v); }
    void c(const eng::Color& v) { f(v.r), f(v.g), f(v.b), f(v.a); }
    void v3(const eng::Vec3& v) { f(v.x), f(v.y), f(v.z); }
};

std::string file(const std::string& dir, int i) { return dir + "/truck" + std::to_string(i) + ".png"; }

}  // namespace

std::vector<eng::TexturePtr> TruckPictures::painted(const TruckCatalog& trucks, int width, int height) {
    std::vector<eng::TexturePtr> out;
    for (int i = 0; i < trucks.count(); ++i) out.push_back(IconPainter::truckSide(trucks.truck(i), width, height));
    return out;
}

// Must take in every setting that TruckBodyBuilder draws from. A field left out could change the
// model while the old pictures still load.
std::string TruckPictures::version(const TruckCatalog& trucks, const TruckRigSettings& rig, int width, int height) {
    Digest d;
    d.i(kStyle);
    d.i(width);
    d.i(height);
    d.f(rig.wheelRadius), d.f(rig.wheelWidth), d.f(rig.wheelBase), d.f(rig.trackHalfWidth), d.f(rig.axleHeight);
    for (int i = 0; i < trucks.count(); ++i) {
        const TruckSpec& t = trucks.truck(i);
        d.i(static_cast<int>(t.shape));
        d.v3(t.bodySize);
        d.f(t.cabinLength), d.f(t.cabinHeight), d.f(t.wheelScale), d.f(t.tyreWidth);
        d.c(t.bodyColor), d.c(t.accentColor), d.c(t.windowColor), d.c(t.rimColor), d.c(t.tyreColor);
    }
    char hex[17];
    // Padded to 16 digits, so the name has a fixed length; hex has one more place for the closing
    // zero.
    std::snprintf(hex, sizeof hex, "%016" PRIx64, d.h);
    return hex;
}

std::string TruckPictures::folder(const std::string& dataDir, const std::string& version) {
    return dataDir + "/truckpictures/" + version;
}

// All or nothing: out is written only after each picture has loaded in the expected size. A
// missing folder is the normal first run and fails quietly, while a bad picture is logged.
bool TruckPictures::loadCached(const std::string& dir, int count, int width, int height,
                               std::vector<eng::TexturePtr>& out) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    std::vector<eng::TexturePtr> pics;
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<eng::Texture>();
        if (!fs::is_regular_file(file(dir, i), ec) || !eng::ImageIO::load(file(dir, i), *t) || t->width != width ||
            t->height != height) {
            eng::Log::error("truck pictures: " + file(dir, i) + " is missing or damaged; drawing them again");
            return false;
        }
        t->name = "truck " + std::to_string(i);
        pics.push_back(std::move(t));
    }
    out = std::move(pics);
    return true;
}

// Returns true whenever a picture was replaced, the last one included; the call after that returns
// false. set.drawn counts the finished pictures and is also the index of the next truck.
bool TruckPictures::drawNext(eng::World& world, TruckPictureSet& set, const TruckCatalog& trucks,
                             const TruckRigSettings& rig) {
    if (set.final) return false;
    auto* renderer = world.findSystem<eng::Renderer>();
    if (!renderer || set.drawn >= static_cast<int>(set.pictures.size())) {
        // Without a renderer the set is closed as it stands, so callers do not keep trying.
        set.final = true;
        return false;
    }
    eng::GameObject& studio = world.createTemplate("PictureStudio");
    TruckBodyBuilder builder(trucks, rig);
    eng::SnapshotRequest req;
    req.root = &builder.build(studio, set.drawn, true);
    req.eye = kEye;
    req.rotation = eng::Quat::lookRotation((kTarget - kEye).normalized());
    req.fieldOfView = kFieldOfView;
    req.width = set.width;
    req.height = set.height;
    eng::Texture shot;
    bool ok = renderer->snapshot(req, shot);
    // Removed before the result is looked at, so a failed snapshot leaves no studio behind either.
    world.destroy(studio);
    if (!ok) {
        set.final = true;  // headless: the painted pictures stay
        return false;
    }
    // The texture is changed in place, so whoever already holds the pointer gets the new pixels;
    // the higher revision marks the change.
    eng::Texture& pic = *set.pictures[static_cast<size_t>(set.drawn)];
    pic.width = shot.width;
    pic.height = shot.height;
    pic.rgba = std::move(shot.rgba);
    ++pic.revision;
    if (++set.drawn == static_cast<int>(set.pictures.size())) {
        set.final = true;
        eng::Log::info("truck pictures drawn from the truck models (" + std::to_string(set.drawn) + ")");
        const std::string& dataDir = world.app().persistentDataPath();
        // Reached only with a full set, so a mix of paintings and snapshots is never stored.
        if (!dataDir.empty()) store(dataDir, set.version, set.pictures);
    }
    return true;
}

void TruckPictures::store(const std::string& dataDir, const std::string& version,
                          const std::vector<eng::TexturePtr>& pics) {
    std::error_code ec;
    const fs::path root = fs::path(dataDir) / "truckpictures";
    // Pictures of older content are of no further use.
    if (fs::is_directory(root, ec))
        for (const auto& e : fs::directory_iterator(root, ec))
            if (e.path().filename() != version) fs::remove_all(e.path(), ec);
    const std::string dir = folder(dataDir, version);
    fs::create_directories(dir, ec);
    // Each picture is written whole or not at all; the folder is flushed
    // once for the lot.
    std::vector<uint8_t> png;
    for (size_t i = 0; i < pics.size(); ++i)
        if (!eng::ImageIO::encodePng(*pics[i], png) ||
            !eng::writeFileAtomically(file(dir, static_cast<int>(i)), png, {.syncFolder = false})) {
            // Pictures already written stay, but loadCached() rejects an incomplete folder, so the
            // next start draws them again.
            eng::Log::error("truck pictures: cannot keep them in " + dir);
            return;
        }
    eng::syncFolder(dir);
}

TruckPictureSet TruckPictures::prepare(const std::string& dataDir, const TruckCatalog& trucks,
                                       const TruckRigSettings& rig, int width, int height) {
    TruckPictureSet set;
    set.version = version(trucks, rig, width, height);
    set.width = width;
    set.height = height;
    // An empty dataDir means no cache: nothing is loaded here and drawNext() stores nothing.
    if (!dataDir.empty() && loadCached(folder(dataDir, set.version), trucks.count(), width, height, set.pictures)) {
        set.drawn = trucks.count();
        set.final = true;
        return set;
    }
    // The paintings can be shown at once and fix the number of pictures that drawNext() works
    // through.
    set.pictures = painted(trucks, width, height);
    return set;
}

}  // namespace td
