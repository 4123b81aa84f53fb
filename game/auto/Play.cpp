/*
 * Runs whole games as a loop: while an offered piece fits and moves remain, the player chooses,
 * the piece goes onto the board and its slot becomes 0, and three used slots bring a new deal. The
 * stage loop also ends on a win. The classic loop leaves `won` false, whatever the score.
 */
#include "game/auto/Play.h"

#include "game/rules/BLOCKDATA.h"
#include "game/rules/Random.h"

namespace autoplay {

namespace {

bool anyFits(const Position& p, const Hand& hand) {
    for (int piece : hand)
        if (piece != 0 && fitsAnywhere(p, piece)) return true;
    return false;
}

bool allPlaced(const Hand& hand) {
    return hand[0] == 0 && hand[1] == 0 && hand[2] == 0;
}

// Plays one move; false when the player finds none.
bool playMove(Position& p, Hand& hand, Player& player) {
    const std::optional<Move> move = player.choose(p, hand);
    if (!move) return false;
    // The player must name a slot still on offer and an anchor that fits; neither is tested here.
    const ShapeMasks& s = shape(hand[size_t(move->slot)]);
    place(p, s, s.base << bitOf(move->x, move->y));
    hand[size_t(move->slot)] = 0;
    return true;
}

}  // namespace

GameResult playStage(const Stage& stage, uint32_t seed, Player& player, int maxMoves) {
    // Only the deals draw from this source, so a seed gives the same hands in the same order
    // whatever moves are made.
    rules::Random random(seed);
    Position p = stage.start;
    Hand hand = dealThree(stage.pool, random);
    GameResult result;
    // The game runs the lose test only after a placement; a first deal that fits nowhere is just as lost.
    while (result.moves < maxMoves && anyFits(p, hand)) {
        if (!playMove(p, hand, player)) break;
        ++result.moves;
        if (p.won()) {
            result.won = true;
            break;
        }
        if (allPlaced(hand)) hand = dealThree(stage.pool, random);
    }
    result.score = p.score;
    return result;
}

GameResult playClassic(uint32_t seed, Player& player, int maxMoves) {
    rules::Random random(seed);
    ClassicDeals deals;
    Position p = Position::classic();
    Hand hand = deals.next(random);
    GameResult result;
    while (result.moves < maxMoves && anyFits(p, hand)) {
        if (!playMove(p, hand, player)) break;
        ++result.moves;
        if (allPlaced(hand)) hand = deals.next(random);
    }
    result.score = p.score;
    return result;
}

}  // namespace autoplay
