/*
 * Finds the player's pictures folder and lists the image files in it. picturesFolder reads the
 * desktop's user-dirs file through picturesEntry and falls back to the home folder when the entry
 * is unusable or names no existing folder. listImageFiles works on whichever folder it is given
 * and judges files by name, without opening them.
 */
#include "engine/platform/GalleryPicker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/platform/XdgDirs.h"

namespace eng {

namespace fs = std::filesystem;

const char* pickerPermissionName(PickerPermission p) {
    switch (p) {
        case PickerPermission::Denied: return "Denied";
        case PickerPermission::Granted: return "Granted";
        case PickerPermission::ShouldAsk: return "ShouldAsk";
    }
    return "?";
}

namespace {

// The value of XDG_PICTURES_DIR in a user-dirs file: a quoted path that is
// absolute or starts with $HOME/. Empty when absent or malformed.
std::string picturesEntry(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        auto at = line.find_first_not_of(" \t");
        // Comments and other keys are passed over; the first line with this key decides, even when
        // its value turns out malformed.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string v = line.substr(at + key.size());
        if (v.size() < 2 || v.front() != '"') return {};
        auto close = v.find('"', 1);
        if (close == std::string::npos) return {};
        v = v.substr(1, close - 1);
        if (v.rfind("$HOME", 0) == 0) {
            std::string rest = v.substr(5);
            // With home "/home/player", "$HOME/Pictures" gives "/home/player/Pictures" and a bare
            // "$HOME" gives the home folder, while "$HOMEWORK/x" is refused because it names
            // another variable.
            if (!rest.empty() && rest[0] != '/') return {};
            return home + rest;
        }
        return v.empty() || v[0] != '/' ? std::string() : v;
    }
    return {};
}

bool isImageName(const std::string& name) {
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string e = name.substr(dot + 1);
    // Taking the character as unsigned matters: tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == "png" || e == "jpg" || e == "jpeg" || e == "bmp" || e == "tga" || e == "gif" || e == "exr";
}

}  // namespace

std::string picturesFolder() {
    const std::string home = homeFolder();
    std::string dir = picturesEntry(xdgBaseDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", home);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
    return home;
}

std::vector<std::string> listImageFiles(const std::string& folder, size_t limit) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return out;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !isImageName(name)) continue;
        std::error_code e2;
        if (!entry.is_regular_file(e2)) continue;
        out.push_back(entry.path().string());
    }
    // Sorting comes before the cut, so the limit keeps the first names in order and not whichever
    // the file system listed first: c, a, b with a limit of 2 gives a, b.
    std::sort(out.begin(), out.end());
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace eng
