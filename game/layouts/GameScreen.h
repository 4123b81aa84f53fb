#pragma once
// The game screen both modes play on, built for the controller that runs it: the background, the top
// bar with the pause button and the score, the board with its cells, ghost and effects, the three
// pieces, and the end panel with its pause, continue and game-over contents. A mode adds its own
// parts to what this returns.

#include <initializer_list>
#include <string>

#include "engine/Handle.h"
#include "engine/Vec.h"

namespace eng {
class Object;
class Runtime;
}  // namespace eng

class ClassicManager;

namespace layouts {

struct GameScreen {
    eng::Object& manager;  // the controller's object
    eng::Object& ui;       // the game interface, scaled on narrow screens
    eng::Object& header;   // the top bar
    eng::Object& card;     // the end panel's card, behind its contents
    float headerY;         // the top bar's height in the interface
};

// `controller` is on its named object, with its screen's root and interface root made (startScreen);
// every field the layout sets is filled.
GameScreen buildGameScreen(eng::Runtime& rt, ClassicManager& controller, eng::Object& root, eng::Object& ui);

// Sideways (a window wider than tall), `o`, under the game screen's interface `ui`, stands at `at` with
// `scale`; upright where the layout has put it by now.
void placeSideways(eng::Object& ui, eng::Object& o, eng::Vec3 at, float scale = 1);
// The last step of a game screen's layout: what depends on the screen's shape, as a resize places it.
void placeForShape(eng::Runtime& rt, eng::Object& ui);

// Puts the screen's toast spot (ui::ToastSpot) between the lowest figure of the top bar and the
// mission bar and the board's frame, where a pop-up hides neither; again whenever they have moved.
void placeToastSpot(eng::Object& ui);

// A button of an end panel's content, named after the operation it calls on the controller: a pill
// `size` wide with a caption, or, with no caption, a round button `size` times the full disc.
struct PanelButton {
    const char* method;
    const char* icon;
    const char* caption;
    eng::Vec3 at;
    float size;
};
// One of the end panel's alternative contents on `card`, hidden until the panel shows it.
eng::Ref<eng::Object> endContent(eng::Object& card, eng::Object& manager, const std::string& name,
                                 std::initializer_list<PanelButton> buttons);

}  // namespace layouts
