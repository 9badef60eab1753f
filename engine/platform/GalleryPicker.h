// The gallery picker: lets the player choose one image and hands back its
// file path, or nothing when the player cancels. Back-ends are systems of
// the World (find them with world.findSystem<eng::GalleryPicker>()):
// DesktopGalleryPicker (engine/ui: an in-game screen over the pictures
// folder that also takes a file dropped on the window) and
// InjectedGalleryPicker (engine/ui: no screen; tests and scripts answer).
// The answer always arrives on the main loop, in a later frame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// What the platform allowed when a pick was asked for.
enum class PickerPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };
const char* pickerPermissionName(PickerPermission p);  // "Denied", "Granted", "ShouldAsk"

class GalleryPicker {
public:
    // Gets the chosen file's path, or "" when the pick was cancelled.
    using PickCallback = std::function<void(const std::string& path)>;

    virtual ~GalleryPicker() = default;

    // Opens the picker for one image. `title` may be empty; `mime` filters
    // the files offered ("image/*"). `done` runs exactly once, on the main
    // loop in a later frame. Asking again while a pick is open cancels the
    // open one. Without permission `done` gets "" at once (next frame).
    virtual PickerPermission pickImage(PickCallback done, const std::string& title, const std::string& mime) = 0;
    virtual bool pickOpen() const = 0;
    // Tests and scripts: answers the open pick, or else the next one, with
    // `path` ("" cancels).
    virtual void injectPick(const std::string& path) = 0;
};

// The user's pictures folder: XDG_PICTURES_DIR from the XDG user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, ~/.config/user-dirs.dirs when that
// variable is unset, empty or relative) when it names an absolute folder
// that exists, otherwise the home folder.
std::string picturesFolder();

// Regular files directly in `folder` whose names end like an image the game
// reads (.png .jpg .jpeg .bmp .tga .gif .exr, any case), sorted by name, at
// most `limit`. Hidden files are skipped; an unreadable folder gives none.
std::vector<std::string> listImageFiles(const std::string& folder, size_t limit);

}  // namespace eng
