#pragma once
// The top of each board as last answered, kept a short while by this server alone, so that a board
// read by many at once costs the database one query a second rather than one a request. A server
// keeps nothing that another needs: what another instance stored shows here within `life` (and the
// time one query takes); what this one stored shows at once, since it forgets the board's answers
// when it commits to it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace server {

class TopCache {
public:
    using Clock = std::chrono::steady_clock;
    explicit TopCache(Clock::duration life, size_t most = 512,
                      std::function<Clock::time_point()> now = Clock::now)
        : life_(life), most_(most), now_(std::move(now)) {}

    // The answer kept for `key` of `board`, else the one `fetch` makes. One request at a time fetches
    // a key: the others wait for it, or take the answer it replaces while that is still young enough.
    std::string get(const std::string& board, const std::string& key,
                    const std::function<std::string()>& fetch);

    // After this server committed to `board`: what was fetched before is not answered again.
    void changed(const std::string& board);

private:
    struct Kept {
        std::string answer;
        bool has = false, fetching = false;
        uint64_t fetchedAt = 0;  // the change count when its fetch began
        Clock::time_point fetched;
        int holders = 0;  // calls using it: it is not forgotten under them
    };
    uint64_t changedAt(const std::string& board) const;
    void forgetOld(Clock::time_point now);

    const Clock::duration life_;
    const size_t most_;  // keys kept at most: old weeks and days are not kept without end
    const std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::condition_variable fetchedOne_;
    std::map<std::string, Kept> kept_;
    std::map<std::string, uint64_t> changes_;  // board: the change count of its last change here
    uint64_t count_ = 0;
};

}  // namespace server
