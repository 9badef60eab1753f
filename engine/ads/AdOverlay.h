// What the test-ad service draws over the game, as ordinary UI widgets on
// two canvases that survive scene loads:
//   "TestAdScreen" (modal, above everything): the full-screen ad -- a dark
//     backdrop, the ad card ("AdCard", a tap is a click on the ad), its
//     caption ("AdTitle"), the countdown ("AdCountdown"), the close button
//     "AdClose" (up once the ad may be closed) and the skip button "AdSkip";
//   "TestAdBanners": network A's banner "BannerA" at the top centre and
//     network B's "BannerB" at the bottom centre.
// The widgets are made on first use; pictures come from the settings'
// image folder (a missing picture leaves a plain card, logged once).
#pragma once

#include <map>
#include <string>

#include "engine/render/Texture.h"

namespace eng {

class World;
class GameObject;
class Text;
class Image;
class TestAdService;

class AdOverlay {
public:
    AdOverlay(World& world, TestAdService& service) : world_(world), service_(service) {}

    // Brings the widgets up to date with what the service shows.
    void refresh();
    // The world is destroying `obj`: forget widgets that go with it. The
    // widgets survive scene loads, so this happens only as the world ends.
    void forget(GameObject& obj);

private:
    void build();
    void buildScreen();
    void buildBanners();
    TexturePtr picture(const std::string& file);
    GameObject* banner(char network, const std::string& caption, bool top);

    World& world_;
    TestAdService& service_;
    GameObject* screen_ = nullptr;
    GameObject* bannerRoot_ = nullptr;
    GameObject* bannerA_ = nullptr;
    GameObject* bannerB_ = nullptr;
    Image* card_ = nullptr;
    Text* title_ = nullptr;
    Text* countdown_ = nullptr;
    GameObject* close_ = nullptr;
    GameObject* skip_ = nullptr;
    std::string shownCard_;
    bool gone_ = false;  // the widgets were destroyed (the world ends): none are made again
    std::map<std::string, TexturePtr> pictures_;
};

}  // namespace eng
