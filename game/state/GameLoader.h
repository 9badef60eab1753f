// Run-wide settings that outlive a scene but not the run of the app, and the
// component whose object survives every scene load.
//
// The statics start at their type's zero when the app starts (0, or no string
// at all -- which is not the same as an empty string) and keep their values
// across scene loads until the app ends. String settings are switches: on
// only when they hold exactly "yes" (see switchOn).
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Component.h"

class GameLoader : public eng::ComponentT<GameLoader> {
public:
    static int gamefrom;                                // 1 once the menu scene has started in this run, default 0
    static int fromgameplay;                            // 1 once a race scene has started in this run, default 0
    static std::optional<std::string> loadingadenable;  // switch: interstitials accompany loading, default unset
    static std::optional<std::string> popupclosedelay;  // switch: popups show their close button after a delay, default unset
    static int popupclosetime;                          // s, that delay in whole seconds, default 0
    static std::optional<std::string> onlysornaads;     // switch: ad network B instead of A, default unset

    // A string switch: on only when it holds exactly "yes" (case-sensitive);
    // unset, empty or any other text is off.
    static bool switchOn(const std::optional<std::string>& setting) { return setting && *setting == "yes"; }

    // Back to the values of a fresh start of the app (tests).
    static void resetStatics();

    // Marks this object to survive scene loads.
    void start() override;
};
