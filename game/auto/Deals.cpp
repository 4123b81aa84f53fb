#include "game/auto/Deals.h"

#include "game/board/Rules.h"

namespace autoplay {

Hand dealThree(const std::vector<int>& pool, eng::Random& random) {
    return Rules::dealShapes(pool, random).shapes;
}

ClassicDeals::ClassicDeals() : blockList(Rules::tierShapes(1)) {}

Hand ClassicDeals::next(eng::Random& random) {
    const Rules::Deal deal = Rules::dealShapes(blockList, random);
    // Every set drawn counts as a deal, and the tiers look at the count once the deal is done.
    makeBlockTime += deal.rounds;
    if (makeBlockTime == 5) blockList = Rules::tierShapes(2);
    if (makeBlockTime == 10) blockList = Rules::tierShapes(3);
    if (makeBlockTime == 30) blockList = Rules::tierShapes(4);
    return deal.shapes;
}

}  // namespace autoplay
