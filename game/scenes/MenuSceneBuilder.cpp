/*
 * Builds the menu scene around one UIManager: the controller is created and configured first, then
 * the stage, the screens and the overlays are built and hand it pointers to their parts. Button
 * callbacks call back into that controller through raw pointers, so it has to live as long as the
 * canvas. The screens start hidden, and the coin counter and settings are added after them so that
 * they lie on top.
 */
#include "game/scenes/MenuSceneBuilder.h"

#include "game/scenes/SettingsPanelBuilder.h"
#include "game/state/SettingsPanel.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/scenes/SceneSound.h"
#include "game/garage/LoadingProgress.h"
#include "game/garage/MenuCars.h"
#include "game/garage/TotalCashScript.h"
#include "game/garage/TruckPictureStudio.h"
#include "game/garage/Turntable.h"
#include "game/garage/UIManager.h"
#include "game/services/AppRating_Vesk.h"
#include "game/scenes/GarageScreenBuilder.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/TruckBodyBuilder.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {

// Anchors are fractions of the parent, x from the left and y from the bottom, so {1, 1} is the top
// right corner.
constexpr eng::Vec2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kBottomLeft{0, 0},
    kCentre{0.5f, 0.5f}, kLeft{0, 0.5f};
const eng::Color kGold{1, 0.8f, 0.2f}, kNight{0.07f, 0.09f, 0.15f};

}  // namespace

// Only references to the world, the content and the pictures are kept, so all three must outlive
// the builder.
MenuSceneBuilder::MenuSceneBuilder(eng::World& world, const GameContent& content,
                                   const std::vector<eng::TexturePtr>& truckPictures)
    : world_(world), content_(content), pictures_(truckPictures) {}

// Builds the 3D part and leaves the controller a pointer to the truck template rather than to a
// finished truck on the table.
void MenuSceneBuilder::buildStage(UIManager& uim) {
    eng::GameObject& sun = world_.createObject("Sun");
    sun.transform().setRotation(eng::Quat::euler(50, 30, 0));
    auto& light = sun.addComponent<eng::Light>();
    light.type = eng::LightType::Directional;
    light.intensity = 1.1f;
    eng::GameObject& fill = world_.createObject("FillLight");
    fill.transform().setRotation(eng::Quat::euler(20, 210, 0));
    auto& fl = fill.addComponent<eng::Light>();
    fl.type = eng::LightType::Directional;
    fl.intensity = 0.35f;
    // The fill light shines from the opposite heading, 210 against 30 degrees, to lift the dark
    // side of the truck; a second set of shadows would contradict the sun's.
    fl.shadows = false;

    eng::GameObject& camObj = world_.createObject("Main Camera", {-6.6f, 2.9f, -8.6f});
    camObj.setTag("MainCamera");
    camObj.transform().lookAt({-0.6f, 0.2f, 0.9f});
    auto& cam = camObj.addComponent<eng::Camera>();
    cam.fieldOfView = 45;
    cam.clearMode = eng::ClearMode::SkyGradient;
    cam.skyTop = {0.12f, 0.22f, 0.45f};
    cam.skyBottom = {0.9f, 0.62f, 0.4f};

    eng::GameObject& ground = world_.createObject("Ground", {0, -1.45f, 0});
    ground.addComponent<eng::MeshRenderer>(eng::MeshFactory::cylinder(40, 0.1f, 64),
                                           eng::Material::make({0.32f, 0.27f, 0.22f}));
    eng::GameObject& table = world_.createObject("Turntable", {0, -1.3f, 0});
    table.addComponent<eng::MeshRenderer>(eng::MeshFactory::cylinder(3.4f, 0.25f, 64),
                                          eng::Material::make({0.25f, 0.27f, 0.3f}));
    // The rim is slightly wider than the plate, 3.5 against 3.4, and a little thinner, so it shows
    // as a coloured band around the edge. As a child it moves with the table.
    table.createChild("Rim", {0, 0.02f, 0})
        .addComponent<eng::MeshRenderer>(eng::MeshFactory::cylinder(3.5f, 0.2f, 64),
                                         eng::Material::make({0.95f, 0.7f, 0.15f}));

    // The show-room truck: every body under one template, one shown at a time.
    eng::GameObject& prefab = world_.createTemplate("MenuCar");
    // Set on the template so that the show-room truck can be found by its tag.
    prefab.setTag("menucar");
    prefab.transform().setRotation(eng::Quat::euler(0, 120, 0));
    auto& bodies = prefab.addComponent<MenuCars>();
    prefab.addComponent<Turntable>().degreesPerSecond = content_.settings.garage.turntableSpeed;
    TruckBodyBuilder builder(content_.trucks, content_.settings.rig);
    // Bodies are added in truck order, so the position in all_CarBodys is the truck's index in the
    // content. Skipping or reordering one here would shift every truck after it.
    for (int i = 0; i < content_.trucks.count(); ++i) bodies.all_CarBodys.push_back(&builder.build(prefab, i, true));
    uim.CarPrefab = &prefab;
}

