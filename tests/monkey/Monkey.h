#pragma once
// Seeded random play across every screen the game has: presses, drags, several touches, the back key
// and the letter keys, the services' stand-ins answering at random (loads failing, sign-ins refused,
// videos of random length, closed early), and boards laid so that games often reach the game-over and
// continue paths. The invariants are checked after every frame; a run stops at the first one broken.
#include <cstdint>
#include <optional>
#include <string>

namespace monkey {

struct Figures {
    long frames = 0;
    int runs = 0;
    int screenLoads = 0;
    int newGames = 0;
    int gameOvers = 0;
    int continueOffers = 0;
    int continues = 0;
    int videosClosedEarly = 0;

    void add(const Figures& other);
    std::string text() const;
};

// One run: a fresh game from `seed` (its first screen, window size, platform and saved values drawn
// from the seed too), then up to `frames` frames of random input. Returns what broke, or nothing.
// `assetsDir` empty: the game's own, found as a player's start finds it.
std::optional<std::string> play(uint32_t seed, long frames, Figures& figures,
                                const std::string& assetsDir = "");

}  // namespace monkey
