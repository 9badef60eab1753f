// What the garage asks of the in-app rating component: one request for a
// rating. The menu holds it as `UIManager::appRating_` and calls it on the
// first visit of a run when the rating switch is on.
#pragma once

class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;
    virtual void RateAndReview() = 0;
};
