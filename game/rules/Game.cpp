/*
 * Plays the block game on plain values, with no drawing or timers. A drop fills the cells at once
 * and queues a flight, which `step` then carries through landing, line counting, clearing group by
 * group and settling, where a loss is judged. Several flights may be under way together, all
 * sharing one board, score and set of mission counts. `finish` and `finishAll` run the same steps
 * without waits, so paced and immediate play follow the same rules.
 */
#include "game/rules/Game.h"

#include <algorithm>

namespace rules {

Game newGame(const level::Level* stage, int best) {
    Game g;
    g.bestAtStart = best;
    if (!stage) return g;
    for (std::size_t x = 0; x < std::size_t(G::rows); ++x) {
        for (std::size_t y = 0; y < std::size_t(G::cols); ++y) {
            // Codes from 10 up are occupied cells: 9 leaves the cell empty, 10 fills it.
            const int code = stage->cubes[x][y];
            // A start cell holds 1 whatever colour it shows.
            g.nums[x][y] = code >= 10 ? 1 : 0;
            g.colours[x][y] = level::colourOf(code);
            g.locks[x][y] = level::chainsOf(code);
        }
    }
    // Kept in the stage's order, because `slots` matches them back to the missions by index.
    for (const level::Mission& m : stage->missions) g.missions.push_back(m.count);
    return g;
}

std::vector<int> pool(const Game& game, const level::Level* stage) {
    return stage ? stage->shapes : tierShapes(game.tier);
}

// Returns whether a tier was set. A stage draws from its own shapes, so it leaves before the
// rounds are counted.
bool dealt(Game& game, const level::Level* stage, const Deal& drawn) {
    for (std::size_t i = 0; i < game.pieces.size(); ++i) game.pieces[i] = {drawn.shapes[i], false};
    game.parkBlockCount = 0;
    if (stage) return false;
    game.makeBlockTime += drawn.rounds;
    const std::optional<int> tier = widenedTier(game.makeBlockTime);
    if (tier) game.tier = *tier;
    return tier.has_value();
}

// A used piece is passed as shape 0, which has no cells: with the first of 5, 12 and 7 used, the
// test gets 0, 12 and 7.
bool lost(const Game& game) {
    std::array<int, 3> waiting{};
    for (std::size_t i = 0; i < waiting.size(); ++i)
        waiting[i] = game.pieces[i].used ? 0 : game.pieces[i].type;
    return noneFits(game.nums, waiting);
}

level::Missions slots(const Game& game, const level::Level& stage) {
    level::Missions m = stage.missions;
    for (std::size_t k = 0; k < m.size() && k < game.missions.size(); ++k) m[k].count = game.missions[k];
    return m;
}

// A stage whose missions already read as done before play is never won.
bool won(const Game& game, const level::Level* stage) {
    return stage && !stage::allDone(stage->missions) && stage::allDone(slots(game, *stage));
}

const Flight* flight(const Game& game, int number) {
    for (const Flight& f : game.flights)
        if (f.number == number) return &f;
    return nullptr;
}

namespace {

// Counts one event in the stage's slots, keeping the game's counts.
void count(Game& game, const level::Level& stage, Stepped& out, int num, int amount) {
    level::Missions m = slots(game, stage);
    const stage::Tally t = stage::count(m, num, amount);
    for (std::size_t k = 0; k < m.size() && k < game.missions.size(); ++k) game.missions[k] = m[k].count;
    out.counted.emplace_back(num, amount);
    if (t.won) out.wonAt = int(out.counted.size()) - 1;
}

}  // namespace

// A refused drop returns null and leaves the game unchanged. The pointer returned leads into
// `game.flights` and dies when the flight settles, so later calls go by its number.
const Flight* drop(Game& game, const level::Level* stage, int slot, int x, int y) {
    if (slot < 0 || slot >= int(game.pieces.size())) return nullptr;
    Piece& piece = game.pieces[std::size_t(slot)];
    const BLOCKDATA::Matrix& matrix = matrixOf(piece.type);
    if (piece.used || !fitsAt(game.nums, matrix, x, y) || won(game, stage)) return nullptr;
    for (const Flight& f : game.flights)
        if (f.next == Phase::land) return nullptr;

    Flight& f = game.flights.emplace_back();
    // Numbers only rise and flights are appended, so the list stays in placement order, which
    // `finish` relies on.
    f.number = ++game.placements;
    f.slot = slot;
    f.colour = BLOCKDATA::color[std::size_t(piece.type)];
    f.placed = placedCells(matrix, x, y);
    for (const Index& c : f.placed) {
        game.nums[std::size_t(c.row)][std::size_t(c.col)] = f.colour;
        game.colours[std::size_t(c.row)][std::size_t(c.col)] = f.colour;
    }
    piece.used = true;
    ++game.parkBlockCount;
    f.setDone = game.parkBlockCount == 3;
    f.piecePoints = piecePoints(piece.type);
    // The piece must be on the board by now, as its cells may complete the lines. Those lines stay
    // filled until the group steps.
    f.groups = getArr(game.nums, f.placed, f.lines);
    // This copy keeps the colours for the clearing steps, even if another flight empties a shared
    // cell first.
    f.shown = game.colours;
    return &f;
}

// Runs one phase of the flight. An unknown number gives a result with `ran` still false.
Stepped step(Game& game, const level::Level* stage, int number) {
    Stepped out;
    auto it = std::find_if(game.flights.begin(), game.flights.end(),
                           [number](const Flight& f) { return f.number == number; });
    if (it == game.flights.end()) return out;
    Flight& f = *it;
    out.ran = true;
    out.number = number;
    out.phase = f.next;
    switch (f.next) {
        case Phase::land:
            out.points = f.piecePoints;
            game.score += out.points;
            f.next = Phase::lines;
            break;
        case Phase::lines:
            // The set is renewed only if no other deal came meanwhile.
            out.deal = f.setDone && game.parkBlockCount == 3;
            if (f.lines > 0) {
                if (stage) {
                    count(game, *stage, out, stage::kLines, f.lines);
                    if (const int multi = stage::multiLineMission(f.lines)) count(game, *stage, out, multi, 1);
                }
                out.points = lineBonus(f.lines);
                game.score += out.points;
            }
            f.next = f.groups.empty() ? Phase::settle : Phase::group;
            break;
        case Phase::group:
            out.group = f.group;
            for (const Index& c : f.groups[f.group]) {
                const std::size_t a = std::size_t(c.row), b = std::size_t(c.col);
                Entry e{c, clearEntry(game.locks[a][b]), f.shown[a][b]};
                if (e.did == Clearing::BreaksChain) {
                    // A chained cell loses one chain and keeps its value and colour, so it still
                    // occupies the board: a lock of 2 leaves 1.
                    e.chainsLeft = --game.locks[a][b];
                } else {
                    if (stage) count(game, *stage, out, stage::kColour + e.colour, 1);
                    game.nums[a][b] = 0;
                    game.colours[a][b] = 0;
                }
                out.entries.push_back(e);
            }
            if (++f.group >= f.groups.size()) f.next = Phase::settle;
            break;
        case Phase::settle:
            out.points = linePoints(f.lines);
            game.score += out.points;
            // Takes the running total, not an amount gained, so it has to follow the addition
            // above.
            if (stage) count(game, *stage, out, stage::kScore, game.score);
            // A later placement still on its way judges the board when it ends.
            out.judged = game.flights.size() == 1;
            // The win is tested after the last count, so a placement that wins is not also
            // reported as lost.
            out.lost = out.judged && !won(game, stage) && lost(game);
            out.ended = true;
            // Ends the life of `f` and `it`; anything read from the flight has to come before.
            game.flights.erase(it);
            break;
    }
    return out;
}

// The flight's remaining points and clearing are dropped, while its placed cells stay on the
// board.
void abandon(Game& game, int number) {
    std::erase_if(game.flights, [number](const Flight& f) { return f.number == number; });
}

double waitBefore(const Flight& f) {
    switch (f.next) {
        case Phase::land:
        case Phase::lines:
            return 0.1;
        case Phase::group:
            return f.group == 0 ? 0 : 0.03;
        case Phase::settle:
            return f.groups.empty() ? 0 : 0.03;
    }
    return 0;
}

Outcome finish(Game& game, const level::Level* stage, int number, const std::function<void()>& deal) {
    Outcome out;
    const Flight* f = flight(game, number);
    if (!f) return out;
    out.legal = true;
    // Copied now, because the settle step erases the flight.
    out.placed = f->placed;
    out.colour = f->colour;
    out.piecePoints = f->piecePoints;
    out.lines = f->lines;
    out.setDone = f->setDone;
    // Earlier placements end first, so points and counts follow the order of play; their outcomes
    // are not returned.
    while (!game.flights.empty() && game.flights.front().number != number) {
        const int earlier = game.flights.front().number;
        finish(game, stage, earlier, deal);
    }
    for (bool ended = false; !ended;) {
        Stepped s = step(game, stage, number);
        // The new set must be in place before the settle step, whose loss test reads the pieces.
        if (s.deal) deal();
        for (const Entry& e : s.entries)
            if (e.did == Clearing::BreaksChain) out.chainsBroken.push_back(e.cell);
        if (s.phase == Phase::group) out.groups.push_back(std::move(s.entries));
        if (s.phase != Phase::land) out.linePoints += s.points;
        if (s.wonAt >= 0) {
            out.won = true;
            // Turns the step's index into one over the whole outcome, so it must precede the
            // append: 4 events so far and a step index of 1 give 5.
            out.wonAt = int(out.counted.size()) + s.wonAt;
        }
        out.counted.insert(out.counted.end(), s.counted.begin(), s.counted.end());
        out.lost = s.lost;
        ended = s.ended;
    }
    return out;
}

void finishAll(Game& game, const level::Level* stage, const std::function<void()>& deal) {
    while (!game.flights.empty()) finish(game, stage, game.flights.front().number, deal);
}

// Adds what the flights have yet to score, without stepping them. One waiting on its groups has
// already booked its piece points and bonus, so only its line points are added.
int settledScore(const Game& game) {
    int score = game.score;
    for (const Flight& f : game.flights) {
        if (f.next == Phase::land) score += f.piecePoints;
        if (f.next <= Phase::lines) score += lineBonus(f.lines);
        score += linePoints(f.lines);
    }
    return score;
}

// Works on its own copy, so the caller's game is untouched. Nothing is dealt, so a used-up set
// stays used in the result.
Game settled(Game game, const level::Level* stage) {
    finishAll(game, stage, [] {});
    return game;
}

}  // namespace rules
