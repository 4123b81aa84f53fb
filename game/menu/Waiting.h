#pragma once
#include <optional>
#include <string>

#include "game/classic/SavedGame.h"

namespace eng {
class Runtime;
}

// The game of `mode` that opening the mode would pick up, as the menu offers it: the same copy the
// game reads, and for a stage game only one of a stage the select offers, saved with the level file
// that stage has now (a changed file makes it another game, which opening the stage sets aside).
std::optional<SavedGame> waitingGame(eng::Runtime& runtime, const std::string& mode);
