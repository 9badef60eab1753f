/*
 * Copies the two force settings into the y and angular x drives of each joint once, on awake;
 * later changes to the fields do not reach the joints.
 */
#include "game/vehicles/SuspensionJoints.h"

#include "engine/physics/ConfigurableJoint.h"

void SuspensionJoints::awake() {
    for (eng::ConfigurableJoint* j : Suspension_Cj) {
        if (!j) continue;
        // Read, changed and written back, so the drive's other settings survive.
        eng::JointDrive y = j->yDrive();
        y.positionSpring = suspensionForce;
        y.positionDamper = damperForce;
        j->setYDrive(y);
        eng::JointDrive x = j->angularXDrive();
        x.positionSpring = suspensionForce * 2;
        x.positionDamper = damperForce;
        j->setAngularXDrive(x);
    }
}
