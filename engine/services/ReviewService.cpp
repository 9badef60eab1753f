/*
 * Imitates a store's review flow with single-use tickets and a modal star card. Requests and
 * launches change the ticket list at once, but their answers wait in pending_ until frameBegin
 * finds them due. The card's buttons and its outside destruction merely raise closeRequested_; a
 * later frameBegin closes the card and answers the launcher.
 */
#include "engine/services/ReviewService.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ModalCard.h"

namespace eng {

LocalReviewService::LocalReviewService(ReviewServiceSettings settings, bool answerByItself)
    : settings_(settings), answerByItself_(answerByItself) {}

void LocalReviewService::queue(std::function<void()> deliver) {
    // now_ is the time of the last frameBegin: at 10 s a latency of 0.5 falls due at 10.5. A
    // negative latency counts as zero, which still waits for a frameBegin.
    pending_.push_back({now_ + std::max(0.0f, settings_.latency), std::move(deliver)});
}

void LocalReviewService::requestReviewFlow(RequestDone done) {
    ++requests_;
    const int error = settings_.requestErrorCode;
    ReviewTicket ticket;
    // The ticket is live before its callback runs. On an error the callback gets id 0, which is
    // never live because numbering starts at 1.
    if (error == 0) {
        ticket.id = nextTicket_++;
        liveTickets_.push_back(ticket.id);
    }
    queue([done = std::move(done), error, ticket] {
        if (done) done(error, ticket);
    });
}

void LocalReviewService::launchReviewFlow(ReviewTicket ticket, LaunchDone done) {
    auto live = std::find(liveTickets_.begin(), liveTickets_.end(), ticket.id);
    int error = settings_.launchErrorCode;
    if (live == liveTickets_.end()) {
        error = kInvalidTicket;
    } else {
        // The ticket is spent even if the launch then ends with an error.
        liveTickets_.erase(live);  // a ticket is good for one launch
    }
    if (error == 0 && cardOpen()) error = kInvalidTicket;  // one card at a time
    if (error != 0) {
        queue([done = std::move(done), error] {
            if (done) done(error);
        });
        return;
    }
    queue([this, done = std::move(done)]() mutable {
        if (world_) openCard(*world_, std::move(done));
    });
}

void LocalReviewService::openCard(World& world, LaunchDone done) {
    ++cardsShown_;
    cardDone_ = std::move(done);
    Log::info("review: card shown");
    // Opened at 10 s with 1.5 s configured, the card closes in the first frame at or after 11.5 s.
    if (answerByItself_) headlessCardUntil_ = now_ + settings_.headlessCardSeconds;
    ModalCardSpec spec;
    spec.name = "ReviewCard";
    spec.title = "Enjoying truckduel?";
    spec.body = "Tap a star to rate it. Your review helps other drivers find the game.";
    spec.size = {640, 300};
    spec.accent = {0.95f, 0.6f, 0.1f, 1};
    spec.buttonPicture = ModalCard::star();
    spec.pictureButtons = 5;
    for (int i = 1; i <= 5; ++i)
        spec.buttons.push_back({"Star" + std::to_string(i), std::to_string(i) + " stars",
                                [this] { closeRequested_ = true; }, {1.0f, 0.75f, 0.1f, 1}});
    spec.buttons.push_back({"NotNow", "Not now", [this] { closeRequested_ = true; }, {0.45f, 0.47f, 0.52f, 1}, true});
    spec.focusButton = 4;  // the fifth star
    card_ = &ModalCard::show(world, spec);
}

// All card state is reset before the callback runs, so a callback that launches again finds no
// card open. closeRequested_ is cleared after the destroy, in case that call reaches
// objectDestroyed and sets it.
void LocalReviewService::closeCard(World& world, const char* how) {
    if (card_) world.destroy(*card_);
    card_ = nullptr;
    headlessCardUntil_ = -1;
    closeRequested_ = false;
    Log::info(std::string("review: card closed (") + how + ")");
    LaunchDone done = std::move(cardDone_);
    cardDone_ = nullptr;
    if (done) done(0);
}

void LocalReviewService::frameBegin(World& world) {
    world_ = &world;
    now_ = world.time().unscaledTime;
    if (closeRequested_) closeCard(world, "answered");
    // A card closed on the line above has reset this deadline to -1, so it is not closed twice.
    if (headlessCardUntil_ >= 0 && now_ >= headlessCardUntil_) closeCard(world, "not now");
    // Completions run in order of queueing; one may queue the next.
    running_.clear();
    // Callbacks add to pending_ while running_ is being walked, so the loop's vector never grows
    // under it.
    std::swap(running_, pending_);
    for (Pending& p : running_) {
        if (p.due <= now_)
            p.deliver();
        else
            pending_.push_back(std::move(p));
    }
}

void LocalReviewService::objectDestroyed(GameObject& obj) {
    if (&obj != card_) return;
    // Destroyed from outside (the run ends): the card counts as dismissed.
    card_ = nullptr;
    closeRequested_ = true;
}

}  // namespace eng
