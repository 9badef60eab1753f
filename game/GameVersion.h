// The version the game binary reports (--version): the project version and,
// when built from a git checkout, the commit.
#pragma once

namespace td {

const char* gameVersionText();  // e.g. "truckduel 0.1.0 (git 1a2b3c4d5e6f)"

}  // namespace td
