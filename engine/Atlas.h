#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Media.h"

namespace eng {

// Where a named sprite lives: its backend texture, pixel size, natural size in canvas units and
// nine-slice borders.
struct AtlasSprite {
    int texture = -1;
    int pixelWidth = 0, pixelHeight = 0;
    float width = 0, height = 0;     // natural size, canvas units
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top, canvas units
    bool flat = false;               // one colour throughout: drawn as a filled rectangle of `flatColor`
    Color flatColor;
    // Symmetric about its vertical centre line: the texture holds only the left (pixelWidth + 1) / 2
    // columns, and the right is drawn as their mirror image.
    bool mirrored = false;
    int pending = -1;  // not loaded yet: the loader's number for it; -1 when loaded
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

// A sprite may be held at several pixel sizes, one for each size it is shown at, so that it is copied
// to the screen 1:1; the first one added gives its natural size. A sprite may be added before its
// picture is loaded: the loader is asked for it the first time it is drawn.
class Atlas {
public:
    // Gives a pending sprite its texture (or leaves it at -1, drawing nothing).
    using Loader = std::function<void(AtlasSprite&)>;
    void setLoader(Loader loader) { loader_ = std::move(loader); }
    void add(const std::string& name, const AtlasSprite& sprite) { sprites_[name].push_back(sprite); }
    const AtlasSprite* find(const std::string& name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : &it->second.front();
    }
    // The one to draw at `pixelWidth` x `pixelHeight`: drawn at that size (within a pixel) if there is
    // one; otherwise, for a sliced sprite its slices, else the smallest one at least that big (the
    // biggest when none is).
    const AtlasSprite* pick(const std::string& name, float pixelWidth, float pixelHeight) const {
        auto it = sprites_.find(name);
        if (it == sprites_.end()) return nullptr;
        AtlasSprite* best = nullptr;
        for (AtlasSprite& s : it->second)
            if (fits(s, pixelWidth, pixelHeight)) return loaded(s);
        for (AtlasSprite& s : it->second) {
            if (s.sliced()) return loaded(s);
            const bool big = float(s.pixelWidth) >= pixelWidth && float(s.pixelHeight) >= pixelHeight;
            const bool bestBig =
                best && float(best->pixelWidth) >= pixelWidth && float(best->pixelHeight) >= pixelHeight;
            const long area = long(s.pixelWidth) * s.pixelHeight;
            const long bestArea = best ? long(best->pixelWidth) * best->pixelHeight : 0;
            if (!best || (big && (!bestBig || area < bestArea)) || (!big && !bestBig && area > bestArea))
                best = &s;
        }
        return best ? loaded(*best) : nullptr;
    }
    // Drawn for that size: copied 1:1 at its own pixel size.
    static bool fits(const AtlasSprite& s, float pixelWidth, float pixelHeight) {
        return std::fabs(float(s.pixelWidth) - pixelWidth) < 1 &&
               std::fabs(float(s.pixelHeight) - pixelHeight) < 1;
    }
    // Loads the pending sprite the loader numbered `number` now, ahead of its first draw.
    void load(int number) {
        for (auto& [name, sprites] : sprites_)
            for (AtlasSprite& s : sprites)
                if (s.pending == number) {
                    loaded(s);
                    return;
                }
    }
    void clear() {
        sprites_.clear();
        loader_ = nullptr;
    }
    const std::unordered_map<std::string, std::vector<AtlasSprite>>& all() const { return sprites_; }

private:
    const AtlasSprite* loaded(AtlasSprite& s) const {
        if (s.pending >= 0 && loader_) loader_(s);
        s.pending = -1;
        return &s;
    }
    // Loading a picture changes what is held, not what the atlas says: drawing stays a const walk.
    mutable std::unordered_map<std::string, std::vector<AtlasSprite>> sprites_;
    Loader loader_;
};

}  // namespace eng
