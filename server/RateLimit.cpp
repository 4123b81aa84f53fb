#include "server/RateLimit.h"

#include <cmath>

namespace server {

namespace {
// Past this many keys the full buckets are dropped, so a stream of new addresses cannot grow memory.
constexpr size_t kKeys = 100000;
}  // namespace

int RateLimit::take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto refill = [&](Bucket& b) {
        b.tokens = std::min(burst_, b.tokens + rate_ * std::chrono::duration<double>(now - b.at).count());
        b.at = now;
    };
    if (buckets_.size() >= kKeys) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second);
            it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) refill(b);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return std::max(1, int(std::ceil((1 - b.tokens) / rate_)));
}

}  // namespace server
