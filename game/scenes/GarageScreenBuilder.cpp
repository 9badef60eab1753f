/*
 * Builds the garage and upgrade screens of the menu and connects them to the UIManager. The
 * screens, the truck strip and the unlock popup are laid out here, and the widgets the manager
 * works with are stored in its public fields. Button callbacks go the other way, into the
 * manager's methods through a copied pointer, so the manager must outlive the canvas. Several of
 * its lists are filled by position, one entry for a truck or an upgrade row, so the order of
 * creation is part of the contract.
 */
#include "game/scenes/GarageScreenBuilder.h"

#include "game/ads/popupclose.h"

#include <string>

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/garage/TruckNameLabel.h"
#include "game/garage/TruckStrip.h"
#include "game/garage/UIManager.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {

constexpr eng::Vec2 kTop{0.5f, 1}, kTopLeft{0, 1}, kBottom{0.5f, 0}, kBottomRight{1, 0}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kLeft{0, 0.5f};
const eng::Color kGold{1, 0.8f, 0.2f}, kGreen{0.15f, 0.72f, 0.28f}, kBlue{0.2f, 0.45f, 0.9f},
    kRed{0.85f, 0.15f, 0.18f}, kShade{0, 0, 0, 0.55f};

// Returns the inner fill, not the dark backing, because the fill is the part driven through
// fillAmount; it starts empty. It is 8 units smaller than the box both ways, which leaves a rim of
// 4 on each side: a 460 by 24 box gives a 452 by 16 fill.
eng::Image& bar(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::Color fill) {
    eng::GameObject& back = UiKit::panel(parent, name, box, {0, 0, 0, 0.6f});
    back.getComponent<eng::Image>()->raycastTarget = false;
    eng::Image& f = UiKit::image(back, "Fill", {{0, 0}, {box.size.x - 8, box.size.y - 8}, kCentre}, nullptr, fill);
    f.fillMethod = eng::FillMethod::Horizontal;
    f.fillAmount = 0;
    return f;
}

}  // namespace

GarageScreenBuilder::GarageScreenBuilder(eng::World& world, const GameContent& content,
                                         const std::vector<eng::TexturePtr>& pictures, UIManager& uim)
    : world_(world), content_(content), pictures_(pictures), uim_(uim) {}

void GarageScreenBuilder::build(eng::GameObject& canvas) {
    buildSelection(canvas);
    buildUpgrade(canvas);
}

void GarageScreenBuilder::buildStrip(eng::GameObject& screen) {
    eng::GameObject& strip = UiKit::panel(screen, "TruckStrip", {{0, 82}, {1280, 150}, kBottom}, kShade);
    strip.getComponent<eng::Image>()->raycastTarget = false;
    auto& pager = strip.addComponent<TruckStrip>();
    // Eight tiles 138 apart take 7 * 138 + 128 = 1094 units, which fits in the 1140 between the
    // two arrow buttons.
    pager.perPage = 8;
    pager.spacing = 138;
    TruckStrip* p = &pager;
    MenuKit::button(strip, "StripPrev", {{-600, 0}, {60, 110}, kCentre}, "<", kBlue, [p] { p->Previous(); },
                    MenuSound::Slide, 44);
    MenuKit::button(strip, "StripNext", {{600, 0}, {60, 110}, kCentre}, ">", kBlue, [p] { p->Next(); },
                    MenuSound::Slide, 44);
    UIManager* u = &uim_;
    const int n = content_.trucks.count();
    // The index i ties a tile to its truck: it goes into the names, the CarSelect call and, by
    // push order, carLocks, carSelectIcons and tiles. Skipping or reordering a tile would shift
    // those lists against the truck numbers.
    for (int i = 0; i < n; ++i) {
        const std::string idx = std::to_string(i);
        // Tiles are created on one spot, the strip's centre; the pager holds the spacing and the
        // list needed to lay them out.
        MenuButton tile = MenuKit::button(strip, "Truck" + idx, {{0, 0}, {128, 118}, kCentre}, "",
                                          {0.16f, 0.18f, 0.24f}, [u, i] { u->CarSelect(i); }, MenuSound::None);
        eng::GameObject& t = tile.button->gameObject();
        // The gold panel fills the tile and the inner one is 10 units smaller both ways, so a gold
        // frame of 5 units shows. Picture, number and lock hang on the tile and not on the marker,
        // so hiding the marker leaves them in view.
        eng::GameObject& marker = UiKit::panel(t, "Marker" + idx, {{0, 0}, {128, 118}, kCentre}, kGold);
        marker.getComponent<eng::Image>()->raycastTarget = false;
        UiKit::panel(marker, "Inner", {{0, 0}, {118, 108}, kCentre}, {0.22f, 0.25f, 0.32f})
            .getComponent<eng::Image>()
            ->raycastTarget = false;
        // There may be fewer pictures than trucks: the tile then gets a null texture instead of a
        // read past the end.
        eng::TexturePtr pic = i < static_cast<int>(pictures_.size()) ? pictures_[static_cast<size_t>(i)] : nullptr;
        UiKit::image(t, "Picture", {{0, 6}, {120, 76}, kCentre}, pic).preserveAspect = true;
        UiKit::label(t, "Number", {{-44, -42}, {40, 26}, kCentre}, std::to_string(i + 1), 20);
        eng::Image& lock = UiKit::image(t, "Lock" + idx, {{36, -30}, {44, 44}, kCentre}, IconPainter::padlock());
        uim_.carLocks.push_back(&lock.gameObject());
        uim_.carSelectIcons.push_back(&marker);
        pager.tiles.push_back(&t);
    }
}

