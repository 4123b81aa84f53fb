#include "game/art/Mask.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// One box pass along every row: each value becomes the mean of the 2r + 1 values around it (zero
// outside the mask).
void boxRows(std::vector<float>& v, int w, int h, int r, std::vector<float>& line) {
    const float scale = 1.0f / float(2 * r + 1);
    line.resize(std::size_t(w));
    for (int y = 0; y < h; ++y) {
        float* row = &v[std::size_t(y) * w];
        std::copy(row, row + w, line.begin());
        float sum = 0;
        for (int i = 0; i <= std::min(r, w - 1); ++i) sum += line[i];
        for (int x = 0; x < w; ++x) {
            row[x] = sum * scale;
            if (x - r >= 0) sum -= line[x - r];
            if (x + r + 1 < w) sum += line[x + r + 1];
        }
    }
}

// The same down every column, walking rows in memory order with one running sum per column.
void boxColumns(std::vector<float>& v, int w, int h, int r, std::vector<float>& copy,
                std::vector<float>& sums) {
    const float scale = 1.0f / float(2 * r + 1);
    copy = v;
    sums.assign(std::size_t(w), 0.0f);
    for (int j = 0; j <= std::min(r, h - 1); ++j)
        for (int x = 0; x < w; ++x) sums[x] += copy[std::size_t(j) * w + x];
    for (int y = 0; y < h; ++y) {
        float* row = &v[std::size_t(y) * w];
        for (int x = 0; x < w; ++x) row[x] = sums[x] * scale;
        if (y - r >= 0) {
            const float* out = &copy[std::size_t(y - r) * w];
            for (int x = 0; x < w; ++x) sums[x] -= out[x];
        }
        if (y + r + 1 < h) {
            const float* in = &copy[std::size_t(y + r + 1) * w];
            for (int x = 0; x < w; ++x) sums[x] += in[x];
        }
    }
}

}  // namespace

void Mask::blur(float radius) {
    // Three box passes of width w approximate a Gaussian with sigma^2 = (w^2 - 1) / 4.
    const float sigma = radius / 2;
    const int r = std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    if (r == 0 || values_.empty()) return;
    std::vector<float> a, b;
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(values_, width_, height_, r, a);
        boxColumns(values_, width_, height_, r, a, b);
    }
}

}  // namespace art
