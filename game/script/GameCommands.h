// The game's own verbs and readings for driver scripts (docs/script-format.md):
//   gameloader KEY VALUE   one of the run-wide switches the remote
//                          configuration sets: onlysornaads, loadingadenable,
//                          popupclosedelay (text), popupclosetime (a whole
//                          number of seconds, 0..600, nothing else)
//   admanager appopen      ad network A's manager shows its app-open ad
//                          (ShowAppOpenAd, with its retries)
//   admanager checkads     ... starts its periodic ad check (StartCheckAds)
//   expect reading rpm PATH X [TOL]    the engine rpm handed to the truck's engine sound
//   expect reading smoke PATH 0|1     whether any of the truck's wheels smokes now
// A verb whose words do not fit fails with one error line naming them.
#pragma once

namespace eng {
class ScriptDriver;
}

namespace td {

void registerGameCommands(eng::ScriptDriver& driver);

}  // namespace td
