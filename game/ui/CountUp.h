#pragma once
#include "engine/Component.h"

// A number that counts up to its new value instead of jumping, on the object of the label it writes:
// a rise is shown over a moment, a fall (a new game) at once.
class CountUp : public eng::Component {
public:
    static constexpr double kTime = 0.4;

    // The value the label is to show.
    void to(int value);
    int target() const { return target_; }

    void update() override;

private:
    void show(int value);
    int from_ = 0, target_ = 0, shown_ = 0;
    double since_ = 0;
    bool set_ = false;
};
