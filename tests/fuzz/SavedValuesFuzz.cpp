// The saved-values reader on any contents of prefs.json, prefs.json.tmp and prefs.json.bak (the input,
// split at NUL bytes): the start never crashes, takes only a copy that parses, and whatever it took, a
// save and a second start read back exactly what was saved.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/fuzz/MemoryDisk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    eng::LogCapture quiet;

    // The reader alone: what parses writes back to the same values.
    if (auto values = eng::Prefs::parse(input)) {
        std::string again = "{";
        for (const auto& [key, value] : *values) {
            if (again.size() > 1) again += ",";
            again += nlohmann::json(key).dump() + ":" + std::to_string(value);
        }
        again += "}";
        if (eng::Prefs::parse(again) != values) std::abort();
    }

    fuzz::MemoryDisk disk;
    const char* names[] = {"d/prefs.json", "d/prefs.json.tmp", "d/prefs.json.bak"};
    size_t from = 0;
    for (const char* name : names) {
        if (from > input.size()) break;
        size_t end = input.find('\0', from);
        if (end == std::string::npos) end = input.size();
        if (end > from) disk.files[name] = input.substr(from, end - from);
        from = end + 1;
    }
    eng::Prefs first("d", disk);
    for (const auto& [key, value] : first.values()) (void)first.get(key + "x"), (void)value;
    if (!first.set("classicBestScore", 521)) std::abort();
    eng::Prefs second("d", disk);
    if (second.values() != first.values()) std::abort();
    return 0;
}
