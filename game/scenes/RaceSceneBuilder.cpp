/*
 * Puts the race scene together in an order set by what each step leaves for the next. buildView
 * stores the camera and the sun for buildLevels; buildTrucks then places the camera and stores the
 * player's rig, which the ghost needs at the end. The controller is created before the levels
 * because buildLevels, buildTrucks and buildFinish fill its fields, and the HUD and screens follow
 * once it is there for them. The track and truck builders are locals shared by the steps, while
 * what they build stays in the world.
 */
#include "game/scenes/RaceSceneBuilder.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "game/race/CarSmoothFollow.h"
#include "game/scenes/EffectBuilder.h"
#include "game/scenes/GhostBuilder.h"
#include "game/race/FinishLineScript.h"
#include "game/race/GameControllerScript.h"
#include "game/race/PauseMenu.h"
#include "game/scenes/PauseMenuBuilder.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/HudBuilder.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/LevelAtmosphere.h"
#include "game/scenes/RacePresentationBuilder.h"
#include "game/scenes/ResultScreensBuilder.h"
#include "game/scenes/SettingsPanelBuilder.h"
#include "game/state/SettingsPanel.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/TrackBuilder.h"
#include "game/scenes/TruckBuilder.h"

namespace td {

namespace {

constexpr float kFinishPoleHeight = 6;  // m
constexpr float kBannerHeight = 1.2f;   // m

}  // namespace

RaceSceneBuilder::RaceSceneBuilder(eng::World& world, const GameContent& content, const RaceAssets& assets)
    : world_(world), content_(content), assets_(assets) {}

void RaceSceneBuilder::setUpPhysics() {
    auto* pw = world_.findSystem<eng::PhysicsWorld>();
    // Not fatal: build carries on with its other steps after this one returns.
    if (!pw) {
        eng::Log::error("race scene: no physics system in the world; the trucks will not move");
        return;
    }
    const PhysicsSettings& p = content_.settings.physics;
    // The setting is negated here, so a strength of 9.81 becomes a pull of -9.81 along y.
    pw->setGravity({0, -p.gravity, 0});
    pw->setSubsteps(p.substeps);
    pw->setSolverIterations(p.solverIterations);
    // The rule covers whole layers, so it also holds between one truck's wheels and another's
    // body, not just within a truck.
    pw->ignoreLayerCollision(kWheelLayer, kTruckLayer);
}

void RaceSceneBuilder::buildFinish(GameControllerScript& gcs) {
    const RaceLayout& l = content_.settings.layout;
    eng::GameObject& finish = world_.createObject("FinishLine", {l.finishX, 0, 0});
    auto pole = eng::MeshFactory::cylinder(0.12f, kFinishPoleHeight, 12);
    auto white = eng::Material::make({0.95f, 0.95f, 0.95f});
    // The poles stand 0.4 m outside the track's edges: a track 8 m wide gives 4.4, so poles at z =
    // -4.4 and 4.4 and a banner 8.8 m long.
    float halfWidth = l.trackWidth * 0.5f + 0.4f;
    for (float z : {-halfWidth, halfWidth}) {
        eng::GameObject& p = finish.createChild("Pole", {0, kFinishPoleHeight * 0.5f, z});
        p.addComponent<eng::MeshRenderer>(pole, white);
    }
    auto banner = std::make_shared<eng::Material>();
    banner->texture = IconPainter::checker(8, 8);
    banner->lit = false;
    // The centre lies half the banner's height below the pole tops: 6 - 0.6 = 5.4, so it hangs
    // from 4.8 to 6 m.
    eng::GameObject& b = finish.createChild("Banner", {0, kFinishPoleHeight - kBannerHeight * 0.5f, 0});
    b.transform().setLocalScale({0.1f, kBannerHeight, halfWidth * 2});
    b.addComponent<eng::MeshRenderer>(eng::MeshFactory::box(), banner);
    gcs.FinishLine = &finish;

    // The trigger zone starts at the line and reaches past it.
    eng::Vec3 size = l.finishZoneSize;
    // Adding half the length puts the near face on the line: with finishX 200 and a length of 10
    // the zone runs from 200 to 210. In height it starts 1 m below zero, so a height of 6 reaches
    // from -1 to 5.
    eng::GameObject& zone = world_.createObject("FinishZone", {l.finishX + size.x * 0.5f, size.y * 0.5f - 1, 0});
    auto& trig = zone.addComponent<eng::BoxCollider>();
    trig.setIsTrigger(true);
    trig.setSize(size);
    auto& fls = zone.addComponent<FinishLineScript>();
    const EffectsSettings& fx = content_.settings.effects;
    fls.PlayerwinParticle = &addEffect(zone, "PlayerwinParticle", fx.playerWin, {0, 0.5f, 0}).gameObject();
    fls.OpponentwinParticle = &addEffect(zone, "OpponentwinParticle", fx.opponentWin, {0, 0.5f, 0}).gameObject();
}

// Gives the camera its angle and lens but no position, which buildTrucks sets from the player's
// truck. The sun gets only its direction; colour and strength are held by each level's
// LevelAtmosphere. This has to run before buildLevels and buildTrucks, since both dereference
// camera_.
void RaceSceneBuilder::buildView() {
    const GameSettings& s = content_.settings;
    eng::GameObject& sunObj = world_.createObject("Sun");
    sunObj.transform().setRotation(eng::Quat::euler(50, 30, 0));
    sun_ = &sunObj.addComponent<eng::Light>();
    sun_->type = eng::LightType::Directional;

    eng::GameObject& camObj = world_.createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setRotation(eng::Quat::euler(s.camera.pitch, 0, 0));
    camera_ = &camObj.addComponent<eng::Camera>();
    camera_->fieldOfView = s.camera.fieldOfView;
    camera_->clearMode = eng::ClearMode::SkyGradient;
    camera_->farClip = 600;

    SceneSound::add(world_, content_.music, content_.music.raceSong(world_.prefs().getInt("SelectedLevel")));
}

// Builds every level up front, not just the selected one. Levels, StartingPoints and
// OpponentStartingPoints are filled in the same pass, so entry i of each belongs to level i;
// leaving out one push would shift the later entries of that list.
void RaceSceneBuilder::buildLevels(GameControllerScript& gcs, TrackBuilder& tracks, TruckBuilder& trucks,
                                   RacePresentationBuilder& presentation) {
    eng::GameObject& burst = tracks.buildFuelBurstTemplate(content_.settings.effects.fuelBurst);
    // The start points hang under their own object and not the level roots, so switching a level's
    // root off does not affect them.
    eng::GameObject& starts = world_.createObject("StartPoints");
    for (int i = 0; i < content_.levels.count(); ++i) {
        const LevelSpec& level = content_.levels.level(i);
        eng::GameObject& root = tracks.build(level, i, &burst);
        auto& atmo = root.addComponent<LevelAtmosphere>();
        atmo.raceCamera = camera_;
        atmo.sun = sun_;
        atmo.skyTop = level.skyTop;
        atmo.skyBottom = level.skyBottom;
        atmo.sunColor = level.sunColor;
        atmo.sunIntensity = level.sunIntensity;
        atmo.ambient = level.ambient;
        presentation.buildLevel(root, i, tracks, trucks, &camera_->gameObject());
        gcs.Levels.push_back(&root);
        // Names count from 1 while the index counts from 0: level 0 gets StartPoint1.
        std::string n = std::to_string(i + 1);
        gcs.StartingPoints.push_back(&starts.createChild("StartPoint" + n, tracks.playerStart(level)));
        gcs.OpponentStartingPoints.push_back(&starts.createChild("OpponentStartPoint" + n, tracks.opponentStart(level)));
    }
}

// Level 0 has to exist, as its start points place both trucks.
void RaceSceneBuilder::buildTrucks(GameControllerScript& gcs, TrackBuilder& tracks, TruckBuilder& trucks) {
    const GameSettings& s = content_.settings;
    // The trucks wait at level 1's start; the set-up moves them to the chosen level's.
    const LevelSpec& first = content_.levels.level(0);
    RaceTruck player = trucks.buildPlayer(tracks.playerStart(first));
    RaceTruck opponent = trucks.buildOpponent(tracks.opponentStart(first));
    playerRig_ = player.rig;
    gcs.Playerrigidbody = player.rig.body;
    gcs.Opponent = opponent.rig.root;
    gcs.playerCars = player.bodies;
    gcs.oppponentCars = opponent.bodies;
    gcs.headlights = player.headlights;
    gcs.headlights.insert(gcs.headlights.end(), opponent.headlights.begin(), opponent.headlights.end());
    gcs.CelebrationCar = &trucks.buildCelebrationCar();

    eng::GameObject& camObj = camera_->gameObject();
    // Starts the camera at the offset its follower is given, so the view need not travel to the
    // truck first: a truck at (0, 1, 0) and an offset of (0, 3, -8) put it at (0, 4, -8).
    camObj.transform().setPosition(player.rig.root->transform().position() + s.camera.offset);
    auto& follow = camObj.addComponent<CarSmoothFollow>();
    follow.target = player.rig.root;
    follow.offset = s.camera.offset;
    follow.movedOffest = s.camera.movedOffest;
    follow.smoothSpeed = s.camera.smoothSpeed;
    gcs.csf = &follow;
}

GameControllerScript& RaceSceneBuilder::build() {
    setUpPhysics();
    buildView();
    RacePresentationBuilder presentation(world_, content_);
    presentation.buildSkidmarks();
    auto& gcs = world_.createObject("GameController").addComponent<GameControllerScript>();
    TrackBuilder tracks(world_, content_.settings.layout);
    TruckBuilder trucks(world_, content_.trucks, content_.settings, content_.presentation);
    buildLevels(gcs, tracks, trucks, presentation);
    buildTrucks(gcs, tracks, trucks);
    buildFinish(gcs);
    presentation.buildCrown(gcs);
    presentation.buildDevCamera(camera_->gameObject());

    gcs.crownoffset = content_.settings.layout.crownoffset;
    gcs.nameBoxoffset = content_.settings.layout.nameBoxoffset;
    gcs.photoLimits = content_.settings.platform.photo;
    gcs.profileIcons = assets_.portraits;
    // Follows the profile order, as the portraits do, so one index picks a rival's picture and
    // name.
    for (const auto& p : content_.opponents.profiles()) gcs.profileNames.push_back(p.name);
    gcs.profilestatus = content_.opponents.statuses();
    gcs.connectivityCheckUrl = content_.deployment.connectivityCheckUrl;
    gcs.storeListingUrl = content_.deployment.storeListingUrl;

    HudBuilder hud(world_, gcs);
    hud.setMaxNameChars(content_.presentation.nameBox.maxNameChars);
    eng::GameObject& canvas = hud.build(assets_.playerPicture);
    ResultScreensBuilder(world_, gcs, canvas, content_.settings.profile).build(assets_.playerPicture);
    // Falls back to the whole canvas if no direct child is called HUD, so the ghost and the pause
    // button still get a parent.
    eng::GameObject* hudObj = &canvas;
    for (eng::Transform* t : canvas.transform().children())
        if (t->gameObject().name() == "HUD") hudObj = &t->gameObject();
    // In the HUD, so the result screens dim them as they dim the rest.
    GhostBuilder(world_, content_).build(playerRig_, *hudObj);
    // Pause: the pause menu over the race, time standing still, and the
    // settings screen over the pause menu (which keeps the time stopped).
    eng::Button& pause = SettingsPanelBuilder::opener(*hudObj, "PauseButton", {{235, -118}, {140, 52}, {0, 1}}, "PAUSE", 22);
    pause.cancelButton = true;  // Escape and pad B pause the race
    pause.padButton = static_cast<int>(eng::PadButton::Start);  // and Start (RESUME takes it back)
    PauseMenu& menu = PauseMenuBuilder::build(canvas);
    menu.settings = &SettingsPanelBuilder::build(canvas, content_.settings.quality, false);
    // The callback takes a copy of the pointer, so the menu has to live as long as the button.
    PauseMenu* m = &menu;
    pause.addOnClick([m] { m->Open(); });
    return gcs;
}

}  // namespace td
