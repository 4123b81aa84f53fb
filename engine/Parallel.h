#pragma once
// Work that may run beside the caller on a thread of its own. Where no thread can start (a browser
// page built without them) it runs on the caller's thread when its result is first asked for.
#include <future>
#include <utility>

namespace eng {

template <class F>
auto inParallel(F&& work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return std::async(std::launch::deferred, std::forward<F>(work));
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

}  // namespace eng
