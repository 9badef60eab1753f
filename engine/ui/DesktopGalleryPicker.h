// The gallery picker of desktop builds: an in-game screen listing the images
// in the player's pictures folder (see picturesFolder()) as thumbnails, a
// page at a time, and taking any file dropped on the window while it is
// open. Clicking a thumbnail picks that file; CANCEL (Escape, pad B)
// cancels; the keyboard and game controller move between the tiles.
// Permission is always granted on the desktop. Tests and scripts can still
// answer with injectPick().
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"
#include "engine/render/Texture.h"
#include "engine/ui/InjectedGalleryPicker.h"

namespace eng {

class GameObject;
class Image;
class Text;

class DesktopGalleryPicker : public InjectedGalleryPicker {
public:
    static constexpr int kColumns = 4;          // thumbnails per row
    static constexpr int kRows = 2;             // rows per page
    static constexpr int kThumbPixels = 160;    // px, longest side of a thumbnail
    static constexpr size_t kMaxFiles = 400;    // images listed at most

    // `folder` empty: the pictures folder, looked up at each pick. `limits`:
    // what one thumbnail's file may cost to decode.
    explicit DesktopGalleryPicker(World& world, std::string folder = {}, ImageLimits limits = {});

    void frameBegin(World& world) override;
    void sceneUnloaded(World& world) override;

    // The images the open pick offers (empty when none is open).
    const std::vector<std::string>& offered() const { return files_; }
    const std::string& folder() const { return shownFolder_; }
    GameObject* screen() const { return root_; }
    int page() const { return page_; }
    int pageCount() const;
    void showPage(int page);
    // Thumbnails handed to the image loader so far (tests).
    int thumbnailsAsked() const { return thumbnailsAsked_; }

protected:
    void showPicker(const std::string& title) override;
    void hidePicker() override;

private:
    void buildPage();
    void showThumbnail(Image& pic, const std::string& path);

    World& world_;
    std::string folder_;
    std::string shownFolder_;
    std::vector<std::string> files_;
    int page_ = 0;
    GameObject* root_ = nullptr;
    GameObject* card_ = nullptr;
    GameObject* grid_ = nullptr;
    Text* pageLabel_ = nullptr;
    std::vector<GameObject*> leaving_;  // closed screens, destroyed next frame
    ImageLimits limits_;
    // Counts the pages shown; a thumbnail decoded for an older page is dropped
    // (shared with the worker, which skips decodes nobody waits for).
    std::shared_ptr<std::atomic<unsigned>> pageGeneration_ = std::make_shared<std::atomic<unsigned>>(0);
    int thumbnailsAsked_ = 0;
};

}  // namespace eng
