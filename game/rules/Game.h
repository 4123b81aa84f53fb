#pragma once
// One game as a value: everything that decides it, the placements on their way included. A drop starts
// a placement and each later step of it is one call that returns what it did, so the controllers run
// the steps on their timeline and paint from each result, two placements overlapping as the player
// makes them; `place` runs a placement whole for the automatic player, the level tool and a record
// played one placement after another. The saved game keeps the value as it will settle.
#include <array>
#include <functional>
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

// The steps of a placement after its drop, in their order: the piece lands and scores, the lines
// found at the drop are counted (and a new set dealt after the third piece), the clear groups go one
// by one, and the line points settle it.
enum class Phase { land, lines, group, settle };

// A placement on its way, from its drop to its last step.
struct Flight {
    int number = 0;  // the game's placements counted from 1: which one this is
    int slot = 0;
    std::vector<Index> placed;
    int colour = 0;
    int piecePoints = 0;
    // The lines complete at the drop, on the board as it was then (a cell still clearing for an
    // earlier placement is filled), with their clear groups.
    int lines = 0;
    Groups groups;
    // The colours the cells showed at the drop: a clear counts a cell's colour as it showed then,
    // even at its second entry, or once an earlier placement has emptied it.
    Values shown{};
    bool setDone = false;  // the third piece of its set
    Phase next = Phase::land;
    std::size_t group = 0;  // the next group to clear
    bool operator==(const Flight&) const = default;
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
    int placements = 0;           // placements dropped
    std::vector<Flight> flights;  // placements on their way, in drop order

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
    game.flights.clear();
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

// The lose test: none of the waiting pieces fits anywhere.
bool lost(const Game& game);

// The stage's mission slots as the game stands: the level's numbers with the game's counts.
level::Missions slots(const Game& game, const level::Level& stage);
// The stage is won: it had missions to do and every one is done.
bool won(const Game& game, const level::Level* stage);

// The placement on its way numbered `number`, or null.
const Flight* flight(const Game& game, int number);

// Drops the piece of `slot` anchored at (x, y) on the board values as they are: a cell still clearing
// for an earlier placement is filled. Writes its cells and finds the lines it completes. Refused, with
// nothing changed (null), when the slot is used, the piece does not fit, the piece before it has not
// landed yet (it can be picked up only from there) or the stage is won.
const Flight* drop(Game& game, const level::Level* stage, int slot, int x, int y);

// What one step of a placement did.
struct Stepped {
    bool ran = false;  // false: no placement of that number is on its way
    Phase phase = Phase::land;
    int number = 0;
    std::size_t group = 0;  // the group cleared by a group step
    int points = 0;         // added to the score
    bool deal = false;      // the lines step of the set's third piece: the caller deals a new set now
    std::vector<Entry> entries;  // a group step's entries, in order
    // The mission events counted, in order: (mission number, count); one per emptied entry of a group.
    std::vector<std::pair<int, int>> counted;
    int wonAt = -1;       // which of `counted` won the stage
    bool judged = false;  // the settle step ran the lose test: nothing else was on its way
    bool lost = false;    // ... and no waiting piece fits (a won stage is never lost)
    bool ended = false;   // the placement's last step
};

// The placement `number` stops where it is, the rest of its steps never run: its sequence was cut
// short (the screen was left, a new game begun).
void abandon(Game& game, int number);

// Runs the next step of the placement `number`. Line scoring and clearing are the rules' own: the
// lines step adds the multi-line bonus and counts the lines missions, each group entry breaks a chain
// or empties its cell (counting its colour), the settle step adds 10 a line and counts the score.
Stepped step(Game& game, const level::Level* stage, int number);

// How long a placement waits before its next step, after the step before it (the drop for the
// first): the piece glides 0.1 s, the lines are looked at 0.1 s after it lands, the groups clear 0.03 s
// apart from then, and the settle step follows the last group by 0.03 s, or the lines step at once.
double waitBefore(const Flight& flight);

// What one placement did, gathered from its drop to its end, in the order the game shows it.
struct Outcome {
    bool legal = false;  // false: refused at the drop; nothing changed
    std::vector<Index> placed;
    int colour = 0;  // the piece's colour
    int piecePoints = 0;
    int lines = 0;                           // complete lines, found at the drop
    std::vector<std::vector<Entry>> groups;  // the clear groups in the order they clear
    int linePoints = 0;                      // 10 a line and the multi-line bonus
    std::vector<Index> chainsBroken;         // one entry per chain, in clearing order
    std::vector<std::pair<int, int>> counted;
    bool setDone = false;  // the third piece of the set: a new set is dealt
    bool won = false;      // the stage's last mission was done by this placement
    int wonAt = -1;        // which of `counted` did it
    bool lost = false;     // no waiting piece fits any more (never once won)
};

// Runs the placement `number` on its way to its end, after every earlier one, each to its end; `deal`
// is called where a new set is due.
Outcome finish(Game& game, const level::Level* stage, int number, const std::function<void()>& deal);
// Runs every placement on its way to its end, oldest first.
void finishAll(Game& game, const level::Level* stage, const std::function<void()>& deal);
// The score once the placements on their way have ended: each still adds the points of its steps to
// come.
int settledScore(const Game& game);
// The game as it will stand once the placements on their way have ended, with a new set still due
// where one is (`parkBlockCount` 3).
Game settled(Game game, const level::Level* stage);

// A whole placement, after the ones on their way have ended: the drop and every step, a new set dealt
// with `random` once the third piece is down, and the lose test.
template <class Random>
Outcome place(Game& game, const level::Level* stage, int slot, int x, int y, Random& random) {
    const auto dealNow = [&] { deal(game, stage, random); };
    finishAll(game, stage, dealNow);
    const Flight* f = drop(game, stage, slot, x, y);
    if (!f) return {};
    return finish(game, stage, f->number, dealNow);
}

}  // namespace rules
