// Assembles the menu scene "MainMenuScene" (build index 1): the show room
// (camera, lights, turntable and the show-room truck template tagged
// "menucar"), the garage controller UIManager with its four screens --
// loading, main menu, truck selection, upgrade screen -- the coin counter
// shown over all of them, and the scene's SoundManager.
#pragma once
#include <functional>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

class UIManager;

namespace td {

class MenuSceneBuilder {
public:
    // `truckPictures`: one picture per truck (the garage tiles and popup).
    MenuSceneBuilder(eng::World& world, const GameContent& content, const std::vector<eng::TexturePtr>& truckPictures);
    // Something that draws one more truck picture per call (false once done).
    void setPictureStudio(std::function<bool()> drawNext) { studio_ = std::move(drawNext); }
    void build();

private:
    void buildStage(UIManager& uim);
    void buildLoading(eng::GameObject& canvas, UIManager& uim);
    void buildMainMenu(eng::GameObject& canvas, UIManager& uim);
    eng::World& world_;
    const GameContent& content_;
    const std::vector<eng::TexturePtr>& pictures_;
    std::function<bool()> studio_;
};

}  // namespace td
