/*
 * Runs the menu scene as a set of screens shown one at a time, with timed steps written as
 * sequences that sleep between actions. Progress lives in the preferences: per truck an unlock
 * flag, a countdown of videos and six upgrade values, which the display methods read again when
 * they run. Video requests go out with a reward key through AdPlacement, and the grant methods
 * write the result for currentCar. CarSelect therefore sets currentCar before it refreshes the
 * popup, and start seeds the counters before it opens a screen.
 */
#include "game/garage/UIManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/net/WebRequests.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdPlacement.h"
#include "game/ads/sornaadsScript.h"
#include "game/audio/SoundManager.h"
#include "game/garage/Data.h"
#include "game/garage/MenuCars.h"
#include "game/garage/UnlockProgress.h"
#include "game/garage/RatingPrompt.h"
#include "game/state/GameLoader.h"

UIManager* UIManager::uim = nullptr;

namespace {

// A static reset clears uim, so no pointer into an old world survives it. The comma expression
// yields true, which lets the registration run as a constant's initializer.
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { UIManager::uim = nullptr; }), true);

void show(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// The label on a caption object.
void setLabel(eng::GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->getComponent<eng::Text>()) t->setText(text);
}

// Also the stem of the upgrade keys: "Car3" is truck 3's unlock flag, "Car3fuelupgrade" one of its
// upgrade values. The counter below holds the videos still to watch, not those watched.
std::string carKey(int car) { return "Car" + std::to_string(car); }
std::string counterKey(int car) { return "Watchavideo" + std::to_string(car); }

// The six upgrade suffixes in the order the game always handles them.
constexpr const char* kUpgradeSuffixes[] = {"wheelradius",    "wheeloffset", "springlength",
                                            "springstrength", "fuelupgrade", "engineupgrade"};

}  // namespace

// ---- lifecycle ----

void UIManager::awake() { startSequence(GetData(jsonURL)); }

// Settings change only after the request, the host check and the parse have succeeded; an earlier
// exit leaves them as they were. The url is taken by value because the sequence outlives the
// caller's argument while it waits.
eng::Sequence UIManager::GetData(std::string url) {
    auto* web = world().findSystem<eng::WebRequests>();
    // Anyone on the path could flip the ad switches of a document that came
    // over plain http: https only (http from the loopback development server).
    eng::WebRequestPtr request = web ? web->get(url, {}, {.httpsOnly = true}) : nullptr;
    if (request) co_await eng::waitForRequest(request);
    if (!request || !request->succeeded()) {
        eng::Log::info("error from network");
        if (request) eng::Log::info("remote configuration " + url + ": " + request->error());
        co_return;
    }
    // The document is trusted only from the host it was asked of.
    if (eng::WebRequest::hostOf(request->finalUrl()) != eng::WebRequest::hostOf(url)) {
        eng::Log::error("remote configuration: the answer came from another host (" + request->finalUrl() +
                        "); nothing changes");
        co_return;
    }
    Data data;
    if (!Data::parse(request->body(), data)) co_return;
    sub_displaylockedtruck = data.displaylockedtruck;
    sub_rateenable = data.rateenable;
    GameLoader::loadingadenable = data.loadingadenable;
    GameLoader::popupclosedelay = data.popupclosedelay;
    GameLoader::popupclosetime = data.popupclosetime;
    GameLoader::onlysornaads = data.sornaadsonly;
    eng::Log::info("remote configuration applied from " + url);
    if (GameLoader::switchOn(data.adloadcheck) && AdManager::instance) AdManager::instance->StartCheckAds();
}

// Counters and flags are set first, since CarSelection reads them. gamefrom is static: at 0 the
// loading screen is shown and it becomes 1, so a later start that finds it nonzero opens the
// garage directly.
void UIManager::start() {
    uim = this;
    WatchaVideocountSetup();
    world().prefs().setInt("Car0", 1);
    if (GameLoader::gamefrom != 0) {
        CarSelection();
    } else {
        GameLoader::gamefrom = 1;
        Loading();
    }
    for (eng::GameObject* icon : carSelectIcons) show(icon, false);
}

// The bars are read from the preferences each frame, so the upgrade grants need no display call of
// their own.
void UIManager::update() { DisplayUpgradeBars(); }

// Cleared only while it still points here, since another menu may already have put itself into
// uim.
void UIManager::onDestroy() {
    if (uim == this) uim = nullptr;
}

