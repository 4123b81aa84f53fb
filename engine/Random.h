#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The one uniform source: unseeded in play, seedable for tests and replays.
class Random {
public:
    Random() : gen_(std::random_device{}()) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Uniform integer in [0, n); 0 when n <= 0.
    int range(int n) {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(gen_);
    }

private:
    std::mt19937 gen_;
};

}  // namespace eng
