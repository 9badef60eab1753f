/*
 * Maps hair styles to names and back through one table, so a new style needs a row there or it is
 * written as "short".
 */
#include "game/content/OpponentProfile.h"

namespace td {

namespace {
struct StyleName {
    HairStyle style;
    const char* name;
};
constexpr StyleName kStyles[] = {{HairStyle::Short, "short"}, {HairStyle::Long, "long"},
                                 {HairStyle::Spiky, "spiky"}, {HairStyle::Bald, "bald"},
                                 {HairStyle::Bun, "bun"},     {HairStyle::Cap, "cap"}};
}  // namespace

const char* hairStyleName(HairStyle s) {
    for (const auto& e : kStyles)
        if (e.style == s) return e.name;
    return "short";
}

// The match is exact, including case. On failure out keeps its value, so callers can preset a
// default.
bool hairStyleFromName(const std::string& name, HairStyle& out) {
    for (const auto& e : kStyles)
        if (name == e.name) {
            out = e.style;
            return true;
        }
    return false;
}

}  // namespace td