void GarageScreenBuilder::buildSelection(eng::GameObject& canvas) {
    auto& rt = eng::RectTransform::create(canvas, "GarageScreen");
    rt.stretchToParent();
    eng::GameObject& screen = rt.gameObject();
    UIManager* u = &uim_;
    MenuKit::button(screen, "GarageBackButton", {{60, -46}, {84, 64}, kTopLeft}, "<", kBlue, [u] { u->Back(); },
                    MenuSound::Slide, 44)
        .button->cancelButton = true;
    UiKit::label(screen, "Title", {{250, -46}, {280, 60}, kTopLeft}, "GARAGE", 44, kGold);
    auto& name = UiKit::label(screen, "TruckName", {{-90, -120}, {700, 60}, kTop}, "", 46);
    auto& follow = name.gameObject().addComponent<TruckNameLabel>();
    // Names go in truck order, one per truck, so an index means the same truck here as in the
    // strip.
    for (int i = 0; i < content_.trucks.count(); ++i) follow.names.push_back(content_.trucks.truck(i).name);

    uim_.upgrade_Btn = &MenuKit::button(screen, "UpgradeButton", {{-190, 70}, {300, 86}, kRight}, "UPGRADE", kBlue,
                                        [u] { u->UpgradeCar(); }, MenuSound::Slide, 36)
                            .button->gameObject();
    eng::Button& drive = *MenuKit::button(screen, "DriveNowButton", {{-190, -40}, {300, 100}, kRight}, "DRIVE NOW",
                                          kGreen, [u] { u->Drivenow_Upgrade(); }, MenuSound::Slide, 40)
                              .button;
    uim_.drivenow_Btn = &drive.gameObject();
    // This button's box runs from y -45 to 65 and overlaps both UPGRADE (27 to 113) and DRIVE NOW
    // (-90 to 10), so it cannot be shown beside them without covering part of both.
    MenuButton watch = MenuKit::button(screen, "WatchVideoButton", {{-190, 10}, {320, 110}, kRight}, "", kRed,
                                       [u] { u->OpenWatchVideoPopup(); },
                                       MenuSound::Tap);
    eng::GameObject& w = watch.button->gameObject();
    UiKit::image(w, "VideoSign", {{-115, 0}, {64, 64}, kCentre}, IconPainter::videoSign());
    UiKit::label(w, "Label", {{30, 14}, {240, 40}, kCentre}, "UNLOCK", 34);
    UiKit::label(w, "Sub", {{30, -22}, {240, 30}, kCentre}, "watch videos", 22, {1, 0.9f, 0.85f}, false);
    uim_.watchavideocar_Btn = &w;
    buildStrip(screen);
    buildPopup(screen);
    UiKit::takesFocus(screen, &drive);  // a locked truck: the first button instead
    // The manager's screens sit in fixed slots, so the index must match the screen built here.
    uim_.allScreens[UIManager::kCarSelection] = &screen;
}

