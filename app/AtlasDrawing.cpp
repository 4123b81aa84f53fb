/*
 * Draws the pictures of an atlas one by one, from several threads or in slices of frames. Each
 * goes from waiting to drawing to drawn: claim() or drawBehind() takes it, and store() puts it in
 * place and wakes whoever waits. Pictures put first are looked for before the rest by the early
 * thread, by the slices and by a caller that would otherwise wait in picture(). lock_ guards the
 * states and that list, and drawn_ also signals new first pictures, the handover to the workers
 * and a stop. When nothing is left, keep() writes the cache file.
 */
#include "app/AtlasDrawing.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace app {

namespace {

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

AtlasDrawing::AtlasDrawing(float pixelsPerUnit, const std::string& fontDir, const art::Showing& showing,
                           std::optional<AtlasCache> cache, bool threads)
    : fontDir_(fontDir),
      showing_(showing),
      threads_(threads),
      painter_(pixelsPerUnit, fontDir, showing),
      cache_(std::move(cache)) {
    pictures_ = painter_.plan();
    states_.assign(pictures_.size(), kWaiting);
    // Only these numbers are sorted, so pictures_ and states_ stay numbered as planned.
    order_.resize(pictures_.size());
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    // Workers take the biggest first, so that none is left with a big one at the end; slices go in
    // the atlas's order, the board's pieces first.
    if (threads_)
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const art::SpriteArt &x = pictures_[a], &y = pictures_[b];
            return long(x.image.width) * x.image.height > long(y.image.width) * y.image.height;
        });
}

// The threads use the members, so they are joined before any member goes. The early one may never
// have started, or finish() may have joined it.
AtlasDrawing::~AtlasDrawing() {
    stop();
    if (lead_.joinable()) lead_.join();
    for (std::thread& t : workers_) t.join();
}

// The state is tested and changed under one lock, so two threads cannot both take a picture. The
// drawing runs outside it, so that others can go on claiming.
bool AtlasDrawing::claim(std::size_t i, unsigned workers) {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (states_[i] != kWaiting) return false;
        states_[i] = kDrawing;
    }
    store(i, painter_.draw(i, workers));
    return true;
}

void AtlasDrawing::store(std::size_t i, art::SpriteArt drawn) {
    {
        std::lock_guard<std::mutex> g(lock_);
        pictures_[i] = std::move(drawn);
        states_[i] = kDrawn;
    }
    drawn_.notify_all();
}

// The reference outlives the lock because pictures_ is not resized after the constructor. For a
// picture drawn already, the claim fails and the loop ends at once.
const art::SpriteArt& AtlasDrawing::picture(std::size_t i) {
    if (partial_ && partial_->index() == i) {
        bool whole = false;
        while (!whole) whole = painter_.drawBand(*partial_);
        store(i, partial_->take());
        partial_.reset();
        return pictures_[i];
    }
    // Before the workers start, a big picture is drawn by bands on every core.
    if (claim(i, threads_ && workers_.empty() ? cores() : 1)) return pictures_[i];
    std::unique_lock<std::mutex> g(lock_);
    while (states_[i] != kDrawn) {
        // Being drawn: rather than wait, this thread takes another of the first screen's.
        const std::optional<std::size_t> other = firstWaiting();
        if (!other) {
            drawn_.wait(g);
            continue;
        }
        // claim() takes the lock itself, so it is let go first. If another thread was quicker,
        // claim() does nothing and the loop looks again.
        g.unlock();
        claim(*other, cores());
        g.lock();
    }
    return pictures_[i];
}

// With a cache, keep() still has to write the pixels. The swap gives the memory back, where
// clear() would keep it.
void AtlasDrawing::release(std::size_t i) {
    if (cache_) return;
    std::lock_guard<std::mutex> g(lock_);
    std::vector<uint8_t>().swap(pictures_[i].image.rgba);
}

void AtlasDrawing::putFirst(const std::vector<std::size_t>& pictures) {
    {
        std::lock_guard<std::mutex> g(lock_);
        first_.insert(first_.end(), pictures.begin(), pictures.end());
    }
    drawn_.notify_all();  // (the early drawing waits for them)
}

