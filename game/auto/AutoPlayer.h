#pragma once
// The automatic player: given the board and the three offered pieces it picks a piece and an anchor.
// It tries the pieces still on offer in every order, keeping the most promising boards after each
// placement (a beam), and judges the board left by the whole set by how open it stays (free cells,
// isolated holes, ragged edges, room for the awkward large shapes) and by the missions' progress. It
// never sees the next deal, and it is deterministic: the same position gives the same move.
#include <optional>
#include <vector>

#include "game/auto/Deals.h"
#include "game/auto/Position.h"

namespace autoplay {

struct Move {
    int slot = 0;  // 0..2, the offered piece
    int x = 0;     // anchor cell
    int y = 0;
};

class Player {
public:
    virtual ~Player() = default;
    // The move to make, or nothing when no offered piece fits.
    virtual std::optional<Move> choose(const Position& position, const Hand& hand) = 0;
};

// A plain player for comparison: the first offered piece that fits, at its first fitting anchor.
class PlainPlayer : public Player {
public:
    std::optional<Move> choose(const Position& position, const Hand& hand) override;
};

struct Weights {
    // Openness, per cell or per feature.
    double empty = 1.0;
    double hole = 4.0;   // a free cell with no free neighbour
    double edge = 0.6;   // a free cell beside a filled one
    double square3 = 8;  // room for the 3 x 3 square
    double bar5 = 3;     // room for a five-cell bar, each direction
    double corner5 = 1;  // room for a five-cell corner, each orientation
    double square2 = 2;  // room for the 2 x 2 square
    // Points gained count a little for themselves (the classic game's goal is its score).
    double points = 0.05;
    // Missions, per unit still missing.
    double lineLeft = 6;
    double multiLeft = 25;
    double colourLeft = 3;
    double scoreLeft = 40;     // for the whole target
    double chainOnColour = 2;  // a chain still holding a cell that a colour mission needs
    double nearLine = 10;      // per neighbouring line a single piece could finish, for a multi-line mission
    // Boards kept after each placement of the search.
    int beam = 12;
};

class AutoPlayer : public Player {
public:
    explicit AutoPlayer(Weights weights = {}) : w_(weights) {}
    std::optional<Move> choose(const Position& position, const Hand& hand) override;

    // The judgement of a board; higher is better. Public for the benchmark and the tests.
    double judge(const Position& p, int pointsGained) const;

private:
    struct Node {
        Position pos;
        double value = 0;
        int points = 0;
        uint8_t used = 0;  // hand slots placed along this line of play
        int8_t slot = -1;  // the first move of this line of play
        int8_t anchor = -1;
        int order = 0;
    };
    std::optional<Move> search(const Position& position, const Hand& hand, int beam);

    Weights w_;
    std::vector<Node> frontier_, children_;
};

}  // namespace autoplay
