#include "game/services/GamesStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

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

GamesStore::GamesStore(std::string path) : path_(std::move(path)) {
    load();
}

void GamesStore::load() {
    if (path_.empty()) return;
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    auto text = eng::readFile(path_);
    std::map<std::string, int64_t> scores;
    std::map<std::string, double> progress;
    if (text && parse(*text, scores, progress)) {
        scores_ = std::move(scores);
        progress_ = std::move(progress);
        return;
    }
    std::string aside = path_ + ".damaged-" + std::to_string(std::time(nullptr));
    fs::rename(path_, aside, ec);
    eng::log("games service data was damaged (moved aside to " + aside + "): starting afresh");
}

bool GamesStore::save() const {
    if (path_.empty()) return true;
    nlohmann::json j = {{"scores", nlohmann::json::object()}, {"achievements", nlohmann::json::object()}};
    for (auto& [id, v] : scores_) j["scores"][id] = v;
    for (auto& [id, v] : progress_) j["achievements"][id] = v;
    std::string text = j.dump(2) + "\n";
    if (auto error = eng::writeFileAtomically(path_, text)) {
        eng::log("games service: " + *error + "; the previous copy is kept");
        return false;
    }
    return true;
}

bool GamesStore::submitScore(const std::string& leaderboardId, int64_t score) {
    auto it = scores_.find(leaderboardId);
    if (it != scores_.end() && it->second >= score) return false;
    scores_[leaderboardId] = score;
    save();
    return true;
}

bool GamesStore::reportProgress(const std::string& achievementId, double percent) {
    if (!std::isfinite(percent)) return false;
    percent = std::clamp(percent, 0.0, 100.0);
    double before = progress(achievementId);
    if (percent <= before) return false;
    progress_[achievementId] = percent;
    save();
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