// Builds the loading screen, whose spinner runs by itself while the bar is driven by
// LoadingProgress.
void MenuSceneBuilder::buildLoading(eng::GameObject& canvas, UIManager& uim) {
    eng::GameObject& screen = UiKit::fullPanel(canvas, "LoadingScreen", kNight);
    UiKit::label(screen, "Title", {{0, -170}, {1000, 130}, kTop}, "TRUCK DUEL", 110, kGold).outlineWidth = 5;
    UiKit::label(screen, "Subtitle", {{0, -260}, {1000, 40}, kTop}, "MONSTER TRUCK RACING", 30,
                 {0.85f, 0.88f, 0.95f});
    eng::Image& tyre = UiKit::image(screen, "Spinner", {{0, -20}, {150, 150}, kCentre}, IconPainter::tyre(128));
    auto& spin = tyre.gameObject().addComponent<eng::Animator>();
    spin.unscaledTime = true;
    // One looping turn takes 1.2 s. The end angle of -360 looks the same as the start, so the loop
    // has no visible jump.
    spin.addState("spin", 1.2f, true).key(eng::AnimProperty::RotationZ, 0, 0).key(eng::AnimProperty::RotationZ, 1.2f, -360);
    UiKit::label(screen, "LoadingText", {{0, 232}, {600, 36}, kBottom}, "LOADING...", 26);
    eng::GameObject& back = UiKit::panel(screen, "ProgressBar", {{0, 190}, {640, 26}, kBottom}, {0, 0, 0, 0.55f});
    eng::Image& bar = UiKit::image(back, "Fill", {{0, 0}, {632, 18}, kCentre}, nullptr, kGold);
    bar.fillMethod = eng::FillMethod::Horizontal;
    bar.fillAmount = 0;
    auto& progress = back.addComponent<LoadingProgress>();
    progress.bar = &bar;
    // Both durations are summed from the controller's own step times, so changing a step there
    // also changes the length of the bar. Separate figures here would drift away from the real
    // waits.
    progress.seconds = UIManager::kRatingAt + UIManager::kMenuAfterRating;
    progress.raceSeconds = UIManager::kAdAt + UIManager::kRaceAfterAd;
    const auto& tips = content_.settings.garage.tips;
    // The tip is picked once, while the scene is built, so it stays the same for this visit. With
    // no tips the list is not indexed and the label reads just "TIP: ".
    std::string tip = tips.empty() ? std::string() : tips[static_cast<size_t>(world_.random().range(0, static_cast<int>(tips.size())))];
    auto& tipText = UiKit::label(screen, "TipText", {{0, 95}, {1000, 70}, kBottom}, "TIP: " + tip, 26,
                                 {0.8f, 0.85f, 0.95f}, false);
    tipText.wrap = true;
    // The slot number is the controller's own constant, and the list must already have been sized
    // by build().
    uim.allScreens[UIManager::kLoadingScreen] = &screen;
}

