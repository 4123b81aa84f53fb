/*
 * Writes the running game's state into a JSON object, through callbacks registered with the
 * runtime. One callback runs for every screen, and two more return at once unless their own game
 * screen is showing. The stage screen goes through the same controller dump as the classic one and
 * then adds its own keys to the same object, so the order of those two calls matters. The
 * controllers are taken by const reference and looked up afresh on each dump, so no pointer to one
 * is kept between screens.
 */
#include "game/layouts/Dump.h"

#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/Guide.h"
#include "game/classic/SavedGame.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Layouts.h"
#include "game/layouts/Screens.h"
#include "game/menu/Settings.h"
#include "game/menu/Waiting.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionManager.h"

namespace layouts {

namespace {

// An empty reference counts as not shown, so a panel part that was never set reads as false.
bool shown(const eng::Ref<eng::Object>& o) {
    return o && o->activeSelf();
}

// Calls `value(x, y)` for each cell and nests the results with x outside, so `j["nums"][x][y]`
// matches `grid.nums[x][y]`.
template <class F>
nlohmann::json board(F&& value) {
    nlohmann::json lines = nlohmann::json::array();
    for (int x = 0; x < G::rows; ++x) {
        nlohmann::json line = nlohmann::json::array();
        for (int y = 0; y < G::cols; ++y) line.push_back(value(x, y));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

void dumpController(const ClassicManager& cm, nlohmann::json& j) {
    j["nums"] = board([&](int x, int y) { return cm.grid.nums[x][y]; });
    // A cell may have no view; the two boards below then give 0 for it.
    auto view = [&](int x, int y) { return cm.grid.cubes[size_t(x)][size_t(y)].get(); };
    j["shown"] = board([&](int x, int y) { return view(x, y) ? view(x, y)->blockNum : 0; });
    j["locks"] = board([&](int x, int y) { return view(x, y) ? view(x, y)->lockNum : 0; });
    j["score"] = cm.score;
    j["state"] = cm.state;
    j["gameEnd"] = cm.gameEnd;
    j["isPause"] = cm.isPause;
    j["isContinueOpen"] = cm.isContinueOpen;
    j["continueTime"] = cm.continueTime;
    nlohmann::json pieces = nlohmann::json::array();
    // Null pieces are skipped, so an entry's index need not be its slot; the name ("block_1" for
    // slot 0) tells which it is.
    for (BLOCK* piece : cm.pieces()) {
        if (!piece) continue;
        const eng::Object& o = piece->object();
        pieces.push_back({{"name", o.name},
                          {"type", piece->type},
                          {"used", piece->used},
                          {"alpha", eng::jsonNumber(piece->alpha())},
                          {"active", o.activeSelf()},
                          {"pos",
                           {eng::jsonNumber(o.position.x), eng::jsonNumber(o.position.y),
                            eng::jsonNumber(o.position.z)}}});
    }
    j["pieces"] = pieces;
    // With no guide on the screen the key is left out, which differs from a guide that is present
    // but not showing (false).
    if (const Guide* guide = cm.runtime().find<Guide>(Guide::kObjectName)) j["guide"] = guide->showing();
    // This assignment replaces the whole "panel" object, so keys added to it must come afterwards.
    j["panel"] = {{"shown", shown(cm.gameOverPanel)},
                  {"pause", shown(cm.pauseObj)},
                  {"continue", shown(cm.continueObj)},
                  {"gameOver", shown(cm.gameOverObj)}};
}

void dumpStage(const LevelManager& lm, nlohmann::json& j) {
    j["level"] = Vars::level;
    // Adds to the "panel" object that `dumpController` has already filled.
    j["panel"]["clear"] = shown(lm.clearObj);
    j["preview"] = shown(lm.missionPreveiwPanel);
    j["blockList"] = Vars::blockList;
    nlohmann::json slots = nlohmann::json::array();
    // Without a mission bar "missions" stays an empty array; with one it has four entries, and a
    // slot with no object reports position 0, 0, 0.
    if (const MissionManager* bar = lm.mission.get()) {
        const level::Missions missions = bar->missions();
        const eng::Ref<eng::Object> at[4] = {bar->m1, bar->m2, bar->m3, bar->m4};
        const eng::Ref<eng::Sprite> icon[4] = {bar->missionImg_1, bar->missionImg_2, bar->missionImg_3,
                                               bar->missionImg_4};
        for (size_t k = 0; k < 4; ++k) {
            const eng::Vec3 p = at[k] ? at[k]->position : eng::Vec3{};
            slots.push_back({{"num", missions[k].num},
                             {"count", missions[k].count},
                             {"shown", icon[k] && icon[k]->object().activeSelf()},
                             {"pos", {eng::jsonNumber(p.x), eng::jsonNumber(p.y), eng::jsonNumber(p.z)}}});
        }
    }
    j["missions"] = slots;
}

// The callbacks hold the runtime by reference, so it must outlive them.
void installDumpProviders(eng::Runtime& runtime) {
    // On every screen: whether a game in progress is waiting to be picked up.
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        j["resumable"] = waitingGame(runtime, "classic") || waitingGame(runtime, "stage");
        // On the screens that have the settings card: whether it is open.
        if (const Settings* settings = runtime.find<Settings>(Settings::kObjectName))
            j["settingsPanel"] = settings->isOpen();
    });
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::classicScreen) return;
        const ClassicManager* cm = runtime.find<ClassicManager>(names::classicManager);
        if (!cm) return;
        dumpController(*cm, j);
        j["best"] = Vars::classicBestScore;
    });
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::levelScreen) return;
        const LevelManager* lm = runtime.find<LevelManager>(names::levelManager);
        if (!lm) return;
        // Must run before `dumpStage`, or its "panel" assignment would wipe out "clear".
        dumpController(*lm, j);
        dumpStage(*lm, j);
    });
    installMenuDump(runtime);
}

}  // namespace layouts
