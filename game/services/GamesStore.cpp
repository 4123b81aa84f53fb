#include "game/services/GamesStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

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
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, int64_t> scores;
    std::map<std::string, double> progress;
    if (in && parse(text.str(), scores, progress)) {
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
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        eng::log("games service: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        if (ok) err = errno;
        ::unlink(tmp.c_str());
        eng::log("games service: saving failed, the previous copy is kept: " +
                 std::string(std::strerror(err)));
        return false;
    }
    std::string folder = fs::path(path_).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
