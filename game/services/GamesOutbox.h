#pragma once
#include <deque>
#include <optional>
#include <string>

#include "engine/AtomicFile.h"

// What waits to go to the games server, oldest first: finished games' records and achievement reports,
// each the path it is posted to and its body. Kept in one JSON file of the data folder through
// AtomicFile, so a crash or a kill loses nothing that was queued. Bounded in count and in bytes (the
// file stays well under what the data folder's reader takes): when full, the new item is refused with
// a log line and everything already waiting stays. An empty path keeps everything in memory.
class GamesOutbox {
public:
    static constexpr size_t kMaxItems = 50;
    static constexpr size_t kMaxBytes = 768 * 1024;

    struct Item {
        std::string path, body;
        bool operator==(const Item&) const = default;
    };

    GamesOutbox() = default;
    explicit GamesOutbox(std::string path);

    // False when the item was not queued (full, or the same item waits already).
    bool push(const Item& item);
    const Item* front() const { return items_.empty() ? nullptr : &items_.front(); }
    void pop();
    size_t size() const { return items_.size(); }

private:
    bool save();

    std::optional<eng::AtomicFile> file_;
    std::deque<Item> items_;
    size_t bytes_ = 0;
};
