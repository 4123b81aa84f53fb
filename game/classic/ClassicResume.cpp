// The game in progress kept between runs: taken as it will stand once what is on its way has ended,
// written after every placement settles and whenever the game is paused, left, closed or sent away,
// and picked up, paused, when the mode opens again.
#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"

std::string ClassicManager::savedMode() const {
    if (!mode_.saved.empty()) return mode_.saved;
    return object().name == names::classicManager ? "classic" : "";
}

SavedGame ClassicManager::captureGame() const {
    SavedGame g;
    static_cast<rules::Game&>(g) = rules::settled(game_, stage().level);
    g.mode = savedMode();
    return g;
}

void ClassicManager::saveGame() {
    if (canSave()) captureGame().write(runtime().prefs().folder());
}

void ClassicManager::saveGame(const SavedGame& game) {
    if (canSave()) game.write(runtime().prefs().folder());
}

bool ClassicManager::canSave() const {
    return begun_ && !gameEnd && !runtime().prefs().folder().empty() && !savedMode().empty();
}

void ClassicManager::discardGame() {
    const std::string& folder = runtime().prefs().folder();
    if (!folder.empty() && !savedMode().empty()) SavedGame::discard(folder, savedMode());
}

bool ClassicManager::restoreGame() {
    const std::string& folder = runtime().prefs().folder();
    if (folder.empty() || savedMode().empty()) return false;
    const Stage on = stage();
    // A stage's game belongs to the very level file it was played on.
    auto outdated = [&on](const SavedGame& saved) -> std::optional<std::string> {
        if (saved.level != on.number || saved.levelDigest == on.digest) return std::nullopt;
        return "the level file of stage " + std::to_string(saved.level) + " has changed since it was saved";
    };
    std::optional<SavedGame> g = SavedGame::read(folder, savedMode(), outdated);
    if (!g) return false;
    if (g->level != on.number) {
        const std::string what = savedMode() == "daily" ? "day " : "stage ";
        eng::log("the saved " + savedMode() + " game is of " + what + std::to_string(g->level) + "; " + what +
                 std::to_string(on.number) + " begins a new game");
        discardGame();
        return false;
    }
    // Its deals came from another run's source: no record can play it again.
    GameRecords::stop("the game was picked up from its save");
    stopAll();
    begun_ = true;
    game_ = *g;
    score = game_.score;
    gameEnd = false;
    isContinueOpen = false;
    isPause = false;
    setText(scoreTxt, score);
    showObject(pauseObj, false);
    showObject(continueObj, false);
    showObject(gameOverObj, false);
    showObject(gameOverPanel, false);
    paintBoard();
    const std::array<BLOCK*, 3> set = pieces();
    for (size_t i = 0; i < set.size(); ++i) {
        BLOCK* piece = set[i];
        if (!piece) continue;
        piece->reset(game_.pieces[i].type);
        piece->used = game_.pieces[i].used;
        piece->object().setActive(!piece->used);
        if (auto* box = piece->object().get<eng::BoxCollider>()) box->enabled = !piece->used;
    }
    touchEnable = true;
    Vars::blockList = rules::pool(game_, on.level);
    showStage(false);
    // Saved with the whole set placed and its deal on the way: the deal comes now.
    if (parkBlockCount == 3) blockReset();
    if (bestImg) bestImg->object().setActive(score > game_.bestAtStart);
    // Points that were on their way when the game was saved count for the best score as well.
    onScoreSettled();
    // Saved just before a loss, the loss is met again; otherwise the player finds the game paused.
    checkLose();
    if (!gameEnd) pauseGame();
    return true;
}

void ClassicManager::resumeOrBegin() {
    if (restoreGame()) return;
    gameInit();
}
