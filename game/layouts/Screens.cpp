#include "game/layouts/Screens.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "game/layouts/Layouts.h"
#include "game/shell/SoundSource.h"
#include "game/shell/Vars.h"

namespace layouts {

void registerScreens(eng::Runtime& runtime) {
    runtime.registerScreen("MAIN", buildMain);
    runtime.registerScreen("CLASSIC", buildClassic);
}

void ensureSoundSource(eng::Runtime& runtime) {
    if (Vars::soundSource) return;
    eng::Object& table = runtime.createRoot("SoundSource");
    table.add<SoundSource>().loadClips(runtime);
}

float interfaceScale(const eng::Runtime& runtime) {
    // The layout is built before the first start has computed the factor, so it works it out itself.
    const float factor = Vars::screenWid > 0
                             ? Vars::screenWid
                             : Vars::screenWidthFactor(runtime.screenWidth(), runtime.screenHeight());
    return std::min(1.0f, factor);
}

}  // namespace layouts