bool AtlasDrawing::firstDrawn() const {
    std::lock_guard<std::mutex> g(lock_);
    return std::all_of(first_.begin(), first_.end(), [&](std::size_t i) { return states_[i] == kDrawn; });
}

std::optional<std::size_t> AtlasDrawing::firstWaiting() const {
    for (std::size_t i : first_)
        if (states_[i] == kWaiting) return i;
    return std::nullopt;
}

// A picture taken from those put first does not move next_; it is passed over later. So once next_
// is at the end, no picture is waiting.
std::optional<std::size_t> AtlasDrawing::nextWaiting(bool firstOnly) {
    std::lock_guard<std::mutex> g(lock_);
    if (const std::optional<std::size_t> first = firstWaiting(); first || firstOnly) return first;
    while (next_ < order_.size()) {
        const std::size_t i = order_[next_++];
        if (states_[i] == kWaiting) return i;
    }
    return std::nullopt;
}

// Set under the lock although it is atomic: a thread that had just tested it and was about to wait
// would miss the notify and sleep on.
void AtlasDrawing::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    drawn_.notify_all();
}

void AtlasDrawing::drawEarly() {
    if (threads_ && !lead_.joinable() && workers_.empty()) lead_ = std::thread([this] { lead(); });
}

void AtlasDrawing::lead() {
    // Only what is put first: before the first frame the others would hold the cores it waits for.
    const unsigned bands = std::max(1u, cores() - 1);
    std::unique_lock<std::mutex> g(lock_);
    while (!stop_ && !handedOver_) {
        const std::optional<std::size_t> picture = firstWaiting();
        if (!picture) {
            drawn_.wait(g);
            continue;
        }
        g.unlock();
        claim(*picture, bands);
        g.lock();
    }
}

std::vector<std::size_t> AtlasDrawing::drawBehind(double seconds, bool firstOnly) {
    if (threads_) {
        if (workers_.empty() && !finished_) {
            {
                std::lock_guard<std::mutex> g(lock_);
                handedOver_ = true;
            }
            drawn_.notify_all();
            const unsigned count = std::max(1u, cores() - 1);  // one core stays with the frames
            // Set before the first worker starts, as each counts itself off when it ends.
            working_ = count;
            for (unsigned w = 0; w < count; ++w) workers_.emplace_back([this] { work(); });
        }
        return {};
    }
    std::vector<std::size_t> drawn;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The time is tested after the work, so even 0 seconds draws one band when a picture is
    // waiting.
    do {
        if (!partial_) {
            const std::optional<std::size_t> i = nextWaiting(firstOnly);
            if (!i) break;
            {
                std::lock_guard<std::mutex> g(lock_);
                states_[*i] = kDrawing;
            }
            partial_ = painter_.begin(*i);
        }
        if (painter_.drawBand(*partial_)) {
            const std::size_t i = partial_->index();
            store(i, partial_->take());
            partial_.reset();
            drawn.push_back(i);
        }
    } while (std::chrono::steady_clock::now() < end);
    if (!partial_ && next_ >= order_.size() && !finished_) keep();
    return drawn;
}

// The atomic step gives each worker its own place in the order. The last to end writes the file,
// for all of them.
void AtlasDrawing::work() {
    while (!stop_) {
        const std::size_t k = next_++;
        if (k >= order_.size()) break;
        claim(order_[k], 1);
    }
    if (--working_ == 0 && !stop_) keep();
}

// Once every picture is drawn (the last may still be on the frames' thread), they are written out.
void AtlasDrawing::keep() {
    {
        std::unique_lock<std::mutex> g(lock_);
        drawn_.wait(g, [&] {
            return stop_ || std::all_of(states_.begin(), states_.end(), [](State s) { return s == kDrawn; });
        });
        if (stop_) return;
    }
    // Written without the lock: all is drawn, and release() leaves the pixels alone when there is
    // a cache. finished_ is set last, even after a failed write, so whoever sees it can read
    // kept_.
    if (cache_) kept_ = cache_->write(pictures_);
    finished_ = true;
}

// The last worker runs keep() before it ends, so joining the workers waits for the file too.
void AtlasDrawing::finish() {
    if (finished_) return;
    if (threads_) {
        drawBehind(0);
        if (lead_.joinable()) lead_.join();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    } else {
        while (!finished_) drawBehind(1e9);
    }
}

}  // namespace app
