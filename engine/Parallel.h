#pragma once
// Work that may run beside the caller on a thread of its own. Where no thread can start (a browser
// page built without them) it runs on the caller's thread when its result is first asked for.
#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

// Whether the build can start threads at all.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

template <class F>
auto inParallel(F&& work) {
    return std::async(kThreads ? std::launch::async : std::launch::deferred, std::forward<F>(work));
}

// Runs work(i) for every i below `count` on up to `threads` threads, the caller's among them, and
// returns once every one has run. Where no thread can start, the caller runs them all.
template <class F>
void forEachOn(unsigned threads, std::size_t count, F&& work) {
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> helpers;
    if constexpr (kThreads) {
        const std::size_t wanted = std::min(std::size_t(std::max(threads, 1u)), count);
        try {
            for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(run);
        } catch (const std::system_error&) {
            // (no more threads: those started and the caller share the rest)
        }
    }
    run();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace eng
