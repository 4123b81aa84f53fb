#pragma once
// The rules' own uniform source: the one the game deals from, and so the one a game record names (its
// seed and how far it had gone) and the record verifier, the automatic player and the level tool deal
// with. The same generator and draws as the runtime's, so a seed deals the same pieces through either.
#include <cstdint>
#include <random>

namespace rules {

class Random {
public:
    explicit Random(uint32_t seed = std::mt19937::default_seed) { this->seed(seed); }
    void seed(uint32_t s) {
        gen_.engine.seed(s);
        gen_.drawn = 0;
        seed_ = s;
    }
    // Uniform integer in [0, n); 0 when n <= 0.
    int range(int n) {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(gen_);
    }
    uint32_t seedValue() const { return seed_; }
    // The generator's outputs used since the seed, and skipping as many: together with the seed they say
    // where the source stands.
    uint64_t drawn() const { return gen_.drawn; }
    void skip(uint64_t outputs) {
        gen_.engine.discard(outputs);
        gen_.drawn += outputs;
    }
    bool operator==(const Random&) const = default;

private:
    struct Counting {
        using result_type = std::mt19937::result_type;
        static constexpr result_type min() { return std::mt19937::min(); }
        static constexpr result_type max() { return std::mt19937::max(); }
        result_type operator()() {
            ++drawn;
            return engine();
        }
        bool operator==(const Counting&) const = default;
        std::mt19937 engine;
        uint64_t drawn = 0;
    };
    Counting gen_;
    uint32_t seed_ = 0;
};

}  // namespace rules
