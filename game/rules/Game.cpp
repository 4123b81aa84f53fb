#include "game/rules/Game.h"

namespace rules {

Game newGame(const level::Level* stage, int best) {
    Game g;
    g.bestAtStart = best;
    if (!stage) return g;
    for (std::size_t x = 0; x < std::size_t(G::rows); ++x) {
        for (std::size_t y = 0; y < std::size_t(G::cols); ++y) {
            const int code = stage->cubes[x][y];
            // A start cell holds 1 whatever colour it shows.
            g.nums[x][y] = code >= 10 ? 1 : 0;
            g.colours[x][y] = level::colourOf(code);
            g.locks[x][y] = level::chainsOf(code);
        }
    }
    for (const level::Mission& m : stage->missions) g.missions.push_back(m.count);
    return g;
}

std::vector<int> pool(const Game& game, const level::Level* stage) {
    return stage ? stage->shapes : tierShapes(game.tier);
}

bool dealt(Game& game, const level::Level* stage, const Deal& drawn) {
    for (std::size_t i = 0; i < game.pieces.size(); ++i) game.pieces[i] = {drawn.shapes[i], false};
    game.parkBlockCount = 0;
    if (stage) return false;
    game.makeBlockTime += drawn.rounds;
    const std::optional<int> tier = widenedTier(game.makeBlockTime);
    if (tier) game.tier = *tier;
    return tier.has_value();
}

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

namespace {

// Counts one event in the stage's slots, keeping the game's counts; whether it won the stage.
bool count(Game& game, const level::Level& stage, Outcome& out, int num, int amount) {
    level::Missions m = slots(game, stage);
    const stage::Tally t = stage::count(m, num, amount);
    for (std::size_t k = 0; k < m.size() && k < game.missions.size(); ++k) game.missions[k] = m[k].count;
    out.counted.emplace_back(num, amount);
    if (t.won) out.wonAt = int(out.counted.size()) - 1;
    return t.won;
}

}  // namespace

Outcome placeAndClear(Game& game, const level::Level* stage, int slot, int x, int y) {
    Outcome out;
    if (slot < 0 || slot >= int(game.pieces.size())) return out;
    Piece& piece = game.pieces[std::size_t(slot)];
    const BLOCKDATA::Matrix& matrix = matrixOf(piece.type);
    if (piece.used || !fitsAt(game.nums, matrix, x, y)) return out;
    out.legal = true;

    // Written: the piece's colour on its cells, and its points.
    out.colour = BLOCKDATA::color[std::size_t(piece.type)];
    out.placed = placedCells(matrix, x, y);
    for (const Index& c : out.placed) {
        game.nums[std::size_t(c.row)][std::size_t(c.col)] = out.colour;
        game.colours[std::size_t(c.row)][std::size_t(c.col)] = out.colour;
    }
    piece.used = true;
    ++game.parkBlockCount;
    out.setDone = game.parkBlockCount == 3;
    out.piecePoints = piecePoints(piece.type);
    game.score += out.piecePoints;

    // The lines found at the drop, counted before any cell goes.
    const Groups groups = getArr(game.nums, out.placed, out.lines);
    if (stage && out.lines > 0) {
        out.won |= count(game, *stage, out, stage::kLines, out.lines);
        if (const int multi = stage::multiLineMission(out.lines))
            out.won |= count(game, *stage, out, multi, 1);
    }
    // Group by group, entry by entry; a cell keeps showing its colour through the clear, so a cell in two
    // groups counts at each entry.
    const Values shown = game.colours;
    for (const std::vector<Index>& group : groups) {
        std::vector<Entry>& entries = out.groups.emplace_back();
        for (const Index& c : group) {
            const std::size_t a = std::size_t(c.row), b = std::size_t(c.col);
            Entry e{c, clearEntry(game.locks[a][b]), shown[a][b]};
            if (e.did == Clearing::BreaksChain) {
                e.chainsLeft = --game.locks[a][b];
                out.chainsBroken.push_back(c);
            } else {
                if (stage) out.won |= count(game, *stage, out, stage::kColour + e.colour, 1);
                game.nums[a][b] = 0;
                game.colours[a][b] = 0;
            }
            entries.push_back(e);
        }
    }
    out.linePoints = lineScore(out.lines);
    game.score += out.linePoints;
    if (stage) out.won |= count(game, *stage, out, stage::kScore, game.score);
    return out;
}

}  // namespace rules
