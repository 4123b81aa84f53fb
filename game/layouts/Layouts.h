#pragma once
// The screen builders and what they share; registered by registerScreens.

#include <string>

#include "engine/Object.h"

namespace eng {
class Runtime;
}

namespace layouts {

void buildMore(eng::Runtime& runtime);
void buildMain(eng::Runtime& runtime);
void buildClassic(eng::Runtime& runtime);
void buildLevel(eng::Runtime& runtime);
void buildDaily(eng::Runtime& runtime);

// The settings card of a screen, closed; returns the object whose "open" opens it.
eng::Object& buildSettings(eng::Runtime& runtime);
// The dump keys of the menu screens ("MAIN", "MORE").
void installMenuDump(eng::Runtime& runtime);
// What every screen stands on: its background, stretched across by the screen's controller, and the
// root of its interface, named `uiName`, both under "UI Root".
struct ScreenRoot {
    eng::Object& root;
    eng::Object& bg;
    eng::Object& ui;
};
ScreenRoot screenRoot(eng::Runtime& runtime, const std::string& uiName);
// A new root of the screen named `name`, for its controller.
eng::Object& controllerRoot(eng::Runtime& runtime, const char* name);

// A screen's start: its controller on the object named `name`, given the background it stretches, and
// the screen's root with its interface.
template <class Controller>
struct ScreenStart {
    Controller& controller;
    eng::Object& root;
    eng::Object& ui;
};
template <class Controller>
ScreenStart<Controller> startScreen(eng::Runtime& runtime, const char* name, const std::string& uiName) {
    auto& controller = controllerRoot(runtime, name).template add<Controller>();
    const ScreenRoot screen = screenRoot(runtime, uiName);
    // The menu names its background `bgObj`, the other screens `bg`.
    if constexpr (requires { controller.bgObj; })
        controller.bgObj = screen.bg.ref();
    else
        controller.bg = screen.bg.ref();
    return {controller, screen.root, screen.ui};
}
// The scale of the interface on this screen (Vars::interfaceScale).
float interfaceScale();
// The menu header's backdrop in canvas units at an interface scale: it covers the header and fades out
// over its last `kMenuHeaderFade` units, below the header.
eng::Vec2 menuHeaderSize(const eng::Runtime& runtime, float scale);
inline constexpr float kMenuHeaderFade = 70;
// The daily calendar's day cells and the mark of a day won, in interface units.
inline constexpr float kDayCell = 86, kDayMark = 40;
// The diameter of the menu header's round buttons, in interface units.
inline constexpr float kMenuButton = 110;

}  // namespace layouts
