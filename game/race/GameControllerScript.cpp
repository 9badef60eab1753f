/*
 * Runs a race from set-up to result screen. start() places and freezes the trucks, then a chain of
 * sequences takes over: DisplayProfiles starts RaceStart, which releases the trucks and raises
 * StartRace. DisplayWinner lowers that flag and starts StopVehicles, which brings up the
 * celebration truck, the result screen and the coins. The stored "SelectedLevel" ties the steps
 * together, since track, start points, opponent tuning and captions read it and advanceLevel moves
 * it on before a scene is loaded. Meanwhile update() refreshes the read-outs and burns fuel from
 * the pedal flags that the button methods set.
 */
#include "game/race/GameControllerScript.h"

#include <charconv>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/services/AnalyticsService.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdPlacement.h"
#include "game/race/CarSmoothFollow.h"
#include "game/race/ResetVehicle.h"
#include "game/audio/SoundManager.h"
#include "game/race/UserInputControl.h"
#include "game/race/WinnerDisplay.h"
#include "game/state/GameLoader.h"
#include "game/state/Coins.h"
#include "game/vehicles/MonsterTruckController.h"

GameControllerScript* GameControllerScript::gcs = nullptr;

namespace {
// The comma expression performs the registration during static initialisation and yields true for
// the constant.
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { GameControllerScript::gcs = nullptr; }), true);

void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setAll(std::vector<eng::GameObject*>& list, bool on) {
    for (eng::GameObject* o : list) setActive(o, on);
}

MonsterTruckController* controllerOf(eng::GameObject* truck) {
    return truck ? truck->getComponent<MonsterTruckController>() : nullptr;
}

// Progress towards the finish: 1 - distance / start distance, not clamped. A
// truck that started on the finish itself counts as there.
float progress(float distance, float startDistance) {
    // With a start distance of 200 m, 50 m left gives 0.75 and 250 m gives -0.25. The test also
    // keeps a zero start distance out of the division.
    return startDistance > 0 ? 1 - distance / startDistance : 1.0f;
}

int speedReadout(const eng::RigidBody& body) {
    // 10 m/s reads 36. The length of the velocity has no sign, so reversing shows a positive speed
    // too.
    return eng::roundToEven(body.velocity().length() * GameControllerScript::kKmhPerMps);
}
}  // namespace

// A new scene reference in the class needs its own line here, because nothing gathers the fields
// automatically.
void GameControllerScript::remapReferences(const eng::RefMap& map) {
    map.remap(Accelanimator);
    map.remap(Brakeanimator);
    map.remap(CarSpeedText);
    map.remap(CarSpeedDummyText);
    map.remap(Playerrigidbody);
    map.remap(FinishLine);
    map.remap(playerslider);
    map.remap(Opponentslider);
    map.remap(Opponent);
    map.remap(CrownPlayer);
    map.remap(PlayerNameDisplay);
    map.remap(OpponentNamedisplay);
    map.remap(LevelName);
    map.remap(Levelno);
    map.remap(race123go);
    map.remap(LevelFailedTextUI);
    map.remap(LevelClearedTextUI);
    map.remap(levelClearUI);
    map.remap(levelFailedUI);
    map.remap(csf);
    map.remap(headlights);
    map.remap(InternetPopup);
    map.remap(playerCars);
    map.remap(Levels);
    map.remap(oppponentCars);
    map.remap(OpponentStartingPoints);
    map.remap(StartingPoints);
    map.remap(opponentprofilepic);
    map.remap(opponentname);
    map.remap(opponentStatus);
    map.remap(verusUI);
    map.remap(Acceltostarttxt);
    map.remap(Hand_accel);
    map.remap(fuelSlider);
    map.remap(OutoffuelPopup);
    map.remap(ProfileUI);
    map.remap(profilename);
    map.remap(soundslider);
    map.remap(profilePhoto);
    map.remap(NameBoxphoto);
    map.remap(ingamephoto);
    map.remap(Competitionphoto);
    map.remap(PlayerWreckedUI);
    map.remap(CelebrationCar);
    map.remap(LoadingAd);
}

void GameControllerScript::onDestroy() {
    // The comparison keeps a controller that is destroyed late from clearing the pointer of
    // another one that has started since.
    if (gcs == this) gcs = nullptr;
}

