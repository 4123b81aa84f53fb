/*
 * Runs a stage on top of the classic game. loadLevel asks Levels for the stage, and Levels answers
 * by calling "gameInit" by name, which resumes a saved game or begins a new one. The start board,
 * shapes and missions come from the loader's typedLevel, while Vars::daily chooses between a day's
 * stage and a numbered one throughout. Score, lines and emptied cells are passed on to the mission
 * bar as they happen, and clear() ends a won stage. Saved games carry the level's number and
 * digest, so that they return to the level they were played on.
 */
#include "game/stage/LevelManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/CUBE.h"
#include "game/classic/GameRecords.h"
#include "game/classic/Moments.h"
#include "game/ground/AudioManager.h"
#include "game/ground/DailyProgress.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/levelgen/Daily.h"
#include "game/services/AdMobManager.h"
#include "game/stage/Levels.h"
#include "game/stage/MissionManager.h"
#include "game/stage/StageRules.h"

namespace {
// A screen opened without a chosen stage plays this one.
constexpr int kDefaultLevel = 185;
constexpr double kPreviewTime = 2;

AdMobManager* ads() {
    return AdMobManager::Instance();
}
}  // namespace

// The panel is hidden before the base start, so that a preview opened during that start would not
// be hidden again.
void LevelManager::start() {
    if (missionPreveiwPanel) missionPreveiwPanel->setActive(false);
    ClassicManager::start();
}

// ---------------------------------------------------------------- a stage's games

void LevelManager::loadLevel() {
    clearBoard();
    if (Vars::daily) {
        // A day's stage comes from the generator, titled by its date (the header shows its day under
        // "DAILY").
        const levels::Date date = levels::dateOf(Vars::daily);
        setText(levelTxt, date.day);
        if (gameEndLevelTxt) gameEndLevelTxt->text = "DAILY " + levels::dateText(date);
        // Loading comes last: LoadDaily calls "gameInit" before it returns, so the board must
        // already be empty and the titles set by then.
        if (Levels* levels = Levels::Instance()) levels->LoadDaily(Vars::daily);
        return;
    }
    if (Vars::level == 0) Vars::level = kDefaultLevel;
    setText(levelTxt, Vars::level);
    if (gameEndLevelTxt) gameEndLevelTxt->text = "LEVEL " + std::to_string(Vars::level);
    // In test mode this returns while the download is still running, and "gameInit" follows later.
    // From the resources the stage is set up before the call returns.
    if (Levels* levels = Levels::Instance()) levels->Load(Vars::level);
}

// For example 7 March 2025 gives 20250000 + 300 + 7 = 20250307. Levels builds its stage number for
// a day in the same way, so the two must change together.
int LevelManager::playedLevel() {
    if (!Vars::daily) return Vars::level;
    const levels::Date d = levels::dateOf(Vars::daily);
    return d.year * 10000 + d.month * 100 + d.day;
}

// A missing loader gives the same reason as a file that was not read, so callers need not tell the
// two apart.
std::optional<std::string> LevelManager::unplayable() {
    const Levels* levels = Levels::Instance();
    if (!levels) return "its level file was not read";
    return levels->unplayable;
}

bool LevelManager::canBegin() {
    if (std::optional<std::string> fault = unplayable()) {
        eng::log("stage " + std::to_string(Vars::level) + " not set up: " + *fault);
        return false;
    }
    return true;
}

void LevelManager::beginGame() {
    if (Levels* levels = Levels::Instance()) eng::log(levels->removeBlock.dump());
    setMission();
}

// Fills in the allowed shapes and the mission bar, then opens the preview. Levels must have
// finished parsing, since the shapes are read from its typedLevel.
void LevelManager::setMission() {
    if (const Levels* levels = Levels::Instance()) Vars::blockList = levels->typedLevel.shapes;
    if (mission) mission->setMission();
    isShowPreview = true;
    if (missionPreveiwPanel) {
        missionPreveiwPanel->setActive(true);
        missionPreveiwPanel->call("setMission");
    }
    // Called by name, so "hidePreview" has to stay in the table of methods(). skipPreview cancels
    // this call when the player closes the preview early.
    invoke("hidePreview", kPreviewTime);
}

std::vector<int> LevelManager::shapePool() const {
    return Vars::blockList;
}

