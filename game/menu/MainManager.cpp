#include "game/menu/MainManager.h"

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/classic/SavedGame.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/menu/Waiting.h"
#include "game/services/AdMobManager.h"
#include "game/services/AndroidBridge.h"
#include "game/services/StoreLinks.h"

namespace {

// The strip: four buttons to a row, rows 160 apart going down from y = 320.
constexpr int kPerRow = 4;
constexpr float kRowStep = 160;

void ads(void (AdMobManager::*fn)()) {
    if (AdMobManager* m = AdMobManager::Instance()) (m->*fn)();
}

}  // namespace

const eng::MethodTable* MainManager::methods() const {
    static const eng::MethodTable table{
        eng::method("setStage", &MainManager::setStage),
        eng::method("classicMode", &MainManager::classicMode),
        eng::method("daily", &MainManager::daily),
        eng::method("leaderboard", &MainManager::leaderboard),
        eng::method("achivement", &MainManager::achivement),
        eng::method("moreGames", &MainManager::moreGames),
        eng::method("setSound", &MainManager::setSound),
        eng::method("exitYes", &MainManager::exitYes),
        eng::method("exitNo", &MainManager::exitNo),
        eng::method("quit", &MainManager::quit),
    };
    return &table;
}

float MainManager::scrollTargetFor(int clearLevel, int maxLevel) {
    int c = (clearLevel / kPerRow) * int(kRowStep);
    const int limit = (maxLevel / kPerRow) * int(kRowStep) - 870;
    if (c > limit) c = limit;
    if (c >= 1) c -= 40;
    return float(c);
}

// The strip is there as the screen is made, so that what its first frame shows (the buttons'
// pictures and numbers) is known before that frame.
void MainManager::awake() {
    eng::Runtime& rt = runtime();
    stagebtns.assign(size_t(std::max(0, Vars::maxLevel)), {});
    for (int i = 0; i < Vars::maxLevel && btns && btnTemplate; ++i) {
        const int n = i + 1;
        eng::Object& button = rt.instantiate(btnTemplate, *btns);
        button.name = "STAGE " + std::to_string(n);
        StageBtn* stage = button.get<StageBtn>();
        if (!stage) continue;
        stage->stageNum = n;
        if (stage->stageTxt) stage->stageTxt->text = std::to_string(n);
        stagebtns[size_t(i)] = eng::refOf(*stage);
        if (i == Vars::clearLevel)
            stage->stageSet(n, false, true);
        else
            stage->stageSet(n, i >= Vars::clearLevel, false);
        button.position = {float(i % kPerRow) * 155 - 230, 320 - kRowStep * float(i / kPerRow), 0};
    }
    // A stage left in progress waits on its button, and the strip goes to its row rather than the
    // current stage's.
    shownStage_ = Vars::clearLevel;
    if (std::optional<SavedGame> g = waitingGame(rt, "stage"))
        if (StageBtn* stage = stagebtns[size_t(g->level - 1)].get()) {
            stage->showWaiting(true);
            shownStage_ = g->level - 1;
        }
    if (dragBg) dragBg->height = float((Vars::maxLevel / kPerRow) * int(kRowStep) + 90);
}

void MainManager::start() {
    if (exitPanel) exitPanel->setActive(false);
    ads(&AdMobManager::bannerShow);
    if (blind) blind->setActive(false);
    if (bgObj) bgObj->scale = {Vars::screenWid, 1, 1};
    showBest();

    if (eng::SpringMover* s = spring.get()) {
        s->target = s->object().position;
        s->target.y = scrollTargetFor(shownStage_, Vars::maxLevel);
        s->enabled = true;
    }
    setSoundImg();
}

void MainManager::showBest() {
    eng::Label* txt = bestTxt.get();
    if (!txt) return;
    const bool any = Vars::classicBestScore > 0;
    txt->object().setActive(any);
    if (crown) crown->setActive(any);
    if (!any) return;
    txt->text = "BEST " + std::to_string(Vars::classicBestScore);
    // Inter ExtraBold capitals and digits run about 0.62 em: the crown sits just before the text.
    if (crown)
        crown->position.x = txt->object().position.x - 0.31f * txt->fontSize * float(txt->text.size()) - 34;
}

void MainManager::update() {
    const eng::InputState& in = runtime().input();
    if (in.keyBack) {
        if (isExit)
            resume();
        else
            exit();
    }
    // The developer's wipe of every saved value: only in test mode, as on the game screens, so a stray
    // key never costs a player's progress.
    if (in.key0 && Vars::isTest) {
        eng::log("DELETE");
        runtime().prefs().deleteAll();
    }
}

void MainManager::setStage(int stageNum) {
    AudioManager::cue("snd_btn", 1);
    Vars::level = stageNum;
    Vars::daily = 0;
    runtime().loadScreen(names::levelScreen);
}

void MainManager::onResize() {
    // The header, the strip and its limits are all laid out for the screen's shape: the menu is built
    // again for the new one, as a fresh start of the screen would be.
    Vars::followScreen();
    runtime().loadScreen(names::mainScreen);
}

void MainManager::daily() {
    AudioManager::cue("snd_btn", 1);
    runtime().loadScreen(names::dailyScreen);
}

void MainManager::classicMode() {
    AudioManager::cue("snd_btn", 1);
    runtime().loadScreen(names::classicScreen);
}

void MainManager::leaderboard() {
    AudioManager::cue("snd_btn", 1);
    ads(&AdMobManager::openLeaderBoard);
}

void MainManager::achivement() {
    AudioManager::cue("snd_btn", 1);
    ads(&AdMobManager::openAchivement);
}

void MainManager::moreGames() {
    AudioManager::cue("snd_btn", 1);
    StoreLinks::open(runtime(), StoreLinks::kDeveloperPage);
}

void MainManager::setSound() {
    AudioManager::cue("snd_btn", 1);
    Vars::snd = Vars::snd == 0 ? 1 : 0;
    Vars::save("snd", Vars::snd);
    setSoundImg();
}

void MainManager::setSoundImg() {
    if (eng::Sprite* img = sndImg.get()) {
        img->spriteName = Vars::snd != 0 ? "bt_sound_02" : "bt_sound_01";
        img->makePixelPerfect();
    }
}

void MainManager::exit() {
    ads(&AdMobManager::bannerShow_2);
    isExit = true;
    if (exitPanel) exitPanel->setActive(true);
}

void MainManager::resume() {
    ads(&AdMobManager::bannerShow_1);
    isExit = false;
    if (exitPanel) exitPanel->setActive(false);
}

void MainManager::exitYes() {
    AudioManager::cue("snd_btn", 1);
    // The games left in progress stay saved, as the dialog promises and as closing the window keeps them.
    ads(&AdMobManager::bannerHide);
    if (blind) blind->setActive(true);
    invoke("quit", 0.1);
}

void MainManager::exitNo() {
    AudioManager::cue("snd_btn", 1);
    resume();
}

void MainManager::quit() {
    eng::Runtime& rt = runtime();
    if (rt.isAndroid()) {
        // A phone keeps the process: the game goes to the background and waits on the first screen.
        if (auto bridge = androidBridge(rt)) bridge->callActivity("moveTaskToBack", true);
        rt.loadScreen(0);
        return;
    }
    // Elsewhere the program ends, exactly as when the window is closed.
    rt.quit();
}
