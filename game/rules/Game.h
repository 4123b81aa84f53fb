#pragma once
// One game as a value: everything that decides it, and the placement as one call that returns what it
// did. The controllers paint and time what an outcome says, the saved game keeps the value, and the
// automatic player and the record verifier play it without any view.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Level.h"
#include "game/rules/Missions.h"
#include "game/rules/Rules.h"

namespace rules {

struct Piece {
    int type = 0;  // shape number
    bool used = false;
    bool operator==(const Piece&) const = default;
};

struct Game {
    Values nums{};     // board values
    Values colours{};  // the colour each cell shows (a stage's start cells hold 1 in `nums`)
    Values locks{};    // chains left on each cell
    std::array<Piece, 3> pieces{};
    int score = 0;
    int bestAtStart = 0;  // the best score when the game began
    int continueTime = 0;
    int makeBlockTime = 0;  // deals so far
    int tier = 1;           // the dealing tier the classic pool comes from
    int parkBlockCount = 0;
    // A stage game's level, its level file's digest and what each of its four mission slots still
    // misses (the mission numbers are the level's).
    int level = 0;
    std::string levelDigest;
    std::vector<int> missions;

    bool operator==(const Game&) const = default;
};

// A new game: the classic game's empty board, or a stage's start board and missions from its level.
Game newGame(const level::Level* stage = nullptr, int best = 0);

// The shapes the next deal draws from: the stage's, or the classic game's tier.
std::vector<int> pool(const Game& game, const level::Level* stage);

// Gives the game the pieces of a deal drawn: the classic game counts every set drawn and widens its
// tier at the counts that do. Whether the tier changed.
bool dealt(Game& game, const level::Level* stage, const Deal& drawn);

// Deals three new pieces from the pool with `random`.
template <class Random>
Deal deal(Game& game, const level::Level* stage, Random& random) {
    const Deal drawn = dealShapes(pool(game, stage), random);
    dealt(game, stage, drawn);
    return drawn;
}

// A continue after a loss: the start board again (the classic game's empty one) with a new set; the
// score, the missions and the deal counter go on.
template <class Random>
void continueGame(Game& game, const level::Level* stage, Random& random) {
    const Game start = newGame(stage);
    game.nums = start.nums;
    game.colours = start.colours;
    game.locks = start.locks;
    ++game.continueTime;
    deal(game, stage, random);
}

// One entry of a clear group, as it happened.
struct Entry {
    Index cell;
    Clearing did = Clearing::Empties;
    int colour = 0;      // the colour the cell shows (counted when it empties)
    int chainsLeft = 0;  // the cell's chains once this entry is done
};

// What one placement did, in the order the game shows it.
struct Outcome {
    bool legal = false;  // false: the slot is used or the piece does not fit there; nothing changed
    std::vector<Index> placed;
    int colour = 0;  // the piece's colour
    int piecePoints = 0;
    int lines = 0;                           // complete lines, found at the drop
    std::vector<std::vector<Entry>> groups;  // the clear groups in the order they clear
    int linePoints = 0;                      // 10 a line and the multi-line bonus
    std::vector<Index> chainsBroken;         // one entry per chain, in clearing order
    // The mission events counted, in order: (mission number, count).
    std::vector<std::pair<int, int>> counted;
    bool setDone = false;  // the third piece of the set: a new set is dealt
    bool won = false;      // the stage's last mission was done by this placement
    int wonAt = -1;        // which of `counted` did it
    bool lost = false;     // no waiting piece fits any more (never once won)
};

// The lose test: none of the waiting pieces fits anywhere.
bool lost(const Game& game);

// The stage's mission slots as the game stands: the level's numbers with the game's counts.
level::Missions slots(const Game& game, const level::Level& stage);

// Places the piece of `slot` anchored at (x, y): writes it, clears the complete lines through it (a
// chained cell loses one chain per clear group entry instead of emptying), adds its points and counts
// the stage's missions. No deal and no lose test: `place` adds them. An illegal placement changes
// nothing.
Outcome placeAndClear(Game& game, const level::Level* stage, int slot, int x, int y);

// A whole placement: placeAndClear, a new set dealt with `random` once the third piece is down, and the
// lose test (a won stage is never lost).
template <class Random>
Outcome place(Game& game, const level::Level* stage, int slot, int x, int y, Random& random) {
    Outcome out = placeAndClear(game, stage, slot, x, y);
    if (!out.legal) return out;
    if (out.setDone) deal(game, stage, random);
    out.lost = !out.won && lost(game);
    return out;
}

}  // namespace rules
