#pragma once
// Colour channels as SDL takes them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "SDL.h"
#include "engine/Media.h"

namespace plat {

inline uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Color toSdl(const eng::Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

// RGBA bytes to ARGB8888 or back, in place: RGBA bytes read as one little-endian word are 0xAABBGGRR,
// ARGB8888 is 0xAARRGGBB, so red and blue trade places. Four pixels at a time, which the compiler
// turns into vector instructions at any optimisation level: several times faster than
// SDL_ConvertPixels.
inline void swapRedBlue(uint8_t* row, int width) {
    auto swap = [](uint32_t v) { return (v & 0xff00ff00u) | (v & 0xffu) << 16 | (v >> 16 & 0xffu); };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        uint32_t p[4];
        std::memcpy(p, row + size_t(x) * 4, sizeof p);
        for (uint32_t& v : p) v = swap(v);
        std::memcpy(row + size_t(x) * 4, p, sizeof p);
    }
    for (; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        v = swap(v);
        std::memcpy(row + size_t(x) * 4, &v, 4);
    }
}

}  // namespace plat