// Builds the main menu: a column of buttons on the left and the picture of the last chosen truck
// on the right.
void MenuSceneBuilder::buildMainMenu(eng::GameObject& canvas, UIManager& uim) {
    auto& rt = eng::RectTransform::create(canvas, "MainMenuScreen");
    rt.stretchToParent();
    eng::GameObject& screen = rt.gameObject();
    eng::GameObject& side = UiKit::panel(screen, "SidePanel", {{260, 0}, {520, 720}, kLeft}, {0, 0, 0, 0.45f});
    // The panel is only a backdrop and should not catch the pointer; the buttons on it are
    // separate objects.
    side.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::label(side, "Title", {{0, -95}, {500, 100}, kTop}, "TRUCK DUEL", 76, kGold).outlineWidth = 4;
    UiKit::label(side, "Subtitle", {{0, -160}, {500, 36}, kTop}, "MONSTER TRUCK RACING", 24, {0.85f, 0.88f, 0.95f});
    // The callbacks outlive this method, so they capture a pointer to the controller by value and
    // not the local reference.
    UIManager* u = &uim;
    MenuButton free = MenuKit::button(side, "FreeRewardButton", {{0, 80}, {380, 86}, kCentre}, "FREE COINS",
                                      {0.95f, 0.65f, 0.1f}, [u] { u->FreeRewards(); }, MenuSound::Tap, 34, true);
    UiKit::image(free.button->gameObject(), "Coin", {{-150, 2}, {50, 50}, kCentre}, IconPainter::coin());
    MenuButton garage = MenuKit::button(side, "GarageButton", {{0, -30}, {380, 86}, kCentre}, "GARAGE",
                                        {0.2f, 0.45f, 0.9f}, [u] { u->CarSelection(); }, MenuSound::Slide, 36, true);
    MenuButton play = MenuKit::button(side, "PlayButton", {{0, -150}, {420, 110}, kCentre}, "PLAY",
                                      {0.15f, 0.72f, 0.28f}, [u] {
                                          // The truck selection is opened first, and the drive-now
                                          // button is tested after that. If the button is missing
                                          // or switched off, PLAY does no more than GARAGE does.
                                          u->CarSelection();
                                          // Quick play: straight to the race with the truck last driven.
                                          if (u->drivenow_Btn && u->drivenow_Btn->activeSelf()) u->Drivenow_Upgrade();
                                      },
                                      MenuSound::Slide, 48, true);
    // The lambda needs the world itself and not this builder, which may be gone by the time the
    // button is pressed.
    eng::World* w = &world_;
    MenuKit::button(side, "BikeParkButton", {{0, -262}, {300, 62}, kCentre}, "BIKE PARK", {0.55f, 0.25f, 0.75f},
                    [w] { w->loadScene(3); }, MenuSound::Slide, 28, false);
    UiKit::takesFocus(screen, play.button);  // once its intro has brought it in
    // These three buttons were made with an intro, so they sit at scale 0 with their animators
    // off. The controller gets the animators because switching them on is what brings the buttons
    // in; the bike park button has no intro and needs no such handle.
    uim.freereward_Btn = free.animator;
    uim.garage_Btn = garage.animator;
    uim.play_Btn = play.animator;
    // The almost clear background makes this button look like a plain text link. It is built with
    // UiKit directly, so navigation and the tap sound are added by hand below.
    eng::Button& privacy = UiKit::button(side, "PrivacyButton", {{0, 40}, {260, 40}, kBottom}, "Privacy policy",
                                         {0, 0, 0, 0.01f}, [u] { u->privacyPolicy(); }, 22);
    privacy.navigable = true;
    MenuKit::animate(privacy.gameObject(), false);
    privacy.addOnPress([] { MenuKit::play(MenuSound::Tap); });
    int shown = world_.prefs().getInt("SelectedCar");
    // The saved index may not fit the current list: with 5 pictures, a stored 7 or -1 falls back
    // to 0. The empty list is handled separately below, where index 0 would not exist either.
    if (shown < 0 || shown >= static_cast<int>(pictures_.size())) shown = 0;
    if (!pictures_.empty())
        UiKit::image(screen, "TruckPicture", {{-330, -20}, {560, 350}, {1, 0.5f}}, pictures_[static_cast<size_t>(shown)])
            .preserveAspect = true;
    uim.allScreens[UIManager::kMainMenu] = &screen;
}

