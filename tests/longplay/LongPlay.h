#pragma once
// Long play: whole games played by the automatic player (and by weaker players, so that games also
// end early) through the real game, headless, with pieces dragged by script lines as a finger would.
// The automatic player's own model of the rules runs beside the game and the two are compared after
// every settled placement (board, chains, colours, score, mission counts), so a fault in either shows.
// The invariants are checked after every frame: board values 0 to 7, a score that only rises within a
// game, mission counts that only fall, a game that ends exactly when nothing fits, no fault logged.
#include <cstdint>
#include <optional>
#include <string>

namespace longplay {

struct Figures {
    long games = 0;
    long byRules = 0;  // of them, played through the rules alone
    long classicGames = 0;
    long stageGames = 0;
    long stagesWon = 0;
    long gamesLost = 0;
    long continues = 0;
    long placements = 0;
    long linesCleared = 0;
    long frames = 0;
    long bestScore = 0;

    void add(const Figures& other);
    std::string text() const;
};

// One game from `seed` through the running game: the seed chooses the mode (classic, or a stage), the
// player and the window, and seeds the game's dealing. Returns what broke, or nothing. `assetsDir`
// empty: the game's own, found as a player's start finds it.
std::optional<std::string> play(uint32_t seed, Figures& figures, const std::string& assetsDir = "");

// One game from `seed` through the game's rules over plain values, without the runtime (a thousand
// times quicker): the stages are read from their files in `mapDir`. The same players, the same model
// beside it, and the same invariants after every placement.
std::optional<std::string> playByRules(uint32_t seed, const std::string& mapDir, Figures& figures);

}  // namespace longplay
