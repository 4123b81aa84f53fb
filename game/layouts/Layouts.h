#pragma once
// The screen builders and what they share; registered by registerScreens.

#include <string>

namespace eng {
class Object;
class Runtime;
}  // namespace eng

namespace layouts {

void buildMore(eng::Runtime& runtime);
void buildMain(eng::Runtime& runtime);
void buildClassic(eng::Runtime& runtime);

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
// The scale of the interface on this screen: the screen width factor, at most 1.
float interfaceScale();

}  // namespace layouts
