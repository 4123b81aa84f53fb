#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/Template.h"
#include "engine/Vec.h"
#include "engine/Widgets.h"
#include "game/board/Geometry.h"
#include "game/board/Grid.h"
#include "game/board/Rules.h"
#include "game/classic/Finger.h"
#include "game/classic/SavedGame.h"
#include "game/rules/Board.h"
#include "game/rules/Game.h"

class BLOCK;
class CUBE;
class PreviewBlock;

// The controller of the classic game: the endless mode, played while any offered piece fits, chasing
// the best score. It lives on the object named "ClassicManager". The game itself is one rules::Game
// value held here: every placement, deal and continue is the rules library's call on it, and the
// fields below are views of it that the timed sequences paint from each placement's outcome, so a
// view may lag the value for a moment, never lead it. The stage controller derives from it: the
// lifecycle (a new game, pause, replay, continue, the end panel) runs in one order written here, and
// the stage says what it changes through `stage()` and a few hooks for what it shows.
class ClassicManager : public eng::Component {
protected:
    // The game itself; declared first, as the counters below are views into it.
    rules::Game game_;

public:
    ClassicManager() = default;
    ClassicManager(const ClassicManager&) = delete;
    ClassicManager& operator=(const ClassicManager&) = delete;

    // --- set in the screen layout
    eng::Ref<eng::Object> bg;
    eng::Ref<eng::Object> gameUi;
    eng::Ref<eng::Object> bgParent;
    eng::Template bgImg;
    eng::Ref<eng::Object> blockParent;
    eng::Template cube;
    eng::Ref<eng::Object> gameOverPanel;
    eng::Ref<eng::Sprite> rect;
    eng::Ref<eng::Object> block_1, block_2, block_3;
    eng::Ref<eng::Object> comboEffect;
    eng::Ref<PreviewBlock> previewBlock;
    eng::Ref<eng::Label> scoreTxt, bestTxt;
    eng::Ref<eng::Object> pauseObj, continueObj, gameOverObj;
    eng::Ref<eng::Label> gameOverBestTxt, gameOverScoreTxt;
    eng::Ref<eng::Sprite> bestImg;
    eng::Ref<eng::Sprite> resultImg;
    // The control that brings the panel back after a look at the board; shown only meanwhile.
    eng::Ref<eng::Object> gameViewCloseBtn;

    // --- state: the board's views and the score's view catch up with the game as the sequences run;
    // the counters are the game's own.
    Grid grid;
    int score = 0;
    bool gameEnd = false;
    bool touchEnable = false;
    float startXp = BoardGeometry::startXp;
    float startYp = BoardGeometry::startYp;
    int& parkBlockCount = game_.parkBlockCount;
    int& makeBlockTime = game_.makeBlockTime;
    bool selected = false;
    eng::Ref<eng::Object> curBlock;
    bool isEnable = false;
    eng::Vec2 startpos;
    bool preCheck = false;
    int corrcetLineCount = 0;
    eng::Vec3 comboPos;
    bool isContinueOpen = false;
    int state = 0;
    int& continueTime = game_.continueTime;
    bool isPause = false;

    // --- runtime hooks: creation, set-up, the frame loop
    void awake() override;
    void start() override;
    void update() override;
    void onResize() override;
    // Sent away, the game pauses, so the player comes back to the pause panel.
    void onApplicationPause(bool paused) override;
    const eng::MethodTable* methods() const override;

    // --- lifecycle and the end panel's controls
    virtual void loadLevel();
    void gameInit();
    void makeBlock();
    void pauseGame();
    void resumeGame();
    virtual void goHome();
    void replay();
    void showGameView();
    void closeGameView();

    // --- dealing
    void randomBlock(int num);
    void blockReset();
    bool enableBlock(const BLOCK& piece) const;
    // Scripted set-ups: a deal of the given shapes (counted as a deal, never re-dealt), and a board of
    // values shown in their colours, unlocked.
    void deal(const std::array<int, 3>& shapes);
    void setBoard(const Values& values);

    // --- dragging
    void selectBlock(eng::Object* piece);
    void HandleTouchBegan(Finger f);
    void HandleTouchMoved(Finger f);
    void HandleTouchEnded(Finger f);
    void checkEnableBlock(int x, int y, eng::Object* cell);
    bool isInArear() const;
    void disAbled();
    void prePark();

    // --- placing, clearing and scoring
    void parkBlock();
    // The placement sequence of the placement `placed` (its cells P, the lines its drop found): runs
    // each of its steps on the game at its time and paints what it did.
    eng::Task checkMatch(rules::Flight placed);
    // Raises `corrcetLineCount` by the lines found and sets `comboPos`.
    Rules::Groups getArr(const Values& values, const std::vector<Index>& P);
    std::vector<bool> checkArr(int n) const;
    bool rowCheck(const Values& values, int a) const;
    bool colCheck(const Values& values, int b) const;
    void showComboEffect(int n);
    void removeBlock(int a, int b);
    // The game as the rules hold it, the placements on their way included: the views show it as it is.
    const rules::Game& game() const { return game_; }

    // --- game over and continue
    void checkLose();
    void GameLose();
    eng::Task gameOverMotion();
    void showGameOverPanel();
    virtual void showRewardAds();
    virtual void closeContinue();
    void continueGame();

    // No placement is on its way.
    bool settled() const { return game_.flights.empty(); }