// A stored index into one of the scene's lists. A value outside the list
// (a damaged store, or a list the scene sized too short) falls back to 0 with
// an error line; -1 when the list is empty.
int GameControllerScript::storedIndex(const char* key, size_t count, const char* listName) const {
    // The fallback is not written back, so code that reads the key directly, such as AICarValues,
    // still sees the stored number.
    const int v = world().prefs().getInt(key);
    if (v >= 0 && static_cast<size_t>(v) < count) return v;
    if (count == 0) {
        eng::Log::error(std::string("GameControllerScript: ") + listName + " is empty; " + key + " " +
                        std::to_string(v) + " not used");
        return -1;
    }
    eng::Log::error(std::string("GameControllerScript: stored ") + key + " " + std::to_string(v) +
                    " is outside " + listName + " (" + std::to_string(count) + " entries); using 0");
    return 0;
}

void GameControllerScript::activateOnly(std::vector<eng::GameObject*>& list, int index) {
    setAll(list, false);
    // The index must be -1 or lie inside the list, which is what storedIndex returns. With -1 the
    // whole list stays hidden.
    if (index >= 0) setActive(list[static_cast<size_t>(index)], true);
}

// ---------------------------------------------------------------- set-up

void GameControllerScript::start() {
    // Has to run before KeepReadyForRace, which reads this key for the track, the start points and
    // the opponent's tuning. The forced level is stored, so it remains the selected one
    // afterwards.
    if (TestEnable) world().prefs().setInt("SelectedLevel", levelno);
    gcs = this;
    fuel = kFullTank;
    LoadProfilePic();
    KeepReadyForRace();
    RandomProfilesDisplay();
    checkinternet();
    setActive(PlayerNameDisplay, true);
    setActive(OpponentNamedisplay, true);
    GameLoader::fromgameplay = 1;
    // Requested at set-up so that an interstitial can be ready when StopVehicles asks for one
    // after the finish.
    if (AdManager* ads = AdManager::instance; ads && !ads->checkloadedinterstitial()) ads->LoadInterstitialAd();
}

void GameControllerScript::KeepReadyForRace() {
    eng::Prefs& prefs = world().prefs();
    activateOnly(playerCars, storedIndex("SelectedCar", playerCars.size(), "playerCars"));

    setAll(oppponentCars, false);
    // The last body is never drawn: the upper bound excludes count - 1.
    prefs.setInt("SelectedOpponentCar", world().random().range(0, static_cast<int>(oppponentCars.size()) - 1));
    // With six bodies the draw is 0 to 4. Reading it back through storedIndex gives it the same
    // range check as the other lists.
    activateOnly(oppponentCars, storedIndex("SelectedOpponentCar", oppponentCars.size(), "oppponentCars"));

    if (Playerrigidbody) placeAtStart(Playerrigidbody->gameObject(), StartingPoints, "StartingPoints");
    if (Opponent) placeAtStart(*Opponent, OpponentStartingPoints, "OpponentStartingPoints");

    AICarValues();
    // Has to follow both placeAtStart calls: the distances measured here divide the progress for
    // the whole race, and before the move they would describe the trucks' positions in the scene
    // file.
    CalculateCarandFinishDistance();

    // Kinematic bodies hold the trucks on their start points through the reveal and the countdown,
    // until RaceStart calls setTrucksRunning(true).
    if (Playerrigidbody) Playerrigidbody->setIsKinematic(true);
    if (auto* body = Opponent ? Opponent->getComponent<eng::RigidBody>() : nullptr) body->setIsKinematic(true);

    activateOnly(Levels, storedIndex("SelectedLevel", Levels.size(), "Levels"));
    // kNightLevel is an index counted from 0, so the headlights belong to the level captioned
    // "LEVEL 11".
    setAll(headlights, prefs.getInt("SelectedLevel") == kNightLevel);
    StartRace = false;
    oneTime = true;
}

// Moves a truck to the stored level's start point; only the position is set,
// the truck keeps the rotation it has in the scene.
void GameControllerScript::placeAtStart(eng::GameObject& truck, const std::vector<eng::GameObject*>& points,
                                        const char* listName) {
    const int i = storedIndex("SelectedLevel", points.size(), listName);
    // An empty list or a null entry leaves the truck where the scene put it.
    if (i >= 0 && points[static_cast<size_t>(i)])
        truck.transform().setPosition(points[static_cast<size_t>(i)]->transform().position());
}

