#pragma once
#include <optional>
#include <string>

#include "game/classic/ClassicManager.h"
#include "game/ground/Vars.h"

class MissionManager;

// The controller of the stage game, on the object named "LevelManager": the classic game played on a
// stage's prepared board, with pre-filled and chained cells, the stage's allowed shapes and up to four
// missions. The stage is won the moment the last mission is done. Only what differs from the classic
// game is written here.
class LevelManager : public ClassicManager {
public:
    // --- set in the screen layout
    eng::Ref<eng::Object> missionPreveiwPanel;
    eng::Template chainEffect;  // one object carrying a breakChine
    eng::Ref<eng::Object> effectPanel;
    eng::Ref<eng::Label> levelTxt;
    eng::Ref<eng::Label> gameEndLevelTxt;
    eng::Ref<MissionManager> mission;
    eng::Ref<eng::Object> clearObj;  // the end panel's cleared content, with its "nextBtn"

    bool isShowPreview = false;

    void start() override;
    const eng::MethodTable* methods() const override;

    void loadLevel() override;
    void setMission();
    void hidePreview();
    // The back key during the preview, and a tap on it: the preview closes at once.
    void skipPreview();
    void clear();
    void next();
    void goHome() override;
    void showRewardAds() override;
    void closeContinue() override;

    // Why the level held by the loader cannot be set up, or nothing when it can.
    static std::optional<std::string> unplayable();

protected:
    void onBackKey() override;
    bool canBegin() override;
    void beginGame() override;
    void beginRecord() override;
    void startBoard() override;
    std::vector<int> shapePool() const override;
    void onDeal() override {}
    void afterDeal() override {}
    std::vector<eng::Ref<eng::Object>> endContents() const override;
    void onPause() override {}
    void fillEndPanel(const char*) override {}
    const char* panelCue() const override;
    bool interstitialDue() const override;
    void onPieceScored() override {}
    void onLinesCompleted(int lines) override;
    void clearCell(int a, int b) override;
    void onScoreSettled() override;
    void reportResult() override {}
    double vanishInterval() const override { return 0.01; }
    // A stage's game is kept with its level, its level file's digest and its mission counts; a day's
    // stage apart from the 300, named by its date.
    std::string savedMode() const override { return Vars::daily ? "daily" : "stage"; }
    void captureDetails(SavedGame& game, const Ahead& ahead) const override;
    std::optional<std::string> outdated(const SavedGame& game) const override;
    bool ownsGame(const SavedGame& game) const override;
    void restoreDetails(const SavedGame& game) override;

private:
    // The stage number, or for a day's stage its date as YYYYMMDD: what saved games and records name.
    static int playedLevel();
    // The chain of the cell at (a, b) breaks with its effect and its clink.
    void breakChain(CUBE& view);
};
