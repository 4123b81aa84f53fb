#include "server/TopCache.h"

namespace server {

uint64_t TopCache::changedAt(const std::string& board) const {
    const auto it = changes_.find(board);
    return it == changes_.end() ? 0 : it->second;
}

void TopCache::changed(const std::string& board) {
    std::lock_guard lock(mutex_);
    changes_[board] = ++count_;
}

void TopCache::forgetOld(Clock::time_point now) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.holders == 0 && (!it->second.has || now - it->second.fetched >= life_))
            it = kept_.erase(it);
        else
            ++it;
    }
}

std::string TopCache::get(const std::string& board, const std::string& key,
                          const std::function<std::string()>& fetch) {
    std::unique_lock lock(mutex_);
    auto it = kept_.find(key);
    if (it == kept_.end()) {
        if (kept_.size() >= most_) forgetOld(now_());
        if (kept_.size() >= most_) {
            lock.unlock();
            return fetch();
        }
        it = kept_.emplace(key, Kept{}).first;
    }
    Kept& k = it->second;
    struct Hold {
        Kept& k;
        explicit Hold(Kept& kept) : k(kept) { ++k.holders; }
        ~Hold() { --k.holders; }  // under the lock, held again before any return or throw
    } hold(k);
    for (;;) {
        const Clock::time_point now = now_();
        const bool current = k.has && k.fetchedAt >= changedAt(board);
        const Clock::duration age = now - k.fetched;
        // Young: taken. Past half its life: taken while another request fetches its successor, else
        // this one fetches it, so that an answer is taken for at most `life`.
        if (current && (age < life_ / 2 || (age < life_ && k.fetching))) return k.answer;
        if (k.fetching) {  // and what is kept is too old or fetched before a change
            fetchedOne_.wait(lock);
            continue;
        }
        k.fetching = true;
        const uint64_t at = count_;
        lock.unlock();
        std::string answer;
        try {
            answer = fetch();
        } catch (...) {
            lock.lock();
            k.fetching = false;
            fetchedOne_.notify_all();
            throw;
        }
        lock.lock();
        k.fetching = false;
        if (!k.has || k.fetchedAt <= at) {
            k.answer = answer;
            k.has = true;
            k.fetchedAt = at;
            k.fetched = now;
        }
        fetchedOne_.notify_all();
        return answer;
    }
}

}  // namespace server
