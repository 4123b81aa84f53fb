#pragma once
// Colour channels as SDL takes them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SDL.h"
#include "engine/Media.h"

namespace plat {

inline uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Color toSdl(const eng::Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

}  // namespace plat