void LevelManager::beginRecord() {
    const Levels* levels = Levels::Instance();
    GameRecords::begin(runtime().prefs().folder(), Vars::daily ? "daily" : "stage", playedLevel(),
                       levels ? levels->digest : "", bestAtStart_);
}

// Sets the number grid, which says whether a cell is filled, and the cell views, which carry
// colour and chains. The grid is written even where a cell has no view.
void LevelManager::startBoard() {
    const Levels* levels = Levels::Instance();
    for (int x = 0; x < G::rows; ++x) {
        for (int y = 0; y < G::cols; ++y) {
            // Codes from 10 up are filled cells and lower ones are empty. Without a loader every
            // code is 0 and the board starts empty.
            const int code = levels ? levels->typedLevel.cubes[size_t(x)][size_t(y)] : 0;
            // A pre-filled cell holds 1 whatever colour it shows.
            grid.nums[x][y] = code >= 10 ? 1 : 0;
            CUBE* view = cubeAt(x, y);
            if (!view) continue;
            if (code >= 10) {
                view->show(level::colourOf(code));
            } else {
                view->hide();
            }
            // Set on every cell, empty ones included, so that a lock left by an earlier game is
            // overwritten.
            view->setLock(level::chainsOf(code));
        }
    }
}

void LevelManager::hidePreview() {
    isShowPreview = false;
    if (missionPreveiwPanel) missionPreveiwPanel->call("close");
}

void LevelManager::skipPreview() {
    if (!isShowPreview) return;
    // The timed hidePreview is dropped first, or it would send "close" to the panel a second time.
    cancelInvoke();
    hidePreview();
}

// While the preview is up the back key is used up by closing it, and the classic handling gets the
// next press.
void LevelManager::onBackKey() {
    if (isShowPreview) {
        skipPreview();
        return;
    }
    ClassicManager::onBackKey();
}

// ---------------------------------------------------------------- counting

void LevelManager::onScoreSettled() {
    if (mission) mission->checkMission(stage::kScore, score, nullptr);
}

// One clearing can count twice: its number of lines towards the line mission, and 1 towards the
// multi-line mission when multiLineMission gives a number other than 0.
void LevelManager::onLinesCompleted(int lines) {
    if (mission) mission->checkMission(stage::kLines, lines, nullptr);
    if (const int multi = stage::multiLineMission(lines); multi && mission)
        mission->checkMission(multi, 1, nullptr);
}

// A chained cell loses a chain and returns early, so it stays filled and counts for no colour
// mission this time. A later clearing, once it is free, empties and counts it.
void LevelManager::clearCell(int a, int b) {
    CUBE* view = cubeAt(a, b);
    if (view && stage::clearEntry(view->lockNum) == stage::Clearing::BreaksChain) {
        breakChain(*view);
        return;
    }
    // The colour is read from the view before emptyCell handles the cell. A colour mission's
    // number is kColour plus the block's colour number.
    if (view && mission) mission->checkMission(stage::kColour + view->blockNum, 1, &view->object());
    emptyCell(a, b);
}

void LevelManager::breakChain(CUBE& view) {
    AudioManager::cue("snd_chain", 0.5f);
    if (effectPanel && chainEffect) {
        eng::Object& effect = runtime().instantiate(chainEffect, *effectPanel);
        // The position is copied unchanged, so the effect sits on the cell only while the effect
        // panel and the cell's parent share the same coordinates.
        effect.position = view.object().position;
    }
    // One chain goes per clearing: a cell locked with 2 needs two clearings to be free and a third
    // to be emptied.
    view.setLock(view.lockNum - 1);
}

// ---------------------------------------------------------------- the game kept between runs

