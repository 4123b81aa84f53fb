#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ScrollView.h"
#include "engine/Template.h"
#include "engine/Widgets.h"
#include "game/menu/StageBtn.h"

// The controller of the menu screen "MAIN", on the object named "MainManager": the strip of stage
// buttons (open up to the highest cleared stage, then the current one, then locked), the classic game,
// the games service's screens, the maker's page, the sound switch, and leaving through the exit dialog.
class MainManager : public eng::Component {
public:
    eng::Ref<eng::Object> bgObj;
    eng::Ref<eng::Object> btns;  // the stage buttons' parent, the scroll area's content
    eng::Template btnTemplate;   // carries a StageBtn
    eng::Ref<eng::Object> exitPanel;
    eng::Ref<eng::SpringMover> spring;  // on `btns`
    eng::Ref<eng::Sprite> dragBg;
    eng::Ref<eng::Object> blind;
    std::vector<eng::Ref<StageBtn>> stagebtns;  // index = stage number - 1
    bool isExit = false;
    eng::Ref<eng::Sprite> sndImg;
    eng::Ref<eng::Label> bestTxt;  // the classic best score, filled at start; hidden while there is none
    eng::Ref<eng::Object> crown;   // beside the best score

    void awake() override;  // the stage strip
    void start() override;
    void onResize() override;  // the menu is built again for the screen's new shape
    void update() override;

    void setStage(int stageNum);
    void classicMode();
    void daily();  // the daily challenge's calendar
    void leaderboard();
    void achivement();
    void moreGames();
    void setSound();
    void setSoundImg();
    void exit();
    void resume();
    void exitYes();
    void exitNo();
    void quit();

    // The best classic score under the title, with its crown.
    void showBest();
    // Where the strip scrolls to when the menu starts: the current stage's row, within the limit.
    static float scrollTargetFor(int clearLevel, int maxLevel);

    const eng::MethodTable* methods() const override;

private:
    int shownStage_ = 0;  // the stage whose row the strip scrolls to (0-based)
};