void GameControllerScript::AICarValues() {
    MonsterTruckController* ai = controllerOf(Opponent);
    if (!ai) {
        eng::Log::error("GameControllerScript: the opponent has no truck controller to tune");
        return;
    }
    const int L = world().prefs().getInt("SelectedLevel");
    // The ranges are level indices: 0 to 6 give the opponent the most throttle, 11 and 12 the
    // least, and the rest, such as 7 to 10, the value in between.
    if (L >= 0 && L <= 6) {
        ai->aiInput = 0.65f;
        ai->Raydistance = 10;
        ai->angularSpeed = 800;
    } else if (L == 11 || L == 12) {
        ai->aiInput = 0.45f;
        ai->Raydistance = 0.5f;
        ai->angularSpeed = 1000;
    } else {
        ai->aiInput = 0.55f;
        ai->Raydistance = 0.5f;
        ai->angularSpeed = 1000;
    }
}

void GameControllerScript::CalculateCarandFinishDistance() {
    if (!FinishLine) {
        eng::Log::error("GameControllerScript: no finish line to measure from");
        return;
    }
    const eng::Vec3 finish = FinishLine->transform().position();
    // A missing truck keeps its distance at the default 0, which progress() reads as 1.
    if (Playerrigidbody) DestinationDistance = eng::distance(Playerrigidbody->gameObject().transform().position(), finish);
    if (Opponent) OpponentDestinationDistance = eng::distance(Opponent->transform().position(), finish);
    if (DestinationDistance <= 0 || OpponentDestinationDistance <= 0)
        eng::Log::error("GameControllerScript: a truck starts on the finish line; its progress reads 1");
}

void GameControllerScript::showStartHint(bool on) {
    setActive(Acceltostarttxt, on);
    setActive(Hand_accel, on);
}

void GameControllerScript::RandomProfilesDisplay() {
    setActive(verusUI, true);
    showStartHint(false);
    startSequence(DisplayProfiles());
}

eng::Sequence GameControllerScript::DisplayProfiles() {
    if (profileIcons.empty()) eng::Log::error("GameControllerScript: no opponent profiles to reveal");
    // 25 flips of 0.1 s and the final hold of 1 s make up the 3.5 s of the reveal.
    for (int counter = 0; counter < kRevealFlips; ++counter) {
        // The last profile and the last status are never drawn.
        const int p = world().random().range(0, static_cast<int>(profileIcons.size()) - 1);
        co_await eng::waitSeconds(kFlipSeconds);
        if (SoundManager::sm) SoundManager::sm->Play_tingsound();
        // The cast turns a negative draw into a very large number, so this one comparison rejects
        // both ends of the range and skips the picture.
        if (opponentprofilepic && static_cast<size_t>(p) < profileIcons.size())
            opponentprofilepic->sprite = profileIcons[static_cast<size_t>(p)];
        const int s = world().random().range(0, static_cast<int>(profilestatus.size()) - 1);
        if (opponentStatus && static_cast<size_t>(s) < profilestatus.size())
            opponentStatus->setText(profilestatus[static_cast<size_t>(s)]);
        if (opponentname && static_cast<size_t>(p) < profileNames.size()) {
            // The letters are changed in a copy, so profileNames keeps its spelling; "Bill" is
            // shown as "BiLL". The member buffer can reuse its memory from flip to flip.
            nameBuf_.assign(profileNames[static_cast<size_t>(p)]);
            for (char& c : nameBuf_)
                if (c == 'l') c = 'L';
            opponentname->setText(nameBuf_);
        }
        // Overwritten at each flip, so after the last one the key holds the profile that stays on
        // the screen.
        world().prefs().setInt("opponentprofileno", p);
    }
    co_await eng::waitSeconds(kRevealHold);
    setActive(verusUI, false);
    // Only until the first press: gas pressed during the reveal already
    // answered it.
    showStartHint(oneTime);
    // Started as the last step, so the countdown cannot begin before the versus screen is hidden.
    startSequence(RaceStart());
}

// ---------------------------------------------------------------- the race

