/*
 * Builds the classic board and runs a game's life around it: set-up, the frame loop, pause,
 * resume, replay and leaving. `start` lays out the cells, then `loadLevel` picks up the saved game
 * or has `gameInit` begin a new one, and `update` hands the pointer to the drag handlers while a
 * piece is selected. `game_` is the game itself; `score`, `grid` and the labels are views that
 * must be brought back in line when it is replaced. `gameEnd`, `isPause` and `isContinueOpen`
 * decide what the back key and a suspended program do.
 */
#include "game/classic/ClassicManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/Geometry.h"
#include "game/classic/GameRecords.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/services/AdMobManager.h"
#include "game/ui/CountUp.h"

namespace {
// May be null, so callers test the result before using it.
AdMobManager* ads() {
    return AdMobManager::Instance();
}
}  // namespace

// ---------------------------------------------------------------- creation, set-up, frame loop

void ClassicManager::awake() {
    fitScreen();
}

void ClassicManager::fitScreen() {
    if (bg) bg->scale = {Vars::screenWid, 1, 1};
    const float ui = Vars::interfaceScale(Vars::screenWid);
    if (!gameUi) return;
    gameUi->scale = {ui, ui, 1};
    // Sideways, the board's middle is the screen's: the figures and the pieces stand beside it.
    const bool wide = Vars::landscape(Vars::screenWid);
    // The offset is scaled too, because the board's middle moves with the interface: a middle at y
    // = 100 under a scale of 0.8 stands at 80, so the root goes to -80.
    gameUi->position = {0, wide ? -WideGeometry::middleY * ui : 0, 0};
}

void ClassicManager::onResize() {
    // The order matters: `fitScreen` reads `Vars::screenWid`, so the screen's values are refreshed
    // first, and the pieces find their places once the interface has its new scale.
    Vars::followScreen();
    fitScreen();
    for (BLOCK* piece : pieces())
        if (piece) piece->rehome();
}

void ClassicManager::start() {
    // The grid must exist before `makeBlock` puts the cell views into it, and both before
    // `loadLevel` paints the board through them.
    grid.init();
    makeBlock();
    for (BLOCK* piece : pieces())
        if (piece) piece->setOriPos();
    loadLevel();
}

void ClassicManager::update() {
    const eng::InputState& in = runtime().input();
    if (in.keyBack) onBackKey();
    // A fresh deal at will is a tester's tool: in a player's hands it would be endless free deals.
    if (in.keyA) {
        if (Vars::isTest) {
            GameRecords::stop("a fresh deal was asked for");
            blockReset();
        } else {
            eng::log("key A ignored: a fresh deal works only in test mode");
        }
    }
    // With a second finger down, or no piece selected, the drag is left as it stands for this
    // frame.
    if (in.touchCount > 1 || !selected) return;
    const Finger f{in.pointerX, in.pointerY};
    if (in.pointerDown) {
        HandleTouchMoved(f);
    } else if (in.pointerReleased) {
        HandleTouchEnded(f);
        // Cleared after the release is handled, since `held()` answers null as soon as this is
        // false.
        selected = false;
    }
}

void ClassicManager::onApplicationPause(bool paused) {
    if (!paused) return;
    if (!gameEnd && !isPause) {
        // This saves as well, as its last step; a game already paused is just saved again below,
        // and after a loss `canSave` turns that into nothing.
        pauseGame();
    } else {
        saveGame();
    }
}

void ClassicManager::onApplicationQuit() {
    saveGame();
}

void ClassicManager::onBackKey() {
    if (gameEnd) {
        if (isContinueOpen) {
            closeContinue();
        } else {
            goHome();
        }
    } else if (isPause) {
        resumeGame();
    } else {
        pauseGame();
    }
}

// ---------------------------------------------------------------- the board

void ClassicManager::makeBlock() {
    eng::Runtime& rt = runtime();
    // `x` runs across the screen and is the grid's row index, `y` runs upwards and is its column
    // index, hence the bounds `rows` for `x` and `cols` for `y`.
    for (int y = 0; y < G::cols; ++y) {
        for (int x = 0; x < G::rows; ++x) {
            const eng::Vec3 at{G::r * x - startXp, G::r * y - startYp + BoardGeometry::shiftY, 0};
            if (bgParent && bgImg) {
                eng::Object& back = rt.instantiate(bgImg, *bgParent);
                back.position = at;
                if (eng::Object* sprite = back.child("back"))
                    if (auto* s = sprite->get<eng::Sprite>()) s->enabled = false;
            }
            if (blockParent && cube) {
                eng::Object& view = rt.instantiate(cube, *blockParent);
                view.position = {at.x, at.y, -300};
                CUBE* c = view.get<CUBE>();
                // Value 0 is an empty cell. A template without a `CUBE` leaves a null view here,
                // which is why users of `cubeAt` test what it returns.
                grid.Set(x, y, eng::refOf(c), 0);
                if (c) c->setNum(0);
                view.name = "block_" + std::to_string(x) + "," + std::to_string(y);
            }
            if (rect) {
                rect->object().position = {-startXp - G::r / 2, -startYp - G::r / 2 + BoardGeometry::shiftY,
                                           0};
                // Resized on each pass, so the last one counts: at x = rows - 1 and y = cols - 1
                // the rectangle is r * rows by r * cols, starting half a cell outside the first
                // cell's centre.
                rect->width = G::r * float(x + 1);
                rect->height = G::r * float(y + 1);
            }
        }
    }
}

