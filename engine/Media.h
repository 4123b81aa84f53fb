#pragma once
// Plain media values shared by the runtime, the platform backends and the art code.
// No platform header may be included here: game/art builds these without SDL.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color rgb(uint32_t hex, float alpha = 1) {
        return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
    }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
};

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool opaque = false;  // every alpha is 255: a backend may copy it without blending
    bool empty() const { return width <= 0 || height <= 0; }
};

// Mono 16-bit PCM.
struct SoundData {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    double length() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

}  // namespace eng