void UIManager::remapReferences(const eng::RefMap& map) {
    map.remap(allScreens);
    map.remap(carLocks);
    map.remap(UpgradeBtns);
    map.remap(carSelectIcons);
    for (eng::GameObject** p : {&upgrade_Btn, &watchavideocar_Btn, &drivenow_Btn, &Lockedsetup, &Unlockedsetup,
                                &WatchavideoPoup, &videotext, &twomoretext, &DarkimageObj, &insufficentcoins})
        map.remap(*p);
    for (eng::Image** p : {&wheeloffsetfill, &wheelradiusfill, &springlengthfill, &springstrengthfill, &enginefill,
                           &fuelfill, &DarkImage, &SelectedCarImage, &videosfillbar})
        map.remap(*p);
    map.remap(watchedvideos);
    map.remap(videoscount);
    map.remap(freereward_Btn);
    map.remap(garage_Btn);
    map.remap(play_Btn);
    map.remap(ButtonAnim);
}

// ---- screens and flow ----

void UIManager::openScreenIndex(int index) {
    // Hiding comes first, so an index outside the list leaves no screen on and logs an error.
    for (eng::GameObject* s : allScreens) show(s, false);
    if (index >= 0 && index < static_cast<int>(allScreens.size())) show(allScreens[static_cast<size_t>(index)], true);
    else eng::Log::error("menu: no screen " + std::to_string(index));
}

// A second active screen ends the search with -1, and Back then does nothing rather than guess
// which one is meant.
int UIManager::openScreen() const {
    int open = -1;
    for (size_t i = 0; i < allScreens.size(); ++i) {
        if (!allScreens[i] || !allScreens[i]->activeSelf()) continue;
        if (open >= 0) return -1;
        open = static_cast<int>(i);
    }
    return open;
}

void UIManager::Loading() {
    openScreenIndex(kLoadingScreen);
    startSequence(OnFinishLoading());
}

eng::Sequence UIManager::OnFinishLoading() {
    co_await eng::waitSeconds(kRatingAt);
    if (GameLoader::fromgameplay == 0 && GameLoader::switchOn(sub_rateenable)) {
        if (!appRating_) {
            eng::Log::info("rating request skipped: no rating component in the menu");
        } else {
            try {
                appRating_->RateAndReview();
            } catch (...) {
                // A failing rating request never holds up the menu.
            }
        }
    }
    co_await eng::waitSeconds(kMenuAfterRating);
    MainMenu();
}

void UIManager::MainMenu() {
    // The main menu shows the truck last driven as a picture on the
    // turntable: no show-room truck of the garage may stand in it.
    removeShowroomTruck();
    openScreenIndex(kMainMenu);
    menuReveal_ = startSequence(MenuBtnAnim());
}

eng::Sequence UIManager::MenuBtnAnim() {
    co_await eng::waitSeconds(kFirstRevealAt);
    if (freereward_Btn) freereward_Btn->setEnabled(true);
    co_await eng::waitSeconds(kRevealStep);
    if (garage_Btn) garage_Btn->setEnabled(true);
    co_await eng::waitSeconds(kRevealStep);
    if (play_Btn) play_Btn->setEnabled(true);
}

// Each call adds a cycle of its own. The handle is kept because a cycle with buttons never ends by
// itself; Drivenow_Upgrade stops them through shakes_.
void UIManager::ButtonShake() { shakes_.push_back(startSequence(StartShaking())); }

// An empty list must leave early: the endless loop would never reach a co_await and would hang the
// frame. With three entries each button shakes every 3 s, and a null entry still takes its second.
eng::Sequence UIManager::StartShaking() {
    if (ButtonAnim.empty()) {
        eng::Log::error("menu: no buttons to shake");
        co_return;
    }
    for (;;) {
        for (size_t i = 0; i < ButtonAnim.size(); ++i) {
            co_await eng::waitSeconds(kShakeStep);
            if (ButtonAnim[i]) ButtonAnim[i]->play("shakeanim", 0);
        }
    }
}

void UIManager::FreeRewards() { watchavideoforreward(); }

void UIManager::watchavideoforreward() { askForVideo("freereward"); }

void UIManager::privacyPolicy() {
    if (privacyPolicyUrl.empty()) {
        eng::Log::error("menu: no privacy-policy address is set");
        return;
    }
    world().app().openURL(privacyPolicyUrl);
}

// An interstitial from the chosen network; nothing in the game calls it,
// it is there for the menu's controls.
void UIManager::showAd() {
    try {
        AdPlacement::showInterstitial();
    } catch (const std::exception& e) {
        eng::Log::error(std::string("menu: interstitial failed: ") + e.what());
    }
}