// ---------------------------------------------------------------- new games

void ClassicManager::loadLevel() {
    // Emptied first, so that a stage `gameInit` refuses to set up shows a blank board.
    clearBoard();
    setText(bestTxt, Vars::classicBestScore);
    resumeOrBegin();
}

void ClassicManager::gameInit() {
    const Stage on = stage();
    // Refused before anything is touched: `begun_` is not raised, so a screen on which no game was
    // set up has nothing to save.
    if (on.fault) {
        eng::log("stage " + std::to_string(on.number) + " not set up: " + *on.fault);
        return;
    }
    // What the last game still had running ends with it, and so does its saved copy.
    stopAll();
    discardGame();
    begun_ = true;
    // The continues taken carry on to the next stage; only a replay gives them back.
    const int continues = continueTime;
    // `continueTime` is a reference into `game_`, so this assignment overwrites it; hence the copy
    // taken before and written back after. The references themselves stay bound, as the object is
    // assigned to and not recreated.
    game_ = rules::newGame(on.level, Vars::classicBestScore);
    game_.continueTime = continues;
    // Number 0 with an empty digest marks a game without a level.
    game_.level = on.level ? on.number : 0;
    game_.levelDigest = on.level ? on.digest : "";
    showEndContent({});
    if (bestImg && keepsBest()) bestImg->object().setActive(false);
    showStage(true);
    score = 0;
    gameEnd = false;
    setText(scoreTxt, 0);
    onScoreSettled();
    paintBoard();
    Vars::blockList = rules::pool(game_, on.level);
    GameRecords::begin(runtime().prefs().folder(), on.level ? savedMode() : "classic", game_.level,
                       game_.levelDigest, game_.bestAtStart, runtime().time());
    blockReset();
    // A start board may leave no room for the first pieces: that is a loss, as after a placement.
    checkLose();
    showObject(gameOverPanel, false);
    // Counts games set up here, not those picked up from a save. `interstitialDue` reads the count
    // and `interstitialRule` puts it back to 0.
    Vars::countUp(Vars::playTime);
    Vars::save("playTime", Vars::playTime);
    AudioManager::cue("snd_gameSet", 1);
}

// ---------------------------------------------------------------- the end panel's controls

void ClassicManager::pauseGame() {
    AudioManager::cue("snd_btn", 1);
    if (gameEnd) return;
    if (keepsBest())
        if (auto* a = ads()) a->bannerShow_2();  // the larger banner
    fillEndPanel("txt_pause");
    isPause = true;
    state = 0;
    showEndContent(pauseObj);
    // Found by name in `classicMethods`, so the entry there must keep this spelling; `resumeGame`
    // cancels it by the same name.
    invoke("showGameOverPanel", 0.1);
    saveGame();
}

void ClassicManager::fillEndPanel(const char* title) {
    if (!keepsBest()) return;
    if (resultImg) {
        resultImg->spriteName = title;
        resultImg->makePixelPerfect();
    }
    setText(gameOverBestTxt, Vars::classicBestScore);
    setText(gameOverScoreTxt, score);
}

void ClassicManager::resumeGame() {
    AudioManager::cue("snd_btn", 1);
    if (auto* a = ads()) a->bannerShow_1();
    isPause = false;
    // A resume within the panel's opening delay must not let the panel open afterwards.
    cancelInvoke("showGameOverPanel");
    showObject(gameOverPanel, false);
    showObject(pauseObj, false);
}

void ClassicManager::goHome() {
    if (gameEnd) sendRecord();  // the continue offer left unanswered ends the game
    // Once the game is lost `canSave` refuses, so this writes just for a game that can go on.
    saveGame();                 // a game left is waiting when the mode is opened again
    if (auto* a = ads()) a->ShowInterstitialAd();
    runtime().loadScreen(names::mainScreen);
}

