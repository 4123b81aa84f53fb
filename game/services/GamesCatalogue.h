#pragma once
// What the games service has on record for this game: its leaderboards and achievements with the
// names and descriptions the service shows. On a phone these live in the service's console.
#include <string>

#include "game/services/ServiceIds.h"

struct GamesCatalogue {
    struct Leaderboard {
        const char* id;
        const char* title;
    };
    struct Achievement {
        const char* id;
        const char* title;
        const char* description;
    };

    static constexpr Leaderboard leaderboards[] = {
        {ServiceIds::leaderboard_classic, "Classic best score"},
        {ServiceIds::leaderboard_level, "Highest stage cleared"},
    };
    static constexpr Achievement achievements[] = {
        {ServiceIds::achievement_score_500, "500 points", "Score 500 points in a classic game"},
        {ServiceIds::achievement_score_1000, "1000 points", "Score 1000 points in a classic game"},
        {ServiceIds::achievement_score_2000, "2000 points", "Score 2000 points in a classic game"},
        {ServiceIds::achievement_score_3000, "3000 points", "Score 3000 points in a classic game"},
        {ServiceIds::achievement_score_5000, "5000 points", "Score 5000 points in a classic game"},
    };

    static const Leaderboard* leaderboard(const std::string& id) {
        for (const auto& l : leaderboards)
            if (id == l.id) return &l;
        return nullptr;
    }
    static const Achievement* achievement(const std::string& id) {
        for (const auto& a : achievements)
            if (id == a.id) return &a;
        return nullptr;
    }
};