void GarageScreenBuilder::buildPopup(eng::GameObject& screen) {
    eng::GameObject& popup = UiKit::fullPanel(screen, "WatchVideoPopup", {0, 0, 0, 0.72f});
    eng::GameObject& win = UiKit::panel(popup, "Window", {{0, 0}, {720, 500}, kCentre}, {0.12f, 0.14f, 0.2f});
    UiKit::label(win, "Title", {{0, -42}, {600, 50}, kTop}, "UNLOCK THIS TRUCK", 38, kGold);
    UIManager* u = &uim_;
    MenuButton close = MenuKit::button(win, "PopupCloseButton", {{-40, -40}, {56, 56}, {1, 1}}, "X", kRed,
                                       [u] { u->watchavideopopupDisable(); }, MenuSound::Tap, 30);
    popup.addComponent<popupclose>().closebtn = &close.button->gameObject();
    close.button->cancelButton = true;
    eng::Image& plain = UiKit::image(win, "SelectedCarImage", {{0, 70}, {380, 210}, kCentre}, nullptr);
    plain.preserveAspect = true;
    // The dark image shares the plain one's box and keeps its aspect in the same way, so the two
    // line up and a smaller fillAmount uncovers part of the truck picture beneath. Both start
    // without a texture, and both need the same one for the outlines to match.
    eng::Image& dark = UiKit::image(win, "DarkImage", {{0, 70}, {380, 210}, kCentre}, nullptr, {0.05f, 0.05f, 0.08f, 0.92f});
    dark.preserveAspect = true;
    dark.fillMethod = eng::FillMethod::Horizontal;
    dark.fillOrigin = 1;
    uim_.SelectedCarImage = &plain;
    uim_.DarkImage = &dark;
    uim_.DarkimageObj = &dark.gameObject();
    uim_.videosfillbar = &bar(win, "VideosFillBar", {{0, -82}, {460, 24}, kCentre}, {0.2f, 0.85f, 0.35f});
    uim_.videoscount = &UiKit::label(win, "VideosCount", {{0, -54}, {460, 28}, kCentre}, "", 22, kGold);

    auto& lockedRt = eng::RectTransform::create(win, "LockedSetup");
    lockedRt.stretchToParent();
    eng::GameObject& locked = lockedRt.gameObject();
    uim_.videotext = &UiKit::label(locked, "VideoText", {{0, 138}, {640, 40}, kBottom},
                                   "Watch videos to unlock this truck", 28).gameObject();
    // This text and the one before it occupy the same spot, so they are alternatives. The manager
    // gets their objects, not the text components, which lets it switch them as a whole.
    uim_.twomoretext = &UiKit::label(locked, "TwoMoreText", {{0, 138}, {640, 40}, kBottom},
                                     "Almost there: just a few more videos!", 28, {0.5f, 1, 0.6f}).gameObject();
    MenuButton go = MenuKit::button(locked, "PopupWatchButton", {{0, 62}, {340, 84}, kBottom}, "", kRed,
                                    [u] { u->watchvideoforcar(); }, MenuSound::Tap);
    UiKit::image(go.button->gameObject(), "VideoSign", {{-120, 0}, {56, 56}, kCentre}, IconPainter::videoSign());
    UiKit::label(go.button->gameObject(), "Label", {{25, 0}, {240, 50}, kCentre}, "WATCH VIDEO", 32);
    auto& unlockedRt = eng::RectTransform::create(win, "UnlockedSetup");
    unlockedRt.stretchToParent();
    eng::GameObject& unlocked = unlockedRt.gameObject();
    UiKit::label(unlocked, "UnlockedText", {{0, 130}, {640, 50}, kBottom}, "TRUCK UNLOCKED!", 40, {0.5f, 1, 0.6f});
    MenuKit::button(unlocked, "PopupOkButton", {{0, 62}, {240, 76}, kBottom}, "OK", kGreen,
                    [u] { u->watchavideopopupDisable(); }, MenuSound::Tap, 34)
        .button->cancelButton = true;
    // The locked and unlocked setups fill the same window and their buttons both sit 62 above its
    // bottom edge, so with both active they would overlap.
    uim_.Lockedsetup = &locked;
    uim_.Unlockedsetup = &unlocked;
    uim_.WatchavideoPoup = &popup;
    UiKit::takesFocus(popup, go.button);
    popup.setActive(false);
}

