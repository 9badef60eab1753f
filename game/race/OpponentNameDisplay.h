// The rival's name box over the opponent's truck: every frame shows the
// picture and the name of the profile the reveal stopped at
// ("opponentprofileno"), so the box flips along with the versus screen.
// The name is shown as the profile spells it.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class OpponentNameDisplay : public eng::ComponentT<OpponentNameDisplay> {
public:
    eng::Image* profilepic = nullptr;  // the rival's picture, set by the scene
    eng::Text* opponentName = nullptr; // the rival's name, set by the scene
    int maxNameChars = 14;             // characters shown before a name is cut with "...", default 14

    void update() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    int shownIndex_ = -1;  // profile on show, -1 before the first frame
    bool warned_ = false;
    std::string shown_;
};
