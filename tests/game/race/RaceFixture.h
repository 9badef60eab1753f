// A minimal race in one line: a headless World (physics, UI, null renderer
// and audio, analytics, in-memory store) whose race scene (build index 2)
// holds a GameControllerScript wired to small stand-in objects -- two trucks
// as plain rigid boxes with a truck controller, the finish, start points and
// tracks for every level, truck bodies, labels, sliders, screens. Build index
// 1 is an empty stand-in menu.
//
//   RaceFixture f;                          // nothing has run yet
//   f.prefs().setInt("SelectedLevel", 3);   // the store as the race finds it
//   f.begin();                              // loads the race scene, first frame
//   f.runSeconds(5);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/net/WebRequests.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/race/CarSmoothFollow.h"
#include "game/race/GameControllerScript.h"
#include "game/race/ResetVehicle.h"
#include "game/audio/SoundManager.h"
#include "game/race/UserInputControl.h"
#include "game/race/WinnerDisplay.h"
#include "game/vehicles/MonsterTruckController.h"

// Builds the race scene from a callback registered with the world and keeps direct pointers to the
// objects tests look at. The counts, the address and the stored preferences must be set before
// begin(), because build() and the first frame read them. After that, tests step frames and
// inspect the pointers, and shown() and onlyActive() answer the usual visibility questions.
// Loading the race scene again runs build() again, which refills the pointers with the new
// objects, so copies taken earlier must not be used afterwards.
struct RaceFixture {
    static constexpr int kRaceScene = 2;
    static constexpr int kMenuScene = 1;
    static constexpr float kFinishX = 200;  // m, the finish line's x
    static constexpr float kDt = 1.0f / 60;

    // These counts are read when the scene is built; changing one later has no effect until the
    // next build.
    int levels = 15;           // tracks and start points
    int trucks = 4;            // player bodies and celebration bodies
    int opponentBodies = 3;    // opponent bodies
    int profiles = 10;         // opponent profiles
    int statuses = 6;          // status captions

    eng::HeadlessWorld h;
    eng::World& world = h.world;
    std::string checkUrl = "https://connectivity.example/";  // the connectivity check's address

    // Filled by every build of the race scene.
    GameControllerScript* gcs = nullptr;
    // The world owns these objects. The pointers are null until the first build.
    eng::GameObject* player = nullptr;
    eng::GameObject* opponent = nullptr;
    eng::RigidBody* playerBody = nullptr;
    eng::RigidBody* opponentBody = nullptr;
    MonsterTruckController* playerCtl = nullptr;
    MonsterTruckController* opponentCtl = nullptr;
    UserInputControl* input = nullptr;
    CarSmoothFollow* follow = nullptr;
    eng::Camera* camera = nullptr;
    // Goes up by one with each build, so a test can tell a reloaded race from one that simply
    // carried on.
    int builds = 0;

    // `web`: a web-request service instead of the in-memory one (h.web is then null).
    explicit RaceFixture(std::unique_ptr<eng::WebRequests> web = nullptr) : h(1, {}, std::move(web)) {
        // The statics are reset after the world member exists and before any scene is built, so
        // the race's components start from a clean state.
        eng::World::resetStatics();
        world.registerScene(kMenuScene, "MainMenuScene", [](eng::World& w) { w.createObject("MenuStandIn"); });
        // The callback holds the fixture's address, so the fixture must stay where it was
        // constructed for as long as its world can load scenes.
        world.registerScene(kRaceScene, "RaceScene", [this](eng::World& w) { build(w); });
    }
    ~RaceFixture() { eng::World::resetStatics(); }

    eng::Prefs& prefs() { return h.prefs; }
    // Loads the race scene and runs its first frame (set-up happens there).
    void begin() {
        world.loadScene(kRaceScene);
        // The script pointers are filled and the race is set up once this frame has run; before
        // it, gcs may still be null.
        step();
    }
    void step(float dt = kDt) { world.step(dt); }
    void run(int frames, float dt = kDt) { h.run(frames, dt); }
    void runSeconds(double s) { h.runSeconds(s, kDt); }
    double now() const { return world.time().time; }
    // Runs frames until the race is being driven (reveal and countdown over).
    void runToRace() {
        // Needs begin() first, because gcs is read at once. The limit of 600 frames is 10 s of
        // race time and keeps a race that never starts from hanging the test.
        for (int i = 0; i < 600 && !gcs->StartRace; ++i) step();
        // A failed ASSERT leaves just this function, which is why it returns void; the calling
        // test continues unless it checks for a fatal failure itself.
        ASSERT_TRUE(gcs->StartRace);
    }