// The race scene loads 1 + 2 = 3 s after the start, whether or not the switch lets an interstitial
// be shown in between.
eng::Sequence UIManager::GameplayLoading() {
    co_await eng::waitSeconds(kAdAt);
    if (GameLoader::switchOn(GameLoader::loadingadenable)) AdPlacement::showLoadingInterstitial();
    co_await eng::waitSeconds(kRaceAfterAd);
    world().loadScene(kRaceScene);
}

// The popup is tested before the screens, so the first press closes it and only the next one
// leaves the screen. While raceLoading_ is set nothing happens, which keeps the player from
// leaving a race load already under way.
void UIManager::Back() {
    if (raceLoading_) return;
    if (WatchavideoPoup && WatchavideoPoup->activeInHierarchy()) {
        watchavideopopupDisable();
        return;
    }
    switch (openScreen()) {
        case kUpgradeScreen: BackToGarage(); break;
        case kCarSelection: MainMenu(); break;
        default: break;
    }
}

void UIManager::BackToGarage() {
    openScreenIndex(kCarSelection);
    CarSelect(currentCar);
}

// ---- truck selection ----

bool UIManager::unlocked(int car) const { return world().prefs().getInt(carKey(car)) == 1; }

int UIManager::counter(int car) const { return world().prefs().getInt(counterKey(car)); }

// Turns a bad number, such as a stale saved choice, into truck 0. With no selection icons 0 is
// returned as well, so callers that index a list still have to check its bounds.
int UIManager::validCar(int carno) const {
    if (carno >= 0 && carno < truckCount()) return carno;
    eng::Log::error("garage: truck " + std::to_string(carno) + " is not in the garage's list of " +
                    std::to_string(truckCount()) + ", showing truck 0");
    return 0;
}

void UIManager::CarSelection() {
    openScreenIndex(kCarSelection);
    if (GameLoader::switchOn(sub_displaylockedtruck)) CarSelect(SelectedLockedCar());
    else CarSelect(world().prefs().getInt("SelectedCar"));
}

// Returns the lowest locked index among the lock icons: with flags 1, 1, 0 for trucks 0 to 2 that
// is 2. Once none is locked, the saved truck is used.
int UIManager::SelectedLockedCar() {
    for (int i = 0; i < static_cast<int>(carLocks.size()); ++i)
        if (!unlocked(i)) return i;
    return world().prefs().getInt("SelectedCar");
}

void UIManager::removeShowroomTruck() {
    std::vector<eng::GameObject*> old;
    world().findAllWithTag("menucar", old);
    for (eng::GameObject* o : old) world().destroy(*o);
}

// Rebuilds the garage around one truck. The old show-room truck goes before the new one is made,
// because the search by tag would find both. LoadimageforPopup and valuesAssign read currentCar
// instead of a parameter, so it must be assigned before they run.
void UIManager::CarSelect(int carno) {
    carno = validCar(carno);
    removeShowroomTruck();
    currentCar = carno;
    if (SoundManager::sm) SoundManager::sm->Play_Clicksound();
    for (eng::GameObject* icon : carSelectIcons) show(icon, false);
    if (carno < static_cast<int>(carSelectIcons.size())) show(carSelectIcons[static_cast<size_t>(carno)], true);
    if (CarPrefab) {
        eng::GameObject& car = world().instantiate(*CarPrefab);
        car.setActive(true);
        if (auto* bodies = car.getComponent<MenuCars>()) bodies->SelectedCar(carno);
    }
    VerifyLocks();
    // All three buttons go off first, so those of the previous truck cannot stay beside the ones
    // its successor's lock state turns on.
    show(upgrade_Btn, false);
    show(drivenow_Btn, false);
    show(watchavideocar_Btn, false);
    if (unlocked(carno)) {
        show(upgrade_Btn, true);
        show(drivenow_Btn, true);
    } else {
        show(watchavideocar_Btn, true);
        LoadimageforPopup();
    }
    try {
        valuesAssign();
    } catch (const std::exception& e) {
        eng::Log::error(std::string("garage: popup progress: ") + e.what());
    }
}

void UIManager::VerifyLocks() {
    for (size_t i = 0; i < carLocks.size(); ++i) show(carLocks[i], !unlocked(static_cast<int>(i)));
}

