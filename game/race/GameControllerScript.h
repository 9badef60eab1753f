// The race controller: one per race scene, reached by every race component
// through `gcs`. It sets the race up (truck bodies, level, start points,
// opponent strength), runs the 3.5 s opponent reveal and the 1.3 s countdown,
// does the per-frame read-outs (speed, progress, crown, name boxes, fuel,
// level captions), takes the pedals, asks for rewarded videos, and ends the
// race: winner, celebration truck, result screens, coins, level progression
// and the wreck screen.
//
// Fields are in the order the race scene is assembled with; the scene sets
// the references and lists, the code the rest.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/FreshOnCopy.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Sequence.h"

namespace eng {
class Animator;
class Image;
class InputField;
class RigidBody;
class Slider;
class Text;
}  // namespace eng

class CarSmoothFollow;

class GameControllerScript : public eng::ComponentT<GameControllerScript> {
public:
    static constexpr float kFullTank = 100;        // fuel of a full tank
    static constexpr float kFuelPerSecond = 4;     // fuel used per second of held pedals (either or both)
    static constexpr float kKmhPerMps = 3.6f;      // speed read-out factor, m/s to km/h
    static constexpr int kRevealFlips = 25;        // profiles flipped through on the versus screen
    static constexpr float kFlipSeconds = 0.1f;    // s per flip
    static constexpr float kRevealHold = 1.0f;     // s the last profile is held
    static constexpr int kNightLevel = 10;         // the only level with the headlights on
    static constexpr int kWinCoins = 150;          // coins for a win
    static constexpr int kMenuScene = 1;           // build index of the menu scene
    static constexpr int kRaceScene = 2;           // build index of the race scene

    eng::Animator* Accelanimator = nullptr;        // accelerate button animation, bool "accel"
    eng::Animator* Brakeanimator = nullptr;        // brake button animation, bool "accel"
    eng::Text* CarSpeedText = nullptr;             // km/h read-out
    eng::Text* CarSpeedDummyText = nullptr;        // second km/h read-out (same number)
    eng::RigidBody* Playerrigidbody = nullptr;     // the player truck's body; its object carries the controller
    eng::GameObject* FinishLine = nullptr;         // its position is the finish for distances and progress
    eng::Slider* playerslider = nullptr;           // player progress 0..1
    eng::Slider* Opponentslider = nullptr;         // opponent progress 0..1
    eng::GameObject* Opponent = nullptr;           // the opponent truck (rigid body, controller, reset)
    float DestinationDistance = 0;                 // m, player truck to finish at set-up
    float OpponentDestinationDistance = 0;         // m, opponent truck to finish at set-up

    static GameControllerScript* gcs;              // the live race controller, set when the race scene starts

    float playerpos = 0;                           // player progress fraction of this frame (not clamped)
    float opponentpos = 0;                         // opponent progress fraction of this frame (not clamped)
    eng::GameObject* CrownPlayer = nullptr;        // the leader's crown
    eng::GameObject* PlayerNameDisplay = nullptr;  // name box over the player's truck
    eng::GameObject* OpponentNamedisplay = nullptr;  // name box over the opponent's truck
    eng::Vec3 crownoffset;                         // m, crown position above the leader
    eng::Vec3 nameBoxoffset;                       // m, name box position above each truck
    std::vector<eng::Text*> LevelName;             // labels showing "LEVEL " + level number
    std::vector<eng::Text*> Levelno;               // labels showing the level number
    bool StartRace = false;                        // true while the race is driven (countdown end to winner)
    bool oneTime = false;                          // true until the first accelerate press of the race
    std::vector<eng::GameObject*> race123go;       // countdown objects "3", "2", "1", "GO!" in order
    eng::GameObject* LevelFailedTextUI = nullptr;  // banner: the opponent won
    eng::GameObject* LevelClearedTextUI = nullptr; // banner: the player won
    eng::GameObject* levelClearUI = nullptr;       // result screen after a win
    eng::GameObject* levelFailedUI = nullptr;      // result screen after a loss
    CarSmoothFollow* csf = nullptr;                // the race camera's follower
    std::vector<eng::GameObject*> headlights;      // lit only on the night level
    eng::GameObject* InternetPopup = nullptr;      // the no-connection popup
    std::vector<eng::GameObject*> playerCars;      // one player truck body per truck index
    std::vector<eng::GameObject*> Levels;          // one track per level index
    std::vector<eng::GameObject*> oppponentCars;   // the opponent truck bodies
    std::vector<eng::GameObject*> OpponentStartingPoints;  // one opponent start per level
    std::vector<eng::GameObject*> StartingPoints;  // one player start per level
    int levelwinnerid = 0;                         // 0 = the player won, 1 = the opponent won
    std::vector<eng::TexturePtr> profileIcons;     // opponent profile pictures (parallel to profileNames)
    std::vector<std::string> profileNames;         // opponent profile names
    std::vector<std::string> profilestatus;        // status captions, drawn independently
    eng::Image* opponentprofilepic = nullptr;      // versus screen: opponent picture
    eng::Text* opponentname = nullptr;             // versus screen: opponent name ("l" shown as "L")
    eng::Text* opponentStatus = nullptr;           // versus screen: status caption
    eng::GameObject* verusUI = nullptr;            // the versus screen
    eng::GameObject* Acceltostarttxt = nullptr;    // caption asking the player to accelerate
    eng::GameObject* Hand_accel = nullptr;         // pointing-hand hint at the pedal
    eng::Slider* fuelSlider = nullptr;             // fuel gauge 0..1
    float fuel = kFullTank;                        // 0..100, tank contents (may dip below 0)
    eng::GameObject* OutoffuelPopup = nullptr;     // shown when a held pedal meets an empty tank
    eng::GameObject* ProfileUI = nullptr;          // the profile panel
    eng::InputField* profilename = nullptr;        // the name input of the profile panel
    eng::Slider* soundslider = nullptr;            // sound volume 0..1
    eng::Image* profilePhoto = nullptr;            // profile photo: panel
    eng::Image* NameBoxphoto = nullptr;            // profile photo: name box
    eng::Image* ingamephoto = nullptr;             // profile photo: in-game badge
    eng::Image* Competitionphoto = nullptr;        // profile photo: versus screen
    eng::ImageLimits photoLimits;                  // largest photo file / picture loaded, default 32 MiB, 50 million pixels
    eng::GameObject* PlayerWreckedUI = nullptr;    // the wreck screen
    bool playercarWrecked = false;                 // the player's truck was declared wrecked
    bool OpponentCarWrecked = false;               // the opponent's truck was just reset
    int aitimer = 0;                               // frames, opponent wreck counter
    int timer = 100;                               // frames, player wreck counter
    eng::GameObject* CelebrationCar = nullptr;     // the winner's display truck (carries a WinnerDisplay)
    eng::GameObject* LoadingAd = nullptr;          // overlay shown while an interstitial is about to appear
    bool TestEnable = false;                       // designer switch: force the level levelno
    int levelno = 0;                               // level index forced by TestEnable
    std::string connectivityCheckUrl;              // address the connectivity check fetches (deployment setting)
    std::string storeListingUrl;                   // the game's store page, opened by rate() (deployment setting)

