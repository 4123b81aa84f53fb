#pragma once
// Work that may run beside the caller on a thread of its own. Where no thread can start (a browser
// page built without them) it runs on the caller's thread when its result is first asked for.
#include <future>
#include <utility>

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

}  // namespace eng
