// The automatic player's bitboard form of the rules and the rules library play the same games: thousands
// of seeded classic and stage games, every placement chosen at random among the legal ones, played
// through both and compared outcome by outcome.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "game/auto/AutoPlayer.h"
#include "game/rules/Game.h"
#include "game/rules/Random.h"

namespace {

// One possible placement: the hand slot, then the board cell, with x running over G::rows and y
// over G::cols.
struct Legal {
    int slot, x, y;
};

// Lists moves by slot, then x, then y. The fixed order matters, because a seeded draw picks by
// index and must find the same move there on every run.
std::vector<Legal> legalMoves(const rules::Game& g) {
    std::vector<Legal> moves;
    for (int slot = 0; slot < 3; ++slot) {
        const rules::Piece& p = g.pieces[size_t(slot)];
        if (p.used) continue;
        const BLOCKDATA::Matrix m = BLOCKDATA::get(p.type);
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y)
                if (rules::fitsAt(g.nums, m, x, y)) moves.push_back({slot, x, y});
    }
    return moves;
}

// Plays one game through both forms, with moves chosen at random among the legal ones or by `player`;
// the first difference, or nothing.
std::optional<std::string> playBoth(const level::Level* stage, uint32_t seed, int maxMoves, int& placements,
                                    int& wins, autoplay::Player* player = nullptr) {
    // The deal and the choice of moves draw from separate generators, so picking a move never
    // shifts which pieces are dealt. Both come from `seed`, so a reported seed replays its game.
    rules::Random dealing(seed);
    std::mt19937 choosing(seed ^ 0x9e3779b9u);
    rules::Game g = rules::newGame(stage);
    rules::deal(g, stage, dealing);
    // Both forms start from the same stage data. From here each is advanced only by its own
    // place(), so an early difference cannot be papered over by copying state across.
    autoplay::Position p =
        stage ? autoplay::Position::stage(stage->cubes, stage->missions) : autoplay::Position::classic();
    for (int move = 0; move < maxMoves; ++move) {
        const std::vector<Legal> moves = legalMoves(g);
        // No piece left in the hand fits, so the game ends with the two forms in agreement.
        if (moves.empty()) return std::nullopt;
        Legal m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(choosing)];
        if (player) {
            autoplay::Hand hand{};
            // A slot already played is passed to the player as 0.
            for (size_t i = 0; i < 3; ++i) hand[i] = g.pieces[i].used ? 0 : g.pieces[i].type;
            const std::optional<autoplay::Move> chosen = player->choose(p, hand);
            // Legal moves exist at this point, so a player that finds none is itself a
            // disagreement.
            if (!chosen)
                return "the player finds no move where the rules find " + std::to_string(moves.size());
            m = {chosen->slot, chosen->x, chosen->y};
        }
        // The piece type is read before rules::place, which changes the game and may change the
        // hand. The shape's base mask is then shifted to the chosen cell's bit.
        const autoplay::ShapeMasks& s = autoplay::shape(g.pieces[size_t(m.slot)].type);
        const autoplay::PlaceResult r = autoplay::place(p, s, s.base << autoplay::bitOf(m.x, m.y));
        const rules::Outcome o = rules::place(g, stage, m.slot, m.x, m.y, dealing);
        ++placements;
        const std::string at = "move " + std::to_string(move) + " (slot " + std::to_string(m.slot) + " at " +
                               std::to_string(m.x) + "," + std::to_string(m.y) + "): ";
        if (!o.legal) return at + "refused by the rules";
        if (o.lines != r.lines)
            return at + "lines " + std::to_string(o.lines) + " against " + std::to_string(r.lines);
        if (o.piecePoints + o.linePoints != r.points) return at + "points differ";
        if (g.score != p.score) return at + "scores differ";
        // The whole board is compared after every move, so a fault is reported at the move that
        // caused it rather than later, when it first affects the score.
        for (int x = 0; x < G::rows; ++x) {
            for (int y = 0; y < G::cols; ++y) {
                const std::string cell = "cell " + std::to_string(x) + "," + std::to_string(y) + " ";
                const bool filled = g.nums[size_t(x)][size_t(y)] > 0;
                if (filled != bool(p.filled & autoplay::cellMask(x, y))) return at + cell + "filled differs";
                if (g.locks[size_t(x)][size_t(y)] != p.chainsAt(x, y)) return at + cell + "chains differ";
                // Colour counts only on filled cells, and only when the position keeps track of
                // it.
                if (p.tracksColour && filled && g.colours[size_t(x)][size_t(y)] != p.colourAt(x, y))
                    return at + cell + "colour differs";
            }
        }
        if (stage) {
            for (size_t k = 0; k < 4; ++k)
                if (g.missions[k] != p.missions[k].count)
                    return at + "mission " + std::to_string(k + 1) + " differs";
            // A move that the rules count as lost is not a win, even if p.won() holds after it.
            if (o.won != (p.won() && !o.lost)) return at + "won differs";
            if (o.won) {
                ++wins;
                return std::nullopt;
            }
        }
        // Checked last, so the board and score of the losing move are compared too.
        if (o.lost) return std::nullopt;
    }
    // Reaching maxMoves without a difference also counts as agreement.
    return std::nullopt;
}

std::optional<level::Level> stageFile(int n) {
    std::ifstream in(std::string(OCTO_SOURCE_DIR) + "/assets/map/" + std::to_string(n) + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    level::Level l;
    // level::read returns something true when it fails, so success falls through to the level.
    if (level::read(text.str(), l)) return std::nullopt;
    return l;
}

// The null stage selects the classic game in both forms, so `wins` stays 0 here.
TEST(Agreement, ClassicGamesPlayTheSameThroughBothForms) {
    int placements = 0, wins = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        const std::optional<std::string> fault = playBoth(nullptr, seed, 120, placements, wins);
        ASSERT_FALSE(fault) << "seed " << seed << ", " << *fault;
    }
    // The automatic player keeps a board open for long games: every tier of the deal, and many lines.
    autoplay::AutoPlayer player;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const std::optional<std::string> fault = playBoth(nullptr, seed, 400, placements, wins, &player);
        ASSERT_FALSE(fault) << "played, seed " << seed << ", " << *fault;
    }
    // Guards against games that end almost at once and compare little: over 2020 games this asks
    // for about 12 placements each.
    EXPECT_GT(placements, 25000);
}

TEST(Agreement, StageGamesPlayTheSameThroughBothForms) {
    int placements = 0, games = 0, wins = 0;
    autoplay::AutoPlayer player;
    for (int n = 1; n <= 300; ++n) {
        const std::optional<level::Level> stage = stageFile(n);
        ASSERT_TRUE(stage) << "stage " << n;
        // seed * 1000 + n gives each game its own number, since n stays below 1000: stage 300 with
        // seed 8 plays 8300.
        for (uint32_t seed = 1; seed <= 8; ++seed, ++games) {
            // One game in eight is the automatic player's, which wins most stages.
            const std::optional<std::string> fault = playBoth(
                &*stage, seed * 1000 + uint32_t(n), 150, placements, wins, seed == 8 ? &player : nullptr);
            ASSERT_FALSE(fault) << "stage " << n << ", seed " << seed << ", " << *fault;
        }
    }
    // 300 stages with 8 seeds each.
    EXPECT_EQ(games, 2400);
    EXPECT_GT(placements, 20000);
    EXPECT_GT(wins, 150) << "wins, mid-clear ones among them, are compared too";
}

}  // namespace
