/*
 * Holds scores and achievement progress in two maps and mirrors them to a JSON file. The
 * constructor fills the maps through parse; both reporting methods change a map only when the
 * report beats the stored value, then rewrite the whole file through save. With an empty path
 * there is no file object, and the same calls work on the maps alone.
 */
#include "game/services/GamesStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace {

// Reads the file into the two tables; false when it is not what this store writes.
bool parse(const std::string& text, std::map<std::string, int64_t>& scores,
           std::map<std::string, double>& progress) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto s = j.find("scores");
    auto p = j.find("achievements");
    if (s == j.end() || !s->is_object() || p == j.end() || !p->is_object()) return false;
    for (auto& [id, v] : s->items()) {
        if (!v.is_number_integer()) return false;
        // The JSON library keeps non-negative integers as unsigned, so a value above INT64_MAX
        // would turn negative in the conversion below; it refuses the whole file instead.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) return false;
        scores[id] = v.get<int64_t>();
    }
    for (auto& [id, v] : p->items()) {
        if (!v.is_number()) return false;
        double d = v.get<double>();
        if (!std::isfinite(d)) return false;
        progress[id] = std::clamp(d, 0.0, 100.0);
    }
    return true;
}

}  // namespace

GamesStore::GamesStore(std::string path) {
    if (path.empty()) return;
    file_.emplace(std::move(path), "games service data");
    // The check fills throwaway maps, because parse may have stored some entries before it meets a
    // bad one.
    auto loaded = file_->load([](const std::string& text) {
        std::map<std::string, int64_t> scores;
        std::map<std::string, double> progress;
        return parse(text, scores, progress);
    });
    if (!loaded.text.empty()) parse(loaded.text, scores_, progress_);
}

bool GamesStore::save() {
    if (!file_) return true;
    // Both keys are written even when empty, since parse refuses a file that lacks either.
    nlohmann::json j = {{"scores", nlohmann::json::object()}, {"achievements", nlohmann::json::object()}};
    for (auto& [id, v] : scores_) j["scores"][id] = v;
    for (auto& [id, v] : progress_) j["achievements"][id] = v;
    return file_->save(j.dump(2) + "\n");
}

bool GamesStore::submitScore(const std::string& leaderboardId, int64_t score) {
    auto it = scores_.find(leaderboardId);
    if (it != scores_.end() && it->second >= score) return false;
    scores_[leaderboardId] = score;
    save();
    return true;
}

bool GamesStore::reportProgress(const std::string& achievementId, double percent) {
    // NaN would pass both the clamp and the comparison below and be written as null, which parse
    // refuses.
    if (!std::isfinite(percent)) return false;
    percent = std::clamp(percent, 0.0, 100.0);
    double before = progress(achievementId);
    if (percent <= before) return false;
    progress_[achievementId] = percent;
    save();
    // True only on the step up to 100: a report of 60 then 100 returns true, and a second 100 has
    // already left at the comparison above.
    return before < 100.0 && percent >= 100.0;
}

std::optional<int64_t> GamesStore::best(const std::string& leaderboardId) const {
    auto it = scores_.find(leaderboardId);
    if (it == scores_.end()) return std::nullopt;
    return it->second;
}

double GamesStore::progress(const std::string& achievementId) const {
    auto it = progress_.find(achievementId);
    return it == progress_.end() ? 0.0 : it->second;
}
