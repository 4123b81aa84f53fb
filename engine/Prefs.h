#pragma once
#include <map>
#include <string>

namespace eng {

// Integers under text keys, read as 0 when absent. Every write reaches the disk at once and
// atomically (temporary file, fsync, rename, fsync of the folder), with the previous good copy kept
// as a fallback, so a crash or a full disk never loses what was saved before.
class Prefs {
public:
    Prefs() = default;  // in memory only
    explicit Prefs(std::string folder);

    int get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Returns false (and logs) when the value could not be written; it is kept in memory anyway.
    bool set(const std::string& key, int value);
    bool deleteAll();
    const std::map<std::string, int>& values() const { return values_; }
    const std::string& path() const { return path_; }
    // The data folder the values live in; empty when they live in memory only.
    const std::string& folder() const { return folder_; }

private:
    bool load(const std::string& file, std::map<std::string, int>& out) const;
    bool write();

    std::string folder_, path_, backup_;
    std::map<std::string, int> values_;
};

}  // namespace eng
