#pragma once
// A token bucket per key (an address, a token's hash): `rate` requests a second on average, up to
// `burst` at once. Kept in this process only: each instance behind a load balancer limits on its own.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}
    // 0 when the request may go, else the whole seconds to wait.
    int take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
