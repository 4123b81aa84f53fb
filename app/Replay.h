#pragma once
// A game record played through the running game, as the hand of a script's lead: the mode's screen
// opens on a new game dealt from the record's seed, each placement is a press on the piece, a move over
// its cell and a release, and each continue is taken when it is offered. Where placements overlapped,
// each drop and each step of the placements on their way comes in the record's order, whatever the
// frame clock says, so a game played in a window lands on the same state headless. It stops at the
// first step the game does not take, with a log line.
#include "engine/Script.h"
#include "game/rules/Record.h"

namespace app {

eng::Script::Lead replayLead(rules::Record record);

}  // namespace app
