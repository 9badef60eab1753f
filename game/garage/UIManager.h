// The garage controller: one per menu scene, reached through `uim`. It opens
// the four screens (main menu, truck selection, upgrade screen, loading),
// runs the loading sequences on the way into the menu and into a race, the
// main-menu button reveal and the button-shake cycles, selects trucks and
// shows their locks, asks for rewarded videos (free coins, a step towards a
// locked truck, one step of an upgrade) and carries out the garage's grants
// when such a video was watched.
//
// Fields are in the order the menu scene is assembled with; the scene sets
// the references and lists, the code the rest. Screens, buttons and pictures
// are scene objects; `allScreens` holds the screens by index (kMainMenu ..
// kLoadingScreen) and opening one deactivates all the others.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Sequence.h"

namespace eng {
class Animator;
class Image;
class Text;
}  // namespace eng

class RatingPrompt;

class UIManager : public eng::ComponentT<UIManager> {
public:
    // Screens of `allScreens`.
    static constexpr int kMainMenu = 0;
    static constexpr int kCarSelection = 1;
    static constexpr int kUpgradeScreen = 2;
    static constexpr int kLoadingScreen = 3;
    static constexpr int kRaceScene = 2;                // build index of the race scene
    static constexpr float kRatingAt = 4;               // s into the loading screen: the rating request
    static constexpr float kMenuAfterRating = 4;        // s more until the main menu opens
    static constexpr float kFirstRevealAt = 1.6f;       // s after the main menu opens: free-reward button
    static constexpr float kRevealStep = 0.8f;          // s between the main menu's button reveals
    static constexpr float kShakeStep = 1;              // s before each button's shake
    static constexpr float kUpgradeRevealStep = 0.1f;   // s between the upgrade screen's button reveals
    static constexpr float kShakeAfterReveal = 0.02f;   // s after the last reveal until the shakes begin
    static constexpr float kInsufficientCoinsShown = 2; // s the too-few-coins notice stays
    static constexpr float kAdAt = 1;                   // s into the race loading: the loading interstitial
    static constexpr float kRaceAfterAd = 2;            // s more until the race scene loads
    static constexpr int kSeededCounters = 39;          // "Watchavideo0" .. "Watchavideo38" are seeded
    static constexpr int kSeededVideos = 5;             // the seeded value of each counter
    static constexpr float kUpgradeStep = 0.1f;         // one upgrade step (and the seeded value)

    explicit UIManager(std::string remoteConfigAddress = {}) : jsonURL(std::move(remoteConfigAddress)) {}

    std::vector<eng::GameObject*> allScreens;       // the four screens, by index (kMainMenu .. kLoadingScreen)
    std::vector<eng::GameObject*> carLocks;         // one lock icon per truck, by truck index
    std::vector<eng::GameObject*> UpgradeBtns;      // the upgrade screen's buttons, in reveal order
    std::vector<eng::GameObject*> carSelectIcons;   // one selection marker per truck; its length is the truck count
    int currentCar = 0;                             // truck shown in the garage; every garage grant applies to it
    eng::GameObject* CarPrefab = nullptr;           // show-room truck template: a MenuCars, tag "menucar"
    eng::GameObject* upgrade_Btn = nullptr;         // garage: open the upgrade screen (unlocked trucks)
    eng::GameObject* watchavideocar_Btn = nullptr;  // garage: watch a video for this truck (locked trucks)
    eng::GameObject* drivenow_Btn = nullptr;        // garage: drive now (unlocked trucks)
    eng::Image* wheeloffsetfill = nullptr;          // upgrade bar, fill 0..1
    eng::Image* wheelradiusfill = nullptr;          // upgrade bar, fill 0..1
    eng::Image* springlengthfill = nullptr;         // upgrade bar, fill 0..1
    eng::Image* springstrengthfill = nullptr;       // upgrade bar, fill 0..1
    eng::Image* enginefill = nullptr;               // upgrade bar, fill 0..1
    eng::Image* fuelfill = nullptr;                 // upgrade bar, fill 0..1
    eng::Text* watchedvideos = nullptr;             // "n/5": videos watched for the current truck
    int Totalcarvideos = 5;                         // videos that unlock a truck, default 5
    eng::Animator* freereward_Btn = nullptr;        // main menu: free-reward button's intro (enabled at 1.6 s)
    eng::Animator* garage_Btn = nullptr;            // main menu: garage button's intro (enabled at 2.4 s)
    eng::Animator* play_Btn = nullptr;              // main menu: play button's intro (enabled at 3.2 s)
    eng::GameObject* Lockedsetup = nullptr;         // watch-a-video popup layout while the truck is locked
    eng::GameObject* Unlockedsetup = nullptr;       // the popup's layout once it is unlocked
    eng::GameObject* WatchavideoPoup = nullptr;     // the watch-a-video popup
    eng::GameObject* videotext = nullptr;           // popup caption while 4 or more videos remain
    eng::GameObject* twomoretext = nullptr;         // popup caption while 3 or fewer remain
    eng::GameObject* DarkimageObj = nullptr;        // the popup's darkened truck picture (object)

