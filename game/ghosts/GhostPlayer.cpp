/*
 * Replays a stored run beside the live race. start() picks the level and truck, then load() sets
 * loaded_ only once the file has been accepted and a body built; until then update() does nothing.
 * From the first frame that sees StartRace, update() runs its own clock and hands it to pose().
 * GhostRecorder takes its level, truck and best time from here, so this start() has to run before
 * the recorder's.
 */
#include "game/ghosts/GhostPlayer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ghosts/GhostFile.h"
#include "game/race/GameControllerScript.h"

namespace {

// The first object named `name` under `t`, depth first.
eng::Transform* findBelow(eng::Transform& t, const std::string& name) {
    for (eng::Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (eng::Transform* f = findBelow(*c, name)) return f;
    }
    return nullptr;
}

}  // namespace

std::string GhostPlayer::formatTime(float seconds, bool sign) {
    char buf[32];
    // With sign, a positive value gets its plus too: 0.5 gives "+0.50 s". snprintf cuts a text too
    // long for the buffer instead of overrunning it.
    std::snprintf(buf, sizeof buf, sign ? "%+.2f s" : "%.2f s", static_cast<double>(seconds));
    return buf;
}

void GhostPlayer::start() {
    eng::Prefs& prefs = world().prefs();
    level_ = prefs.getInt("SelectedLevel");
    truck_ = prefs.getInt("SelectedCar");
    // This range check lets load() index levelLengths without a test of its own. A level_ of -1
    // also makes GhostRecorder record nothing.
    if (level_ < 0 || level_ >= static_cast<int>(levelLengths.size()) || truck_ < 0 || truck_ >= truckCount) {
        level_ = truck_ = -1;  // the race falls back on its own; no ghost for a stored index it does not have
        return;
    }
    load();
    if (bestTimeText) {
        bestTimeText->gameObject().setActive(loaded_);
        if (loaded_) bestTimeText->setText("BEST " + formatTime(track_.finishTime, false));
    }
}

void GhostPlayer::load() {
    const std::string path = td::GhostFile::pathFor(world().app().persistentDataPath(), level_, truck_);
    const td::GhostReadResult r = td::GhostFile::read(path, track_);
    if (r == td::GhostReadResult::Missing) return;
    if (r != td::GhostReadResult::Ok) {
        eng::Log::info("ghost: ignoring " + path + " (" + toString(r) + ")");
        return;
    }
    const float length = levelLengths[static_cast<size_t>(level_)];
    if (track_.level != level_ || track_.truck != truck_ ||
        std::fabs(track_.trackLength - length) > trackLengthTolerance) {
        eng::Log::info("ghost: dropping " + path + " (recorded on a track of another length)");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing; the ghost is dropped for
        // this race either way.
        std::filesystem::remove(path, ec);
        track_ = {};
        return;
    }
    if (!makeGhostBody || !(body_ = makeGhostBody(truck_))) return;
    for (size_t i = 0; i < td::GhostSample::kWheels; ++i) {
        // A name that is not found leaves a null entry, which pose() skips.
        wheels_[i] = findBelow(body_->transform(), "Wheel" + std::to_string(i));
    }
    body_->setActive(false);
    loaded_ = true;
}

void GhostPlayer::pose(float t) {
    if (!track_.sampleAt(t, sample_)) return;
    // The chassis is placed in world space and the wheels by local setters, because the samples
    // hold wheel poses relative to the chassis.
    body_->transform().setPositionAndRotation(sample_.chassis.position, sample_.chassis.rotation);
    for (size_t i = 0; i < td::GhostSample::kWheels; ++i) {
        if (!wheels_[i]) continue;
        wheels_[i]->setLocalPosition(sample_.wheels[i].position);
        wheels_[i]->setLocalRotation(sample_.wheels[i].rotation);
    }
}

void GhostPlayer::update() {
    if (!loaded_) return;
    const GameControllerScript* gcs = GameControllerScript::gcs;
    if (!running_) {
        if (!gcs || !gcs->StartRace) return;
        running_ = true;  // the countdown has ended
        // The first racing frame counts as time 0 and adds no deltaTime. GhostRecorder starts its
        // clock the same way, so ghost and run stay comparable.
        time_ = 0;
        body_->setActive(true);
    } else {
        time_ += world().time().deltaTime;
    }
    if (time_ > track_.finishTime) {
        body_->setActive(false);  // the ghost has crossed the line
        return;
    }
    pose(time_);
}

void GhostPlayer::remapReferences(const eng::RefMap& map) {
    map.remap(bestTimeText);
    map.remap(body_);
}
