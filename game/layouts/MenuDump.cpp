#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "game/layouts/Layouts.h"
#include "game/services/MoreManager.h"
#include "game/shell/Names.h"

namespace layouts {

void installMenuDump(eng::Runtime& runtime) {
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
