/*
 * Adds three providers to the runtime's dump, one each for the main menu, the daily calendar and
 * the more-games screen. Each returns without writing unless its own screen is showing and its
 * controller is found, so a key's absence tells a reader that its screen was not up. Otherwise it
 * copies the controller's current state into the JSON object it is handed.
 */
#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/ground/DailyProgress.h"
#include "game/ground/Names.h"
#include "game/layouts/Layouts.h"
#include "game/levelgen/Daily.h"
#include "game/menu/DailyManager.h"
#include "game/menu/DayBoard.h"
#include "game/menu/MainManager.h"
#include "game/services/MoreManager.h"

namespace layouts {

// The providers keep a reference to the runtime, which must outlive them, and look the controller
// up again on each call instead of holding a pointer across screens.
void installMenuDump(eng::Runtime& runtime) {
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::mainScreen) return;
        const MainManager* menu = runtime.find<MainManager>(names::mainManager);
        if (!menu) return;
        nlohmann::json stages = nlohmann::json::array();
        // An empty reference still takes a place in the array, so an entry's index stays the
        // button's index.
        for (const auto& stage : menu->stagebtns) stages.push_back(stage ? stage->state() : "missing");
        j["stages"] = stages;
        j["scrollTarget"] = menu->spring ? eng::jsonNumber(menu->spring->target.y) : eng::jsonNumber(0);
        j["scroll"] = menu->btns ? eng::jsonNumber(menu->btns->position.y) : eng::jsonNumber(0);
        j["exitPanel"] = menu->exitPanel && menu->exitPanel->activeSelf();
    });
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::dailyScreen) return;
        const DailyManager* dm = runtime.find<DailyManager>(names::dailyManager);
        if (!dm) return;
        nlohmann::json won = nlohmann::json::array(), open = nlohmann::json::array(),
                       days = nlohmann::json::array();
        for (int day : dm->won) won.push_back(levels::dateText(levels::dateOf(day)));
        // Days count from 1 here, hence the - 1 below: with firstDay 100, d = 3 is day 102.
        for (size_t d = 1; d <= dm->days.size(); ++d) {
            const std::string state = dm->dayState(int(d));
            days.push_back(state);
            if (state != "locked") open.push_back(levels::dateText(levels::dateOf(dm->firstDay + int(d) - 1)));
        }
        const daily::Streaks s = daily::streaks(dm->won, dm->today);
        j["today"] = levels::dateText(levels::dateOf(dm->today));
        j["daysWon"] = won;
        j["streak"] = s.current;
        j["bestStreak"] = s.best;
        j["openDays"] = open;
        j["days"] = days;
        // Today's board, where a games server is configured: what it shows.
        const DayBoard* board = runtime.find<DayBoard>(DayBoard::kObjectName);
        // The calendar's keys are already written by now; only "board" is left out.
        if (!board) return;
        nlohmann::json rows = nlohmann::json::array();
        // With no player known, the empty check keeps a row whose player is also empty from being
        // marked "me".
        for (const auto& e : board->shownRows())
            rows.push_back({{"rank", e.rank},
                            {"name", e.name},
                            {"placements", e.placements},
                            {"score", e.score},
                            {"me", !board->player().empty() && e.player == board->player()}});
        j["board"] = {
            {"name", DayBoard::boardName(board->day)},
            {"state", board->state()},
            {"rank", board->rank()},
            {"rows", rows},
            {"message",
             board->message && board->message->object().activeSelf() ? board->message->text : std::string()}};
    });
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::moreScreen) return;
        const MoreManager* more = runtime.find<MoreManager>(names::moreManager);
        if (!more) return;
        nlohmann::json slots = nlohmann::json::array();
        // Stops at the shorter list: 12 icons and 10 names would give 10 slots.
        for (size_t i = 0; i < more->imgs.size() && i < more->appname.size(); ++i)
            slots.push_back(
                {{"id", more->appname[i]}, {"grey", more->grey(i)}, {"pressable", more->pressable(i)}});
        j["slots"] = slots;
    });
}

}  // namespace layouts
