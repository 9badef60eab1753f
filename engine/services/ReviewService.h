// The in-app review service: the game asks for a review ticket in advance
// and later launches the review card with it; a ticket is good for one
// launch. Both operations are asynchronous: their completions are queued and
// run on the main loop at the start of a later frame, never inside the call.
// An error code of 0 means no error.
//
// LocalReviewService is the back-end on these machines. It behaves as the
// store's test mode does: a ticket is handed out after a short latency (or
// the configured error code), and launching shows a real review card in the
// window (five stars and "Not now") over the game. In headless runs nobody
// can see it, so it answers "Not now" by itself after a few seconds; scripts
// can click its buttons first ("ReviewCard/Card/Star1".."Star5",
// "ReviewCard/Card/NotNow"; Escape is "Not now").
// As with the store's card, the game never learns which button was pressed.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/World.h"

namespace eng {

struct ReviewTicket {
    uint64_t id = 0;  // 0 = no ticket
};

struct ReviewServiceSettings {
    int requestErrorCode = 0;          // error code a ticket request ends with, 0 = a ticket, default 0
    int launchErrorCode = 0;           // error code a launch ends with, 0 = the card shows, default 0
    float latency = 0.3f;              // s of unscaled time before either operation answers, default 0.3
    float headlessCardSeconds = 1.5f;  // s a card stays up where nothing can click it, default 1.5
};

class ReviewService : public System {
public:
    using RequestDone = std::function<void(int errorCode, ReviewTicket ticket)>;
    using LaunchDone = std::function<void(int errorCode)>;

    // Requests a review flow; ends with a ticket or an error code.
    virtual void requestReviewFlow(RequestDone done) = 0;
    // Launches the review card with a ticket; ends when the card is gone
    // (error code 0) or with an error code (an unknown or used ticket, or the
    // store refused).
    virtual void launchReviewFlow(ReviewTicket ticket, LaunchDone done) = 0;
};

class LocalReviewService : public ReviewService {
public:
    // An invalid ticket handed to launchReviewFlow ends with this code.
    static constexpr int kInvalidTicket = -100;

    // `answerByItself`: nobody can see the card (headless), so it answers
    // "Not now" after headlessCardSeconds.
    explicit LocalReviewService(ReviewServiceSettings settings = {}, bool answerByItself = false);

    ReviewServiceSettings& settings() { return settings_; }
    void setAnswerByItself(bool b) { answerByItself_ = b; }

    void requestReviewFlow(RequestDone done) override;
    void launchReviewFlow(ReviewTicket ticket, LaunchDone done) override;

    // What has happened, for tests and the log.
    int requestsMade() const { return requests_; }
    int cardsShown() const { return cardsShown_; }
    bool cardOpen() const { return card_ != nullptr; }

    // ---- System hooks ----
    void frameBegin(World& world) override;
    void objectDestroyed(GameObject& obj) override;

private:
    struct Pending {
        double due = 0;                // unscaled s
        std::function<void()> deliver; // runs on the main loop
    };
    void queue(std::function<void()> deliver);
    void openCard(World& world, LaunchDone done);
    void closeCard(World& world, const char* how);

    ReviewServiceSettings settings_;
    bool answerByItself_;
    World* world_ = nullptr;
    double now_ = 0;
    uint64_t nextTicket_ = 1;
    std::vector<uint64_t> liveTickets_;
    std::vector<Pending> pending_;
    std::vector<Pending> running_;  // swapped with pending_ while delivering
    GameObject* card_ = nullptr;
    LaunchDone cardDone_;
    double headlessCardUntil_ = -1;
    bool closeRequested_ = false;
    int requests_ = 0;
    int cardsShown_ = 0;
};

}  // namespace eng
