// The game as a web page. The page's script (page.js) hands it the canvas's size, storage.js the data
// folder it keeps in IndexedDB. The browser then calls one frame per animation frame: a page must
// never block.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "SDL.h"
#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Runtime.h"
#include "engine/Input.h"
#include "game/board/BLOCK.h"
#include "game/board/Rules.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"

namespace {

std::unique_ptr<app::Game> game;
bool started = false;        // the first frame is drawn
bool picturesReady = false;  // the first screen's pictures are drawn
bool labelsReady = false;    // and its labels rendered

// Work before the first frame is done in turns of about this long, each a task of the browser's of its
// own: a page whose script holds it for 50 ms or more answers its player late.
constexpr double kStartTurn = 0.02;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*);

void frame() {
    if (!started) {
        // The start's steps (SDL's video and the drawing context, the folder, the first screen) a turn
        // each; a start that does not get through stops the loop, as a failed main would.
        if (!game->ok()) {
            const bool over = game->advanceStart();
            if (over && !game->ok()) {
                emscripten_cancel_main_loop();
                return;
            }
            // SDL's renderer, asked to wait for the display, sets the loop to the browser's rate: the
            // start's turns would each wait for an animation frame, and the browser's drawing of it.
            emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
            // The page's own visibility callback, in place of SDL's.
            if (over) emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
            return;
        }
        // The first screen's pictures, then its labels, in turns that follow one another at once (no
        // animation frame to wait for in between); the first frame in a turn of its own.
        if (!picturesReady) {
            picturesReady = game->atlas().drawShown(kStartTurn);
            return;
        }
        if (!labelsReady) {
            labelsReady = game->platform().prepare(game->runtime().buildDrawList(), kStartTurn);
            return;
        }
        started = true;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);  // from now on at the browser's rate
        EM_ASM(Module.octoStarting = false);
    }
    eng::Runtime& rt = game->runtime();
    rt.frame();
    if (rt.quitting()) {
        emscripten_cancel_main_loop();
        game.reset();  // writes what a quit writes
        EM_ASM(Module.octoQuit && Module.octoQuit());
    }
}

void pushAppEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// A hidden page (another tab, the phone's home screen) gets no more animation frames: the game is
// sent to the background at once, with a frame of its own, so that it keeps the game in progress
// while the page can still write; it comes back with the page.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!game || !game->ok() || game->runtime().quitting()) return EM_FALSE;
    if (event->hidden) {
        pushAppEvent(SDL_APP_WILLENTERBACKGROUND);
        frame();
    } else {
        pushAppEvent(SDL_APP_DIDENTERFOREGROUND);
    }
    return EM_FALSE;
}

// A canvas point as the page's CSS pixels from the canvas's top-left corner.
nlohmann::json pagePoint(eng::Runtime& rt, eng::Vec2 canvas) {
    const eng::Vec2 px = rt.canvasToScreen(canvas);  // drawable pixels from the bottom-left
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = cssH > 0 ? rt.screenHeight() / cssH : 1;
    return {double(px.x) / ratio, double(float(rt.screenHeight()) - px.y) / ratio};
}

const char* answer(const nlohmann::json& j) {
    static std::string text;
    text = j.dump();
    return text.c_str();
}

bool running() {
    return game && game->ok() && !game->runtime().quitting();
}

}  // namespace

extern "C" {

// The live screen's state, the same JSON a script's `dump` prints; tests read it from the page.
EMSCRIPTEN_KEEPALIVE const char* octo_dump() {
    return answer(running() ? game->runtime().dump() : nlohmann::json::object());
}

// Where a script's `tap NAME` would press, in CSS pixels; null when nothing of that name is shown.
EMSCRIPTEN_KEEPALIVE const char* octo_where(const char* name) {
    if (!running()) return answer(nullptr);
    eng::Runtime& rt = game->runtime();
    const eng::Object* o = rt.topmostNamed(name);
    return answer(o ? pagePoint(rt, rt.colliderCenter(*o)) : nlohmann::json());
}

// The size of what a tap on NAME presses, [width, height] in CSS pixels; null when nothing of that
// name is shown. The tests hold a control's size sideways against its size upright.
EMSCRIPTEN_KEEPALIVE const char* octo_size(const char* name) {
    if (!running()) return answer(nullptr);
    eng::Runtime& rt = game->runtime();
    const eng::Object* o = rt.topmostNamed(name);
    const auto* box = o ? o->get<eng::BoxCollider>() : nullptr;
    if (!box) return answer(nullptr);
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double perUnit = cssH > 0 ? rt.pixelsPerUnit() * cssH / rt.screenHeight() : 0;
    const eng::Vec3 scale = o->worldScale();
    return answer({std::abs(box->size.x * scale.x) * perUnit, std::abs(box->size.y * scale.y) * perUnit});
}

// Where to press on waiting piece `slot` and where to let it go so that it lands on board cell
// (x, y), in CSS pixels, and whether it fits there: {"press": [x, y], "drop": [x, y], "fits": bool};
// null when there is no such piece.
EMSCRIPTEN_KEEPALIVE const char* octo_gesture(int slot, int x, int y) {
    if (!running() || slot < 0 || slot > 2) return answer(nullptr);
    eng::Runtime& rt = game->runtime();
    const ClassicManager* cm = nullptr;
    for (const char* name : names::gameControllers)  // a stage's controller is a classic one too
        if (!cm) cm = rt.find<ClassicManager>(name);
    const BLOCK* piece = cm ? cm->pieces()[size_t(slot)] : nullptr;
    if (!piece) return answer(nullptr);
    return answer({{"press", pagePoint(rt, app::pressFor(rt, *piece))},
                   {"drop", pagePoint(rt, app::pointerFor(rt, *piece, x, y))},
                   {"fits", Rules::fitsAt(cm->grid.nums, piece->getNum(), x, y)}});
}

// The browser's back gesture, as the phone's back key.
EMSCRIPTEN_KEEPALIVE void octo_back() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_AC_BACK;
    event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&event);
}

}  // extern "C"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::parseOptions(argc, argv, options, error)) {
        std::cerr << "octogrid: " << error << "\n";
        return 2;
    }
    game = std::make_unique<app::Game>(options, app::Game::Stepwise{});
    // Until the first frame, the turns of the start as fast as they come: the first after a timeout of
    // a millisecond (a loop set at the browser's rate would wait for its next animation frame), the
    // others at once. Then at the browser's own rate, in step with its drawing (see frame).
    EM_ASM(Module.octoStarting = true);
    emscripten_set_main_loop(frame, 1000, false);
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}
