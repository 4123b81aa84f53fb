#pragma once
// The maker's games that the more-games screen advertises: data of the build. Each id has three
// dot-separated parts; the third is the game's short name and the atlas name of its icon (drawn by
// game/art). The running game is one of them and is never shown.
#include <array>
#include <string_view>

namespace MoreCatalogue {

struct Game {
    const char* id;
    const char* title;
};

// This application's own id.
inline constexpr const char* kRunningApp = "com.lanternfish.octogrid";

inline constexpr std::array<Game, 19> kGames{{
    {"com.lanternfish.octogrid", "Octogrid"},
    {"com.lanternfish.hexfall", "Hex Fall"},
    {"com.lanternfish.gemdrop", "Gem Drop"},
    {"com.lanternfish.starpath", "Star Path"},
    {"com.lanternfish.moonhop", "Moon Hop"},
    {"com.lanternfish.leafline", "Leaf Line"},
    {"com.lanternfish.heartlink", "Heart Link"},
    {"com.lanternfish.bubbles", "Bubbles"},
    {"com.lanternfish.pipework", "Pipework"},
    {"com.lanternfish.arrowrush", "Arrow Rush"},
    {"com.lanternfish.ringtoss", "Ring Toss"},
    {"com.lanternfish.raindrop", "Raindrop"},
    {"com.lanternfish.sunburst", "Sunburst"},
    {"com.lanternfish.prism", "Prism"},
    {"com.lanternfish.boltbreak", "Bolt Break"},
    // A game and its sequel: the first id is a prefix of the second.
    {"com.lanternfish.tiles", "Tiles"},
    {"com.lanternfish.tiles2", "Tiles 2"},
    {"com.lanternfish.snakeway", "Snakeway"},
    {"com.lanternfish.orbit", "Orbit"},
}};

// The third dot-separated part of an id: the short name, which is also its icon's sprite name.
inline std::string_view shortName(std::string_view id) {
    const auto first = id.find('.');
    if (first == std::string_view::npos) return id;
    const auto second = id.find('.', first + 1);
    if (second == std::string_view::npos) return id.substr(first + 1);
    const auto third = id.find('.', second + 1);
    return id.substr(second + 1,
                     third == std::string_view::npos ? std::string_view::npos : third - second - 1);
}

inline const char* title(std::string_view id) {
    for (const Game& g : kGames)
        if (id == g.id) return g.title;
    return "";
}

}  // namespace MoreCatalogue
