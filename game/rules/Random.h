#pragma once
// The rules' own uniform source, for whatever plays games without the runtime (the automatic player, the
// level tool, the record verifier): the same generator and the same draws as the runtime's, so a seed
// deals the same pieces through either.
#include <cstdint>
#include <random>

namespace rules {

class Random {
public:
    explicit Random(uint32_t seed = std::mt19937::default_seed) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Uniform integer in [0, n); 0 when n <= 0.
    int range(int n) {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(gen_);
    }
    bool operator==(const Random&) const = default;

private:
    std::mt19937 gen_;
};

}  // namespace rules
