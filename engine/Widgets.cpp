/*
 * Sizes a sprite's box from the atlas entry found by its name.
 */
#include "engine/Widgets.h"

#include "engine/Atlas.h"
#include "engine/Log.h"

namespace eng {

void Sprite::makePixelPerfect() {
    if (const AtlasSprite* a = atlas().find(spriteName)) {
        width = a->width;
        height = a->height;
    } else {
        // Width and height keep their previous values here.
        log("no sprite named " + spriteName);
    }
}

}  // namespace eng
