// The player's truck tuned from its saved upgrades, and the suspension springs.
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicles/MonsterTruckController.h"
#include "game/vehicles/SuspensionJoints.h"
#include "game/vehicles/UpgradePlayerCar.h"

namespace {
// Stored values that act in pairs: wheel radius and offset, spring length and strength, fuel and
// engine. All zero means an untuned truck.
struct Upgrades {
    float wr = 0, wo = 0, sl = 0, ss = 0, fu = 0, eu = 0;
};

// Runs UpgradePlayerCar for truck n with the given stored upgrade values.
void tune(int n, const Upgrades& u, MonsterTruckController*& out, std::string& logLine, eng::HeadlessWorld& h,
          bool store = true) {
    eng::Prefs& p = h.prefs;
    p.setInt("SelectedCar", n);
    // Each truck has its own keys, for example Car13wheelradius for truck 13.
    const std::string car = "Car" + std::to_string(n);
    if (store) {
        p.setFloat(car + "wheelradius", u.wr);
        p.setFloat(car + "wheeloffset", u.wo);
        p.setFloat(car + "springlength", u.sl);
        p.setFloat(car + "springstrength", u.ss);
        p.setFloat(car + "fuelupgrade", u.fu);
        p.setFloat(car + "engineupgrade", u.eu);
    }
    eng::GameObject& truck = h.world.createObject("PlayerTruck");
    out = &truck.addComponent<MonsterTruckController>();
    // Keeps the controller itself from running in the frame below, so the test reads what the
    // tuning wrote.
    out->setEnabled(false);
    truck.addComponent<UpgradePlayerCar>().mtc = out;
    // Capture has to be open before the frame that runs the tuning, or its line would be missed.
    eng::LogCapture log;
    h.run(1);
    for (const eng::LogLine& l : log.lines())
        if (l.text.rfind("Check value: ", 0) == 0) logLine = l.text;
}
}  // namespace

TEST(UpgradePlayerCar, PairsGiveTheirLargerValueToSpeedForceDownForceAndProbe) {
    struct Case {
        int n;
        Upgrades u;
        float speed, torque, down, ray;
        const char* line;
    };
    // The third row mixes which side of a pair is larger, yet each pair yields 0.5: speed 800 +
    // 200 * 0.5 = 900, torque 1000 + 100 * 0.5 = 1050, down force 500 + 500 * 0.5 = 750, probe 10
    // - 9.5 * 0.5 = 5.25. Truck 13 has speed and down force 65 above what its values alone give
    // (900 and 500), while its torque and probe get no such extra.
    const Case cases[] = {
        {0, {}, 800, 1000, 500, 10, "Check value: 10"},
        {0, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 820, 1010, 550, 9.05f, "Check value: 9.05"},
        {0, {0.3f, 0.5f, 0.5f, 0.2f, 0.5f, 0.1f}, 900, 1050, 750, 5.25f, "Check value: 5.25"},
        {0, {1, 0, 0, 1, 1, 1}, 1000, 1100, 1000, 0.5f, "Check value: 0.5"},
        {13, {0.5f, 0, 0, 0, 0, 0}, 965, 1050, 565, 10, "Check value: 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new world for each row, so no truck or controller from an earlier row is present.
        eng::HeadlessWorld h;
        MonsterTruckController* mtc = nullptr;
        std::string line;
        tune(c.n, c.u, mtc, line, h);
        EXPECT_FLOAT_EQ(mtc->angularSpeed, c.speed);
        EXPECT_FLOAT_EQ(mtc->torque, c.torque);
        EXPECT_FLOAT_EQ(mtc->downForce, c.down);
        EXPECT_FLOAT_EQ(mtc->Raydistance, c.ray);
        EXPECT_EQ(line, c.line);
    }
}

TEST(UpgradePlayerCar, FreshInstallGivesTheUntunedTruck) {
    eng::HeadlessWorld h;
    MonsterTruckController* mtc = nullptr;
    std::string line;
    // Absent keys must read as zero, giving the same figures as the first row of the table above.
    tune(0, {}, mtc, line, h, false);
    EXPECT_FLOAT_EQ(mtc->angularSpeed, 800);
    EXPECT_FLOAT_EQ(mtc->Raydistance, 10);
    EXPECT_EQ(line, "Check value: 10");
}

TEST(UpgradePlayerCar, ProbeNeverDropsBelowHalfAMetreButTheLogShowsTheRawValue) {
    eng::HeadlessWorld h;
    MonsterTruckController* mtc = nullptr;
    std::string line;
    // A value of 1 already brings the probe to 10 - 9.5 = 0.5, so anything larger meets the floor.
    tune(0, {0, 0, 0, 0, 1.2f, 0}, mtc, line, h);
    EXPECT_FLOAT_EQ(mtc->Raydistance, 0.5f);
    // 10 - 9.5 * 1.2 is -1.4000006 in single precision; the log shows six digits.
    EXPECT_EQ(line, "Check value: -1.4");
}

TEST(UpgradePlayerCar, MissingControllerIsLoggedNotDereferenced) {
    eng::HeadlessWorld h;
    eng::LogCapture log;
    // Neither the component's mtc field nor the object has a controller; the frame must still
    // finish and leave the message.
    h.world.createObject("PlayerTruck").addComponent<UpgradePlayerCar>();
    h.run(1);
    EXPECT_TRUE(log.containsSubstring("has no truck controller"));
}

TEST(SuspensionJoints, SetsBothDrivesOnCreationAndKeepsTheirCaps) {
    eng::HeadlessWorld h;
    eng::GameObject& chassis = h.world.createObject("Truck");
    auto& body = chassis.addComponent<eng::RigidBody>();
    body.setUseGravity(false);
    eng::GameObject& hub = chassis.createChild("Hub");
    hub.addComponent<eng::RigidBody>().setUseGravity(false);
    auto& cj = hub.addComponent<eng::ConfigurableJoint>();
    cj.setConnectedBody(&body);
    // The caps 777 and 888 differ from each other and from the forces set below, so a drive that
    // was replaced whole or given the other's cap would show. The springs and dampers here are
    // placeholders to be overwritten.
    cj.setYDrive({1, 2, 777});
    cj.setAngularXDrive({3, 4, 888});
    auto& s = chassis.addComponent<SuspensionJoints>();
    s.suspensionForce = 5000;
    s.damperForce = 120;
    // Three empty slots check that null joints are skipped. The fields are set before the first
    // frame, which is when the drives are written.
    s.Suspension_Cj = {&cj, nullptr, nullptr, nullptr};
    h.run(1);
    EXPECT_FLOAT_EQ(cj.yDrive().positionSpring, 5000);
    EXPECT_FLOAT_EQ(cj.yDrive().positionDamper, 120);
    EXPECT_FLOAT_EQ(cj.yDrive().maximumForce, 777);
    // The angular drive gets twice the suspension force, 2 * 5000, but the same damper as the
    // vertical one.
    EXPECT_FLOAT_EQ(cj.angularXDrive().positionSpring, 10000);
    EXPECT_FLOAT_EQ(cj.angularXDrive().positionDamper, 120);
    EXPECT_FLOAT_EQ(cj.angularXDrive().maximumForce, 888);
}

TEST(SuspensionJoints, DefaultsAsANewComponent) {
    // Built without a game object or a frame, so these are purely the values the fields start
    // with.
    SuspensionJoints s;
    EXPECT_EQ(s.suspensionForce, 600);
    EXPECT_EQ(s.damperForce, 10);
    EXPECT_FLOAT_EQ(s.anchorOffset, 0.4f);
    EXPECT_EQ(s.Suspension_Cj.size(), 4u);
}
