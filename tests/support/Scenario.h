#pragma once
// The scenario harness (tests/support/Harness.h) with the whole runtime, for the suites that drive it
// through Game::rt(), and what reads the runtime's drawing.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "tests/support/Harness.h"

namespace scenario {

// Sprites whose drawing is stretched on the way to the screen: each should have been drawn for the
// size it is shown at (only what a clip is scaling may be stretched).
inline std::vector<std::string> stretched(const eng::Runtime& rt) {
    std::vector<std::string> out;
    for (const eng::DrawItem& item : rt.lastDrawList().items) {
        if (item.isText || item.quad.fill) continue;
        const eng::DrawQuad& q = item.quad;
        if (q.srcW == q.dstW && q.srcH == q.dstH && q.dstX == std::round(q.dstX) &&
            q.dstY == std::round(q.dstY))
            continue;
        for (const auto& [name, sprites] : rt.atlas().all())
            for (const eng::AtlasSprite& s : sprites)
                if (s.texture == q.texture) out.push_back(name);
    }
    return out;
}

}  // namespace scenario
