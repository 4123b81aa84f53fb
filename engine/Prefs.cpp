/*
 * Keeps a map of integers in memory and mirrors it to one JSON object on disk. Construction fills
 * the map from the text AtomicFile hands back, with parse serving both as the acceptance check and
 * as the reader. Afterwards lookups touch only the map, while each change rewrites the whole file.
 */
#include "engine/Prefs.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Log.h"

namespace eng {

Prefs::Prefs(const std::string& folder, Disk& disk)
    : folder_(folder),
      file_(std::in_place, (std::filesystem::path(folder) / "prefs.json").string(), "saved values", disk) {
    auto loaded = file_->load([](const std::string& text) { return parse(text).has_value(); });
    // No usable text leaves the map empty, so every key reads as 0.
    if (loaded.text.empty()) return;
    std::vector<std::string> foreign;
    values_ = *parse(loaded.text, &foreign);
    for (const std::string& value : foreign)
        log("saved value " + value + " in " + file_->path() + " is not a whole number the game keeps; reading it as 0");
}

std::optional<std::map<std::string, int>> Prefs::parse(const std::string& text, std::vector<std::string>* foreign) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    std::map<std::string, int> values;
    for (auto& [k, v] : j.items()) {
        // One value the game never wrote (hand-edited, of another program) costs only itself: it reads
        // as absent, and the other values are kept.
        const bool fits = v.is_number_integer() &&
                          (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT32_MAX)
                                                  : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX);
        // The range was tested on the type the parser chose: 18446744073709551615 is refused
        // instead of wrapping to -1, and 3.0 is refused as a float.
        if (fits)
            values[k] = int(v.get<int64_t>());
        else if (foreign)
            foreign->push_back(k + " = " + v.dump());
    }
    return values;
}

const std::string& Prefs::path() const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::string none;
    return file_ ? file_->path() : none;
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
    if (!file_) return true;  // in memory only
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    return file_->save(j.dump());
}

}  // namespace eng
