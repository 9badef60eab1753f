// Fits a name from outside (the stored player name, a profile name) into a
// name box: drops control characters and surrounding blanks, turns bytes
// that are not UTF-8 into '?', and cuts the rest to at most `maxChars`
// characters and `maxWidth` canvas units at the label's font size, ending a
// cut name with "...". Reads no further than it keeps, so a huge string
// costs no more than a short one; `out` is reused (no allocation once its
// storage is large enough).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {
class Text;
}

namespace td {

// `maxWidth` <= 0 or no font: only the character cut applies.
void fitName(std::string_view raw, size_t maxChars, float maxWidth, const eng::Text& label, std::string& out);

}  // namespace td
