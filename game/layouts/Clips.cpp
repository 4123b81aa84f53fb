#include "game/layouts/Clips.h"

#include <map>

namespace layouts {

namespace {

using Curve = eng::Clip::Curve;
using Prop = eng::Clip::Prop;

std::map<std::string, std::shared_ptr<const eng::Clip>> build() {
    std::map<std::string, std::shared_ptr<const eng::Clip>> clips;
    auto add = [&](eng::Clip c) {
        const std::string name = c.name;
        clips[name] = std::make_shared<const eng::Clip>(std::move(c));
    };

    // A block lands: grows past its size and settles. It also undoes whatever a clear or a game over
    // left on the sprite.
    add({"CUBE_IN",
         {{Prop::Scale, {{0, 0}, {0.1f, 1.12f, Curve::EaseOut}, {0.17f, 1, Curve::Smooth}}},
          {Prop::Alpha, {{0, 1}}},
          {Prop::Grey, {{0, 1}}}}});
    // A cleared block swells for a blink, then shrinks away to nothing.
    add({"CUBE_OUT",
         {{Prop::Scale, {{0, 1}, {0.05f, 1.18f, Curve::EaseOut}, {0.2f, 0, Curve::EaseIn}}},
          {Prop::Alpha, {{0, 1}, {0.12f, 1}, {0.2f, 0, Curve::Linear}}}}});
    // Game over: the block greys, then sinks to nothing.
    add({"CUBE_END",
         {{Prop::Grey, {{0, 1}, {0.12f, 0.42f, Curve::EaseOut}}},
          {Prop::Scale, {{0, 1}, {0.1f, 1.04f, Curve::EaseOut}, {0.3f, 0, Curve::EaseIn}}},
          {Prop::Alpha, {{0, 1}, {0.3f, 0.6f, Curve::Linear}}}}});
    // The multi-line word pops in, rises a little and fades.
    add({"comboAnim",
         {{Prop::Scale, {{0, 0.6f}, {0.12f, 1.1f, Curve::EaseOut}, {0.22f, 1, Curve::Smooth}}},
          {Prop::OffsetY, {{0, 0}, {0.6f, 46, Curve::EaseOut}}},
          {Prop::Alpha, {{0, 0}, {0.06f, 1, Curve::EaseOut}, {0.4f, 1}, {0.6f, 0, Curve::EaseIn}}}}});
    // The flash a cleared cell leaves behind.
    add({"clearFlash",
         {{Prop::Scale, {{0, 0.5f}, {0.3f, 1.5f, Curve::EaseOut}}},
          {Prop::Alpha, {{0, 0.75f}, {0.3f, 0, Curve::EaseIn}}}}});
    // The points of a clear pop up where the lines were, rise and fade.
    add({"scorePop",
         {{Prop::Scale, {{0, 0.5f}, {0.14f, 1.15f, Curve::EaseOut}, {0.24f, 1, Curve::Smooth}}},
          {Prop::OffsetY, {{0, 0}, {0.58f, 70, Curve::EaseOut}}},
          {Prop::Alpha, {{0, 0}, {0.05f, 1, Curve::EaseOut}, {0.36f, 1}, {0.58f, 0, Curve::EaseIn}}}}});
    // A spark from a cleared cell shrinks and fades as it flies.
    add({"spark",
         {{Prop::Scale, {{0, 1}, {0.45f, 0.3f, Curve::EaseIn}}},
          {Prop::Alpha, {{0, 1}, {0.15f, 1}, {0.45f, 0, Curve::EaseIn}}}}});
    // A scrap of confetti tumbles (it turns edge on and back) and fades at the end of its fall.
    add({"confetto",
         {{Prop::ScaleX,
           {{0, 1}, {0.22f, 0.15f}, {0.44f, 1}, {0.66f, 0.15f}, {0.88f, 1}, {1.1f, 0.15f}, {1.3f, 1}}},
          {Prop::Alpha, {{0, 1}, {0.85f, 1}, {1.3f, 0, Curve::EaseIn}}}}});
    // A new best: the words burst in, settle, stay a moment and fade.
    add({"bestAnim",
         {{Prop::Scale, {{0, 0.3f}, {0.18f, 1.18f, Curve::EaseOut}, {0.32f, 1, Curve::Smooth}}},
          {Prop::Alpha, {{0, 0}, {0.08f, 1, Curve::EaseOut}, {1.2f, 1}, {1.6f, 0, Curve::EaseIn}}}}});
    // A mission slot counts: a short bounce.
    add({"MissionAnim",
         {{Prop::Scale, {{0, 1}, {0.08f, 1.28f, Curve::EaseOut}, {0.26f, 1, Curve::Smooth}}}}});
    // A locked stage refuses a press: a short shake from side to side that dies away where it began.
    add({"stageShake",
         {{Prop::OffsetX,
           {{0, 0},
            {0.05f, -14, Curve::EaseOut},
            {0.11f, 12},
            {0.17f, -8},
            {0.23f, 5},
            {0.28f, -2},
            {0.32f, 0, Curve::EaseIn}}}}});
    // The mission preview pops in over the board, and sinks away.
    add({"PreviewInAnim",
         {{Prop::Scale, {{0, 0.7f}, {0.2f, 1.04f, Curve::EaseOut}, {0.3f, 1, Curve::Smooth}}},
          {Prop::Alpha, {{0, 0}, {0.15f, 1, Curve::EaseOut}}}}});
    add({"PreviewOutAnim",
         {{Prop::Scale, {{0, 1}, {0.3f, 0.86f, Curve::EaseIn}}},
          {Prop::OffsetY, {{0, 0}, {0.3f, -40, Curve::EaseIn}}},
          {Prop::Alpha, {{0, 1}, {0.3f, 0, Curve::EaseIn}}}}});
    return clips;
}

}  // namespace

std::shared_ptr<const eng::Clip> clip(const std::string& name) {
    static const auto clips = build();
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

}  // namespace layouts
