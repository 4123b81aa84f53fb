#pragma once
// Dealing by the game's own rule (rules::dealShapes): three shapes drawn uniformly from the allowed list,
// drawn again while all three are the same; the classic game widens the list in four tiers. Any uniform
// source deals: the rules' own, or the runtime's.
#include <array>
#include <vector>

#include "game/rules/Rules.h"

namespace autoplay {

using Hand = std::array<int, 3>;  // shape numbers of the three offered pieces; 0 = already placed

template <class Random>
Hand dealThree(const std::vector<int>& pool, Random& random) {
    return rules::dealShapes(pool, random).shapes;
}

// The classic game's deals: the deal counter and the tier it selects.
struct ClassicDeals {
    int makeBlockTime = 0;
    std::vector<int> blockList = rules::tierShapes(1);

    template <class Random>
    Hand next(Random& random) {
        const rules::Deal deal = rules::dealShapes(blockList, random);
        // Every set drawn counts as a deal, and the tiers look at the count once the deal is done.
        makeBlockTime += deal.rounds;
        if (const std::optional<int> tier = rules::widenedTier(makeBlockTime))
            blockList = rules::tierShapes(*tier);
        return deal.shapes;
    }
};

}  // namespace autoplay
