// The game in progress kept between runs: taken as it will stand once what is on its way has ended,
// written after every placement settles and whenever the game is paused, left, closed or sent away,
// and picked up, paused, when the mode opens again.
#include <algorithm>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"

std::string ClassicManager::savedMode() const {
    return object().name == names::classicManager ? "classic" : "";
}

SavedGame ClassicManager::captureGame() const {
    SavedGame g;
    g.mode = savedMode();
    g.nums = grid.nums;
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y)
            if (const CUBE* c = cubeAt(x, y)) g.locks[size_t(x)][size_t(y)] = c->lockNum;
    const std::array<BLOCK*, 3> set = pieces();
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i]) g.pieces[i] = {set[i]->type, set[i]->used};
    g.score = score;
    g.bestAtStart = bestAtStart_;
    g.continueTime = continueTime;
    g.makeBlockTime = makeBlockTime;
    g.tier = tier_;
    g.colours = g.nums;  // a classic cell shows the colour it holds

    Ahead ahead;
    for (const Owed& o : owed_) {
        if (o.lines > 0) ahead.lines.push_back(o.lines);
        for (size_t k = o.cleared; k < o.groups.size(); ++k) {
            for (const Index& c : o.groups[k]) {
                const size_t x = size_t(c.row), y = size_t(c.col);
                int& lock = g.locks[x][y];
                if (rules::clearEntry(lock) == rules::Clearing::BreaksChain) {
                    --lock;
                } else {
                    // A view keeps its colour through a clear, so a cell in two groups counts twice.
                    const CUBE* view = cubeAt(c.row, c.col);
                    ahead.emptied.push_back(view ? view->blockNum : g.colours[x][y]);
                    g.nums[x][y] = 0;
                    g.colours[x][y] = 0;
                }
            }
        }
        g.score += o.points;
        for (size_t i = 0; i < set.size(); ++i)
            if (set[i] && o.piece && &set[i]->object() == o.piece.get()) g.pieces[i].used = true;
    }
    g.parkBlockCount = int(std::count_if(g.pieces.begin(), g.pieces.end(), [](auto& p) { return p.used; }));
    captureDetails(g, ahead);
    return g;
}

void ClassicManager::saveGame() {
    const std::string& folder = runtime().prefs().folder();
    if (!begun_ || gameEnd || folder.empty() || savedMode().empty()) return;
    captureGame().write(folder);
}

void ClassicManager::discardGame() {
    const std::string& folder = runtime().prefs().folder();
    if (!folder.empty() && !savedMode().empty()) SavedGame::discard(folder, savedMode());
}

bool ClassicManager::restoreGame() {
    const std::string& folder = runtime().prefs().folder();
    if (folder.empty() || savedMode().empty()) return false;
    std::optional<SavedGame> g =
        SavedGame::read(folder, savedMode(), [this](const SavedGame& saved) { return outdated(saved); });
    if (!g) return false;
    if (!ownsGame(*g)) {
        discardGame();
        return false;
    }
    // Its deals came from another run's source: no record can play it again.
    GameRecords::stop("the game was picked up from its save");
    stopAll();
    begun_ = true;
    bestAtStart_ = g->bestAtStart;
    makeBlockTime = g->makeBlockTime;
    score = g->score;
    continueTime = g->continueTime;
    parkBlockCount = g->parkBlockCount;
    gameEnd = false;
    isContinueOpen = false;
    isPause = false;
    setText(scoreTxt, score);
    showObject(pauseObj, false);
    showObject(continueObj, false);
    showObject(gameOverObj, false);
    showObject(gameOverPanel, false);
    for (int y = 0; y < G::cols; ++y) {
        for (int x = 0; x < G::rows; ++x) {
            const int v = g->nums[size_t(x)][size_t(y)];
            grid.nums[x][y] = v;
            if (CUBE* c = cubeAt(x, y)) {
                if (v > 0) {
                    c->show(g->colours[size_t(x)][size_t(y)]);
                } else {
                    c->hide();
                }
                c->setLock(g->locks[size_t(x)][size_t(y)]);
            }
        }
    }
    const std::array<BLOCK*, 3> set = pieces();
    for (size_t i = 0; i < set.size(); ++i) {
        BLOCK* piece = set[i];
        if (!piece) continue;
        piece->reset(g->pieces[i].type);
        piece->used = g->pieces[i].used;
        piece->object().setActive(!piece->used);
        if (auto* box = piece->object().get<eng::BoxCollider>()) box->enabled = !piece->used;
    }
    touchEnable = true;
    restoreDetails(*g);
    // Saved with the whole set placed and its deal on the way: the deal comes now.
    if (parkBlockCount == 3) blockReset();
    if (bestImg) bestImg->object().setActive(score > bestAtStart_);
    // Points that were on their way when the game was saved count for the best score as well.
    onScoreSettled();
    // Saved just before a loss, the loss is met again; otherwise the player finds the game paused.
    checkLose();
    if (!gameEnd) pauseGame();
    return true;
}

void ClassicManager::restoreDetails(const SavedGame& game) {
    // The classic pool widens with the deals.
    randomBlock(game.tier);
}

void ClassicManager::resumeOrBegin() {
    if (restoreGame()) return;
    gameInit();
}
