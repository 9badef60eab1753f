// Script verbs for the platform's outside services (docs/script-format.md):
//   web answer PREFIX STATUS ["BODY"]   addresses starting with PREFIX answer STATUS with BODY
//   web fail PREFIX                     ... fail as if there were no connection
//   web stall PREFIX                    ... never answer (the request times out)
// The web verbs need the in-memory responder (headless runs, --net memory).
//   gallery pick FILE                   the open (or next) gallery pick chooses FILE
//   gallery cancel                      ... is cancelled
#pragma once

namespace eng {

class ScriptDriver;
class World;

void registerPlatformCommands(ScriptDriver& driver, World& world);

}  // namespace eng
