#include "game/layouts/Screens.h"

#include <algorithm>
#include <array>

#include "engine/Canvas.h"
#include "engine/Runtime.h"
#include "game/ground/Names.h"
#include "game/ground/SoundSource.h"
#include "game/ground/Vars.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/services/AdMobManager.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// What the first screen of the process does before anything else, after working out the screen
// width factor: the menu sets up the advertising before it loads the saved values, a game screen the
// other way round.
// The more-games screen starts nothing: the menu it goes on to does.
enum class FirstStart { AdvertisingFirst, SavedValuesFirst, None };

struct Screen {
    const char* name;
    void (*build)(eng::Runtime&);
    FirstStart firstStart;
};

// The screen list, in order.
constexpr std::array<Screen, 5> kScreens{{
    {names::moreScreen, buildMore, FirstStart::None},
    {names::mainScreen, buildMain, FirstStart::AdvertisingFirst},
    {names::classicScreen, buildClassic, FirstStart::SavedValuesFirst},
    {names::levelScreen, buildLevel, FirstStart::SavedValuesFirst},
    {names::dailyScreen, buildDaily, FirstStart::AdvertisingFirst},
}};

// The sound cue table lives from the first screen on; every screen makes sure it is there.
void ensureSoundSource(eng::Runtime& runtime) {
    if (Vars::soundSource) return;
    eng::Object& table = runtime.createRoot("SoundSource");
    table.add<SoundSource>().loadClips(runtime);
}

// Once a process: later screens find the factor set and skip it.
void firstStart(eng::Runtime& runtime, FirstStart order) {
    if (Vars::screenWid != 0 || order == FirstStart::None) return;
    Vars::screenWid = Vars::screenWidthFactor(runtime.screenWidth(), runtime.screenHeight());
    auto setUpAdvertising = [] {
        if (AdMobManager* ads = AdMobManager::Instance()) ads->Init();
    };
    if (order == FirstStart::AdvertisingFirst) {
        setUpAdvertising();
        Vars::loadVars();
    } else {
        Vars::loadVars();
        setUpAdvertising();
    }
}

}  // namespace

void registerScreens(eng::Runtime& runtime) {
    for (const Screen& screen : kScreens) {
        runtime.registerScreen(screen.name, [screen](eng::Runtime& rt) {
            firstStart(rt, screen.firstStart);
            ensureSoundSource(rt);
            screen.build(rt);
        });
    }
}

eng::Object& controllerRoot(eng::Runtime& runtime, const char* name) {
    return runtime.createRoot(name);
}

ScreenRoot screenRoot(eng::Runtime& runtime, const std::string& uiName) {
    eng::Object& root = runtime.createRoot("UI Root");
    eng::Object& bg =
        sprite(root, "bg", "bg", {}, depth::background, {eng::kShownWidth, eng::kCanvasHeight}).object();
    return {root, bg, node(root, uiName)};
}

float interfaceScale() {
    return Vars::interfaceScale(Vars::screenWid);
}

}  // namespace layouts