void GarageScreenBuilder::buildUpgrade(eng::GameObject& canvas) {
    auto& rt = eng::RectTransform::create(canvas, "UpgradeScreen");
    rt.stretchToParent();
    eng::GameObject& screen = rt.gameObject();
    UIManager* u = &uim_;
    MenuKit::button(screen, "UpgradeBackButton", {{60, -46}, {84, 64}, kTopLeft}, "<", kBlue, [u] { u->Back(); },
                    MenuSound::Slide, 44)
        .button->cancelButton = true;
    UiKit::label(screen, "Title", {{260, -46}, {300, 60}, kTopLeft}, "UPGRADES", 44, kGold);
    eng::GameObject& panel = UiKit::panel(screen, "UpgradePanel", {{310, -20}, {560, 540}, kLeft}, kShade);
    panel.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::label(panel, "VideosCaption", {{-110, -36}, {300, 40}, kTop}, "TRUCK VIDEOS", 28);
    uim_.watchedvideos = &UiKit::label(panel, "WatchedVideos", {{120, -36}, {150, 40}, kTop}, "0/5", 32, kGold);

    // One row describes a caption, a bar and a video button. bar is the address of the manager's
    // field that receives the new fill image, and request is the member function called on a
    // press.
    struct Row {
        const char* caption;
        const char* name;
        eng::Image** bar;
        void (UIManager::*request)();
        eng::Color color;
    };
    // Row order sets the order of UpgradeBtns and ButtonAnim: index 0 is wheel size, index 5 the
    // fuel tank.
    const Row rows[] = {
        {"WHEEL SIZE", "WheelRadius", &uim_.wheelradiusfill, &UIManager::watchvideoforwheelradius, {0.95f, 0.6f, 0.15f}},
        {"WHEEL TRACK", "WheelOffset", &uim_.wheeloffsetfill, &UIManager::watchavideoforwheeloffset, {0.9f, 0.8f, 0.2f}},
        {"SPRING TRAVEL", "SpringLength", &uim_.springlengthfill, &UIManager::watchavideoforspringlength, {0.3f, 0.8f, 0.9f}},
        {"SPRING POWER", "SpringStrength", &uim_.springstrengthfill, &UIManager::watchavideoforspringstrength, {0.35f, 0.6f, 1}},
        {"ENGINE", "Engine", &uim_.enginefill, &UIManager::watchavideoforengine, {0.95f, 0.3f, 0.25f}},
        {"FUEL TANK", "Fuel", &uim_.fuelfill, &UIManager::watchavideoforfuel, {0.3f, 0.85f, 0.4f}},
    };
    // Rows step down by 78: 165, 87, 9, -69, -147 and -225. The last button, 64 high, ends at
    // -257, just inside the panel's lower edge at -270; a seventh row at -303 would fall outside.
    float y = 165;
    for (const Row& r : rows) {
        UiKit::label(panel, std::string(r.name) + "Caption", {{-150, y + 18}, {220, 30}, kCentre}, r.caption, 22,
                     eng::Color::white(), true, eng::TextAnchor::MiddleLeft);
        *r.bar = &bar(panel, std::string(r.name) + "Bar", {{-50, y - 12}, {340, 26}, kCentre}, r.color);
        // Copied out of the row because the lambda outlives the table, a local array; capturing r
        // by reference would leave it dangling.
        auto request = r.request;
        MenuButton b = MenuKit::button(panel, std::string(r.name) + "Video", {{210, y}, {120, 64}, kCentre}, "",
                                       kRed, [u, request] { (u->*request)(); }, MenuSound::Tap);
        UiKit::image(b.button->gameObject(), "VideoSign", {{-28, 0}, {44, 44}, kCentre}, IconPainter::videoSign());
        UiKit::label(b.button->gameObject(), "Plus", {{24, 2}, {50, 50}, kCentre}, "+1", 28);
        uim_.UpgradeBtns.push_back(&b.button->gameObject());
        uim_.ButtonAnim.push_back(b.animator);
        y -= 78;
    }
    MenuButton drive = MenuKit::button(screen, "UpgradeDriveNowButton", {{-190, 110}, {300, 100}, kBottomRight},
                                       "DRIVE NOW", kGreen, [u] { u->Drivenow_Upgrade(); }, MenuSound::Slide, 40);
    UiKit::takesFocus(screen, drive.button);
    eng::GameObject& notice = UiKit::panel(screen, "InsufficientCoins", {{0, 0}, {520, 110}, kCentre}, {0.6f, 0.1f, 0.1f, 0.95f});
    UiKit::label(notice, "Text", {{0, 0}, {500, 60}, kCentre}, "NOT ENOUGH COINS", 40);
    // The notice lies across the middle of the screen, so it starts hidden and is reached through
    // insufficentcoins.
    notice.setActive(false);
    uim_.insufficentcoins = &notice;
    uim_.allScreens[UIManager::kUpgradeScreen] = &screen;
    (void)kBottom;
}

}  // namespace td