    // Image file formats SaveTexture2DToFile can write.
    enum class SaveTextureFileFormat { EXR = 0, JPG = 1, PNG = 2, TGA = 3 };

    // ---- set-up and reveal ----
    void start() override;
    void KeepReadyForRace();
    void AICarValues();
    void CalculateCarandFinishDistance();
    void RandomProfilesDisplay();
    eng::Sequence DisplayProfiles();
    // ---- the race ----
    eng::Sequence RaceStart();
    void update() override;
    void CarAccel();
    void RealseAccel();
    void CarBreak();
    void RealseBreak();
    // ---- rewarded videos ----
    void watchavideoforfuel();
    void watchavideoforretry();
    void watchvideoforskiplevel();
    void watchavideofordoublereward();
    void watchavideoforreward();
    void watchavideomethod();
    void watchedvideoskiplevel();
    void watchedvideodoublereward();
    void WatchedOutofFuel();
    void WatchedRetryLevel();
    // ---- finish and results ----
    void DisplayWinner(int winnerid);
    eng::Sequence StopVehicles();
    eng::Sequence LoadingAdEnable();
    void continue_Levelclear();
    void continue_LevelFailed();
    // ---- wreck screen ----
    void EnabledWreckedUI();
    void DisableWreckedUI();
    void CloseWreckedUI();
    // ---- profile and connectivity (GameControllerScriptProfile.cpp) ----
    void ProfileUIEnable();
    void ProfileUIDisable();
    void ApplyName();
    void PickImage(int maxSize);
    // Appends the format's file ending to filePath and writes the image
    // there (crash-safe); false when encoding or writing failed. A PNG then
    // reloads the profile photo.
    bool SaveTexture2DToFile(const eng::Texture& image, std::string filePath, SaveTextureFileFormat fileFormat,
                             int jpgQuality = 95);
    void LoadProfilePic();
    void MusioOnOff();
    void SoundApply();
    void checkinternet();
    eng::Sequence CheckInternetConnection(std::function<void(bool)> handler);
    void InternetPopupClose();
    void rate();

    void onDestroy() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    int storedIndex(const char* key, size_t count, const char* listName) const;
    void activateOnly(std::vector<eng::GameObject*>& list, int index);
    void placeAtStart(eng::GameObject& truck, const std::vector<eng::GameObject*>& points, const char* listName);
    void showWinner();
    void setTrucksRunning(bool running);
    void advanceLevel();
    void writeLevelCaptions();
    void showStartHint(bool on);

    void onPickedImage(const std::string& path, int maxSize);

    std::string nameBuf_;  // versus-screen name, reused for every flip
    // A winner was declared: no popup opens any more over the finish and
    // its result screen (out of fuel, no connection).
    bool finished_ = false;
    // Expires with the controller: callbacks of the gallery picker, which may
    // answer after the race scene is gone, hold it weakly.
    struct Life {
        std::shared_ptr<int> token = std::make_shared<int>(0);
    };
    eng::FreshOnCopy<Life> life_;
};
