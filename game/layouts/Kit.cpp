/*
 * Builds two kinds of button as small object trees: a backing sprite whose own object takes the
 * collider and the press handler, with the icon, and for a pill the caption, as children one depth
 * in front. One method name serves twice, as the object's name and as the operation called on the
 * target.
 */
#include "game/layouts/Kit.h"

#include "engine/Input.h"

namespace layouts {

namespace {
void bind(eng::Object& o, eng::Object& target, const std::string& method, eng::Vec2 size) {
    auto& box = o.add<eng::BoxCollider>();
    box.size = size;
    auto& button = o.add<eng::Button>();
    button.onClick = eng::Call{target.ref(), method, {}};
}
}  // namespace

eng::Object& iconButton(eng::Object& parent, eng::Object& target, const std::string& method,
                        const std::string& icon, eng::Vec3 at, int depth, float scale) {
    eng::Sprite& disc = sprite(parent, method, "btn_disc", at, depth, {120, 120});
    eng::Object& o = disc.object();
    // The disc, icon and collider sizes stay fixed; the object's scale alone sets the button's
    // size.
    o.scale = {scale, scale, 1};
    sprite(o, "icon", icon, {}, depth + 1, {72, 72});
    bind(o, target, method, {120, 120});
    return o;
}

eng::Object& pillButton(eng::Object& parent, eng::Object& target, const std::string& method,
                        const std::string& icon, const std::string& caption, eng::Vec3 at, float width,
                        int depth) {
    eng::Sprite& pill = sprite(parent, method, "btn_pill", at, depth, {width, 110});
    eng::Object& o = pill.object();
    constexpr float kIcon = 56, kGap = 14, kCharWidth = 24;
    // Icon and caption centred together; Inter ExtraBold capitals run about 0.6 em wide.
    const float textWidth = float(caption.size()) * kCharWidth;
    // For "PLAY" the text counts as 96 wide and the row as 166, so left is -83, the icon centres
    // at -55 and the caption at 35.
    const float left = -(kIcon + kGap + textWidth) / 2;
    sprite(o, "icon", icon, {left + kIcon / 2, 0, 0}, depth + 1, {kIcon, kIcon});
    label(o, "caption", caption, {left + kIcon + kGap + textWidth / 2, -2, 0}, 40, eng::Font::Bold,
          colour::text, depth + 1);
    bind(o, target, method, {width, 110});
    return o;
}

}  // namespace layouts
