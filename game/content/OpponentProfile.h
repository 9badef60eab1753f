// One rival driver of the versus screen: a name and the colours its portrait
// is painted with.
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace td {

enum class HairStyle { Short, Long, Spiky, Bald, Bun, Cap };

struct OpponentProfile {
    std::string name = "Rival";                  // shown on the versus screen and the name box, default "Rival"
    eng::Color skin{0.93f, 0.76f, 0.62f};        // face, default light tan
    eng::Color hair{0.3f, 0.2f, 0.1f};           // hair or cap, default brown
    HairStyle hairStyle = HairStyle::Short;      // default short
    eng::Color eyes{0.2f, 0.35f, 0.6f};          // irises, default blue
    eng::Color shirt{0.2f, 0.45f, 0.8f};         // shoulders, default blue
    eng::Color background{0.95f, 0.8f, 0.3f};    // portrait backdrop, default yellow
    bool beard = false;                          // default none
    bool glasses = false;                        // default none
};

const char* hairStyleName(HairStyle s);
bool hairStyleFromName(const std::string& name, HairStyle& out);

}  // namespace td
