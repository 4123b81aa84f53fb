#pragma once

namespace eng {
class Runtime;
class Script;
}  // namespace eng
namespace art {
struct Showing;
}

namespace layouts {

// Registers every screen of the game, in list order: "MORE" (index 0, where leaving the game lands),
// "MAIN" (index 1, where the more-games screen goes on to), then the games. The first menu or game
// screen of the process starts it: the screen width factor, the advertising and the saved values.
void registerScreens(eng::Runtime& runtime);
// The script verbs that need the game: "deal A B C" and "board L1 ... L8".
void installScriptCommands(eng::Script& script);
// The live game screen's state in the scripted dump.
void installDumpProviders(eng::Runtime& runtime);
// The sizes the screens show their sprites at, for drawing the atlas.
art::Showing shownSizes(const eng::Runtime& runtime);

}  // namespace layouts