eng::Sequence GameControllerScript::RaceStart() {
    auto show = [this](int i, bool on) {
        // An index past the end is skipped, so a shorter list still takes the full countdown time.
        if (static_cast<size_t>(i) < race123go.size()) setActive(race123go[static_cast<size_t>(i)], on);
    };
    setAll(race123go, false);
    co_await eng::waitSeconds(0.1);
    // Four steps of 0.3 s after the 0.1 s lead make 1.3 s. Each step hides its predecessor first:
    // at i = 2 object 1 goes off and object 2 comes on.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) show(i - 1, false);
        show(i, true);
        co_await eng::waitSeconds(0.3);
    }
    setAll(race123go, false);
    // From here on DisplayWinner accepts a result and update() shows the crown.
    StartRace = true;
    setTrucksRunning(true);
}

// Switches body and controller together. DisplayWinner does not go through here because it turns
// off the controllers alone and leaves the bodies moving.
void GameControllerScript::setTrucksRunning(bool running) {
    if (Playerrigidbody) Playerrigidbody->setIsKinematic(!running);
    if (auto* body = Opponent ? Opponent->getComponent<eng::RigidBody>() : nullptr) body->setIsKinematic(!running);
    if (auto* c = Playerrigidbody ? controllerOf(&Playerrigidbody->gameObject()) : nullptr) c->setEnabled(running);
    if (auto* c = controllerOf(Opponent)) c->setEnabled(running);
}

void GameControllerScript::update() {
    eng::GameObject* player = Playerrigidbody ? &Playerrigidbody->gameObject() : nullptr;
    if (Playerrigidbody) {
        if (CarSpeedText) CarSpeedText->setInt(speedReadout(*Playerrigidbody));
        if (CarSpeedDummyText) CarSpeedDummyText->setInt(speedReadout(*Playerrigidbody));
    }
    if (FinishLine) {
        // Progress is measured in a straight line, not along the track, so it can fall while a
        // truck follows a bend that leads away from the finish.
        const eng::Vec3 finish = FinishLine->transform().position();
        if (player) {
            playerpos = progress(eng::distance(player->transform().position(), finish), DestinationDistance);
            if (playerslider) playerslider->setValue(playerpos);
        }
        if (Opponent) {
            opponentpos = progress(eng::distance(Opponent->transform().position(), finish), OpponentDestinationDistance);
            if (Opponentslider) Opponentslider->setValue(opponentpos);
        }
    }
    if (CrownPlayer) {
        // A tie goes to the opponent.
        eng::GameObject* leader = playerpos > opponentpos ? player : Opponent;
        CrownPlayer->setActive(StartRace);
        if (StartRace && leader) CrownPlayer->transform().setPosition(leader->transform().position() + crownoffset);
    }
    if (PlayerNameDisplay && player)
        PlayerNameDisplay->transform().setPosition(player->transform().position() + nameBoxoffset);
    if (OpponentNamedisplay && Opponent)
        OpponentNamedisplay->transform().setPosition(Opponent->transform().position() + nameBoxoffset);

    // The gauge shows the fuel of the start of the frame; below 0 it stays put.
    if (fuel >= 0 && fuelSlider) fuelSlider->setValue(fuel / kFullTank);
    // Both pedals together burn no more than one, so a full tank of 100 at 4 per second lasts 25 s
    // of pressing. Coasting costs nothing, and an empty tank opens the popup only while a pedal
    // flag is set.
    if (UserInputControl* input = UserInputControl::uic; input && (input->_Acceleration || input->_Brake)) {
        // The last subtraction can pass zero: 0.05 left and a frame of 0.02 s give -0.03.
        if (fuel > 0)
            fuel -= kFuelPerSecond * world().time().deltaTime;
        else if (!finished_)
            setActive(OutoffuelPopup, true);
    }
    writeLevelCaptions();
}

void GameControllerScript::writeLevelCaptions() {
    eng::Prefs& prefs = world().prefs();
    for (eng::Text* label : LevelName) {
        if (!label) continue;
        char buf[32] = "LEVEL ";
        // The digits go straight after the six characters of "LEVEL ", so index 4 becomes "LEVEL
        // 5". The 26 bytes left hold any 64-bit number, which is why the result is not checked,
        // and widening before the + 1 keeps the largest int from overflowing.
        auto res = std::to_chars(buf + 6, buf + sizeof buf, static_cast<long long>(prefs.getInt("SelectedLevel")) + 1);
        label->setText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    }
    for (eng::Text* label : Levelno)
        if (label) label->setInt(static_cast<long long>(prefs.getInt("SelectedLevel")) + 1);
}

