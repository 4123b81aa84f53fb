/*
 * Deals three pieces and brings the views in line with game_, which holds the true state.
 * blockReset ends any drag, takes a forced or a drawn deal and hands it to applyDeal, which
 * records it in game_ before showDeal rebuilds the pieces. paintBoard does the same for the cells.
 */
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Vars.h"

void ClassicManager::randomBlock(int num) {
    game_.tier = num;
    Vars::blockList = Rules::tierShapes(num);
}

void ClassicManager::blockReset() {
    cancelHold();
    if (!forcedDeal_ && Vars::blockList.empty()) eng::log(object().name + ": no shapes to deal from");
    // Stopped before the deal is applied, as these shapes do not come from the recorded draw.
    if (forcedDeal_) GameRecords::stop("a deal was forced");
    // Drawn from the pool the game has set out (a stage's shapes, or the classic tier's).
    applyDeal(forcedDeal_ ? Rules::Deal{*forcedDeal_, 1}
                          : rules::dealShapes(Vars::blockList, GameRecords::dealing()));
}

void ClassicManager::applyDeal(const rules::Deal& drawn) {
    touchEnable = true;
    // game_ is updated first, because showDeal reads the new shapes from it.
    const bool widened = rules::dealt(game_, stage().level, drawn);
    showDeal();
    // The pool is swapped after this deal was drawn, so the new tier counts from the next one.
    if (widened) randomBlock(game_.tier);
}

void ClassicManager::showDeal() {
    const std::array<BLOCK*, 3> set = pieces();
    for (size_t i = 0; i < set.size(); ++i) {
        BLOCK* piece = set[i];
        if (!piece) continue;
        piece->object().setActive(true);
        piece->reset(game_.pieces[i].type);
        if (auto* box = piece->object().get<eng::BoxCollider>()) box->enabled = true;
    }
    // The pieces are all rebuilt at home before the first one slides in.
    for (BLOCK* piece : set)
        if (piece) piece->move();
}

bool ClassicManager::enableBlock(const BLOCK& piece) const {
    return Rules::enableBlock(game_.nums, piece.getNum());
}

// A fresh deal replaces the piece in the hand too: the drag ends, so a stale fit cannot be placed.
void ClassicManager::cancelHold() {
    if (!selected) return;
    // Hides the ghost and the marks. touchEnable is not restored here; applyDeal and continueGame
    // set it themselves.
    disAbled();
    selected = false;
    isEnable = false;
    curBlock.reset();
}

void ClassicManager::deal(const std::array<int, 3>& shapes) {
    forcedDeal_ = shapes;
    blockReset();
    // The forced shapes hold for one deal; the next draws from the pool again.
    forcedDeal_.reset();
}

void ClassicManager::setBoard(const Values& values) {
    GameRecords::stop("the board was laid out by hand");
    game_.nums = values;
    // One grid serves as both fill and colour, so a positive value is also the sprite number
    // shown.
    game_.colours = values;
    game_.locks = {};
    paintBoard();
}

void ClassicManager::paintBoard() {
    for (int y = 0; y < G::cols; ++y) {
        for (int x = 0; x < G::rows; ++x) {
            const size_t a = size_t(x), b = size_t(y);
            // Copied even where the cell has no view.
            grid.nums[a][b] = game_.nums[a][b];
            CUBE* c = cubeAt(x, y);
            if (!c) continue;
            if (game_.nums[a][b] > 0) {
                c->show(game_.colours[a][b]);
            } else {
                c->hide();
            }
            // Comes after hide, which switches the overlay off, so the lock count has the last
            // word.
            c->setLock(game_.locks[a][b]);
        }
    }
}