void ClassicManager::replay() {
    if (gameEnd) sendRecord();
    // Asked before `gameInit`, which sets `score` to 0 and raises the play count, the two figures
    // the rule looks at.
    interstitialRule();
    // `gameInit` carries this count over, so a replay has to clear it beforehand.
    continueTime = 0;
    isContinueOpen = false;
    isPause = false;
    gameInit();
}

bool ClassicManager::interstitialDue() const {
    // A score of 1000 with a count of 1 is not enough; a score of 1001, or a count of 2, is.
    return score > 1000 || Vars::playTime >= 2;
}

void ClassicManager::interstitialRule() {
    if (interstitialDue()) {
        Vars::playTime = 0;
        Vars::save("playTime", Vars::playTime);
        if (auto* a = ads()) a->ShowInterstitialAd();
    } else if (auto* a = ads()) {
        a->bannerShow_1();
    }
}

void ClassicManager::showGameView() {
    if (auto* a = ads()) a->bannerHide();
    setGameView(true);
}

void ClassicManager::closeGameView() {
    if (auto* a = ads()) a->bannerShow_2();
    setGameView(false);
}

// ---------------------------------------------------------------- helpers

std::vector<eng::Ref<eng::Object>> ClassicManager::endContents() const {
    return {pauseObj, continueObj, gameOverObj};
}

void ClassicManager::showEndContent(const eng::Ref<eng::Object>& content) {
    // An empty `content` matches nothing and hides them all. The list is virtual, so contents a
    // derived controller adds are hidden by the same call.
    for (const eng::Ref<eng::Object>& c : endContents()) showObject(c, content && c == content);
}

void ClassicManager::clearBoard() {
    game_.nums = {};
    game_.colours = {};
    game_.locks = {};
    paintBoard();
}

void ClassicManager::setGameView(bool look) {
    if (gameOverPanel)
        if (eng::Object* view = gameOverPanel->child("gameView"))
            if (auto* s = view->get<eng::Sprite>()) s->alpha = look ? 0.01f : 1.0f;
    showObject(gameViewCloseBtn, look);
}

std::array<BLOCK*, 3> ClassicManager::pieces() const {
    auto of = [](const eng::Ref<eng::Object>& o) { return o ? o->get<BLOCK>() : nullptr; };
    // The position in this array is the slot number `parkBlock` passes to the rules, so the order
    // must not change.
    return {of(block_1), of(block_2), of(block_3)};
}

BLOCK* ClassicManager::held() const {
    // `curBlock` outlives the hold: it still names the dropped piece until that lands, so
    // `selected` has to be tested as well.
    if (!selected || !curBlock) return nullptr;
    return curBlock->get<BLOCK>();
}

CUBE* ClassicManager::cubeAt(int x, int y) const {
    // Tested before the casts below, which would turn a negative index into a huge one.
    if (x < 0 || x >= G::rows || y < 0 || y >= G::cols) return nullptr;
    return grid.cubes[size_t(x)][size_t(y)].get();
}

void ClassicManager::setMarks(bool on) {
    for (int y = 0; y < G::cols; ++y)
        for (int x = 0; x < G::rows; ++x)
            if (CUBE* c = cubeAt(x, y); c && c->preCheck) c->preCheck->object().setActive(on);
}

void ClassicManager::showObject(const eng::Ref<eng::Object>& o, bool on) {
    if (o) o->setActive(on);
}

void ClassicManager::setText(const eng::Ref<eng::Label>& label, int value) {
    if (!label) return;
    // The score counts up to its new value where its layout asks for it.
    if (auto* counter = label->object().get<CountUp>()) {
        counter->to(value);
        return;
    }
    label->text = std::to_string(value);
}

const eng::MethodTable& ClassicManager::classicMethods() {
    // Built once, on the first call, and shared from then on, so the pointer `methods` returns
    // stays valid.
    static const eng::MethodTable table{
        eng::method("checkEnableBlock", &ClassicManager::checkEnableBlock),
        eng::method("selectBlock", &ClassicManager::selectBlock),
        eng::method("pauseGame", &ClassicManager::pauseGame),
        eng::method("resumeGame", &ClassicManager::resumeGame),
        eng::method("goHome", &ClassicManager::goHome),
        eng::method("replay", &ClassicManager::replay),
        eng::method("showGameView", &ClassicManager::showGameView),
        eng::method("closeGameView", &ClassicManager::closeGameView),
        eng::method("showRewardAds", &ClassicManager::showRewardAds),
        eng::method("closeContinue", &ClassicManager::closeContinue),
        eng::method("continueGame", &ClassicManager::continueGame),
        eng::method("showGameOverPanel", &ClassicManager::showGameOverPanel),
    };
    return table;
}

const eng::MethodTable* ClassicManager::methods() const {
    return &classicMethods();
}
