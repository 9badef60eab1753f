// The in-app rating request of the menu scene. Before the first frame it
// asks the review service for a ticket in advance; RateAndReview() launches
// the review card with it, and opens the game's store page instead when no
// card can be had. The garage controller holds it and calls RateAndReview().
#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"
#include "engine/services/ReviewService.h"
#include "game/garage/RatingPrompt.h"

class AppRating_Vesk : public eng::ComponentT<AppRating_Vesk>, public RatingPrompt {
public:
    std::string storeHost = "https://store.example.com";  // host of the store page (deployment setting storeHost)

    void start() override;

    // Shows the review card or, failing that, the store page.
    void RateAndReview() override;
    // Obtains a review ticket; on a failed request with `force` the store page opens.
    eng::Sequence InitReview(bool force = false);
    // Launches the review card (fetching a ticket first when none is held).
    eng::Sequence LaunchReview();
    // Opens the game's page in the store: storeHost + "/store/apps/details?id=" + the app's identifier.
    void DirectlyOpen();

    // For tests: whether a ticket is held.
    bool hasTicket() const { return _playReviewInfo.id != 0; }

private:
    eng::ReviewService* _reviewManager = nullptr;  // the review service's client, made on first use
    eng::ReviewTicket _playReviewInfo;             // the ticket in hand (id 0: none); good for one launch
    eng::SequenceHandle _initSequence{};           // the preparation sequence started before the first frame
};
