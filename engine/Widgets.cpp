/*
 * Gives a sprite its atlas size by name; an unknown name is logged and the size stays.
 */
#include "engine/Widgets.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace eng {

void Sprite::makePixelPerfect() {
    if (const AtlasSprite* a = runtime().atlas().find(spriteName)) {
        width = a->width;
        height = a->height;
    } else {
        log("no sprite named " + spriteName);
    }
}

}  // namespace eng
