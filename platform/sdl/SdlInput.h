#pragma once
// Turns SDL's mouse, touch and key events into a frame's InputState. The mouse and the first finger
// down are the primary pointer; the mouse events SDL makes up for touches are ignored, so a finger
// counts once.
#include <vector>

#include "SDL.h"
#include "engine/Platform.h"

namespace plat {

class SdlInput {
public:
    // The window's size in SDL's window units and in drawable pixels (they differ on high-DPI screens).
    void setScreen(int windowW, int windowH, int pixelW, int pixelH);
    // Starts a frame: what is held carries over, what happened last frame is cleared.
    void beginFrame(eng::InputState& in) const;
    void handle(const SDL_Event& event, eng::InputState& in);

private:
    enum class Owner { None, Mouse, Finger };

    void press(eng::InputState& in, float x, float y);
    void release(eng::InputState& in, float x, float y);
    void moveTo(eng::InputState& in, float x, float y);
    void windowPoint(int x, int y, float& px, float& py) const;
    void fingerPoint(const SDL_TouchFingerEvent& f, float& px, float& py) const;
    void releaseAll(eng::InputState& in);
    void count(eng::InputState& in) const;
    // A phone's background events and a desktop's minimise both mean "away"; each change is told once.
    void goAway(eng::InputState& in);
    void comeBack(eng::InputState& in);

    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    Owner owner_ = Owner::None;
    SDL_FingerID primaryFinger_ = 0;
    std::vector<SDL_FingerID> fingers_;
    bool mouseDown_ = false;
    float x_ = 0, y_ = 0;
    bool away_ = false;
};

}  // namespace plat
