#pragma once
// A coverage map (0..1 per pixel) the size of a canvas: text, or a shape to blur into a glow.
#include <vector>

namespace art {

class Mask {
public:
    Mask() = default;
    Mask(int width, int height)
        : width_(width), height_(height), values_(std::size_t(width) * height, 0.0f) {}

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const { return values_[std::size_t(y) * width_ + x]; }
    float& at(int x, int y) { return values_[std::size_t(y) * width_ + x]; }
    void raise(int x, int y, float v) {
        float& cell = at(x, y);
        if (v > cell) cell = v;
    }

    // Approximate Gaussian blur (three box passes each way) with the given radius in pixels.
    void blur(float radius);

private:
    int width_ = 0, height_ = 0;
    std::vector<float> values_;
};

}  // namespace art
