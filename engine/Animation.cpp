/*
 * Plays keyframed clips by writing sampled values into an object's scale and position and its
 * widget's alpha and colour. play() picks a clip, records the start time and position, and applies
 * the opening pose through advance(). Later advance() calls sample each track at the elapsed time
 * until the longest track has ended.
 */
#include "engine/Animation.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Widgets.h"

namespace eng {

float Clip::length() const {
    float l = 0;
    for (auto& t : tracks)
        if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
    return l;
}

// Keys must be in ascending time; times outside them hold the first or last value. When two keys
// share a time, the earlier applies at exactly that time and the later just after it.
float Clip::sample(const Track& track, float t) const {
    const auto& k = track.keys;
    if (k.empty()) return 0;
    if (t <= k.front().time) return k.front().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (t > k[i].time) continue;
        float span = k[i].time - k[i - 1].time;
        float u = span > 0 ? (t - k[i - 1].time) / span : 1;
        switch (k[i].curve) {
            case Curve::Linear:
                break;
            case Curve::Smooth:
                // At u = 0.25 this gives 0.15625, so a segment from 0 to 10 stands at 1.5625.
                u = u * u * (3 - 2 * u);
                break;
            case Curve::EaseOut:
                u = 1 - (1 - u) * (1 - u);
                break;
            case Curve::EaseIn:
                u = u * u;
                break;
        }
        return k[i - 1].value + (k[i].value - k[i - 1].value) * u;
    }
    return k.back().value;
}

static const std::string kNone;

const std::string& Animation::playing() const {
    return current_ ? current_->name : kNone;
}

bool Animation::play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) {
        log(object().name + ": no clip named " + name);
        return false;
    }
    current_ = it->second;
    startTime_ = clock().time();
    base_ = object().position;
    // Applies time 0 at once, so the opening pose does not wait for the next advance(). A clip of
    // zero length also ends here.
    advance(startTime_);
    return true;
}

void Animation::advance(double now) {
    if (!current_) return;
    auto clip = current_;
    float t = float(now - startTime_);
    Object& o = object();
    Widget* w = o.get<Widget>();
    for (auto& track : clip->tracks) {
        float v = clip->sample(track, t);
        switch (track.prop) {
            case Clip::Prop::Scale:
                o.scale.x = o.scale.y = v;
                break;
            case Clip::Prop::ScaleX:
                o.scale.x = v;
                break;
            case Clip::Prop::ScaleY:
                o.scale.y = v;
                break;
            case Clip::Prop::Alpha:
                if (w) w->alpha = v;
                break;
            case Clip::Prop::Grey:
                if (w) w->color.r = w->color.g = w->color.b = v;
                break;
            case Clip::Prop::OffsetX:
                o.position.x = base_.x + v;
                break;
            case Clip::Prop::OffsetY:
                o.position.y = base_.y + v;
                break;
        }
    }
    // Tested after the tracks are written, so the last call leaves the final key values in place.
    if (t >= clip->length()) current_.reset();
}

}  // namespace eng
