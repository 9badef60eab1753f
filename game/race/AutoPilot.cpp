/*
 * Works the race controller's pedal from state polled each frame. raced_ tells a finished race
 * from one that has not begun, as StartRace is false in both.
 */
#include "game/race/AutoPilot.h"

#include "engine/scene/GameObject.h"
#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"

void AutoPilot::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    if (!gcs || !input) return;
    if (gcs->StartRace) raced_ = true;
    if (raced_ && !gcs->StartRace) {  // the race has a winner: lift the foot
        if (input->_Acceleration) gcs->RealseAccel();
        return;
    }
    bool hintShown = gcs->Acceltostarttxt && gcs->Acceltostarttxt->activeInHierarchy();
    // Without a hint object the reveal counts as over at once.
    bool revealOver = hintShown || gcs->StartRace || !gcs->Acceltostarttxt;
    if (revealOver && !input->_Acceleration && gcs->fuel > 0) gcs->CarAccel();
}
