#pragma once
#include <functional>
#include <utility>

#include "engine/Component.h"
#include "game/ground/Vars.h"

namespace layouts {

// Places again what a screen's layout sized for the screen's shape, when that shape changes.
class Relayout : public eng::Component {
public:
    explicit Relayout(std::function<void()> place) : place_(std::move(place)) {}
    void onResize() override {
        Vars::followScreen();  // whichever component hears of the resize first
        if (place_) place_();
    }

private:
    std::function<void()> place_;
};

}  // namespace layouts