void LevelManager::captureDetails(SavedGame& g, const Ahead& ahead) const {
    g.level = playedLevel();
    if (const Levels* levels = Levels::Instance()) g.levelDigest = levels->digest;
    // A start cell holds 1 whatever colour it shows.
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y)
            if (const CUBE* view = cubeAt(x, y);
                view && view->blockNum > 0 && g.nums[size_t(x)][size_t(y)] != 0)
                g.colours[size_t(x)][size_t(y)] = view->blockNum;
    // The counts as the placements on their way will leave them: lines first, then each emptied
    // cell, then the final score (counts stop at 0, so the order between placements does not matter).
    level::Missions slots = mission ? mission->missions() : level::Missions{};
    // For example a line mission with 10 to go and placements of 2 and 1 lines on their way is
    // saved with 7 to go.
    for (int lines : ahead.lines) {
        stage::count(slots, stage::kLines, lines);
        if (const int multi = stage::multiLineMission(lines)) stage::count(slots, multi, 1);
    }
    for (int colour : ahead.emptied) stage::count(slots, stage::kColour + colour, 1);
    // The score is counted once with the saved total, not by placement as lines and cells are.
    stage::count(slots, stage::kScore, g.score);
    g.missions.clear();
    // Only the counts are saved, in slot order. Which mission each belongs to comes from the level
    // file, and the digest check guards that match.
    for (const level::Mission& m : slots) g.missions.push_back(m.count);
}

// Gives a reason only for the same stage with a different digest. A save of another stage yields
// nothing here, as ownsGame deals with that case.
std::optional<std::string> LevelManager::outdated(const SavedGame& g) const {
    const Levels* levels = Levels::Instance();
    if (!levels || g.level != playedLevel() || g.levelDigest == levels->digest) return std::nullopt;
    return "the level file of stage " + std::to_string(g.level) + " has changed since it was saved";
}

bool LevelManager::ownsGame(const SavedGame& g) const {
    if (g.level == playedLevel()) return true;
    const std::string what = Vars::daily ? "day " : "stage ";
    eng::log("the saved " + savedMode() + " game is of " + what + std::to_string(g.level) + "; " + what +
             std::to_string(playedLevel()) + " begins a new game");
    return false;
}

// A resumed game skips the preview. The mission bar is first set up afresh from the level and then
// given the saved counts, so setMission must come before restoreCounts.
void LevelManager::restoreDetails(const SavedGame& g) {
    isShowPreview = false;
    if (missionPreveiwPanel) missionPreveiwPanel->setActive(false);
    if (const Levels* levels = Levels::Instance()) Vars::blockList = levels->typedLevel.shapes;
    if (!mission) return;
    mission->setMission();
    // Taken before the saved counts go in, so that clear() runs only if restoring them finished
    // the missions, and not for a level whose missions already count as done when fresh.
    const bool open = !stage::allDone(mission->missions());
    mission->restoreCounts(g.missions);
    // Saved while the placement that finishes the last mission was on its way: that win is now.
    if (open && stage::allDone(mission->missions())) clear();
}

// ---------------------------------------------------------------- the end of a stage

void LevelManager::clear() {
    eng::log("clear");
    // State 1 makes panelCue choose the clear sound, and state 3 the game-over sound.
    state = 1;
    if (Vars::daily) {
        daily::markWon(Vars::daily);
    } else if (Vars::clearLevel < Vars::level) {
        // Progress only rises: winning stage 20 again with clearLevel at 35 saves nothing and
        // sends nothing. A day's win is marked by its day and leaves clearLevel alone.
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
                // Both branches are written out, so a button dimmed and disabled on the last stage
                // works again if the same panel is shown for another one.
                if (auto* s = nextBtn->get<eng::Sprite>()) s->alpha = last ? 0.5f : 1;
                if (auto* box = nextBtn->get<eng::BoxCollider>()) box->enabled = !last;
            }
        }
    invoke("showGameOverPanel", 1);
    if (Moments* moments = Moments::of(runtime())) moments->stageCleared(1);
}

const char* LevelManager::panelCue() const {
    if (state == 3) return "snd_gameOver";
    if (state == 1) return "snd_clear";
    return nullptr;
}

// Past stage 50 a lower playTime is enough: at stage 51 a playTime of 2 is due, while at stage 50
// it takes 3.
bool LevelManager::interstitialDue() const {
    return (Vars::level > 50 && Vars::playTime > 1) || Vars::playTime > 2;
}

void LevelManager::next() {
    // Runs before the level number rises, so a check of Vars::level made in it still sees the
    // stage just finished.
    interstitialRule();
    isContinueOpen = false;
    if (Vars::daily) {
        runtime().loadScreen(names::dailyScreen);
        return;
    }
    Vars::level += 1;
    // The next stage is loaded within the same screen, whereas a day's stage leaves for another
    // one.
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
    // These names are called as strings, "gameInit" by Levels and "hidePreview" by invoke, so
    // renaming one here without its callers still compiles but breaks the call.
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
