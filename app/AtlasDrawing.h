#pragma once
// The atlas drawn as it is needed, for a start that has no drawn atlas to read back: a picture is
// drawn the first time it is shown, so the first frame waits only for what the first screen shows;
// the others are drawn behind it, by workers where the build has threads, else a slice of a frame at
// a time, a picture's bands spread over as many slices as it takes. Once every picture is drawn they
// go into the cache folder (when there is one) for the next start.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AtlasCache.h"
#include "engine/Parallel.h"
#include "game/art/Art.h"

namespace app {

class AtlasDrawing {
public:
    // `threads`: whether workers may draw (else slices of frames do).
    AtlasDrawing(float pixelsPerUnit, const std::string& fontDir, const art::Showing& showing,
                 std::optional<AtlasCache> cache, bool threads = eng::kThreads);
    // Stops the workers (and the early drawing); each may finish the picture it is drawing first.
    ~AtlasDrawing();
    AtlasDrawing(const AtlasDrawing&) = delete;
    AtlasDrawing& operator=(const AtlasDrawing&) = delete;

    // The pictures, numbered as the painter plans them.
    const std::vector<art::SpriteArt>& plan() const { return painter_.plan(); }
    const std::string& fontDir() const { return fontDir_; }
    const art::Showing& showing() const { return showing_; }
    const std::optional<AtlasCache>& cache() const { return cache_; }
    bool threads() const { return threads_; }
    // Picture `i`, drawn now unless it is drawn already (one half drawn in slices finished). While
    // a worker draws it, this thread draws the pictures put first that nobody has started.
    const art::SpriteArt& picture(std::size_t i);
    // Lets picture `i`'s pixels go once they are in a texture, unless the cache file still wants them.
    void release(std::size_t i);

    // Draws the pictures not drawn yet: with threads, starts the workers (once); without, draws on
    // this thread until `seconds` have gone by (at least one band of a picture) and returns the
    // numbers of the pictures it finished. With `firstOnly`, only those put first.
    std::vector<std::size_t> drawBehind(double seconds, bool firstOnly = false);
    // With threads, before the first frame (while the window opens and the first screen is built):
    // one thread draws the pictures put first as they are named, each by bands on every core but
    // this one, and nothing else, until the workers take over behind the first frame.
    void drawEarly();
    // Stops drawing (a drawing for a screen the window did not get): the workers and the early
    // drawing end after the picture each is drawing, without being waited for here.
    void stop();
    // These pictures are drawn before the others (what the first frame shows).
    void putFirst(const std::vector<std::size_t>& pictures);
    // Every picture put first is drawn.
    bool firstDrawn() const;
    // Every picture is drawn, and the cache file written if there is to be one.
    bool finished() const { return finished_; }
    // The cache file was written.
    bool kept() const { return kept_; }
    // Draws whatever is left and waits for it, so that a program that ends early still leaves the
    // cache file for the next start.
    void finish();

private:
    enum State { kWaiting, kDrawing, kDrawn };
    // Draws picture `i` if nobody has started it; true when this call drew it.
    bool claim(std::size_t i, unsigned workers);
    // The first of those put first that nobody has started (the caller holds lock_).
    std::optional<std::size_t> firstWaiting() const;
    // Without threads: the next picture to draw, if any is waiting.
    std::optional<std::size_t> nextWaiting(bool firstOnly);
    void store(std::size_t i, art::SpriteArt drawn);
    void work();
    void lead();
    void keep();

    std::string fontDir_;
    art::Showing showing_;
    bool threads_;
    art::AtlasPainter painter_;
    std::optional<AtlasCache> cache_;
    std::vector<art::SpriteArt> pictures_;
    std::vector<State> states_;  // under lock_
    mutable std::mutex lock_;
    std::condition_variable drawn_;
    std::vector<std::size_t> order_;  // the order workers or slices take the pictures in
    std::vector<std::size_t> first_;  // the ones to draw before them (under lock_)
    std::optional<art::AtlasPainter::Partial> partial_;  // without threads: the one being drawn
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false}, finished_{false}, kept_{false};
    std::atomic<unsigned> working_{0};
    std::vector<std::thread> workers_;
    std::thread lead_;                     // the early drawing, until the workers start
    std::atomic<bool> handedOver_{false};  // the workers have started: the early drawing stops
};

}  // namespace app
