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
    // Uniform integer in [0, n); 0 when n <= 0. Written out, not left to std::uniform_int_distribution,
    // whose algorithm is each standard library's own: the page's libc++ dealt otherwise than the
    // desktop's and the server's libstdc++, so a page's record could not be played again elsewhere. This
    // is the multiply-and-reject method libstdc++ uses for a 32-bit source, so every seed deals as before.
    int range(int n) {
        if (n <= 0) return 0;
        const uint32_t span = uint32_t(n);
        uint64_t product = uint64_t(uint32_t(gen_())) * span;
        uint32_t low = uint32_t(product);
        if (low < span) {
            const uint32_t threshold = uint32_t(-span) % span;
            while (low < threshold) {
                product = uint64_t(uint32_t(gen_())) * span;
                low = uint32_t(product);
            }
        }
        return int(product >> 32);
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
