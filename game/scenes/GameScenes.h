// Registers the game's scenes with the World by build index:
// 0 the loader scene, 1 "MainMenuScene", 2 the race scene, 3 "BikePark"
// (the motorbike, see BikeParkSceneBuilder.h for its object names). The content is
// kept by the registration, so the caller's copy may go.
//
// Objects scripts and tests find by name (paths from the root "Canvas"):
//   menu:  Canvas/LoadingScreen (Spinner, ProgressBar, TipText),
//          Canvas/MainMenuScreen (FreeRewardButton, GarageButton, PlayButton,
//          BikeParkButton, PrivacyButton), Canvas/GarageScreen and Canvas/UpgradeScreen (see
//          GarageScreenBuilder.h), CoinPanel/CoinBalance, UIManager,
//          MenuCar (the show-room truck, tag "menucar")
//   race:  Canvas/HUD/AccelButton, BrakeButton, CarSpeedText, LevelName,
//          PlayerProgress, OpponentProgress, FuelBar, Acceltostarttxt,
//          Hand_accel, Countdown3 / Countdown2 / Countdown1 / CountdownGO!;
//          Canvas/VersusScreen (OpponentName, OpponentStatus, OpponentPicture);
//          LevelClearUI (DoubleRewardButton, ClearContinueButton),
//          LevelFailedUI (SkipLevelButton, FailedContinueButton),
//          LevelClearedBanner, LevelFailedBanner, OutoffuelPopup
//          (FuelVideoButton, RetryVideoButton, FuelCloseButton),
//          PlayerWreckedUI (ResetButton, GiveUpButton), InternetPopup
//          (InternetRetryButton), ProfileUI (ProfilePhoto, PhotoButton,
//          ProfileName, MusicButton, SoundSlider, RateButton,
//          ProfileCloseButton; opened by Canvas/HUD/ProfileButton),
//          LoadingAd; world objects PlayerTruck, OpponentTruck,
//          CelebrationCar, FinishLine, FinishZone, Level1..LevelN (each with
//          Ground, FuelCan<k>, BoostZone<k> / MudZone<k>), StartPoints,
//          Crown, PlayerNameBox (PlayerNameLabel, PlayerNamePhoto),
//          OpponentNameBox (OpponentNameLabel, OpponentNamePhoto), Skidmarks,
//          Main Camera, LookCamera, Sun, Level<n>/Signs, DisplayTruck<k>.
//          docs/script-format.md lists them by scene.
#pragma once
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

void registerGameScenes(eng::World& world, const GameContent& content);
