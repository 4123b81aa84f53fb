#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace eng {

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
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

Prefs::Prefs(std::string folder) : folder_(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    path_ = (fs::path(folder_) / "prefs.json").string();
    backup_ = path_ + ".bak";
    if (!fs::exists(path_)) {
        if (fs::exists(backup_) && load(backup_, values_)) log("saved values: restored the previous copy");
        return;
    }
    if (load(path_, values_)) return;
    std::string aside = path_ + ".damaged-" + std::to_string(std::time(nullptr));
    fs::rename(path_, aside, ec);
    if (load(backup_, values_)) {
        log("saved values were damaged (moved aside to " + aside + "): using the previous good copy");
        write();
    } else {
        values_.clear();
        log("saved values were damaged (moved aside to " + aside + "): starting from defaults");
    }
}

bool Prefs::load(const std::string& file, std::map<std::string, int>& out) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::map<std::string, int> values;
    for (auto& [k, v] : j.items()) {
        if (!v.is_number_integer()) return false;
        auto n = v.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) return false;
        values[k] = int(n);
    }
    out = std::move(values);
    return true;
}

int Prefs::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Prefs::set(const std::string& key, int value) {
    values_[key] = value;
    return write();
}

bool Prefs::deleteAll() {
    values_.clear();
    return write();
}

bool Prefs::write() {
    if (path_.empty()) return true;  // in memory only
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump();
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("saved values: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        log("saved values: write failed, the previous copy is kept: " + std::string(std::strerror(err)));
        return false;
    }
    // The current file becomes the fallback through a second link, so a good file stays in place
    // at every instant; the rename then swaps the new one in atomically.
    ::unlink(backup_.c_str());
    if (::link(path_.c_str(), backup_.c_str()) != 0 && errno != ENOENT) {
        log("saved values: cannot keep the previous copy: " + std::string(std::strerror(errno)));
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        log("saved values: cannot replace " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(folder_);
    return true;
}

}  // namespace eng
