#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/AtomicFile.h"

// What the desktop games service remembers for the local player: the best score on each leaderboard
// and the progress of each achievement. Kept in one JSON file saved through AtomicFile, so a crash
// never loses it; a damaged file is moved aside and logged, and the service starts from the previous
// copy or afresh. An empty path keeps everything in memory.
class GamesStore {
public:
    GamesStore() = default;
    explicit GamesStore(std::string path);

    // Keeps the better of the stored and the new score. True when the new one is the best.
    bool submitScore(const std::string& leaderboardId, int64_t score);
    // Keeps the higher progress, 0 to 100 percent. True when this report unlocks the achievement.
    bool reportProgress(const std::string& achievementId, double percent);

    std::optional<int64_t> best(const std::string& leaderboardId) const;
    double progress(const std::string& achievementId) const;
    bool unlocked(const std::string& achievementId) const { return progress(achievementId) >= 100.0; }

private:
    bool save();

    std::optional<eng::AtomicFile> file_;
    std::map<std::string, int64_t> scores_;
    std::map<std::string, double> progress_;
};