    static UIManager* uim;  // the live garage controller, set before the first frame

    std::optional<std::string> sub_displaylockedtruck;  // switch "yes": the garage opens on the first locked truck, default unset
    std::optional<std::string> sub_rateenable;          // switch "yes": ask for a rating on the first visit, default unset

    eng::Image* DarkImage = nullptr;         // popup: darkened truck picture, its fill shows the progress
    eng::Image* SelectedCarImage = nullptr;  // popup: the plain truck picture
    eng::Image* videosfillbar = nullptr;     // popup: progress bar
    eng::Text* videoscount = nullptr;        // popup: "3 / 5 VIDEOS" under the bar
    std::vector<eng::TexturePtr> carSprites; // one picture per truck, by truck index
    std::vector<float> carfillvalues;        // DarkImage fill by videos watched (entries 0..5)
    std::vector<float> slidervalues;         // videosfillbar fill by videos watched (entries 0..5)
    eng::GameObject* insufficentcoins = nullptr;  // the too-few-coins notice
    RatingPrompt* appRating_ = nullptr;           // the in-app rating request; none = no request
    std::vector<eng::Animator*> ButtonAnim;       // buttons that take turns shaking (state "shakeanim")
    std::string privacyPolicyUrl;                 // the privacy-policy page opened by privacyPolicy()

    // ---- lifecycle ----
    void awake() override;  // starts the remote configuration's download
    void start() override;
    void update() override;
    void onDestroy() override;
    void remapReferences(const eng::RefMap& map) override;

    // ---- screens and flow ----
    void Loading();       // loading screen, then the main menu 8 s later
    void MainMenu();      // main menu and its button reveal
    void ButtonShake();   // starts one more button-shake cycle
    void FreeRewards();   // the free-reward button
    void watchavideoforreward();
    void privacyPolicy(); // opens the privacy-policy page in the browser
    void showAd();        // an interstitial from the chosen network
    // Back (Escape, pad B, the screens' back buttons): closes the popup, else
    // goes from the upgrade screen to the garage (same truck) and from the
    // garage to the main menu; on the main menu and while loading, nothing.
    void Back();
    void BackToGarage();  // truck selection with the truck shown now

    // ---- truck selection ----
    void CarSelection();
    void CarSelect(int carno);
    int SelectedLockedCar();
    void VerifyLocks();
    void LoadimageforPopup();
    void valuesAssign();
    void VerifyCarunlock();
    void watchavideopopupDisable();
    // The watch-a-video button: opens the popup with its progress, layout and caption up to date.
    void OpenWatchVideoPopup();
    void watchvideoforcar();
    void watchavideomethod();

    // ---- upgrade screen ----
    void UpgradeCar();
    void DisplayUpgradeBars();
    void watchvideoforwheelradius();
    void watchavideoforwheeloffset();
    void watchavideoforspringlength();
    void watchavideoforspringstrength();
    void watchavideoforengine();
    void watchavideoforfuel();
    void EnableInsufficientcoins();
    void Drivenow_Upgrade();
    // Buy-with-coins targets: no upgrade has a price, so they change nothing.
    void Buyforwheelradius() {}
    void Buyforwheeloffset() {}
    void Buyforspringlength() {}
    void Buyforspringstrength() {}
    void Buyforengine() {}
    void Buyforfuel() {}

    // ---- video counters and grants ----
    void WatchaVideocountSetup();
    void watchedvideo();
    void Watchedvideowheelradius();
    void Watchedvideowheeloffset();
    void Watchedvideospringlength();
    void Watchedvideospringstrength();
    void Watchedvideofuelupgrade();
    void Watchedvideoengineupgrade();

    // ---- read-outs for the scene, scripts and tests ----
    int openScreen() const;  // index of the one active screen, -1 when none or several
    bool racing() const { return raceLoading_; }
    const std::string& remoteConfigAddress() const { return jsonURL; }
    int shakeCycles() const { return static_cast<int>(shakes_.size()); }
    int truckCount() const { return static_cast<int>(carSelectIcons.size()); }

    // Downloads the remote configuration from `url` and applies its switches
    // (to this menu and to the run-wide GameLoader statics) in one step.
    eng::Sequence GetData(std::string url);

private:
    eng::Sequence OnFinishLoading();
    eng::Sequence MenuBtnAnim();
    eng::Sequence StartShaking();
    eng::Sequence GameplayLoading();
    eng::Sequence UpgradeBtnReveal();
    eng::Sequence InsufficientCoinsNotice();

    void openScreenIndex(int index);
    void removeShowroomTruck();
    void refreshPopup();  // progress, layout and caption of the watch-a-video popup  // destroys every object tagged "menucar"
    bool unlocked(int car) const;
    int counter(int car) const;
    int validCar(int carno) const;
    void addUpgradeStep(const char* suffix);
    void askForVideo(const char* rewardKey);

    std::string jsonURL;  // address of the remote configuration, given at construction
    std::vector<eng::SequenceHandle> shakes_;
    eng::SequenceHandle menuReveal_;
    bool raceLoading_ = false;
};