// Both images get the same texture; valuesAssign changes the fill of DarkImage alone. A truck
// without an entry keeps the previous pictures and logs an error.
void UIManager::LoadimageforPopup() {
    if (currentCar < 0 || currentCar >= static_cast<int>(carSprites.size())) {
        eng::Log::error("garage: no picture for truck " + std::to_string(currentCar));
        return;
    }
    const eng::TexturePtr& picture = carSprites[static_cast<size_t>(currentCar)];
    if (DarkImage) DarkImage->sprite = picture;
    if (SelectedCarImage) SelectedCarImage->sprite = picture;
}

// Turns the countdown into a text and two fills. A counter of 2 with 5 needed means 3 watched: the
// text is "3 / 5 VIDEOS" and both lists are read at entry 3. The text is set first, so it stays
// current even when an image or a list entry is lacking.
void UIManager::valuesAssign() {
    try {
        const UnlockProgress p = UnlockProgress::of(counter(currentCar), Totalcarvideos);
        if (videoscount) videoscount->setText(p.countText());
        if (!DarkImage || !videosfillbar) return;
        size_t i = p.fillEntry;
        if (i >= carfillvalues.size() || i >= slidervalues.size()) {
            eng::Log::error("garage: no popup fill for entry " + std::to_string(i));
            return;
        }
        DarkImage->fillAmount = carfillvalues[i];
        videosfillbar->fillAmount = slidervalues[i];
    } catch (...) {
        // The popup keeps its last pictures.
    }
}

// The unlock flag picks the layout, the counter picks the caption. With 5 needed, a counter of 5
// shows videotext, while 3 means 2 watched and 3 left and shows twomoretext.
void UIManager::VerifyCarunlock() {
    try {
        bool open = unlocked(currentCar);
        show(Lockedsetup, !open);
        show(Unlockedsetup, open);
        show(DarkimageObj, !open);
        const UnlockProgress p = UnlockProgress::of(counter(currentCar), Totalcarvideos);
        show(videotext, !p.fewLeft);
        show(twomoretext, p.fewLeft);
        setLabel(videotext, p.lockedCaption());
        setLabel(twomoretext, p.almostCaption());
    } catch (const std::exception& e) {
        eng::Log::error(std::string("garage: popup layout: ") + e.what());
    }
}

void UIManager::watchavideopopupDisable() { show(WatchavideoPoup, false); }

void UIManager::OpenWatchVideoPopup() {
    show(WatchavideoPoup, true);
    refreshPopup();
}

void UIManager::refreshPopup() {
    valuesAssign();
    VerifyCarunlock();
}

// The reward key is registered before the video is requested; if setRewardKey refuses it, no video
// is requested.
void UIManager::askForVideo(const char* rewardKey) {
    if (AdPlacement::setRewardKey(rewardKey)) watchavideomethod();
}

void UIManager::watchvideoforcar() { askForVideo("cars"); }

void UIManager::watchavideomethod() { AdPlacement::watchavideomethod(); }

// ---- upgrade screen ----

void UIManager::UpgradeCar() {
    openScreenIndex(kUpgradeScreen);
    for (eng::GameObject* b : UpgradeBtns) show(b, false);
    startSequence(UpgradeBtnReveal());
}

// Four buttons would appear at 0, 0.1, 0.2 and 0.3 s. A wait follows the last one too, so their
// shaking would begin at 0.4 + 0.02 = 0.42 s.
eng::Sequence UIManager::UpgradeBtnReveal() {
    for (size_t i = 0; i < UpgradeBtns.size(); ++i) {
        show(UpgradeBtns[i], true);
        co_await eng::waitSeconds(kUpgradeRevealStep);
    }
    co_await eng::waitSeconds(kShakeAfterReveal);
    ButtonShake();
}

void UIManager::DisplayUpgradeBars() {
    eng::Prefs& prefs = world().prefs();
    const std::string car = carKey(currentCar);
    eng::Image* bars[] = {wheelradiusfill, wheeloffsetfill, springlengthfill, springstrengthfill, enginefill, fuelfill};
    // Matches bars entry by entry, with engine before fuel, unlike kUpgradeSuffixes. Reordering
    // one of the two arrays means reordering the other.
    const char* suffixes[] = {"wheelradius", "wheeloffset", "springlength", "springstrength", "engineupgrade",
                              "fuelupgrade"};
    for (size_t i = 0; i < 6; ++i) {
        float v = prefs.getFloat(car + suffixes[i]);
        // NaN fails both tests, so a damaged value leaves the bar as it was.
        if (bars[i] && v <= 1.0f && v >= 0.0f) bars[i]->fillAmount = v;
    }
    if (watchedvideos) {
        // The counter holds the videos left, so 5 - 2 = 3 is shown as "3/5". The wider type keeps
        // an extreme saved counter from overflowing the subtraction.
        long long watched = static_cast<long long>(Totalcarvideos) - counter(currentCar);
        watchedvideos->setText(std::to_string(watched) + "/5");
    }
}

