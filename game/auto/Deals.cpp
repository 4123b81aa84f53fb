#include "game/auto/Deals.h"

#include <algorithm>
#include <functional>

#include "game/board/Rules.h"

namespace autoplay {

namespace {

bool canDiffer(const std::vector<int>& pool) {
    return std::adjacent_find(pool.begin(), pool.end(), std::not_equal_to<>()) != pool.end();
}

Hand drawThree(const std::vector<int>& pool, eng::Random& random) {
    Hand hand{};
    for (int& piece : hand) piece = pool.empty() ? 0 : pool[size_t(random.range(int(pool.size())))];
    return hand;
}

bool allSame(const Hand& hand) {
    return hand[0] == hand[1] && hand[1] == hand[2];
}

}  // namespace

Hand dealThree(const std::vector<int>& pool, eng::Random& random) {
    Hand hand = drawThree(pool, random);
    while (allSame(hand) && canDiffer(pool)) hand = drawThree(pool, random);
    return hand;
}

ClassicDeals::ClassicDeals() : blockList(Rules::tierShapes(1)) {}

Hand ClassicDeals::next(eng::Random& random) {
    Hand hand;
    do {
        ++makeBlockTime;
        hand = drawThree(blockList, random);
    } while (allSame(hand) && canDiffer(blockList));
    if (makeBlockTime == 5) blockList = Rules::tierShapes(2);
    if (makeBlockTime == 10) blockList = Rules::tierShapes(3);
    if (makeBlockTime == 30) blockList = Rules::tierShapes(4);
    return hand;
}

}  // namespace autoplay
