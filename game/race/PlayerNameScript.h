// The player's name box over the truck: every frame shows the stored
// "PlayerName" ("YOU" when there is none), fitted to the label so that a
// name of any length or bytes stays inside the box. `profilepic` is the
// box's picture slot; the profile code puts the player's photo there.
#pragma once

#include <cstddef>
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class PlayerNameScript : public eng::ComponentT<PlayerNameScript> {
public:
    static constexpr const char* kDefaultName = "YOU";

    eng::Text* playername = nullptr;   // the name label, set by the scene
    eng::Image* profilepic = nullptr;  // the photo in the box (scene picture until the profile sets one), default none
    int maxNameChars = 14;             // characters shown before the name is cut with "...", default 14

    void update() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    std::string read_;   // the stored name read this frame
    std::string raw_;    // the stored name last fitted
    std::string shown_;  // what the label shows for it
    bool first_ = true;
};
