#pragma once
// The game screen both modes play on, built for the controller that runs it: the background, the top
// bar with the pause button and the score, the board with its cells, ghost and effects, the three
// pieces, and the end panel with its pause, continue and game-over contents. A mode adds its own
// parts to what this returns.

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

// `controller` is on its named object, already created; every field the layout sets is filled.
GameScreen buildGameScreen(eng::Runtime& rt, ClassicManager& controller);

}  // namespace layouts
