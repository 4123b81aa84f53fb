// A board's top kept a short while: fetched once a while, again at once after this server's own
// change, by one request at a time, and never an answer fetched before a change taken after it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "server/TopCache.h"

namespace {

using server::TopCache;
using namespace std::chrono_literals;

struct Clocked {
    TopCache::Clock::time_point at{};
    std::atomic<int> fetches{0};
    TopCache cache{1s, 2, [this] { return at; }};
    std::string get(const std::string& board, const std::string& key = "") {
        return cache.get(board, board + key, [&] { return board + key + " #" + std::to_string(++fetches); });
    }
};

TEST(TopCache, AnAnswerIsFetchedOnceAWhileAndAtOnceAfterAChangeHere) {
    Clocked c;
    struct Step {
        std::chrono::milliseconds after;
        const char* changed;  // a board this server committed to first, or none
        const char* answer;
    };
    const Step steps[] = {
        {0ms, nullptr, "classic #1"},     // the first read fetches
        {400ms, nullptr, "classic #1"},   // young: taken again
        {200ms, nullptr, "classic #2"},   // past half its life: fetched again
        {100ms, "stages", "classic #2"},  // another board's change
        {0ms, "classic", "classic #3"},   // its own: fetched at once
        {1500ms, nullptr, "classic #4"},  // long unread: fetched
    };
    for (const Step& s : steps) {
        c.at += s.after;
        if (s.changed) c.cache.changed(s.changed);
        EXPECT_EQ(c.get("classic"), s.answer) << "after " << s.after.count() << " ms";
    }
}

TEST(TopCache, PastItsKeysTheRestAreFetchedEachTimeUntilTheOldAreForgotten) {
    Clocked c;  // two keys at most
    c.get("classic", "?limit=10");
    c.get("classic", "?limit=20");
    EXPECT_EQ(c.get("classic", "?limit=30"), "classic?limit=30 #3");
    EXPECT_EQ(c.get("classic", "?limit=30"), "classic?limit=30 #4");
    EXPECT_EQ(c.get("classic", "?limit=10"), "classic?limit=10 #1");
    c.at += 2s;  // the two kept are old now: forgotten to make room
    EXPECT_EQ(c.get("classic", "?limit=30"), "classic?limit=30 #5");
    EXPECT_EQ(c.get("classic", "?limit=30"), "classic?limit=30 #5");
}

// A fetch held until released, answering what it was given.
struct Held {
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::atomic<int> began{0};
    std::function<std::string()> fetch(std::string answer) {
        return [this, answer] {
            ++began;
            released.wait();
            return answer;
        };
    }
};

TEST(TopCache, OneRequestFetchesWhileTheOthersWaitForIt) {
    TopCache cache(1s);
    Held held;
    std::vector<std::future<std::string>> readers;
    readers.push_back(
        std::async(std::launch::async, [&] { return cache.get("classic", "k", held.fetch("first")); }));
    while (held.began == 0) std::this_thread::yield();
    for (int i = 0; i < 8; ++i)
        readers.push_back(
            std::async(std::launch::async, [&] { return cache.get("classic", "k", held.fetch("again")); }));
    std::this_thread::sleep_for(20ms);
    held.go.set_value();
    for (auto& r : readers) EXPECT_EQ(r.get(), "first");
    EXPECT_EQ(held.began, 1);
}

TEST(TopCache, AFetchBegunBeforeAChangeIsNotTakenAfterIt) {
    TopCache cache(1s);
    Held before;
    auto early =
        std::async(std::launch::async, [&] { return cache.get("classic", "k", before.fetch("old")); });
    while (before.began == 0) std::this_thread::yield();
    cache.changed("classic");
    auto late = std::async(std::launch::async,
                           [&] { return cache.get("classic", "k", [] { return std::string("new"); }); });
    std::this_thread::sleep_for(20ms);
    before.go.set_value();
    EXPECT_EQ(early.get(), "old");
    EXPECT_EQ(late.get(), "new");
    EXPECT_EQ(cache.get("classic", "k", [] { return std::string("unwanted"); }), "new");
}

TEST(TopCache, AFailedFetchIsThrownToItsCallerAndTheNextOneFetchesAgain) {
    TopCache cache(1s);
    EXPECT_THROW(cache.get("classic", "k", []() -> std::string { throw std::runtime_error("down"); }),
                 std::runtime_error);
    EXPECT_EQ(cache.get("classic", "k", [] { return std::string("up"); }), "up");
}

}  // namespace
