#pragma once
#include <array>
#include <list>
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

class BLOCK;
class CUBE;
class PreviewBlock;

// The controller of the classic game: the endless mode, played while any offered piece fits, chasing
// the best score. It lives on the object named "ClassicManager". The stage controller derives from it:
// the lifecycle (a new game, pause, replay, continue, the end panel) runs in one order written here,
// and the stage game changes only the steps it does differently, through the hooks below.
class ClassicManager : public eng::Component {
public:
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

    // --- state
    Grid grid;
    int score = 0;
    bool gameEnd = false;
    bool touchEnable = false;
    float startXp = BoardGeometry::startXp;
    float startYp = BoardGeometry::startYp;
    int parkBlockCount = 0;
    int makeBlockTime = 0;
    bool selected = false;
    eng::Ref<eng::Object> curBlock;
    bool isEnable = false;
    eng::Vec2 startpos;
    bool preCheck = false;
    int corrcetLineCount = 0;
    eng::Vec3 comboPos;
    bool isContinueOpen = false;
    int state = 0;
    int continueTime = 0;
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
    eng::Task checkMatch(std::vector<Index> P);
    // Raises `corrcetLineCount` by the lines found and sets `comboPos`.
    Rules::Groups getArr(const Values& values, const std::vector<Index>& P);
    std::vector<bool> checkArr(int n) const;
    bool rowCheck(const Values& values, int a) const;
    bool colCheck(const Values& values, int b) const;
    void showComboEffect(int n);
    void removeBlock(int a, int b);

    // --- game over and continue
    void checkLose();
    void GameLose();
    eng::Task gameOverMotion();
    void showGameOverPanel();
    virtual void showRewardAds();
    virtual void closeContinue();
    void continueGame();

    // No placement is on its way.
    bool settled() const { return landings_ == 0; }

    // The three offered pieces, in slot order (null where the layout gave none).
    std::array<BLOCK*, 3> pieces() const;

    // --- the game in progress, kept between runs
    // The game as it stands, with what placements on their way still owe it (cells to clear, points,
    // a deal): the game as it will be when they end.
    SavedGame captureGame() const;
    // Writes it to the data folder (nothing once the game is lost: the last settled game stands).
    void saveGame();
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

    // --- the steps the stage game does its own way
    virtual void onBackKey();
    // Whether a new game can start at all; when it cannot, nothing of the last game is changed.
    virtual bool canBegin() { return true; }
    // A new game's own set-up, once the end panel's contents are hidden and before the score is reset.
    virtual void beginGame();
    // A new game's record begins, just before its first deal.
    virtual void beginRecord();
    // The board a game starts on and a continue plays on: empty.
    virtual void startBoard();
    // The shapes a new game deals from: the first tier.
    virtual std::vector<int> shapePool() const;
    virtual void onDeal();     // a deal has been drawn, once for every set drawn: count it
    virtual void afterDeal();  // after the slide-in starts: widen the shape tiers
    // The end panel's alternative contents; a panel shows one of them at a time.
    virtual std::vector<eng::Ref<eng::Object>> endContents() const;
    // Pausing, before the pause content shows: the larger banner.
    virtual void onPause();
    // The end panel's title and figures for pausing ("txt_pause") or a loss ("txt_gameover").
    virtual void fillEndPanel(const char* title);
    // The cue the end panel opens with in the current `state`, or none.
    virtual const char* panelCue() const;
    // Leaving a game for a new one (replay) asks for an interstitial rather than the top banner.
    virtual bool interstitialDue() const;
    virtual void onPieceScored();                    // the piece's points are in
    virtual void onLinesCompleted(int /*lines*/) {}  // the lines are found and their bonus is in
    virtual void clearCell(int a, int b);            // one cell of a clear group
    // The score stands: after a placement's line points, and at a new game.
    virtual void onScoreSettled();
    virtual void reportResult();  // the game is lost
    virtual double vanishInterval() const { return 0.02; }
    // The saved game's mode ("classic" for the classic controller; empty keeps nothing, so a derived
    // controller keeps its games only once it says how).
    virtual std::string savedMode() const;
    // What the placements on their way will still count once they end, beyond the board and the score
    // that captureGame plays forward: the lines each will report, and the colour of every cell its
    // clears will empty, entry by entry.
    struct Ahead {
        std::vector<int> lines;
        std::vector<int> emptied;
    };
    // What a derived game keeps beside the classic fields, taken with what is still ahead.
    virtual void captureDetails(SavedGame& /*game*/, const Ahead& /*ahead*/) const {}
    // Why a waiting game of this mode can never be played again (it is set aside), or nothing.
    virtual std::optional<std::string> outdated(const SavedGame& /*game*/) const { return std::nullopt; }
    // Whether a waiting game is the one this screen opens (another stage's is discarded: a new game
    // begins).
    virtual bool ownsGame(const SavedGame& /*game*/) const { return true; }
    // Once the board, the pieces and the score are back, before a due deal and the lose test: the
    // classic game's dealing tier; the stage's shapes and mission bar.
    virtual void restoreDetails(const SavedGame& game);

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

    // Counts a placement sequence from its drop to its end. It lives in the sequence, so a sequence
    // that is stopped gives its count back as it goes.
    class Landing {
    public:
        explicit Landing(int& count) : count_(count) { ++count_; }
        ~Landing() { --count_; }
        Landing(const Landing&) = delete;
        Landing& operator=(const Landing&) = delete;

    private:
        int& count_;
    };
    // Placement sequences between their drop and their final step.
    int landings_ = 0;

    // What one placement still owes the game between its drop and its end. It lives in the sequence,
    // like its Landing, and is listed while it does.
    struct Owed {
        Rules::Groups groups;  // the clear groups; the first `cleared` of them are done
        size_t cleared = 0;
        int points = 0;               // still to be added to the score
        int lines = 0;                // lines found and not yet reported (the stage counts them)
        bool deal = false;            // the new set is still to be dealt
        eng::Ref<eng::Object> piece;  // the piece, until it is marked used
    };
    class Owing {
    public:
        explicit Owing(std::list<Owed>& list) : list_(list), it_(list.emplace(list.end())) {}
        ~Owing() { list_.erase(it_); }
        Owing(const Owing&) = delete;
        Owing& operator=(const Owing&) = delete;
        Owed* operator->() const { return &*it_; }

    private:
        std::list<Owed>& list_;
        std::list<Owed>::iterator it_;
    };
    std::list<Owed> owed_;
    // A game has been set up on this screen: a stage whose level file could not be read never is,
    // and has nothing to keep.
    bool begun_ = false;
    int tier_ = 1;         // the dealing tier the pool was last drawn from
    int bestAtStart_ = 0;  // the best score when this game began

private:
    // The line finder with its own count and centre, so overlapping placements keep theirs apart.
    Rules::Groups findLines(const Values& values, const std::vector<Index>& P, int& lines,
                            eng::Vec3& centre) const;
    void cancelHold();
    // A wrong drop: the piece goes back to its slot, dimmed if it fits nowhere, and the hand is free.
    void sendBack(BLOCK& piece);
    std::optional<std::array<int, 3>> forcedDeal_;
};
