// The rating request: a ticket fetched in advance launches the review card
// directly, a second request in the same scene fetches a new ticket first,
// and every way of not getting a card ends on the store page exactly once.
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ReviewService.h"
#include "engine/ui/Button.h"
#include "game/services/AppRating_Vesk.h"

namespace {

struct RatingFixture {
    explicit RatingFixture(eng::ReviewServiceSettings s = {}, bool answerByItself = false)
        : review(*h.world.findSystem<eng::LocalReviewService>()) {
        review.settings() = s;
        review.setAnswerByItself(answerByItself);
        rating = &h.world.createObject("Rating").addComponent<AppRating_Vesk>();
        rating->storeHost = "https://store.test";
    }
    int storeOpens() const {
        int n = 0;
        const std::string page = "https://store.test/store/apps/details?id=" + h.app.identifier();
        for (const auto& u : h.app.openedURLs()) n += u == page;
        return n;
    }
    eng::Button* cardButton(const char* name) const {
        auto* card = h.world.find("ReviewCard");
        if (!card) return nullptr;
        auto* c = card->transform().find("Card");
        auto* t = c ? c->find(name) : nullptr;
        return t ? t->gameObject().getComponent<eng::Button>() : nullptr;
    }
    eng::HeadlessWorld h;
    eng::LocalReviewService& review;
    AppRating_Vesk* rating = nullptr;
};

}  // namespace

TEST(AppRating, TicketInHandLaunchesTheCardAndASecondCallFetchesANewOne) {
    RatingFixture f;
    f.h.runSeconds(0.5);
    EXPECT_TRUE(f.rating->hasTicket());
    EXPECT_EQ(f.review.requestsMade(), 1);

    f.rating->RateAndReview();
    f.h.runSeconds(0.5);
    EXPECT_EQ(f.review.requestsMade(), 1);  // no new request: the ticket in hand is used
    EXPECT_EQ(f.review.cardsShown(), 1);
    ASSERT_NE(f.cardButton("Star5"), nullptr);
    EXPECT_NE(f.cardButton("NotNow"), nullptr);
    EXPECT_TRUE(f.cardButton("Star5")->click());
    f.h.run(3);
    EXPECT_FALSE(f.review.cardOpen());
    EXPECT_EQ(f.h.world.find("ReviewCard"), nullptr);
    EXPECT_FALSE(f.rating->hasTicket());  // used once

    f.rating->RateAndReview();
    f.h.runSeconds(1);
    EXPECT_EQ(f.review.requestsMade(), 2);
    EXPECT_EQ(f.review.cardsShown(), 2);
    EXPECT_TRUE(f.cardButton("NotNow")->click());
    f.h.run(3);
    EXPECT_FALSE(f.review.cardOpen());
    EXPECT_EQ(f.storeOpens(), 0);
}

TEST(AppRating, NoCardMeansTheStorePageExactlyOnce) {
    struct Case {
        const char* what;
        int requestError;
        int launchError;
    };
    const Case cases[] = {{"no ticket can be had", 3, 0}, {"the launch fails", 0, 7}};
    for (const Case& c : cases) {
        eng::LogCapture log;
        RatingFixture f({c.requestError, c.launchError, 0.1f, 1.0f}, true);
        f.h.runSeconds(0.5);
        EXPECT_EQ(f.storeOpens(), 0) << c.what;  // the unforced request at scene start is silent
        f.rating->RateAndReview();
        f.h.runSeconds(2);
        EXPECT_EQ(f.storeOpens(), 1) << c.what;
        EXPECT_EQ(f.review.cardsShown(), 0) << c.what;
    }
}

TEST(AppRating, HeadlessCardAnswersNotNowByItselfAndATicketIsGoodOnce) {
    RatingFixture f({0, 0, 0.1f, 1.0f}, true);
    f.h.runSeconds(0.3);
    f.rating->RateAndReview();
    f.h.runSeconds(0.3);
    EXPECT_TRUE(f.review.cardOpen());
    f.h.runSeconds(1.2);
    EXPECT_FALSE(f.review.cardOpen());

    // A used or made-up ticket is refused by the service itself.
    int error = 1;
    f.review.launchReviewFlow(eng::ReviewTicket{1}, [&](int e) { error = e; });
    f.h.runSeconds(0.3);
    EXPECT_EQ(error, eng::LocalReviewService::kInvalidTicket);
}

TEST(AppRating, AddressOfTheStorePageIsEncoded) {
    EXPECT_EQ(eng::Application::encodeQueryValue("com.truckduel.game"), "com.truckduel.game");
    EXPECT_EQ(eng::Application::encodeQueryValue("a b&c=d/\xff"), "a%20b%26c%3Dd%2F%FF");
}