void GameControllerScript::CarAccel() {
    if (oneTime) {
        oneTime = false;
        showStartHint(false);
    }
    if (Accelanimator) Accelanimator->setBool("accel", true);
    // On an empty tank the button still animates, but the pedal flag is not set.
    if (fuel > 0 && UserInputControl::uic) UserInputControl::uic->_Acceleration = true;
}

void GameControllerScript::CarBreak() {
    if (Brakeanimator) Brakeanimator->setBool("accel", true);
    if (fuel > 0 && UserInputControl::uic) UserInputControl::uic->_Brake = true;
}

void GameControllerScript::RealseAccel() {
    if (Accelanimator) Accelanimator->setBool("accel", false);
    // Unlike the press, the release does not look at the fuel, so a pedal held while the tank runs
    // dry can still be let go.
    if (UserInputControl::uic) UserInputControl::uic->_Acceleration = false;
}

void GameControllerScript::RealseBreak() {
    if (Brakeanimator) Brakeanimator->setBool("accel", false);
    if (UserInputControl::uic) UserInputControl::uic->_Brake = false;
}

// ---------------------------------------------------------------- rewarded videos

void GameControllerScript::watchavideoforfuel() {
    // The reward key has to be accepted first; if setRewardKey returns false, no video is
    // requested. The other reward methods keep the same order.
    if (AdPlacement::setRewardKey("fuel")) watchavideomethod();
}

void GameControllerScript::watchavideoforretry() {
    if (AdPlacement::setRewardKey("retry")) watchavideomethod();
}

void GameControllerScript::watchvideoforskiplevel() {
    if (AdPlacement::setRewardKey("skiplevel")) watchavideomethod();
}

void GameControllerScript::watchavideofordoublereward() {
    if (AdPlacement::setRewardKey("doublereward")) watchavideomethod();
}

void GameControllerScript::watchavideoforreward() {
    if (AdPlacement::setRewardKey("freereward")) watchavideomethod();
}

void GameControllerScript::watchavideomethod() { AdPlacement::watchavideomethod(); }

void GameControllerScript::advanceLevel() {
    eng::Prefs& prefs = world().prefs();
    const int L = prefs.getInt("SelectedLevel");
    // With 13 tracks, index 11 moves to 12 and 12 wraps round to 0. The size is cast before the
    // subtraction, so an empty list gives -1 instead of a huge unsigned number, and the level
    // becomes 0.
    prefs.setInt("SelectedLevel", L < static_cast<int>(Levels.size()) - 1 ? L + 1 : 0);
}

void GameControllerScript::watchedvideoskiplevel() {
    // The new level has to be stored before the load, because the controller of the loaded scene
    // reads it in its start().
    advanceLevel();
    world().loadScene(kRaceScene);
}

void GameControllerScript::watchedvideodoublereward() {
    // Adds the same sum that StopVehicles pays for a win, which makes 150 + 150 = 300 in total.
    td::addTotalCash(world().prefs(), kWinCoins);
}

void GameControllerScript::WatchedOutofFuel() { fuel = kFullTank; }

// SelectedLevel is left alone, so the same level is set up again.
void GameControllerScript::WatchedRetryLevel() { world().loadScene(kRaceScene); }

// ---------------------------------------------------------------- finish and results

void GameControllerScript::DisplayWinner(int winnerid) {
    levelwinnerid = winnerid;
    // Only a running race can be ended. The flag is lowered further down, so a second report
    // starts no second StopVehicles.
    if (!StartRace) return;
    finished_ = true;
    showStartHint(false);
    setActive(LevelFailedTextUI, winnerid != 0);
    setActive(LevelClearedTextUI, winnerid == 0);
    if (SoundManager::sm) SoundManager::sm->Play_resultJingle(winnerid == 0);
    // The bodies are not frozen: physics keeps moving both trucks.
    if (auto* c = Playerrigidbody ? controllerOf(&Playerrigidbody->gameObject()) : nullptr) c->setEnabled(false);
    if (auto* c = controllerOf(Opponent)) c->setEnabled(false);
    StartRace = false;
    if (csf) csf->stopfollow = true;
    startSequence(StopVehicles());
}

