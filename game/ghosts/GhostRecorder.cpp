/*
 * Samples the player's truck into run_ and decides at the finish whether that run replaces the
 * stored ghost. update() drives a one-way state: Waiting until StartRace is set, Recording while
 * it holds, Finished once it drops and finish() has been called.
 */
#include "game/ghosts/GhostRecorder.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ghosts/GhostFile.h"
#include "game/ghosts/GhostPlayer.h"
#include "game/race/GameControllerScript.h"

void GhostRecorder::start() {
    if (differenceText) differenceText->gameObject().setActive(false);
    if (!chassis || !ghost || ghost->level() < 0) {
        state_ = State::Finished;  // nothing to record for
        return;
    }
    // All wheels are required up front because record() dereferences them without a check.
    for (eng::GameObject* w : wheels) {
        if (!w) {
            eng::Log::error("GhostRecorder: the player truck has no wheel objects; no ghost is recorded");
            state_ = State::Finished;
            return;
        }
    }
    // With the defaults, 300 s at 30 per second gives 9000, plus 2 for the sample at time 0 and
    // the pose at the line: 9002. record() stops at this size, so the reserved vector never
    // reallocates.
    capacity_ = static_cast<size_t>(std::ceil(maxSeconds * sampleRate)) + 2;
    run_.samples.reserve(capacity_);
    run_.level = ghost->level();
    run_.truck = ghost->truck();
    if (static_cast<size_t>(run_.level) < ghost->levelLengths.size())
        run_.trackLength = ghost->levelLengths[static_cast<size_t>(run_.level)];
}

void GhostRecorder::record() {
    if (run_.samples.size() >= capacity_) {
        overflow_ = true;  // too long a run for a ghost
        return;
    }
    td::GhostSample& s = run_.samples.emplace_back();
    s.time = time_;
    const eng::Transform& c = chassis->transform();
    s.chassis = {c.position(), c.rotation()};
    // Undoing the chassis rotation turns world offsets into chassis space: with an unrotated
    // chassis at (10, 0, 0), a wheel at (11, 0, 2) is stored at (1, 0, 2). Normalizing removes the
    // rounding error of the product.
    const eng::Quat toChassis = c.rotation().inverse();
    for (size_t i = 0; i < td::GhostSample::kWheels; ++i) {
        const eng::Transform& w = wheels[i]->transform();
        s.wheels[i] = {toChassis * (w.position() - c.position()), (toChassis * w.rotation()).normalized()};
    }
}

void GhostRecorder::finish() {
    state_ = State::Finished;
    const GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs || gcs->levelwinnerid != 0 || overflow_ || run_.samples.empty()) return;
    run_.finishTime = time_;
    record();  // the pose at the line
    const bool hadBest = ghost->hasGhost();
    const float best = ghost->bestTime();
    // A slower win shows its difference too: 24.00 s against a best of 23.45 s reads "+0.55 s",
    // and then nothing is written. An equal time also keeps the old ghost.
    if (differenceText && hadBest) {
        differenceText->setText(GhostPlayer::formatTime(time_ - best, true));
        differenceText->gameObject().setActive(true);
    }
    if (hadBest && time_ >= best) return;
    const std::string path = td::GhostFile::pathFor(world().app().persistentDataPath(), run_.level, run_.truck);
    saved_ = td::GhostFile::write(path, run_);
    if (saved_) eng::Log::info("ghost: new best " + GhostPlayer::formatTime(time_, false) + " kept as " + path);
}

void GhostRecorder::update() {
    if (state_ == State::Finished) return;
    const GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs) return;
    if (state_ == State::Waiting) {
        if (!gcs->StartRace) return;
        state_ = State::Recording;  // the countdown has ended
        time_ = 0;
        nextSample_ = 0;
    } else {
        // The clock advances before the finish test, so finishTime includes the frame in which
        // StartRace dropped.
        time_ += world().time().deltaTime;
        if (!gcs->StartRace) {
            finish();
            return;
        }
    }
    if (time_ + 1e-6f >= nextSample_) {
        record();
        nextSample_ += 1.0f / sampleRate;
        // For example, a sample due at 1.00 s but taken at 1.20 s would make the next one due at
        // 1.03 s; it is moved to 1.20 s, so the following frame takes a single sample.
        if (nextSample_ < time_) nextSample_ = time_;  // a long frame: no burst of catch-up samples
    }
}

void GhostRecorder::remapReferences(const eng::RefMap& map) {
    map.remap(chassis);
    for (auto*& w : wheels) map.remap(w);
    map.remap(ghost);
    map.remap(differenceText);
}
