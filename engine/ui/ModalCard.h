// A modal card drawn over everything: a dimmed full-window backdrop that
// swallows clicks meant for the game below, a centred card with a title, a
// body text and a row of buttons. The platform's own screens (the review
// card, the consent form) are built from it. The card's object survives
// scene loads; the owner destroys it when it is answered.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;
class World;

struct ModalCardButton {
    std::string name;              // object name (scripts click "<card>/Card/<name>")
    std::string caption;           // text on the button
    std::function<void()> onClick; // runs on the main loop when clicked
    Color color{0.2f, 0.45f, 0.9f, 1};  // button colour, default blue
    bool cancel = false;           // Escape / pad B press it (the back gesture), default false
};

struct ModalCardSpec {
    std::string name = "ModalCard";    // root object name
    std::string title;                 // bold first line
    std::string body;                  // wrapped text under the title
    std::vector<ModalCardButton> buttons;  // left to right along the bottom
    Vec2 size{640, 360};               // canvas units of the 1280 x 720 layout, default 640 x 360
    int sortOrder = 900;               // above the game's canvases, default 900
};

class ModalCard {
public:
    // Builds the card in `world` and returns its root object.
    static GameObject& show(World& world, const ModalCardSpec& spec);
};

}  // namespace eng
