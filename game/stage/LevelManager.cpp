#include "game/stage/LevelManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/CUBE.h"
#include "game/classic/Moments.h"
#include "game/ground/AudioManager.h"
#include "game/ground/DailyProgress.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/levelgen/Daily.h"
#include "game/services/AdMobManager.h"
#include "game/stage/Levels.h"
#include "game/stage/MissionManager.h"

namespace {
// A screen opened without a chosen stage plays this one.
constexpr int kDefaultLevel = 185;
constexpr double kPreviewTime = 2;

AdMobManager* ads() {
    return AdMobManager::Instance();
}
}  // namespace

LevelManager::LevelManager() {
    mode_ = {"stage", 0.01};
}

void LevelManager::start() {
    if (missionPreveiwPanel) missionPreveiwPanel->setActive(false);
    ClassicManager::start();
}

// ---------------------------------------------------------------- a stage's games

void LevelManager::loadLevel() {
    // A day's stage is kept and recorded apart from the 300.
    mode_.saved = Vars::daily ? "daily" : "stage";
    clearBoard();
    if (Vars::daily) {
        // A day's stage comes from the generator, titled by its date (the header shows its day under
        // "DAILY").
        const levels::Date date = levels::dateOf(Vars::daily);
        setText(levelTxt, date.day);
        if (gameEndLevelTxt) gameEndLevelTxt->text = "DAILY " + levels::dateText(date);
        if (Levels* levels = Levels::Instance()) levels->LoadDaily(Vars::daily);
        return;
    }
    if (Vars::level == 0) Vars::level = kDefaultLevel;
    setText(levelTxt, Vars::level);
    if (gameEndLevelTxt) gameEndLevelTxt->text = "LEVEL " + std::to_string(Vars::level);
    if (Levels* levels = Levels::Instance()) levels->Load(Vars::level);
}

int LevelManager::playedLevel() {
    if (!Vars::daily) return Vars::level;
    const levels::Date d = levels::dateOf(Vars::daily);
    return d.year * 10000 + d.month * 100 + d.day;
}

std::optional<std::string> LevelManager::unplayable() {
    const Levels* levels = Levels::Instance();
    if (!levels) return "its level file was not read";
    return levels->unplayable;
}

ClassicManager::Stage LevelManager::stage() const {
    Stage on;
    on.number = playedLevel();
    on.fault = unplayable();
    if (const Levels* levels = Levels::Instance()) {
        on.digest = levels->digest;
        if (!on.fault) on.level = &levels->typedLevel;
    }
    return on;
}

void LevelManager::showStage(bool fresh) {
    const Levels* levels = Levels::Instance();
    if (fresh) {
        if (levels) eng::log(levels->removeBlock.dump());
        setMission();
        return;
    }
    isShowPreview = false;
    if (missionPreveiwPanel) missionPreveiwPanel->setActive(false);
    if (!mission) return;
    mission->setMission();
    mission->restoreCounts(game_.missions);
    // Saved while the placement that finishes the last mission was on its way: that win is now.
    if (rules::won(game_, stage().level)) clear();
}

void LevelManager::setMission() {
    if (const Levels* levels = Levels::Instance()) Vars::blockList = levels->typedLevel.shapes;
    if (mission) mission->setMission();
    isShowPreview = true;
    if (missionPreveiwPanel) {
        missionPreveiwPanel->setActive(true);
        missionPreveiwPanel->call("setMission");
    }
    invoke("hidePreview", kPreviewTime);
}

void LevelManager::hidePreview() {
    isShowPreview = false;
    if (missionPreveiwPanel) missionPreveiwPanel->call("close");
}

void LevelManager::skipPreview() {
    if (!isShowPreview) return;
    cancelInvoke();
    hidePreview();
}

void LevelManager::onBackKey() {
    if (isShowPreview) {
        skipPreview();
        return;
    }
    ClassicManager::onBackKey();
}

// ---------------------------------------------------------------- what a placement shows

void LevelManager::showCount(int num, int count, eng::Object* cell) {
    if (mission) mission->checkMission(num, count, cell);
}

void LevelManager::showChainBroken(CUBE& view) {
    AudioManager::cue("snd_chain", 0.5f);
    if (effectPanel && chainEffect) {
        eng::Object& effect = runtime().instantiate(chainEffect, *effectPanel);
        effect.position = view.object().position;
    }
}

// ---------------------------------------------------------------- the end of a stage

void LevelManager::clear() {
    eng::log("clear");
    state = 1;
    if (Vars::daily) {
        daily::markWon(Vars::daily);
    } else if (Vars::clearLevel < Vars::level) {
        Vars::clearLevel = Vars::level;
        Vars::save("clearLevel", Vars::clearLevel);
        if (auto* a = ads()) a->sendStage();
    }
    gameEnd = true;
    discardGame();  // won: nothing is left to pick up
    sendRecord();
    // A pause open while the last lines cleared gives way to the cleared content.
    isPause = false;
    showEndContent(clearObj);
    if (clearObj)
        if (eng::Object* nextBtn = clearObj->findInChildren("nextBtn")) {
            // The last stage has no next one; a day's stage goes back to the calendar.
            if (!Vars::daily && Vars::level <= Vars::maxLevel) {
                const bool last = Vars::level == Vars::maxLevel;
                if (auto* s = nextBtn->get<eng::Sprite>()) s->alpha = last ? 0.5f : 1;
                if (auto* box = nextBtn->get<eng::BoxCollider>()) box->enabled = !last;
            }
        }
    invoke("showGameOverPanel", 1);
    if (Moments* moments = Moments::of(runtime())) moments->stageCleared(1);
}

bool LevelManager::interstitialDue() const {
    return (Vars::level > 50 && Vars::playTime > 1) || Vars::playTime > 2;
}

void LevelManager::next() {
    interstitialRule();
    isContinueOpen = false;
    if (Vars::daily) {
        runtime().loadScreen(names::dailyScreen);
        return;
    }
    Vars::level += 1;
    loadLevel();
}

std::vector<eng::Ref<eng::Object>> LevelManager::endContents() const {
    std::vector<eng::Ref<eng::Object>> contents = ClassicManager::endContents();
    contents.push_back(clearObj);
    return contents;
}

void LevelManager::goHome() {
    AudioManager::cue("snd_btn", 1);
    ClassicManager::goHome();
    // A day's stage is left for its calendar, as its "next" goes there.
    if (Vars::daily) runtime().loadScreen(names::dailyScreen);
}

void LevelManager::showRewardAds() {
    AudioManager::cue("snd_btn", 1);
    if (auto* a = ads()) a->rewardVideoShow();
}

void LevelManager::closeContinue() {
    AudioManager::cue("snd_btn", 1);
    AudioManager::cue("snd_gameOver", 1);
    ClassicManager::closeContinue();
}

const eng::MethodTable* LevelManager::methods() const {
    static const eng::MethodTable table{classicMethods(),
                                        {
                                            // The loader's call once the level is read: this
                                            // stage's waiting game comes back, else a new game.
                                            eng::method("gameInit", &LevelManager::resumeOrBegin),
                                            eng::method("hidePreview", &LevelManager::hidePreview),
                                            eng::method("skipPreview", &LevelManager::skipPreview),
                                            eng::method("next", &LevelManager::next),
                                        }};
    return &table;
}
