// The remote configuration document as the menu receives it: one field per
// key of the same name. A key missing from the document leaves its field
// unset (strings) or 0 (ints); keys the record does not know are ignored.
//
// The document comes from outside, so the reader is strict about types: a
// string switch that arrives as a number, bool, null, object or array counts
// as unset, and a "popupclosetime" that is not a whole number in 0..600 counts
// as 0, each with one error line naming the key; the other keys still apply.
#pragma once
#include <optional>
#include <string>
#include <string_view>

struct Data {
    std::optional<std::string> popupclosedelay;     // switch: delay popups' close buttons
    int popupclosetime = 0;                         // s, that delay, 0..600
    std::optional<std::string> displaylockedtruck;  // switch: the garage opens on the first locked truck
    std::optional<std::string> rateenable;          // switch: ask for a rating on the first visit
    std::optional<std::string> adloadcheck;         // switch: start ad network A's ad check now
    std::optional<std::string> loadingadenable;     // switch: an interstitial accompanies loading
    std::optional<std::string> triggercheck1;       // not used
    std::optional<std::string> triggercheck2;       // not used
    std::optional<std::string> triggercheck3;       // not used
    std::optional<std::string> sornaadsonly;        // switch: ad network B serves every ad

    static constexpr int kMaxPopupCloseTime = 600;  // s, the longest close delay a document may ask for
    // Arrays and objects inside one another that a document may hold; the
    // document is one flat object, so anything deeper is refused before the
    // parser builds it (a megabyte of "[" would take about 75 MB).
    static constexpr int kMaxDepth = 16;

    // Fills `out` from a document. False (with one error line saying why,
    // and `out` untouched) when the text is not valid JSON, not an object,
    // or nests deeper than kMaxDepth.
    static bool parse(std::string_view text, Data& out);
};