// The order matters: the controller has to exist, with its list of screens sized, before the stage
// and screen builders write into it.
void MenuSceneBuilder::build() {
    SceneSound::add(world_, content_.music, content_.music.menu);

    eng::GameObject& uimObj = world_.createObject("UIManager");
    auto& uim = uimObj.addComponent<UIManager>(content_.deployment.remoteConfigUrl);
    const GarageSettings& g = content_.settings.garage;
    uim.Totalcarvideos = g.totalCarVideos;
    uim.carfillvalues = g.carfillvalues;
    uim.slidervalues = g.slidervalues;
    // An empty setting leaves the value the controller already has; the same holds for the next
    // one.
    if (!g.displayLockedTruck.empty()) uim.sub_displaylockedtruck = g.displayLockedTruck;
    if (!g.rateEnable.empty()) uim.sub_rateenable = g.rateEnable;
    uim.privacyPolicyUrl = content_.deployment.privacyPolicyUrl;
    auto& rating = uimObj.addComponent<AppRating_Vesk>();
    rating.storeHost = content_.deployment.storeHost;
    uim.appRating_ = &rating;
    uim.carSprites = pictures_;
    // The screen builders store their screens by index instead of appending, so all four slots
    // must exist beforehand. Null marks a slot that nobody has filled.
    uim.allScreens.assign(4, nullptr);
    buildStage(uim);
    // The studio object appears only if a drawing function was given, so setPictureStudio has to
    // be called before build().
    if (studio_) world_.createObject("PictureStudio").addComponent<TruckPictureStudio>().drawNext = studio_;

    eng::Canvas& c = eng::Canvas::create(world_, "Canvas", 10);
    eng::GameObject& canvas = c.gameObject();
    // Later children of the canvas are drawn over earlier ones, which is why the loading screen
    // comes after the two screens it has to cover.
    buildMainMenu(canvas, uim);
    GarageScreenBuilder(world_, content_, pictures_, uim).build(canvas);
    buildLoading(canvas, uim);
    // Screens are hidden only after all of them are complete, and none is shown here. Unfilled
    // slots are skipped.
    for (eng::GameObject* s : uim.allScreens)
        if (s) s->setActive(false);

    // The coin counter stays over every screen.
    eng::GameObject& coins = UiKit::panel(canvas, "CoinPanel", {{-150, -46}, {260, 64}, kTopRight}, {0, 0, 0, 0.55f});
    // The counter lies over every screen, so it must let the pointer through to whatever is
    // underneath.
    coins.getComponent<eng::Image>()->raycastTarget = false;
    UiKit::image(coins, "CoinIcon", {{-90, 0}, {48, 48}, kCentre}, IconPainter::coin());
    UiKit::label(coins, "CoinBalance", {{25, 0}, {170, 50}, kCentre}, "0", 36).gameObject().addComponent<TotalCashScript>();
    // Settings over every screen, its panel over everything.
    eng::Button& open = SettingsPanelBuilder::opener(canvas, "SettingsButton", {{-390, -46}, {180, 64}, kTopRight}, "SETTINGS");
    open.navigable = true;  // the keyboard and the controller reach it too
    SettingsPanelBuilder::opens(open, SettingsPanelBuilder::build(canvas, content_.settings.quality, false));
    (void)kTopLeft;
    (void)kBottomLeft;
}

}  // namespace td
