#include <string>

#include "engine/Runtime.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/layouts/Relayout.h"
#include "game/shell/MainManager.h"
#include "game/shell/Names.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

void buildMain(eng::Runtime& rt) {
    const auto screen = startScreen<MainManager>(rt, names::mainManager, "menuUi");
    MainManager& menu = screen.controller;
    eng::Object& manager = menu.object();
    eng::Object& face = screen.ui;
    const float scale = interfaceScale();
    face.scale = {scale, scale, 1};
    screen.root.add<Relayout>([at = face.ref()] {
        const float s = interfaceScale();
        if (eng::Object* o = at.get()) o->scale = {s, s, 1};
    });

    label(face, "title", "Octogrid", {0, 300, 0}, 120, eng::Font::Bold, colour::text, depth::label);
    label(face, "subtitle", "Fill a row or a column to clear it", {0, 200, 0}, 32, eng::Font::SemiBold,
          colour::muted, depth::label);
    pillButton(face, "classicMode", "ic_play", "PLAY", {0, -120, 0}, 420, depth::content,
               call(manager, "classicMode"));
    menu.bestTxt =
        eng::refOf(label(face, "bestTxt", "", {0, -260, 0}, 36, eng::Font::Bold, colour::gold, depth::label));
}

}  // namespace layouts
