#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/GameRecords.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Vars.h"
#include "game/services/AdMobManager.h"

void ClassicManager::checkLose() {
    for (BLOCK* piece : pieces()) {
        if (!piece || piece->used) continue;
        if (enableBlock(*piece)) {
            piece->setAlpah(1);
            if (auto* box = piece->object().get<eng::BoxCollider>()) box->enabled = true;
        } else {
            piece->setAlpah(0.5f);
        }
    }
    if (rules::lost(game_)) GameLose();
}

void ClassicManager::GameLose() {
    // Filled before the gameEnd test: a repeated call refreshes the panel's numbers but does not
    // start a second motion.
    fillEndPanel("txt_gameover");
    if (gameEnd) return;
    gameEnd = true;
    startCoroutine(gameOverMotion());
}

eng::Task ClassicManager::gameOverMotion() {
    if (keepsBest())
        if (auto* ads = AdMobManager::Instance()) ads->sendClassic();
    co_await eng::wait(0.3);

    AudioManager::cue("snd_blockHide", 0.3f);
    std::vector<CUBE*> cells;
    for (int y = 0; y < G::cols; ++y)
        for (int x = 0; x < G::rows; ++x)
            if (CUBE* c = cubeAt(x, y); c && c->blockNum > 0) cells.push_back(c);
    const size_t n = cells.size();
    for (size_t i = 0; i < n; ++i) {
        const int at = runtime().random().range(int(cells.size()));
        cells[size_t(at)]->endMotion();
        cells.erase(cells.begin() + at);
        co_await eng::wait(mode_.vanishInterval);
    }
    co_await eng::wait(0.5);

    AdMobManager* ads = AdMobManager::Instance();
    if (ads && ads->isRewardAdsReady() && continueTime <= 2) {
        isContinueOpen = true;
        state = 2;
        showObject(continueObj, true);
        showObject(gameOverObj, false);
    } else {
        state = 3;
        isContinueOpen = false;
        discardGame();
        sendRecord();
        showObject(continueObj, false);
        showObject(gameOverObj, true);
    }
    gameEnd = true;
    // A pause opened while the losing placement was still running gives way to the offer or the
    // result: the panel shows one content at a time.
    isPause = false;
    showObject(pauseObj, false);
    invoke("showGameOverPanel", 0.1);
}

void ClassicManager::showGameOverPanel() {
    if (auto* ads = AdMobManager::Instance()) ads->bannerShow_2();
    // The panel always opens in full, even if it was left while the board was being looked at.
    setGameView(false);
    showObject(gameOverPanel, true);
    if (const char* cue = panelCue()) AudioManager::cue(cue, 1);
}

const char* ClassicManager::panelCue() const {
    if (state == 3) return "snd_gameOver";
    if (state == 1) return "snd_clear";  // only a stage is ever won
    return nullptr;
}

void ClassicManager::sendRecord() {
    const std::optional<rules::Record>& kept = GameRecords::current();
    // A lost stage proves nothing: only its winning game counts.
    if (!kept || (kept->mode != "classic" && state != 1)) return;
    const std::optional<rules::Record> record = GameRecords::finish();
    if (auto* ads = AdMobManager::Instance(); ads && record) ads->sendRecord(record->text());
}

void ClassicManager::showRewardAds() {
    if (auto* ads = AdMobManager::Instance()) ads->rewardAdsShow();
}

void ClassicManager::closeContinue() {
    discardGame();  // the offer declined, the game is over
    sendRecord();
    isContinueOpen = false;
    showObject(continueObj, false);
    showObject(gameOverObj, true);
}

void ClassicManager::continueGame() {
    GameRecords::continued();
    cancelHold();
    touchEnable = true;
    rules::continueGame(game_, stage().level, GameRecords::dealing());
    if (auto* ads = AdMobManager::Instance()) ads->bannerShow_1();
    paintBoard();
    showDeal();
    Vars::blockList = rules::pool(game_, stage().level);
    showObject(gameOverPanel, false);
    gameEnd = false;
    // The offer is gone with the panel.
    isContinueOpen = false;
    AudioManager::cue("snd_gameSet", 1);
    saveGame();
    // The start board again: it may leave no room for the new pieces.
    checkLose();
}
