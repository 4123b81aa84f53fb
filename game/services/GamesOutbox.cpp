/*
 * Holds a first-in, first-out queue of posts and writes it out whole after each change. A sender
 * looks at front() and calls pop() once it is done with that item, so an item stays in the file
 * until then. bytes_ follows the summed path and body sizes, and every change to items_ must keep
 * it in step.
 */
#include "game/services/GamesOutbox.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

bool parse(const std::string& text, std::deque<GamesOutbox::Item>& items) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    // Stricter than skipping bad entries: a single malformed one makes the whole text count as
    // damaged.
    if (j.is_discarded() || !j.is_object() || !j.contains("queue") || !j["queue"].is_array()) return false;
    for (const auto& e : j["queue"]) {
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string() || !e.contains("body") ||
            !e["body"].is_string())
            return false;
        items.push_back({e["path"].get<std::string>(), e["body"].get<std::string>()});
    }
    return true;
}

}  // namespace

GamesOutbox::GamesOutbox(std::string path) {
    if (path.empty()) return;
    file_.emplace(std::move(path), "games service queue");
    auto loaded = file_->load([](const std::string& text) {
        std::deque<Item> items;
        return parse(text, items);
    });
    if (!loaded.text.empty()) parse(loaded.text, items_);
    // The total is not stored in the file, so it is added up again from what was loaded.
    for (const Item& i : items_) bytes_ += i.path.size() + i.body.size();
}

bool GamesOutbox::push(const Item& item) {
    if (std::find(items_.begin(), items_.end(), item) != items_.end()) return false;
    const size_t size = item.path.size() + item.body.size();
    if (items_.size() >= kMaxItems || bytes_ + size > kMaxBytes) {
        eng::log("games service: the queue is full, this one is not kept (" + std::to_string(items_.size()) +
                 " waiting)");
        return false;
    }
    items_.push_back(item);
    bytes_ += size;
    save();
    return true;
}

void GamesOutbox::pop() {
    if (items_.empty()) return;
    // Must come before pop_front(), while the item's sizes can still be read.
    bytes_ -= items_.front().path.size() + items_.front().body.size();
    items_.pop_front();
    save();
}

bool GamesOutbox::save() {
    if (!file_) return true;
    nlohmann::json queue = nlohmann::json::array();
    for (const Item& i : items_) queue.push_back({{"path", i.path}, {"body", i.body}});
    // Bytes that are not valid UTF-8 are replaced, where dump() would otherwise throw.
    return file_->save(
        nlohmann::json{{"queue", queue}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n");
}
