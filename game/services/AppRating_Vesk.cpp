#include "game/services/AppRating_Vesk.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/World.h"

namespace {

// What an asynchronous review operation reported. Shared with its completion,
// so a sequence stopped while waiting leaves the completion nothing dangling.
struct ReviewOutcome {
    bool done = false;
    int errorCode = 0;
    eng::ReviewTicket ticket;
};
using OutcomePtr = std::shared_ptr<ReviewOutcome>;

// The service calls and the waits are made outside the sequences' bodies,
// so no callback object is ever kept in a sequence's frame.
OutcomePtr requestTicket(eng::ReviewService& service) {
    auto outcome = std::make_shared<ReviewOutcome>();
    service.requestReviewFlow([outcome](int errorCode, eng::ReviewTicket ticket) {
        outcome->done = true;
        outcome->errorCode = errorCode;
        outcome->ticket = ticket;
    });
    return outcome;
}

OutcomePtr launchCard(eng::ReviewService& service, eng::ReviewTicket ticket) {
    auto outcome = std::make_shared<ReviewOutcome>();
    service.launchReviewFlow(ticket, [outcome](int errorCode) {
        outcome->done = true;
        outcome->errorCode = errorCode;
    });
    return outcome;
}

eng::WaitUntil until(OutcomePtr outcome) {
    return eng::waitUntil([outcome = std::move(outcome)] { return outcome->done; });
}

}  // namespace

void AppRating_Vesk::start() { _initSequence = startSequence(InitReview(false)); }

void AppRating_Vesk::RateAndReview() { startSequence(LaunchReview()); }

eng::Sequence AppRating_Vesk::InitReview(bool force) {
    if (!_reviewManager) _reviewManager = world().findSystem<eng::ReviewService>();
    if (!_reviewManager) {
        eng::Log::error("AppRating_Vesk: no review service");
        if (force) DirectlyOpen();
        co_return;
    }
    OutcomePtr outcome = requestTicket(*_reviewManager);
    co_await until(outcome);
    if (outcome->errorCode == 0) {
        _playReviewInfo = outcome->ticket;
    } else if (force) {
        DirectlyOpen();
    }
}

eng::Sequence AppRating_Vesk::LaunchReview() {
    if (_playReviewInfo.id == 0) {
        if (_initSequence) stopSequence(_initSequence);
        _initSequence = {};
        co_await eng::waitFor(startSequence(InitReview(true)));
        if (_playReviewInfo.id == 0) co_return;  // the store page is already open
    }
    if (!_reviewManager) co_return;
    OutcomePtr outcome = launchCard(*_reviewManager, _playReviewInfo);
    co_await until(outcome);
    _playReviewInfo = {};
    if (outcome->errorCode != 0) DirectlyOpen();
}

void AppRating_Vesk::DirectlyOpen() {
    eng::Application& app = world().app();
    app.openURL(storeHost + "/store/apps/details?id=" + eng::Application::encodeQueryValue(app.identifier()));
}
