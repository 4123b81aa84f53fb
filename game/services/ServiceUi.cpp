#include "game/services/ServiceUi.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

namespace serviceui {

eng::Vec2 visibleCanvas(const eng::Runtime& rt) {
    float ppu = rt.pixelsPerUnit();
    float width = ppu > 0 ? float(rt.screenWidth()) / ppu : 720.0f;
    return {width, 1280.0f};
}

float unitsPerDp(const eng::Runtime& rt) {
    return visibleCanvas(rt).x / 360.0f;
}

float fitScale(const eng::Runtime& rt, float width) {
    constexpr float kMargin = 40;
    return std::min(1.0f, (visibleCanvas(rt).x - kMargin) / width);
}

eng::Object& adOverlay(eng::Object& owner, const std::string& name, eng::Vec2 cardSize, float captionY,
                       float captionSize, int depth) {
    eng::Object& root = owner.addChild(name);
    root.setActive(false);
    // Up, it takes every key and touch, as a phone's ad activity does; back closes it early.
    auto& modal = root.add<eng::Modal>();
    modal.depth = depth;
    modal.onBack = eng::Call{owner.ref(), "close", {}};
    dim(root, depth, 0.92f);
    eng::Object& content = root.addChild("content");
    const float fit = fitScale(owner.runtime(), cardSize.x);
    content.scale = {fit, fit, 1};
    card(content, "card", {0, 0, 0}, cardSize, depth + 1);
    label(content, "caption", "Advertisement", {0, captionY, 0}, captionSize, eng::Font::SemiBold, kMuted,
          depth + 2);
    eng::Vec2 screen = visibleCanvas(owner.runtime());
    iconButton(root, "adClose", "ic_close", {screen.x / 2 - 70, 570, 0}, 96, depth + 3,
               eng::Call{owner.ref(), "close", {}});
    return content;
}

eng::Object& dim(eng::Object& parent, int depth, float alpha) {
    eng::Vec2 screen = visibleCanvas(parent.runtime());
    // A margin past the edges, so no strip of the game shows at odd window sizes.
    eng::Vec2 size{std::max(screen.x, 768.0f) + 200, screen.y + 200};
    eng::Sprite& s = sprite(parent, "dim", "panel_dim", {0, 0, 0}, depth, size);
    s.alpha = alpha;
    auto& box = s.object().add<eng::BoxCollider>();
    box.size = size;
    return s.object();
}

eng::Sprite& card(eng::Object& parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size, int depth) {
    return sprite(parent, name, "panel", pos, depth, size);
}

namespace {
eng::Object& button(eng::Object& parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size,
                    eng::Call onClick) {
    eng::Object& o = parent.addChild(name);
    o.position = pos;
    auto& box = o.add<eng::BoxCollider>();
    box.size = size;
    auto& b = o.add<eng::Button>();
    b.onClick = std::move(onClick);
    return o;
}
}  // namespace

eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec3 pos,
                        float diameter, int depth, eng::Call onClick) {
    eng::Object& o = button(parent, name, pos, {diameter, diameter}, std::move(onClick));
    auto& disc = o.add<eng::Sprite>("btn_disc");
    disc.width = disc.height = diameter;
    disc.depth = depth;
    float side = diameter * 0.6f;  // the icon art is 72 on a 120 disc
    sprite(o, "icon", icon, {0, 0, 0}, depth + 1, {side, side});
    return o;
}

eng::Object& pillButton(eng::Object& parent, const std::string& name, const std::string& text, eng::Vec3 pos,
                        float width, int depth, eng::Call onClick) {
    constexpr float kHeight = 96;
    eng::Object& o = button(parent, name, pos, {width, kHeight}, std::move(onClick));
    auto& pill = o.add<eng::Sprite>("btn_pill");
    pill.width = width;
    pill.height = kHeight;
    pill.depth = depth;
    label(o, "text", text, {0, 4, 0}, 36, eng::Font::Bold, eng::Color::white(), depth + 1);
    return o;
}

}  // namespace serviceui
