#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/ground/Names.h"
#include "game/layouts/Layouts.h"
#include "game/menu/MainManager.h"
#include "game/services/MoreManager.h"

namespace layouts {

void installMenuDump(eng::Runtime& runtime) {
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::mainScreen) return;
        const MainManager* menu = runtime.find<MainManager>(names::mainManager);
        if (!menu) return;
        nlohmann::json stages = nlohmann::json::array();
        for (const auto& stage : menu->stagebtns) stages.push_back(stage ? stage->state() : "missing");
        j["stages"] = stages;
        j["scrollTarget"] = menu->spring ? eng::jsonNumber(menu->spring->target.y) : eng::jsonNumber(0);
        j["scroll"] = menu->btns ? eng::jsonNumber(menu->btns->position.y) : eng::jsonNumber(0);
        j["exitPanel"] = menu->exitPanel && menu->exitPanel->activeSelf();
    });
    runtime.addDumpProvider([&runtime](nlohmann::json& j) {
        if (runtime.screenName() != names::moreScreen) return;
        const MoreManager* more = runtime.find<MoreManager>(names::moreManager);
        if (!more) return;
        nlohmann::json slots = nlohmann::json::array();
        for (size_t i = 0; i < more->imgs.size() && i < more->appname.size(); ++i)
            slots.push_back(
                {{"id", more->appname[i]}, {"grey", more->grey(i)}, {"pressable", more->pressable(i)}});
        j["slots"] = slots;
    });
}

}  // namespace layouts
