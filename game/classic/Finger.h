#pragma once

// The pointer's position in screen pixels, origin at the bottom-left, y up.
struct Finger {
    float x = 0;
    float y = 0;
};
