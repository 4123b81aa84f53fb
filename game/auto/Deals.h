#pragma once
// Dealing by the game's own rule (Rules::dealShapes): three shapes drawn uniformly from the allowed list,
// drawn again while all three are the same; the classic game widens the list in four tiers.
#include <array>
#include <vector>

#include "engine/Random.h"

namespace autoplay {

using Hand = std::array<int, 3>;  // shape numbers of the three offered pieces; 0 = already placed

Hand dealThree(const std::vector<int>& pool, eng::Random& random);

// The classic game's deals: the deal counter and the tier it selects.
struct ClassicDeals {
    int makeBlockTime = 0;
    std::vector<int> blockList;
    ClassicDeals();
    Hand next(eng::Random& random);
};

}  // namespace autoplay
