/*
 * `motion` shows a frame and invokes itself again: frames 1 to 3 appear at 0, 0.2 and 0.4 s, and
 * the fourth call destroys the object.
 */
#include "game/stage/breakChine.h"

#include <string>

#include "engine/Object.h"

void breakChine::awake() {
    motion();
}

void breakChine::motion() {
    if (img) img->spriteName = "chain01_0" + std::to_string(num);
    const int shown = num++;
    if (shown == 4) {
        object().destroy();
    } else {
        invoke("motion", 0.2);
    }
}

const eng::MethodTable* breakChine::methods() const {
    static const eng::MethodTable table{eng::method("motion", &breakChine::motion)};
    return &table;
}
