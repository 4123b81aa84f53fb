#pragma once
#include <string>
#include <unordered_map>

namespace eng {

// Where each named sprite lives: its backend texture, pixel size, natural size in canvas units
// and nine-slice borders.
struct AtlasSprite {
    int texture = -1;
    int pixelWidth = 0, pixelHeight = 0;
    float width = 0, height = 0;     // natural size, canvas units
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top, canvas units
};

class Atlas {
public:
    void add(const std::string& name, const AtlasSprite& sprite) { sprites_[name] = sprite; }
    const AtlasSprite* find(const std::string& name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : &it->second;
    }
    const std::unordered_map<std::string, AtlasSprite>& all() const { return sprites_; }

private:
    std::unordered_map<std::string, AtlasSprite> sprites_;
};

}  // namespace eng
