#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Vec.h"

namespace eng {

// A named clip of keyframe tracks. Position tracks are offsets from where the object stood when
// the clip started, so a clip can be played wherever the object has been placed.
struct Clip {
    enum class Prop { Scale, ScaleX, ScaleY, Alpha, Grey, OffsetX, OffsetY };
    enum class Curve { Linear, Smooth, EaseOut, EaseIn };
    struct Key {
        float time;
        float value;
        Curve curve = Curve::Smooth;  // shape of the segment that ends at this key
    };
    struct Track {
        Prop prop;
        std::vector<Key> keys;
    };
    std::string name;
    std::vector<Track> tracks;
    float length() const;
    float sample(const Track& track, float t) const;
};

// Plays clips by name on its object (scale, position offset) and the object's widget (alpha, grey).
class Animation : public Component {
public:
    std::map<std::string, std::shared_ptr<const Clip>> clips;

    void addClip(std::shared_ptr<const Clip> clip) { clips[clip->name] = std::move(clip); }
    bool play(const std::string& name);
    void stop() { current_.reset(); }
    bool isPlaying() const { return bool(current_); }
    const std::string& playing() const;
    // Applies the running clip at the runtime's current time.
    void advance(double now);

private:
    std::shared_ptr<const Clip> current_;
    double startTime_ = 0;
    Vec3 base_;
};

}  // namespace eng
