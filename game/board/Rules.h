#pragma once
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "game/board/Geometry.h"
#include "game/rules/Rules.h"

// The rules library under the names the game's code and tests call, with the runtime's random source,
// and where a cell lies on the canvas. Every rule itself is written once, in game/rules.
struct Rules {
    using Groups = rules::Groups;
    using Deal = rules::Deal;

    static constexpr auto& checkArr = rules::checkArr;
    static constexpr auto& rowCheck = rules::rowCheck;
    static constexpr auto& colCheck = rules::colCheck;
    static constexpr auto& getArr = rules::getArr;
    static constexpr auto& fitsAt = rules::fitsAt;
    static constexpr auto& enableBlock = rules::enableBlock;
    static constexpr auto& placedCells = rules::placedCells;
    static constexpr auto& lineBonus = rules::lineBonus;
    static constexpr auto& lineScore = rules::lineScore;
    static constexpr auto& tierShapes = rules::tierShapes;
    static constexpr auto& scoreAchievement = rules::scoreAchievement;

    static int drawShape(const std::vector<int>& pool, eng::Random& random) {
        return rules::drawShape(pool, random);
    }
    static Deal dealShapes(const std::vector<int>& pool, eng::Random& random) {
        return rules::dealShapes(pool, random);
    }

    // Canvas position of the centre of board cell (x, y).
    static std::pair<float, float> cellCenter(int x, int y) {
        return {BoardGeometry::cellX(x), BoardGeometry::cellY(y)};
    }
};
