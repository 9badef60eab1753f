/*
 * Builds the race's pop-up screens hidden under the canvas and leaves each one in a field of the
 * race controller, whose methods their buttons call. The result, fuel, wreck and connection
 * screens share a pattern: card makes a dimmed full-screen layer with a card on it, the caller
 * puts its buttons on the card, then goes back up through parentObject to register the whole layer
 * and set its focus. Control returns to this code only through the callbacks, which keep no
 * pointer to the builder.
 */
#include "game/scenes/ResultScreensBuilder.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/LoadingAd.h"
#include "game/ads/popupclose.h"
#include "game/race/GameControllerScript.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/ProfilePanelBuilder.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {
constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Color kDim{0, 0, 0, 0.6f};
constexpr eng::Color kResultDim{0, 0, 0, 0.3f};
constexpr eng::Vec2 kResultSize{540, 430};
// With a width of 540 the card spans -620 to -80, so the screen from its middle to the right stays
// open.
constexpr eng::Vec2 kResultPos{-350, -40};
constexpr eng::Color kCard{0.08f, 0.12f, 0.25f, 0.97f};
constexpr eng::Color kGreen{0.15f, 0.7f, 0.25f};
constexpr eng::Color kOrange{0.95f, 0.55f, 0.1f};
constexpr eng::Color kRed{0.85f, 0.2f, 0.15f};
constexpr eng::Color kGrey{0.35f, 0.38f, 0.45f};
constexpr eng::Color kYellow{1.0f, 0.85f, 0.2f};
}  // namespace

ResultScreensBuilder::ResultScreensBuilder(eng::World& world, GameControllerScript& gcs, eng::GameObject& canvas,
                                           const ProfileSettings& profile)
    : world_(world), gcs_(gcs), canvas_(canvas), profile_(profile) {}

// A dimmed full-screen layer named `name` with a card and its title; returns the card.
eng::GameObject& ResultScreensBuilder::card(const char* name, const char* title, eng::Color titleColor,
                                            eng::Vec2 size, eng::Vec2 pos, eng::Color dim) {
    eng::GameObject& screen = UiKit::fullPanel(canvas_, name, dim);
    eng::GameObject& c = UiKit::panel(screen, "Card", {pos, size, kCentre}, kCard);
    // The title's centre is 50 below the top edge and its box stops 20 short of each side: a 540
    // by 430 card gives y = 165 and a width of 500.
    UiKit::label(c, "Title", {{0, size.y * 0.5f - 50}, {size.x - 40, 64}, kCentre}, title, 48, titleColor);
    // The layer is switched off, not the card, so showing the screen means activating the returned
    // card's parent.
    screen.setActive(false);
    return c;
}

// The banners go straight on the canvas with no dimming layer, centred at x = 190, to the right of
// the result card. The controller is given the text objects themselves, both hidden.
void ResultScreensBuilder::buildBanners() {
    auto& win = UiKit::label(canvas_, "LevelClearedBanner", {{190, 120}, {700, 120}, kCentre}, "YOU WIN!", 96, kYellow);
    win.outlineWidth = 4;
    win.gameObject().setActive(false);
    gcs_.LevelClearedTextUI = &win.gameObject();
    auto& lose = UiKit::label(canvas_, "LevelFailedBanner", {{190, 120}, {700, 120}, kCentre}, "YOU LOSE!", 96, kRed);
    lose.outlineWidth = 4;
    lose.gameObject().setActive(false);
    gcs_.LevelFailedTextUI = &lose.gameObject();
}

// Runs once for each outcome. The branches differ in the controller methods their buttons call and
// in the field that receives the screen.
void ResultScreensBuilder::buildResult(bool cleared) {
    // The callbacks capture this pointer by value in place of the builder: RaceSceneBuilder uses
    // the builder as a temporary, and a press comes after it is gone.
    GameControllerScript* g = &gcs_;
    // The card stands to the left: the trucks roll on past the finish to the
    // right, where the winner stays in view.
    eng::GameObject& c = cleared ? card("LevelClearUI", "LEVEL CLEARED!", kYellow, kResultSize, kResultPos, kResultDim)
                                 : card("LevelFailedUI", "LEVEL FAILED", kRed, kResultSize, kResultPos, kResultDim);
    // build calls this with true first, so entry 0 of LevelName belongs to the cleared screen and
    // entry 1 to the failed one; swapping those calls would swap the entries.
    gcs_.LevelName.push_back(&UiKit::label(c, "LevelName", {{0, 110}, {400, 40}, kCentre}, "LEVEL 1", 30));
    UiKit::image(c, "CoinIcon", {{-70, 40}, {64, 64}, kCentre}, IconPainter::coin());
    UiKit::label(c, "CoinsWon", {{30, 40}, {160, 64}, kCentre}, cleared ? "+150" : "+0", 48, kYellow);
    if (cleared) {
        UiKit::button(c, "DoubleRewardButton", {{0, -60}, {440, 70}, kCentre}, "DOUBLE COINS  (VIDEO)", kOrange,
                      [g] { g->watchavideofordoublereward(); });
        eng::Button& go = UiKit::button(c, "ClearContinueButton", {{0, -150}, {300, 70}, kCentre}, "CONTINUE",
                                        kGreen, [g] { g->continue_Levelclear(); });
        gcs_.levelClearUI = c.parentObject();
        gcs_.levelClearUI->addComponent<popupclose>().closebtn = &go.gameObject();
        go.cancelButton = true;  // Escape and pad B continue
        // Naming CONTINUE gives it the focus instead of the video button added before it, so Enter
        // does not start a video.
        UiKit::takesFocus(*gcs_.levelClearUI, &go);
    } else {
        UiKit::button(c, "SkipLevelButton", {{0, -60}, {420, 70}, kCentre}, "SKIP LEVEL  (VIDEO)", kOrange,
                      [g] { g->watchvideoforskiplevel(); });
        eng::Button& go = UiKit::button(c, "FailedContinueButton", {{0, -150}, {300, 70}, kCentre}, "CONTINUE",
                                        kGreen, [g] { g->continue_LevelFailed(); });
        gcs_.levelFailedUI = c.parentObject();
        gcs_.levelFailedUI->addComponent<popupclose>().closebtn = &go.gameObject();
        go.cancelButton = true;  // Escape and pad B continue
        UiKit::takesFocus(*gcs_.levelFailedUI, &go);
    }
}

