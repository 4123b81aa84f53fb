#pragma once
// Timed sequences as coroutines: a sequence reads top to bottom like the timeline it implements,
// with `co_await wait(seconds)` between steps. The frame loop resumes it; it ends with its object.
#include <exception>
#include <utility>

// Older standard libraries (the browser build's) have the coroutine support only under its
// pre-standard name.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::coro
#endif

namespace eng {

class [[nodiscard]] Task {
public:
    struct promise_type {
        double delay = 0;  // seconds asked for by the last wait
        std::exception_ptr error;
        Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs the next step. Returns the wait it stopped on, or a negative number when it has finished.
    // A fault inside the step is rethrown here.
    double resume() {
        h_.resume();
        if (auto e = h_.promise().error) {
            h_.promise().error = nullptr;
            std::rethrow_exception(e);
        }
        return h_.done() ? -1.0 : h_.promise().delay;
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().delay = seconds; }
    void await_resume() const noexcept {}
};

inline Wait wait(double seconds) {
    return Wait{seconds < 0 ? 0 : seconds};
}

}  // namespace eng