void UIManager::watchvideoforwheelradius() { askForVideo("wheelradiusupgrade"); }
void UIManager::watchavideoforwheeloffset() { askForVideo("wheeloffsetupgrade"); }
void UIManager::watchavideoforspringlength() { askForVideo("springlengthupgrade"); }
void UIManager::watchavideoforspringstrength() { askForVideo("springstrengthupgrade"); }
void UIManager::watchavideoforengine() { askForVideo("engineupgrade"); }
void UIManager::watchavideoforfuel() { askForVideo("fuelupgrade"); }

void UIManager::EnableInsufficientcoins() { startSequence(InsufficientCoinsNotice()); }

eng::Sequence UIManager::InsufficientCoinsNotice() {
    show(insufficentcoins, true);
    co_await eng::waitSeconds(kInsufficientCoinsShown);
    show(insufficentcoins, false);
}

void UIManager::Drivenow_Upgrade() {
    for (eng::SequenceHandle h : shakes_) stopSequence(h);
    shakes_.clear();
    openScreenIndex(kLoadingScreen);
    // Saved before the scene changes, because currentCar belongs to this menu while the preference
    // outlives it.
    world().prefs().setInt("SelectedCar", currentCar);
    eng::Log::info("drive now with truck " + std::to_string(currentCar));
    raceLoading_ = true;
    startSequence(GameplayLoading());
}

// ---- video counters and grants ----

void UIManager::WatchaVideocountSetup() {
    eng::Prefs& prefs = world().prefs();
    // The flag is stored, so the seeding runs once per set of preferences and not once per start.
    // Running it again would refill the counters and add another 0.1 to each upgrade value.
    if (prefs.getInt("FirstTime") != 0) return;
    prefs.setInt("FirstTime", 1);
    for (int i = 0; i < kSeededCounters; ++i) prefs.setInt(counterKey(i), kSeededVideos);
    for (int i = 0; i < truckCount(); ++i)
        for (const char* suffix : kUpgradeSuffixes) {
            std::string key = carKey(i) + suffix;
            prefs.setFloat(key, prefs.getFloat(key) + kUpgradeStep);
        }
}

// From 5 the counter goes to 4, 3, 2 and 1, and the fifth video finds 1 and unlocks the truck. A
// counter of 0 or less unlocks on its next video too.
void UIManager::watchedvideo() {
    eng::Prefs& prefs = world().prefs();
    int c = counter(currentCar);
    if (c <= 1) {
        prefs.setInt(carKey(currentCar), 1);
        eng::Log::info("truck " + std::to_string(currentCar) + " unlocked");
        // Relies on the flag stored above: CarSelect reads it back to replace the video button
        // with the upgrade and drive buttons.
        CarSelect(currentCar);
        if (WatchavideoPoup && WatchavideoPoup->activeSelf()) refreshPopup();  // "unlocked", with its OK
        return;
    }
    try {
        prefs.setInt(counterKey(currentCar), c - 1);
    } catch (...) {
        // The counter stays as it was; the next video counts again.
    }
    // The open popup follows every video at once.
    if (WatchavideoPoup && WatchavideoPoup->activeSelf()) refreshPopup();
}

// Builds on the stored value: the seeded 0.1 becomes 0.2 after one video, and DisplayUpgradeBars
// picks that up in its next update.
void UIManager::addUpgradeStep(const char* suffix) {
    eng::Prefs& prefs = world().prefs();
    std::string key = carKey(currentCar) + suffix;
    prefs.setFloat(key, prefs.getFloat(key) + kUpgradeStep);
}

void UIManager::Watchedvideowheelradius() { addUpgradeStep("wheelradius"); }
void UIManager::Watchedvideowheeloffset() { addUpgradeStep("wheeloffset"); }
void UIManager::Watchedvideospringlength() { addUpgradeStep("springlength"); }
void UIManager::Watchedvideospringstrength() { addUpgradeStep("springstrength"); }
void UIManager::Watchedvideofuelupgrade() { addUpgradeStep("fuelupgrade"); }
void UIManager::Watchedvideoengineupgrade() { addUpgradeStep("engineupgrade"); }
