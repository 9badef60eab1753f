#include "game/race/AutoPilot.h"

#include "engine/scene/GameObject.h"
#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"

void AutoPilot::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    if (!gcs || !input) return;
    bool hintShown = gcs->Acceltostarttxt && gcs->Acceltostarttxt->activeInHierarchy();
    bool revealOver = hintShown || gcs->StartRace || !gcs->Acceltostarttxt;
    if (revealOver && !input->_Acceleration && gcs->fuel > 0) gcs->CarAccel();
}
