#include "engine/Prefs.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace eng {

namespace fs = std::filesystem;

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
    auto text = readFile(file);
    if (!text) return false;
    auto j = nlohmann::json::parse(*text, nullptr, false);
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
    if (auto error = writeFileAtomically(path_, j.dump(), backup_)) {
        log("saved values: " + *error + "; the previous copy is kept");
        return false;
    }
    return true;
}

}  // namespace eng
