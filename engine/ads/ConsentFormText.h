// The words of the consent form, in one place: what the card says and what
// its buttons are called. The card's look is drawn elsewhere
// (TestConsentService); these words must keep saying what the game does
// with each answer:
//   Consent         ads of both networks may be personalised; the game
//                   records how its races end (analytics)
//   Do not consent  both networks are asked for non-personalised ads only;
//                   the game records no analytics
//   Close           no answer: the form comes back, and no ad is loaded
//                   until it is answered
#pragma once

namespace eng {

struct ConsentFormText {
    const char* title = "Your privacy";
    const char* body =
        "This game is free because it shows ads from two ad networks. If you consent, they may use "
        "data about your device and how you use apps to pick ads for you, and the game records how "
        "your races end to improve its levels. If you do not consent, you still see ads, but both "
        "networks are asked to show only ads that are not picked from data about you, and the game "
        "records nothing. No ad loads until you answer; your answer is kept on this device.";
    const char* consent = "Consent";
    const char* doNotConsent = "Do not consent";
    const char* privacyPolicy = "Privacy policy";
    const char* close = "Close";
};

}  // namespace eng
