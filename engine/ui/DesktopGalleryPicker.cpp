/*
 * Builds the picking screen in code, fills it one page at a time and reports the choice through
 * answer(). showPicker lists the files and lays out the fixed card, and buildPage then replaces
 * only the thumbnail grid. Thumbnails may arrive late, so whatever discards tiles first raises
 * pageGeneration_, and a result carrying an older number is ignored. Closing only queues the
 * screen in leaving_; the next frameBegin destroys it.
 */
#include "engine/ui/DesktopGalleryPicker.h"

#include <algorithm>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ImageLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusOnShow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

constexpr int kSortOrder = 1000;  // above every game canvas
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kCard{0.08f, 0.1f, 0.18f, 0.98f};
constexpr Color kTile{0.18f, 0.2f, 0.28f, 1};
constexpr Color kGreen{0.15f, 0.7f, 0.25f, 1};
constexpr Color kGrey{0.35f, 0.38f, 0.45f, 1};
constexpr Vec2 kCardSize{1000, 620};
constexpr float kTileSize = 180, kTileGap = 24;

// Positions count from the parent's centre with y up, so inside the 620-high card y runs from -310
// to 310.
RectTransform& box(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    return RectTransform::create(parent, name, pos, size, kCentre, kCentre);
}

Image& panel(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color c) {
    auto& img = box(parent, name, pos, size).gameObject().addComponent<Image>();
    img.color = c;
    return img;
}

Text& label(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, std::string_view text, float fontSize) {
    auto& t = box(parent, name, pos, size).gameObject().addComponent<Text>(text);
    t.fontSize = fontSize;
    t.bold = true;
    return t;
}

// The Image goes on the same object as the Button, because that is where Button looks for a
// graphic to tint when no targetGraphic is set.
Button& button(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, std::string_view caption, Color c,
               Button::Listener onClick) {
    Image& img = panel(parent, name, pos, size, c);
    label(img.gameObject(), "Label", {0, 0}, size, caption, 26);
    auto& b = img.gameObject().addComponent<Button>();
    b.navigable = true;
    b.addOnClick(std::move(onClick));
    return b;
}

}  // namespace

DesktopGalleryPicker::DesktopGalleryPicker(World& world, std::string folder, ImageLimits limits)
    : world_(world), folder_(std::move(folder)), limits_(limits) {}

int DesktopGalleryPicker::pageCount() const {
    const int perPage = kColumns * kRows;
    // Rounds up: 9 files at 8 per page give (9 + 7) / 8 = 2 pages. An empty list still counts as
    // one page, which keeps the clamp range in showPage valid.
    return std::max(1, static_cast<int>((files_.size() + perPage - 1) / perPage));
}

void DesktopGalleryPicker::showPicker(const std::string& title) {
    // Retires a screen that is still open, so a second request replaces it instead of stacking
    // another on top.
    hidePicker();
    shownFolder_ = folder_.empty() ? picturesFolder() : folder_;
    files_ = listImageFiles(shownFolder_, kMaxFiles);
    page_ = 0;

    Canvas& canvas = Canvas::create(world_, "GalleryPicker", kSortOrder);
    root_ = &canvas.gameObject();
    auto& dim = RectTransform::create(*root_, "Dim");
    dim.stretchToParent();
    dim.gameObject().addComponent<Image>().color = {0, 0, 0, 0.7f};  // catches every tap beneath
    card_ = &panel(dim.gameObject(), "Card", {0, 0}, kCardSize, kCard).gameObject();
    // The keyboard and the controller start on the first photo (on CANCEL when there is none).
    card_->addComponent<FocusOnShow>();
    label(*card_, "Title", {0, 265}, {900, 50}, title.empty() ? "CHOOSE A PHOTO" : title, 40);
    auto& where = label(*card_, "Folder", {0, 222}, {900, 30}, shownFolder_, 20);
    where.bold = false;
    auto& hint = label(*card_, "DropHint", {0, -230}, {900, 30},
                       files_.empty() ? "No images here. Drop an image file on the window to use it."
                                      : "Or drop an image file on the window.",
                       20);
    hint.bold = false;
    // Must be set before buildPage(), which writes the page numbers into it.
    pageLabel_ = &label(*card_, "PageLabel", {0, -265}, {200, 40}, "", 24);
    // The arrows may ask for page -1 or one past the end; showPage clamps the number.
    button(*card_, "PrevPage", {-200, -265}, {120, 56}, "<", kGrey, [this] { showPage(page_ - 1); });
    button(*card_, "NextPage", {200, -265}, {120, 56}, ">", kGrey, [this] { showPage(page_ + 1); });
    // Escape and pad B click it (the UI's cancel button).
    button(*card_, "CancelPick", {380, -265}, {180, 56}, "CANCEL", kGrey, [this] { answer(""); }).cancelButton = true;
    buildPage();
}

void DesktopGalleryPicker::showPage(int page) {
    if (!root_) return;
    page = std::clamp(page, 0, pageCount() - 1);
    // An arrow pressed on the first or last page clamps to the current page and stops here, so the
    // thumbnails are not decoded again.
    if (page == page_ && grid_) return;
    page_ = page;
    buildPage();
}