// The two video buttons go to the controller, while X only hides the popup and tells the
// controller nothing.
void ResultScreensBuilder::buildOutOfFuel() {
    GameControllerScript* g = &gcs_;
    eng::GameObject& c = card("OutoffuelPopup", "OUT OF FUEL!", kOrange, {600, 380});
    UiKit::image(c, "FuelIcon", {{0, 50}, {80, 80}, kCentre}, IconPainter::fuelCan());
    eng::Button& fill = UiKit::button(c, "FuelVideoButton", {{0, -50}, {420, 64}, kCentre}, "FILL THE TANK  (VIDEO)",
                                      kGreen, [g] { g->watchavideoforfuel(); });
    UiKit::button(c, "RetryVideoButton", {{0, -130}, {420, 64}, kCentre}, "RETRY LEVEL  (VIDEO)", kOrange,
                  [g] { g->watchavideoforretry(); });
    eng::GameObject* popup = c.parentObject();
    auto& close = UiKit::button(c, "FuelCloseButton", {{270, 160}, {56, 56}, kCentre}, "X", kGrey,
                                [popup] { popup->setActive(false); });
    close.cancelButton = true;  // Escape and pad B close it
    gcs_.OutoffuelPopup = popup;
    popup->addComponent<popupclose>().closebtn = &close.gameObject();
    UiKit::takesFocus(*popup, &fill);
}

void ResultScreensBuilder::buildWrecked() {
    GameControllerScript* g = &gcs_;
    eng::GameObject& c = card("PlayerWreckedUI", "WRECKED!", kRed, {600, 360});
    UiKit::label(c, "WreckText", {{0, 40}, {540, 40}, kCentre}, "Your truck is stuck on its roof.", 26,
                 eng::Color::white(), false);
    auto& reset =
        UiKit::button(c, "ResetButton", {{-135, -90}, {240, 70}, kCentre}, "RESET", kGreen, [g] { g->DisableWreckedUI(); });
    auto& giveUp =
        UiKit::button(c, "GiveUpButton", {{135, -90}, {240, 70}, kCentre}, "GIVE UP", kRed, [g] { g->CloseWreckedUI(); });
    gcs_.PlayerWreckedUI = c.parentObject();
    // Giving up is the wreck screen's way out: it waits like a close button.
    gcs_.PlayerWreckedUI->addComponent<popupclose>().closebtn = &giveUp.gameObject();
    giveUp.cancelButton = true;  // Escape and pad B give up; Enter resets
    UiKit::takesFocus(*gcs_.PlayerWreckedUI, &reset);
}

void ResultScreensBuilder::buildInternet() {
    GameControllerScript* g = &gcs_;
    eng::GameObject& c = card("InternetPopup", "NO CONNECTION", kOrange, {600, 320});
    UiKit::label(c, "InternetText", {{0, 20}, {540, 40}, kCentre}, "Check your connection and try again.", 24,
                 eng::Color::white(), false);
    UiKit::button(c, "InternetRetryButton", {{0, -90}, {260, 66}, kCentre}, "TRY AGAIN", kGreen,
                  [g] { g->InternetPopupClose(); })
        .cancelButton = true;  // the popup's only way out
    gcs_.InternetPopup = c.parentObject();
    // No button is named here, as TRY AGAIN is the only one on the card.
    UiKit::takesFocus(*gcs_.InternetPopup);
}

// The overlay has no button and asks for no focus, so nothing on it lets the player dismiss it.
// Hiding it falls to whoever holds the layer, such as the controller, or to the LoadingAd
// component on it.
void ResultScreensBuilder::buildLoadingAd() {
    eng::GameObject& o = UiKit::fullPanel(canvas_, "LoadingAd", {0, 0, 0, 0.85f});
    UiKit::label(o, "LoadingAdText", {{0, 0}, {600, 60}, kCentre}, "LOADING AD...", 40);
    o.addComponent<LoadingAd>();
    o.setActive(false);
    gcs_.LoadingAd = &o;
}

void ResultScreensBuilder::build(const eng::TexturePtr& playerPicture) {
    // Later screens draw over earlier ones: the results cover a popup that is
    // still up, and the ad overlay covers everything.
    buildBanners();
    buildOutOfFuel();
    buildWrecked();
    buildInternet();
    // The panel stores itself in the controller's ProfileUI, so the returned reference can be
    // dropped. Its place in the order puts it over the popups above and under the result screens.
    ProfilePanelBuilder(gcs_, canvas_, profile_).build(playerPicture);
    buildResult(true);
    buildResult(false);
    buildLoadingAd();
}

}  // namespace td
