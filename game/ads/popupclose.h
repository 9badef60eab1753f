// On a popup with a close button: when the remote configuration asks for
// it (GameLoader::popupclosedelay "yes"), the close button shows only
// GameLoader::popupclosetime seconds of game time after each opening of
// the popup; otherwise at once.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Sequence.h"

class popupclose : public eng::ComponentT<popupclose> {
public:
    eng::GameObject* closebtn = nullptr;  // the popup's close button

    void onEnable() override;
    eng::Sequence ClosebuttonEnable(int closetime);
    void remapReferences(const eng::RefMap& map) override { map.remap(closebtn); }
};
