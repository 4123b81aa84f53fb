#pragma once

namespace eng {

// The game's time as the runtime keeps it, for whatever times itself: seconds since the start, the
// frame's step, and the frames run and shown.
class Clock {
public:
    double time() const { return time_; }
    double deltaTime() const { return delta_; }
    long frameCount() const { return frame_; }
    // Frames presented: a frame that would show what is on the screen already is not.
    long drawnFrames() const { return drawn_; }

protected:
    Clock() = default;
    ~Clock() = default;
    double time_ = 0;
    double delta_ = 0;
    long frame_ = -1;
    long drawn_ = 0;
};

}  // namespace eng