    // The three offered pieces, in slot order (null where the layout gave none).
    std::array<BLOCK*, 3> pieces() const;

    // --- the game in progress, kept between runs
    // The game as it will stand once the placements on their way have ended (only a due deal is still
    // to come).
    SavedGame captureGame() const;
    // Writes it to the data folder (nothing once the game is lost: the last settled game stands).
    void saveGame();
    void saveGame(const SavedGame& game);
    void discardGame();
    // A game over for good (a classic game lost, a stage won) goes to the games service as its record.
    void sendRecord();
    // Picks up the waiting game of this mode, paused; false when there is none (or it was set aside).
    bool restoreGame();
    // The waiting game of this mode if there is one, otherwise a new game.
    void resumeOrBegin();
    // The window closes: the game is kept.
    void onApplicationQuit() override;

protected:
    static const eng::MethodTable& classicMethods();

    // --- what the stage game changes
    // The stage a game is played on: its level (none for the classic game), its number and its level
    // file's digest; with `fault`, why the stage could not be read, so no game can begin.
    struct Stage {
        const level::Level* level = nullptr;
        int number = 0;
        std::string digest;
        std::optional<std::string> fault;
    };
    virtual Stage stage() const { return {}; }
    // The saved game's and the record's name of the mode ("classic" for the classic controller;
    // empty keeps nothing, so a derived controller keeps its games only once it says how), and the
    // pause between two cells vanishing at a loss.
    struct Mode {
        std::string saved;
        double vanishInterval = 0.02;
    };
    Mode mode_;
    // The stage's own views: shown for a new game (`fresh`) or for one picked up from its save.
    virtual void showStage(bool /*fresh*/) {}
    // One counted mission event of a placement (`cell`: the view whose clearing counted it).
    virtual void showCount(int /*num*/, int /*count*/, eng::Object* /*cell*/) {}
    // One chain broken on `view` (its count is already shown).
    virtual void showChainBroken(CUBE& /*view*/) {}
    // The stage is won: the last mission's count has just been shown.
    virtual void onWon() {}

    virtual void onBackKey();
    // The end panel's alternative contents; a panel shows one of them at a time.
    virtual std::vector<eng::Ref<eng::Object>> endContents() const;
    // Leaving a game for a new one (replay) asks for an interstitial rather than the top banner.
    virtual bool interstitialDue() const;

    // The classic game keeps the best score, shows it on the end panel and reports its result.
    bool keepsBest() const { return !stage().level && !stage().fault; }
    // A game is set up, goes on and has a mode to be kept under, in a data folder.
    bool canSave() const;
    std::string savedMode() const;
    // The end panel's title and figures for pausing ("txt_pause") or a loss ("txt_gameover").
    void fillEndPanel(const char* title);
    // The cue the end panel opens with in the current `state`, or none.
    const char* panelCue() const;
    // The score stands: after a placement's line points, and at a new game.
    void onScoreSettled();
    // Shows the board as the game holds it, every cell at once.
    void paintBoard();
    // Shows the offered pieces as the game holds them, the pool they come from included.
    void paintPieces();

    // The interstitial when it is due, else the top banner.
    void interstitialRule();
    // Shows `content` (or nothing) of the end panel's contents and hides the others.
    void showEndContent(const eng::Ref<eng::Object>& content);
    void clearBoard();
    // The background stretched across the screen, the interface scaled down on narrow screens.
    void fitScreen();
    // Empties one cell of a clear group: its value and its view.
    void emptyCell(int a, int b);
    // Fades the end panel out for a look at the board, or back in.
    void setGameView(bool look);

    void bestScoreCheck();
    // The held piece, or null when no piece is held.
    BLOCK* held() const;
    // The scale of the space the pieces move in: the interface's, below 1 on narrow, tall screens.
    float pieceScale() const;
    CUBE* cubeAt(int x, int y) const;
    void setMarks(bool on);
    void showObject(const eng::Ref<eng::Object>& o, bool on);
    void setText(const eng::Ref<eng::Label>& label, int value);

    // A placement's sequence holds its flight: stopped before its end, the sequence takes the flight off
    // the game with it, as nothing more of it will run.
    class Holding {
    public:
        Holding(rules::Game& game, int number) : game_(game), number_(number) {}
        ~Holding() { rules::abandon(game_, number_); }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

    private:
        rules::Game& game_;
        int number_;
    };
    // A game has been set up on this screen: a stage whose level file could not be read never is,
    // and has nothing to keep.
    bool begun_ = false;

private:
    // The centre of the first clear group's cells as their views stand: where the combo effect shows.
    eng::Vec3 centreOf(const Rules::Groups& groups) const;
    void cancelHold();
    // A wrong drop: the piece goes back to its slot, dimmed if it fits nowhere, and the hand is free.
    void sendBack(BLOCK& piece);
    // Deals `drawn` into the game and shows it.
    void applyDeal(const rules::Deal& drawn);
    // Shows the game's new set in the three slots, sliding in.
    void showDeal();
    // Paints what one step of a placement did: `pieceObject` its piece, `lines` and `centre` what its
    // drop found.
    void showStep(const rules::Stepped& done, const eng::Ref<eng::Object>& pieceObject, int lines,
                  eng::Vec3 centre);
    std::optional<std::array<int, 3>> forcedDeal_;
};
