#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Vars.h"

void ClassicManager::randomBlock(int num) {
    tier_ = num;
    Vars::blockList = Rules::tierShapes(num);
}

void ClassicManager::blockReset() {
    cancelHold();
    if (!forcedDeal_ && Vars::blockList.empty()) eng::log(object().name + ": no shapes to deal from");
    if (forcedDeal_) GameRecords::stop("a deal was forced");
    const Rules::Deal dealt = forcedDeal_ ? Rules::Deal{*forcedDeal_, 1}
                                          : rules::dealShapes(Vars::blockList, GameRecords::dealing());
    touchEnable = true;
    parkBlockCount = 0;
    for (int round = 0; round < dealt.rounds; ++round) onDeal();
    const std::array<BLOCK*, 3> set = pieces();
    for (size_t i = 0; i < set.size(); ++i) {
        BLOCK* piece = set[i];
        if (!piece) continue;
        piece->object().setActive(true);
        piece->reset(dealt.shapes[i]);
        if (auto* box = piece->object().get<eng::BoxCollider>()) box->enabled = true;
    }
    for (BLOCK* piece : set)
        if (piece) piece->move();
    afterDeal();
}

void ClassicManager::onDeal() {
    ++makeBlockTime;
}

void ClassicManager::afterDeal() {
    if (const std::optional<int> tier = rules::widenedTier(makeBlockTime)) randomBlock(*tier);
}

bool ClassicManager::enableBlock(const BLOCK& piece) const {
    return Rules::enableBlock(grid.nums, piece.getNum());
}

// A fresh deal replaces the piece in the hand too: the drag ends, so a stale fit cannot be placed.
void ClassicManager::cancelHold() {
    if (!selected) return;
    disAbled();
    selected = false;
    isEnable = false;
    curBlock.reset();
}

void ClassicManager::deal(const std::array<int, 3>& shapes) {
    forcedDeal_ = shapes;
    blockReset();
    forcedDeal_.reset();
}

void ClassicManager::setBoard(const Values& values) {
    GameRecords::stop("the board was laid out by hand");
    for (int y = 0; y < G::cols; ++y) {
        for (int x = 0; x < G::rows; ++x) {
            const int v = values[size_t(x)][size_t(y)];
            grid.nums[x][y] = v;
            CUBE* c = cubeAt(x, y);
            if (!c) continue;
            if (v > 0) {
                c->show(v);
            } else {
                c->hide();
            }
            c->setLock(0);
        }
    }
}