void DesktopGalleryPicker::buildPage() {
    // Raised before the old grid goes, because pending thumbnail callbacks hold references to its
    // images.
    ++*pageGeneration_;
    // The arrow buttons sit on the card and not in the grid, so the button whose click led here is
    // not destroyed while its listener runs.
    if (grid_) world_.destroy(*grid_);
    grid_ = &box(*card_, "Thumbnails", {0, -15}, {kCardSize.x, 2 * kTileSize + kTileGap}).gameObject();
    const int perPage = kColumns * kRows;
    const size_t first = static_cast<size_t>(page_) * perPage;
    // The last page may be partly filled: with 10 files, page_ 1 starts at index 8 and makes two
    // tiles.
    for (int i = 0; i < perPage && first + i < files_.size(); ++i) {
        const std::string& path = files_[first + i];
        const int col = i % kColumns, row = i / kColumns;
        // Centres the grid on its parent with a step of 204 units: columns 0 to 3 land at x -306,
        // -102, 102 and 306, rows 0 and 1 at y 102 and -102.
        Vec2 pos{(col - (kColumns - 1) * 0.5f) * (kTileSize + kTileGap), (0.5f - row) * (kTileSize + kTileGap)};
        Image& tile = panel(*grid_, "Thumb" + std::to_string(i), pos, {kTileSize, kTileSize}, kTile);
        auto& pick = tile.gameObject().addComponent<Button>();
        pick.navigable = true;
        // Captures its own copy of the path, since hidePicker clears files_ and would leave a
        // reference dangling.
        pick.addOnClick([this, path] { answer(path); });
        Image& pic = panel(tile.gameObject(), "Picture", {0, 12}, {kTileSize - 16, kTileSize - 40}, kTile);
        pic.raycastTarget = false;
        pic.preserveAspect = true;
        showThumbnail(pic, path);
        auto& name = label(tile.gameObject(), "Name", {0, -kTileSize * 0.5f + 16}, {kTileSize - 8, 24},
                           std::filesystem::path(path).filename().string(), 16);
        name.bold = false;
    }
    if (pageLabel_)
        pageLabel_->setText(std::to_string(page_ + 1) + " / " + std::to_string(pageCount()));
}

// Thumbnails are decoded small and off the frame thread: the tile shows its
// plain colour until its picture is back. A page left before its pictures
// came skips their decoding.
void DesktopGalleryPicker::showThumbnail(Image& pic, const std::string& path) {
    auto show = [this, &pic, gen = pageGeneration_->load()](TexturePtr thumb) {
        // Must come before any use of pic, which refers to a live image only while the generation
        // is unchanged.
        if (gen != pageGeneration_->load()) return;  // the tile is gone with its page
        if (thumb) {
            pic.sprite = std::move(thumb);
            // The image started in the tile colour; white lets the picture show its own colours.
            pic.color = Color::white();
        } else {
            // A null texture means the file could not be loaded within the limits; the tile turns
            // grey but can still be clicked.
            pic.color = kGrey;
        }
    };
    auto* loader = world_.findSystem<ImageLoader>();
    // Without a loader the picture is decoded right here, so the frame waits for it and show runs
    // before this method returns.
    if (!loader) {
        auto thumb = std::make_shared<Texture>();
        show(ImageIO::loadBounded(path, kThumbPixels, *thumb, limits_) ? thumb : nullptr);
        return;
    }
    ++thumbnailsAsked_;
    // The check holds the shared counter and not this, so it stays valid on another thread even if
    // the picker is gone.
    loader->loadBounded(path, kThumbPixels, limits_, std::move(show),
                        [generation = pageGeneration_, gen = pageGeneration_->load()] { return *generation == gen; });
}

// The screen goes at the next frame: the click that closes it may come from
// one of its own buttons.
void DesktopGalleryPicker::hidePicker() {
    ++*pageGeneration_;
    if (root_) leaving_.push_back(root_);
    // Cleared at once although the objects live until the next frame, so showPage does nothing on
    // a closed screen.
    root_ = card_ = grid_ = nullptr;
    pageLabel_ = nullptr;
    files_.clear();
}

void DesktopGalleryPicker::frameBegin(World& world) {
    for (GameObject* o : leaving_) world.destroy(*o);
    leaving_.clear();
    // A dropped file counts only while a pick is open, and it need not be among the listed ones.
    // When several are dropped together, the last is taken.
    if (pickOpen()) {
        if (auto* input = world.findSystem<Input>(); input && !input->droppedFiles().empty())
            answer(input->droppedFiles().back());
    }
    InjectedGalleryPicker::frameBegin(world);
}

void DesktopGalleryPicker::sceneUnloaded(World& world) {
    // The scene load already took the screen's objects.
    ++*pageGeneration_;
    root_ = card_ = grid_ = nullptr;
    // Forgotten without a destroy call, or the next frameBegin would destroy objects that no
    // longer exist.
    leaving_.clear();
    pageLabel_ = nullptr;
    InjectedGalleryPicker::sceneUnloaded(world);
}

}  // namespace eng
