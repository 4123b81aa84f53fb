#pragma once
#include "engine/Runtime.h"
#include "engine/Task.h"

// A timed sequence's own clock: each step falls due a fixed time after the previous step was due, not
// after the frame that happened to run it, so the frame rate cannot stretch the sequence's timeline.
class Timeline {
public:
    explicit Timeline(const eng::Runtime& runtime) : runtime_(runtime), due_(runtime.time()) {}
    eng::Wait after(double seconds) {
        due_ += seconds;
        return eng::wait(due_ - runtime_.time());
    }

private:
    const eng::Runtime& runtime_;
    double due_;
};
