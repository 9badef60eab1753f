// Around the race controller: the race camera, the ting, and per-frame work
// that must not allocate once the race runs.
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "tests/game/race/RaceFixture.h"

TEST(RaceCamera, AfterTheFinishItStaysAndWidensTowardsSixtyFive) {
    RaceFixture f;
    f.begin();
    f.follow->stopfollow = true;
    f.camera->fieldOfView = 60;
    const eng::Vec3 pos = f.camera->transform().position();
    f.player->transform().setPosition({50, 1, 0});
    f.world.step(0.02f);  // exactly one physics step
    EXPECT_NEAR(f.camera->fieldOfView, 60.1f, 1e-4f);
    EXPECT_EQ(f.camera->transform().position(), pos);
}

TEST(RaceCamera, EasesTowardsTheTargetAndShiftsWithTheSteeringAxis) {
    RaceFixture f;
    f.begin();
    f.camera->fieldOfView = 50;
    f.follow->smoothSpeed = 50;  // 50 * 0.02 = the whole way in one step
    f.follow->movedOffest = {2, 0, 0};
    f.world.step(0.02f);
    const eng::Vec3 desired = f.player->transform().position() + f.follow->offset;
    EXPECT_NEAR(eng::distance(f.camera->transform().position(), desired), 0, 1e-3f);
    EXPECT_NEAR(f.camera->fieldOfView, 50.2f, 1e-4f);
    f.world.get<eng::Input>().overrideAxis("Horizontal", -1);
    f.world.step(0.02f);
    EXPECT_NEAR(eng::distance(f.camera->transform().position(), desired - eng::Vec3(2, 0, 0)), 0, 1e-3f);
}

TEST(RaceCamera, PartWayEaseKeepsTheDistanceFromTheOriginBetweenBoth) {
    RaceFixture f;
    f.begin();
    f.follow->smoothSpeed = 10;  // a fifth of the way per 0.02 s step
    f.camera->transform().setPosition({0, 0, -40});
    const eng::Vec3 from = f.camera->transform().position();
    f.world.step(0.02f);
    const eng::Vec3 desired = f.player->transform().position() + f.follow->offset;
    const eng::Vec3 got = f.camera->transform().position();
    EXPECT_NEAR(got.length(), from.length() + (desired.length() - from.length()) * 0.2f, 1e-3f);
}

TEST(SoundManagerTing, PlaysOnceAtHalfVolumeAndLeavesTheVolumeThere) {
    RaceFixture f;
    f.begin();
    ASSERT_TRUE(SoundManager::sm);
    eng::AudioSource* source = SoundManager::sm->m_AudioSource;
    ASSERT_TRUE(source);
    source->volume = 1;
    SoundManager::sm->Play_tingsound();
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    f.step();
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

TEST(RaceFrames, RacingFramesDoNotAllocate) {
    RaceFixture f;
    f.begin();
    f.gcs->CarAccel();
    f.runToRace();
    f.run(30);  // the trucks are moving, the controllers have run their first steps
    frame_alloc::Scope scope;
    f.run(120);
    EXPECT_EQ(scope.allocations(), 0);
}
