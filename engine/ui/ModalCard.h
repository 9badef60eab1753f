// A modal card drawn over everything: a dimmed full-window backdrop that
// swallows clicks meant for the game below, a centred card with a coloured
// title band, a body text and a row of buttons, and above that row an
// optional row of picture buttons (the review card's stars). The card is
// as tall as its text needs, and it takes the keyboard and controller focus
// when it comes up. The platform's own screens (the review card, the consent
// form) are built from it. The card's object survives scene loads; the
// owner destroys it when it is answered.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace eng {

class GameObject;
class World;

struct ModalCardButton {
    std::string name;              // object name (scripts click "<card>/Card/<name>")
    std::string caption;           // text on the button
    std::function<void()> onClick; // runs on the main loop when clicked
    Color color{0.2f, 0.45f, 0.9f, 1};  // button colour (a picture button: its picture's tint), default blue
    bool cancel = false;           // Escape / pad B press it (the back gesture), default false
};

struct ModalCardSpec {
    std::string name = "ModalCard";    // root object name
    std::string title;                 // bold first line, on the title band
    std::string body;                  // wrapped text under the title
    std::vector<ModalCardButton> buttons;  // left to right along the bottom; the picture buttons in a row above
    size_t pictureButtons = 0;         // the first this many buttons show `buttonPicture`, not their caption, default 0
    TexturePtr buttonPicture;          // their picture, tinted with each button's colour, default none
    Vec2 size{640, 360};               // canvas units of the 1280 x 720 layout; the height grows to fit, default 640 x 360
    int sortOrder = 900;               // above the game's canvases, default 900
    int focusButton = 0;               // index into buttons that takes the focus first, default 0
    Color accent{0.16f, 0.36f, 0.8f, 1};  // the title band's colour, default blue
};

class ModalCard {
public:
    // Builds the card in `world` and returns its root object.
    static GameObject& show(World& world, const ModalCardSpec& spec);
    // A five-pointed star, white on clear, for picture buttons (tint it).
    static TexturePtr star(int size = 96);
};

}  // namespace eng