// Hides the winning truck and puts the celebration truck, showing the
// winner's body, in its place.
void GameControllerScript::showWinner() {
    // Id 0 stands for the player and any other value for the opponent, the same test that picks
    // the banners and the result screen.
    eng::GameObject* winner = levelwinnerid != 0 ? Opponent : (Playerrigidbody ? &Playerrigidbody->gameObject() : nullptr);
    if (!winner || !CelebrationCar) {
        eng::Log::error("GameControllerScript: no winner truck or celebration truck to show");
        return;
    }
    winner->setActive(false);
    CelebrationCar->transform().setPositionAndRotation(winner->transform().position(), winner->transform().rotation());
    if (auto* display = CelebrationCar->getComponent<WinnerDisplay>()) display->WinnerCar(levelwinnerid != 0 ? 1 : 0);
    CelebrationCar->setActive(true);
}

eng::Sequence GameControllerScript::StopVehicles() {
    // The trucks roll on for 1 s before the celebration truck takes over, and the result screen
    // follows 2 s later, 3 s after the finish.
    co_await eng::waitSeconds(1);
    showWinner();
    co_await eng::waitSeconds(2);
    eng::Log::info("winner is " + std::to_string(levelwinnerid));
    // Copies the winner's pose again, which puts the celebration truck back if it has moved during
    // the wait.
    showWinner();
    eng::Prefs& prefs = world().prefs();
    // The result screen replaces an out-of-fuel popup left open from the race.
    setActive(OutoffuelPopup, false);
    if (levelwinnerid != 0) {
        setActive(levelFailedUI, true);
    } else {
        setActive(levelClearUI, true);
        // The coins are paid here, but the level moves on only in continue_Levelclear, so the
        // captions still show the level just raced.
        td::addTotalCash(prefs, kWinCoins);
    }
    // The block keeps an exception from ending the sequence before the interstitial check below.
    // Indices 4 and 9 are reported, under the names "Level 5" and "Level 10".
    try {
        const int L = prefs.getInt("SelectedLevel");
        if (L == 4 || L == 9) {
            if (auto* analytics = world().findSystem<eng::AnalyticsService>())
                analytics->logEvent("Level " + std::to_string(L + 1),
                                    levelwinnerid != 0 ? "Level Failed" : "Level Success", 1);
        }
    } catch (const std::exception&) {
        // Analytics failures never touch the race.
    }
    if (AdManager::instance && AdManager::instance->checkloadedinterstitial()) startSequence(LoadingAdEnable());
}

eng::Sequence GameControllerScript::LoadingAdEnable() {
    setActive(LoadingAd, true);
    co_await eng::waitSeconds(2);
    setActive(LoadingAd, false);
}

void GameControllerScript::continue_Levelclear() {
    // Only the win moves the level on; continue_LevelFailed goes to the menu with the level
    // unchanged.
    advanceLevel();
    world().loadScene(kMenuScene);
}

void GameControllerScript::continue_LevelFailed() { world().loadScene(kMenuScene); }

// ---------------------------------------------------------------- wreck screen

void GameControllerScript::EnabledWreckedUI() {
    // Scaled game time stands still while the wreck screen is open. Both ways out,
    // DisableWreckedUI and CloseWreckedUI, have to set the scale back to 1.
    world().time().timeScale = 0;
    setActive(PlayerWreckedUI, true);
}

void GameControllerScript::DisableWreckedUI() {
    // This way out resets the truck and lets the race go on, without touching StartRace or the
    // fuel.
    if (auto* reset = Playerrigidbody ? Playerrigidbody->gameObject().getComponent<ResetVehicle>() : nullptr)
        reset->resetVehicle();
    world().time().timeScale = 1;
    playercarWrecked = false;
    setActive(PlayerWreckedUI, false);
}

void GameControllerScript::CloseWreckedUI() {
    world().time().timeScale = 1;
    setActive(PlayerWreckedUI, false);
    // Closing the screen without a reset gives the race to the opponent, through the same path as
    // a finish.
    DisplayWinner(1);
}
