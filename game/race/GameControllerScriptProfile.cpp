// The race controller's profile panel and services: the player's name, the
// profile photo picked from the gallery and kept as profilepic.png in the
// data folder, the music switch and the sound volume, the store page, and the
// connectivity check that holds the race until the network answers.
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequests.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileWrite.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ImageLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "game/race/GameControllerScript.h"

namespace {

void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

eng::ImageFormat imageFormat(GameControllerScript::SaveTextureFileFormat f) {
    using F = GameControllerScript::SaveTextureFileFormat;
    switch (f) {
        case F::EXR: return eng::ImageFormat::Exr;
        case F::JPG: return eng::ImageFormat::Jpg;
        case F::PNG: return eng::ImageFormat::Png;
        case F::TGA: return eng::ImageFormat::Tga;
    }
    return eng::ImageFormat::Png;
}

}  // namespace

// ---------------------------------------------------------------- profile panel

void GameControllerScript::ProfileUIEnable() {
    world().time().timeScale = 0;
    setActive(ProfileUI, true);
}

void GameControllerScript::ProfileUIDisable() {
    world().time().timeScale = 1;
    setActive(ProfileUI, false);
}

// The typed name is stored as it is, an empty one included; only a field
// without a label to hold text gets "YOU".
void GameControllerScript::ApplyName() {
    if (!profilename) {
        eng::Log::error("GameControllerScript: no name field to apply");
        return;
    }
    if (profilename->textComponent) {
        world().prefs().setString("PlayerName", profilename->text());
        return;
    }
    world().prefs().setString("PlayerName", "YOU");
    profilename->setTextWithoutNotify("YOU");
}

void GameControllerScript::PickImage(int maxSize) {
    auto* picker = world().findSystem<eng::GalleryPicker>();
    if (!picker) {
        eng::Log::error("GameControllerScript: no gallery picker on this platform");
        return;
    }
    std::weak_ptr<int> alive = life_.token;
    eng::PickerPermission permission = picker->pickImage(
        [this, alive, maxSize](const std::string& path) {
            if (!alive.expired()) onPickedImage(path, maxSize);
        },
        "", "image/*");
    eng::Log::info(std::string("Permission result: ") + eng::pickerPermissionName(permission));
}

// The picked photo is decoded off the frame thread (a phone's photo can hold
// a frame for seconds); it is stored and shown when the decode is back.
void GameControllerScript::onPickedImage(const std::string& path, int maxSize) {
    eng::Log::info("Image path: " + path);
    if (path.empty()) return;
    std::weak_ptr<int> alive = life_.token;
    auto stored = [this, alive, path](eng::TexturePtr photo) {
        if (alive.expired()) return;
        if (!photo) {
            eng::Log::info("Couldn't load texture from " + path);
            return;
        }
        SaveTexture2DToFile(*photo, world().app().persistentDataPath() + "/profilepic", SaveTextureFileFormat::PNG,
                            95);
    };
    if (auto* loader = world().findSystem<eng::ImageLoader>()) {
        loader->loadBounded(path, maxSize, photoLimits, std::move(stored));
        return;
    }
    auto photo = std::make_shared<eng::Texture>();  // a world without a loader decodes here
    stored(eng::ImageIO::loadBounded(path, maxSize, *photo, photoLimits) ? photo : nullptr);
}

bool GameControllerScript::SaveTexture2DToFile(const eng::Texture& image, std::string filePath,
                                               SaveTextureFileFormat fileFormat, int jpgQuality) {
    filePath += eng::imageFileEnding(imageFormat(fileFormat));
    std::vector<uint8_t> bytes;
    if (!eng::encodeImage(image, imageFormat(fileFormat), bytes, jpgQuality)) return false;
    // A crash mid-write leaves the old file whole: the bytes go to a
    // temporary file that is renamed over it.
    if (!eng::writeFileAtomically(filePath, bytes)) return false;
    if (fileFormat == SaveTextureFileFormat::PNG) LoadProfilePic();
    return true;
}

// Hides both name boxes (the set-up shows them again), puts the stored name
// into the profile panel, and shows the saved profile photo, when there is
// one, in the four photo images. A photo that cannot be read leaves the
// scene's pictures (the loader logs why).
void GameControllerScript::LoadProfilePic() {
    setActive(PlayerNameDisplay, false);
    setActive(OpponentNamedisplay, false);
    if (profilename) profilename->setTextWithoutNotify(world().prefs().getString("PlayerName"));
    const std::string path = world().app().persistentDataPath() + "/profilepic.png";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // no photo chosen yet: the scene pictures stay
    eng::TexturePtr photo = eng::ImageIO::load(path, photoLimits);
    if (!photo) return;  // the loader logged it; the images keep their scene pictures
    for (eng::Image* img : {profilePhoto, NameBoxphoto, ingamephoto, Competitionphoto})
        if (img) img->overrideSprite = photo;
}

// ---------------------------------------------------------------- music and sound

void GameControllerScript::MusioOnOff() {
    eng::Prefs& prefs = world().prefs();
    prefs.setInt("Music", prefs.getInt("Music") != 1 ? 1 : 0);
}

void GameControllerScript::SoundApply() {
    if (!soundslider) {
        eng::Log::error("GameControllerScript: no sound slider to apply");
        return;
    }
    const float v = soundslider->value();
    world().prefs().setFloat("Sound", v);
    if (auto* audio = world().findSystem<eng::AudioSystem>()) audio->setMasterVolume(v);
}

// ---------------------------------------------------------------- connectivity

void GameControllerScript::checkinternet() {
    startSequence(CheckInternetConnection([this](bool online) {
        if (online) {
            eng::Log::info("Internet Available!");
            setActive(InternetPopup, false);
            world().time().timeScale = 1;
        } else {
            eng::Log::info("Internet Not Available");
            if (finished_) return;  // a late answer: the race is over, its results stay in view
            setActive(InternetPopup, true);
            world().time().timeScale = 0;
        }
    }));
}

// Fetches the check address; the request gives up after the web service's
// timeout (a setting), which then counts as no connection.
eng::Sequence GameControllerScript::CheckInternetConnection(std::function<void(bool)> handler) {
    auto* web = world().findSystem<eng::WebRequests>();
    if (!web) {
        eng::Log::error("GameControllerScript: no web-request service; the connectivity check fails");
        eng::Log::info("Error");
        handler(false);
        co_return;
    }
    eng::WebRequestPtr req = web->get(connectivityCheckUrl);
    co_await eng::waitForRequest(req);
    if (!req->succeeded()) {
        eng::Log::info("Error");
        eng::Log::info("connectivity check of " + connectivityCheckUrl + ": " + eng::webResultName(req->result()) +
                       ", " + req->error());
        handler(false);
    } else {
        eng::Log::info("Success");
        handler(true);
    }
}

void GameControllerScript::InternetPopupClose() {
    world().time().timeScale = 1;
    setActive(InternetPopup, false);
    world().loadScene(kRaceScene);
}

void GameControllerScript::rate() {
    if (storeListingUrl.empty()) {
        eng::Log::error("GameControllerScript: no store page address to open");
        return;
    }
    world().app().openURL(storeListingUrl);
}