    // x of the player's start point of a level (the opponent's is 10 m ahead).
    static float startX(int level) { return -10.0f * static_cast<float>(level); }

private:
    static eng::GameObject& node(eng::World& w, const std::string& name, eng::GameObject* parent = nullptr,
                                 eng::Vec3 pos = {}) {
        if (parent) return parent->createChild(name, pos);
        return w.createObject(name, pos);
    }

    eng::GameObject& truck(eng::World& w, const char* name, const char* tag, eng::Vec3 pos, bool ai) {
        eng::GameObject& t = w.createObject(name, pos);
        t.setTag(tag);
        auto& body = t.addComponent<eng::RigidBody>();
        // The scene has no ground, so with gravity on both trucks would fall away during a longer
        // run.
        body.setUseGravity(false);
        t.addComponent<eng::BoxCollider>().setSize({3, 1.5f, 2});
        auto& ctl = t.addComponent<MonsterTruckController>();
        ctl.AIControl = ai;
        ctl.setEnabled(false);  // the countdown's end enables it
        // Only the player's truck gets pedals. The control stores itself in a static pointer, and
        // a second one on the opponent would compete for it.
        if (!ai) t.addComponent<UserInputControl>();
        t.addComponent<ResetVehicle>();
        return t;
    }

    eng::Text* label(eng::GameObject& parent, const std::string& name) {
        return &parent.createChild(name).addComponent<eng::Text>();
    }
    eng::Slider* slider(eng::GameObject& parent, const std::string& name) {
        auto& s = parent.createChild(name).addComponent<eng::Slider>();
        // Progress and fuel bars only display a value, so they take no input. The sound slider is
        // created separately because the player can move it.
        s.interactable = false;
        return &s;
    }
    // Screens and banners begin switched off, so a later shown() proves that the race switched
    // them on.
    eng::GameObject* hidden(eng::GameObject& parent, const std::string& name) {
        eng::GameObject& o = parent.createChild(name);
        o.setActive(false);
        return &o;
    }

