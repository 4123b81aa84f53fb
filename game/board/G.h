#pragma once

// Board constants: 8 x 8 cells of 84 canvas units. Cell view names hold one digit per index, so the
// board cannot grow past 10 x 10 without changing them.
struct G {
    static constexpr int rows = 8;
    static constexpr int cols = 8;
    static constexpr float r = 84;
};
