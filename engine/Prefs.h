#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"

namespace eng {

// Integers under text keys, read as 0 when absent, kept in prefs.json in the data folder. Every write
// reaches the disk at once through AtomicFile, so a crash, a kill or a full disk never loses what was
// saved before; start-up takes whatever good copy an interrupted save or a damaged file left.
class Prefs {
public:
    Prefs() = default;  // in memory only
    explicit Prefs(const std::string& folder, Disk& disk = Disk::system());

    int get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Returns false (and logs) when the value could not be written; it is kept in memory anyway.
    bool set(const std::string& key, int value);
    bool deleteAll();
    const std::map<std::string, int>& values() const { return values_; }
    const std::string& path() const;
    // False when this run keeps its changes in memory only (the saved file could not be read).
    bool saving() const { return !file_ || file_->saving(); }

    // The values a prefs.json text holds, or nothing when it is not a JSON object. A value that is not
    // an integer the game can hold is left out, and named in `foreign` when it is given.
    static std::optional<std::map<std::string, int>> parse(const std::string& text,
                                                           std::vector<std::string>* foreign = nullptr);
    // The data folder the values live in; empty when they live in memory only.
    const std::string& folder() const { return folder_; }

private:
    bool write();

    std::string folder_;
    std::optional<AtomicFile> file_;
    std::map<std::string, int> values_;
};

}  // namespace eng
