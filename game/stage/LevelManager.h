#pragma once
#include <optional>
#include <string>

#include "game/classic/ClassicManager.h"
#include "game/ground/Vars.h"

class MissionManager;

// The controller of the stage game, on the object named "LevelManager": the classic game played on a
// stage's prepared board, with pre-filled and chained cells, the stage's allowed shapes and up to four
// missions. The stage is won the moment the last mission is done. Only what differs from the classic
// game is written here: the stage it plays on, and how its mission bar, chains and previews show.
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

    LevelManager();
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
    Stage stage() const override;
    void showStage(bool fresh) override;
    void showCount(int num, int count, eng::Object* cell) override;
    void showChainBroken(CUBE& view) override;
    void onWon() override { clear(); }
    void onBackKey() override;
    std::vector<eng::Ref<eng::Object>> endContents() const override;
    bool interstitialDue() const override;

private:
    // The stage number, or for a day's stage its date as YYYYMMDD: what saved games and records name.
    static int playedLevel();
};
