#include "game/scenes/MenuSceneBuilder.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/scenes/IconPainter.h"
#include "game/scenes/MenuRaceLoader.h"
#include "game/scenes/TruckBodyBuilder.h"
#include "game/scenes/UiKit.h"

namespace td {

MenuSceneBuilder::MenuSceneBuilder(eng::World& world, const GameContent& content) : world_(world), content_(content) {}

void MenuSceneBuilder::buildStage() {
    eng::GameObject& sun = world_.createObject("Sun");
    sun.transform().setRotation(eng::Quat::euler(45, 35, 0));
    sun.addComponent<eng::Light>().type = eng::LightType::Directional;

    eng::GameObject& camObj = world_.createObject("Main Camera", {-4.5f, 2.6f, -7});
    camObj.setTag("MainCamera");
    camObj.transform().lookAt({0, 0.3f, 0});
    auto& cam = camObj.addComponent<eng::Camera>();
    cam.clearMode = eng::ClearMode::SkyGradient;
    cam.skyTop = {0.15f, 0.3f, 0.6f};
    cam.skyBottom = {0.95f, 0.7f, 0.45f};

    eng::GameObject& floor = world_.createObject("Stage", {0, -1.25f, 0});
    floor.addComponent<eng::MeshRenderer>(eng::MeshFactory::cylinder(4.5f, 0.3f, 48),
                                          eng::Material::make({0.3f, 0.32f, 0.36f}));
    // The chosen truck stands on the stage.
    int n = world_.prefs().getInt("SelectedCar");
    if (n < 0 || n >= content_.trucks.count()) n = 0;
    TruckBodyBuilder bodies(content_.trucks, content_.settings.rig);
    eng::GameObject& show = world_.createObject("MenuCar");
    show.setTag("menucar");
    show.transform().setRotation(eng::Quat::euler(0, 90, 0));
    bodies.build(show, n, true).setActive(true);
}

void MenuSceneBuilder::build() {
    buildStage();
    eng::GameObject& loaderObj = world_.createObject("MenuRaceLoader");
    auto& loader = loaderObj.addComponent<MenuRaceLoader>();
    loader.delay = content_.settings.menuRaceDelay;

    eng::Canvas& c = eng::Canvas::create(world_, "Canvas", 10);
    auto& menuRt = eng::RectTransform::create(c.gameObject(), "Menu");
    menuRt.stretchToParent();
    eng::GameObject& root = menuRt.gameObject();
    constexpr eng::Vec2 kTop{0.5f, 1}, kTopRight{1, 1}, kBottom{0.5f, 0};
    auto& title = UiKit::label(root, "Title", {{0, -80}, {900, 110}, kTop}, "TRUCK DUEL", 96, {1, 0.8f, 0.2f});
    title.outlineWidth = 4;
    eng::GameObject& coins = UiKit::panel(root, "CoinPanel", {{-150, -50}, {260, 64}, kTopRight}, {0, 0, 0, 0.5f});
    UiKit::image(coins, "CoinIcon", {{-90, 0}, {48, 48}, {0.5f, 0.5f}}, IconPainter::coin());
    UiKit::label(coins, "CoinBalance", {{25, 0}, {170, 50}, {0.5f, 0.5f}},
                 std::to_string(world_.prefs().getInt("TotalCash")), 36);
    int n = world_.prefs().getInt("SelectedCar");
    UiKit::label(root, "TruckName", {{0, 200}, {600, 50}, kBottom}, content_.trucks.truck(n).name, 40);
    MenuRaceLoader* l = &loader;
    UiKit::button(root, "DriveNow", {{0, 100}, {360, 100}, kBottom}, "DRIVE NOW", {0.15f, 0.7f, 0.25f},
                  [l] { l->DriveNow(); }, 44);
}

}  // namespace td
