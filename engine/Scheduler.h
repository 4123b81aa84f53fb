#pragma once
#include <string>

#include "engine/Task.h"
#include "engine/Tween.h"

namespace eng {

class Component;
class Object;

// Work that runs later: delayed calls by operation name, timed sequences and the position tweens.
class Scheduler {
public:
    virtual void invoke(Component& target, const std::string& method, double delay) = 0;
    virtual void cancelInvoke(const Component& target, const std::string& method = "") = 0;
    // Starts a timed sequence owned by `owner` (it ends with that object); its first step runs now.
    // Each wait counts from the moment the previous one fell due, not from the frame that happened to
    // run it, so a sequence keeps its timeline at any frame rate.
    virtual void startTask(Object& owner, Task task, const Component* starter = nullptr) = 0;
    // Stops every sequence `starter` started and every delayed call it asked for. A sequence stopped
    // from inside one of its own steps finishes that step and runs no further.
    virtual void stopAll(const Component& starter) = 0;
    Tweens& tweens() { return tweens_; }

protected:
    Scheduler() = default;
    ~Scheduler() = default;
    Tweens tweens_;
};

}  // namespace eng