    void build(eng::World& w) {
        ++builds;
        eng::GameObject& root = w.createObject("Race");
        // The controller is added before the objects it refers to. That works because its set-up
        // waits for the first frame, and by then the rest of build() has filled its fields.
        auto& g = root.addComponent<GameControllerScript>();
        gcs = &g;
        root.addComponent<SoundManager>();

        player = &truck(w, "PlayerTruck", "Player", {0, 5, 0}, false);
        opponent = &truck(w, "OpponentTruck", "Opponent", {0, 5, 3}, true);
        playerBody = player->getComponent<eng::RigidBody>();
        opponentBody = opponent->getComponent<eng::RigidBody>();
        playerCtl = player->getComponent<MonsterTruckController>();
        opponentCtl = opponent->getComponent<MonsterTruckController>();
        input = player->getComponent<UserInputControl>();
        g.Playerrigidbody = playerBody;
        g.Opponent = opponent;
        // Several bodies start out active together, so onlyActive() returns -1 for this list until
        // one has been chosen and the others hidden.
        for (int i = 0; i < trucks; ++i) g.playerCars.push_back(&player->createChild("Body" + std::to_string(i)));
        for (int i = 0; i < opponentBodies; ++i)
            g.oppponentCars.push_back(&opponent->createChild("Body" + std::to_string(i)));

        g.FinishLine = &w.createObject("FinishLine", {kFinishX, 0, 0});
        eng::GameObject& track = w.createObject("Tracks");
        // The three lists are indexed by level and must stay the same length. The opponent's point
        // is 10 m further on and 3 m to the side, so the trucks do not start inside each other.
        for (int i = 0; i < levels; ++i) {
            g.Levels.push_back(&track.createChild("Level" + std::to_string(i)));
            g.StartingPoints.push_back(&track.createChild("Start" + std::to_string(i), {startX(i), 1, 0}));
            g.OpponentStartingPoints.push_back(
                &track.createChild("OpponentStart" + std::to_string(i), {startX(i) + 10, 1, 3}));
        }
        g.headlights = {&node(w, "HeadlightL", player), &node(w, "HeadlightR", opponent)};
        g.CrownPlayer = &w.createObject("Crown");
        g.PlayerNameDisplay = &w.createObject("PlayerNameBox");
        g.OpponentNamedisplay = &w.createObject("OpponentNameBox");
        g.crownoffset = {0, 3, 0};
        g.nameBoxoffset = {0, 2, 0};

        eng::GameObject& cam = w.createObject("RaceCamera", {0, 3, -12});
        camera = &cam.addComponent<eng::Camera>();
        follow = &cam.addComponent<CarSmoothFollow>();
        follow->target = player;
        // The offset equals the camera's starting position, the place it would take behind a truck
        // at the origin.
        follow->offset = {0, 3, -12};
        follow->smoothSpeed = 5;
        g.csf = follow;

        eng::GameObject& hud = eng::Canvas::create(w, "HUD").gameObject();
        g.Accelanimator = &hud.createChild("AccelButton").addComponent<eng::Animator>();
        g.Brakeanimator = &hud.createChild("BrakeButton").addComponent<eng::Animator>();
        g.CarSpeedText = label(hud, "Speed");
        g.CarSpeedDummyText = label(hud, "SpeedShadow");
        g.playerslider = slider(hud, "PlayerProgress");
        g.Opponentslider = slider(hud, "OpponentProgress");
        g.fuelSlider = slider(hud, "Fuel");
        g.LevelName = {label(hud, "LevelName0"), label(hud, "LevelName1")};
        g.Levelno = {label(hud, "LevelNo")};
        // The countdown captions are stored in the order they are to appear, so the order of this
        // list matters.
        for (const char* n : {"3", "2", "1", "GO!"}) g.race123go.push_back(hidden(hud, n));
        g.LevelFailedTextUI = hidden(hud, "FailedBanner");
        g.LevelClearedTextUI = hidden(hud, "ClearedBanner");
        g.levelClearUI = hidden(hud, "LevelCleared");
        g.levelFailedUI = hidden(hud, "LevelFailed");
        g.InternetPopup = hidden(hud, "NoConnection");
        g.OutoffuelPopup = hidden(hud, "OutOfFuel");
        g.PlayerWreckedUI = hidden(hud, "Wrecked");
        g.LoadingAd = hidden(hud, "LoadingAd");
        g.ProfileUI = hidden(hud, "Profile");

        eng::GameObject& versus = hud.createChild("Versus");
        // Only the parent is switched off. The picture and labels keep their own active flag, so
        // they appear together with it, and shown() reports false for them until then.
        versus.setActive(false);
        g.verusUI = &versus;
        g.opponentprofilepic = &versus.createChild("Picture").addComponent<eng::Image>();
        g.opponentname = label(versus, "Name");
        g.opponentStatus = label(versus, "Status");
        g.Acceltostarttxt = &hud.createChild("AccelerateToStart");
        g.Hand_accel = &hud.createChild("Hand");
        g.profilePhoto = &hud.createChild("ProfilePhoto").addComponent<eng::Image>();
        g.NameBoxphoto = &hud.createChild("NameBoxPhoto").addComponent<eng::Image>();
        g.ingamephoto = &hud.createChild("InGamePhoto").addComponent<eng::Image>();
        g.Competitionphoto = &hud.createChild("CompetitionPhoto").addComponent<eng::Image>();
        auto& name = hud.createChild("ProfileName").addComponent<eng::InputField>();
        name.textComponent = label(name.gameObject(), "Text");
        g.profilename = &name;
        g.soundslider = &hud.createChild("SoundSlider").addComponent<eng::Slider>();
        g.connectivityCheckUrl = checkUrl;
        g.storeListingUrl = "https://store.example.com/truckduel";
        // Icons and names share one index. With the default ten profiles the red part runs from 0
        // to 0.9, so every icon has its own colour: profile 3 has 0.3.
        for (int i = 0; i < profiles; ++i) {
            g.profileIcons.push_back(eng::Texture::solid(2, 2, eng::Color(0.1f * static_cast<float>(i), 0, 0)));
            g.profileNames.push_back("Rider" + std::to_string(i));
        }
        for (int i = 0; i < statuses; ++i) g.profilestatus.push_back("Status" + std::to_string(i));

        eng::GameObject& celebration = w.createObject("CelebrationCar");
        auto& display = celebration.addComponent<WinnerDisplay>();
        // The celebration truck has as many bodies as the player's, so an index valid for one list
        // is valid for the other.
        for (int i = 0; i < trucks; ++i) display.all_CarBodys.push_back(&celebration.createChild("Body" + std::to_string(i)));
        celebration.setActive(false);
        g.CelebrationCar = &celebration;
    }
};

// Whether an object is shown.
inline bool shown(const eng::GameObject* o) { return o && o->activeInHierarchy(); }

// Index of the only active entry of a list, -1 when none or several are.
inline int onlyActive(const std::vector<eng::GameObject*>& list) {
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        // Looks at the entry's own flag and not at its parents, so a choice can be checked even
        // while the whole object is hidden.
        if (!list[i]->activeSelf()) continue;
        // A second active entry settles the answer: with 1 and 3 active, found is 1 when the loop
        // reaches 3, and the result is -1.
        if (found >= 0) return -1;
        found = static_cast<int>(i);
    }
    return found;
}
