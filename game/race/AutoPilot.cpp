#include "game/race/AutoPilot.h"

#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"

void AutoPilot::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    if (!gcs || !input) return;
    if (!input->_Acceleration && gcs->fuel > 0) gcs->CarAccel();
}
