/*
 * Builds the interface's common pieces from sprites, labels, colliders and buttons, and measures
 * the canvas they have to fit. The measuring functions all rest on visibleCanvas, and both button
 * kinds share one private builder that makes the pressable face. Depth orders the parts: icons and
 * captions go one above their button's face.
 */
#include "game/ui/Kit.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Controls.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace ui {

eng::Vec2 visibleCanvas(const eng::Controls& controls) {
    float ppu = controls.pixelsPerUnit();
    // Falls back to the default width while the scale is zero, which also avoids dividing by it.
    float width = ppu > 0 ? float(controls.screenWidth()) / ppu : eng::kShownWidth;
    return {width, eng::kCanvasHeight};
}

eng::Vec2 visibleCanvas(const eng::Runtime& rt) {
    return visibleCanvas(eng::controlsOf(rt));
}

float unitsPerDp(const eng::Controls& controls) {
    // The phone's short side, across when upright, its height when held sideways.
    const eng::Vec2 visible = visibleCanvas(controls);
    // A canvas 720 wide and 1280 tall gives 720 / 360 = 2 units per dp.
    return std::min(visible.x, visible.y) / 360.0f;
}

float unitsPerDp(const eng::Runtime& rt) {
    return unitsPerDp(eng::controlsOf(rt));
}

float fitScale(const eng::Controls& controls, float width) {
    constexpr float kMargin = 40;
    // Capped at 1, so nothing is enlarged: a 700 wide card on a 600 wide canvas gets 560 / 700 =
    // 0.8. `width` must be above zero.
    return std::min(1.0f, (visibleCanvas(controls).x - kMargin) / width);
}

float fitScale(const eng::Runtime& rt, float width) {
    return fitScale(eng::controlsOf(rt), width);
}

eng::Call call(eng::Object& target, const std::string& method) {
    return eng::Call{target.ref(), method, {}};
}

eng::Object& dim(eng::Object& parent, int depth, float alpha) {
    eng::Vec2 screen = visibleCanvas(parent.controls());
    // A margin past the edges, so no strip of the game shows at odd window sizes.
    eng::Vec2 size{std::max(screen.x, eng::kCanvasWidth) + 200, screen.y + 200};
    eng::Sprite& s = sprite(parent, "dim", "panel_dim", {0, 0, 0}, depth, size);
    s.alpha = alpha;
    // The collider is what catches the presses; it has the sprite's full size, so the margin is
    // covered too.
    auto& box = s.object().add<eng::BoxCollider>();
    box.size = size;
    return s.object();
}

eng::Sprite& card(eng::Object& parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size, int depth) {
    return sprite(parent, name, "panel", pos, depth, size);
}

// Looks for an existing child and component first, so repeated calls with the same parent move and
// resize one spot instead of adding more. The search covers this parent's children only.
void toastSpot(eng::Object& parent, eng::Vec3 centre, eng::Vec2 size) {
    eng::Object* spot = parent.child(kToastSpot);
    if (!spot) spot = &node(parent, kToastSpot);
    spot->position = centre;
    ToastSpot* band = spot->get<ToastSpot>();
    if (!band) band = &spot->add<ToastSpot>();
    band->size = size;
}

namespace {
// A sprite that presses: the face is the object's own sprite, so the press scales all of it.
eng::Object& button(eng::Object& parent, const std::string& name, const std::string& face, eng::Vec3 pos,
                    eng::Vec2 size, int depth, eng::Call onClick) {
    eng::Object& o = sprite(parent, name, face, pos, depth, size).object();
    o.add<eng::BoxCollider>().size = size;
    // `onClick` was taken by value and is moved into the button, so it can't be used after this
    // line.
    o.add<eng::Button>().onClick = std::move(onClick);
    return o;
}
}  // namespace

eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec3 pos,
                        float diameter, int depth, eng::Call onClick) {
    eng::Object& o = button(parent, name, "btn_disc", pos, {diameter, diameter}, depth, std::move(onClick));
    const float side = diameter * 0.6f;  // the icon art is 72 on a 120 disc
    // A child of the disc, so it is placed from the disc's centre and scales with it on a press.
    sprite(o, "icon", icon, {0, 0, 0}, depth + 1, {side, side});
    return o;
}

eng::Object& pillButton(eng::Object& parent, const std::string& name, const std::string& icon,
                        const std::string& caption, eng::Vec3 pos, float width, int depth, eng::Call onClick,
                        float captionSize) {
    constexpr float kHeight = 110, kIcon = 56, kGap = 14, kCharWidth = 0.64f;
    eng::Object& o = button(parent, name, "btn_pill", pos, {width, kHeight}, depth, std::move(onClick));
    // Icon and caption centred together; Inter ExtraBold capitals run about 0.64 em wide.
    const float textWidth = float(caption.size()) * kCharWidth * captionSize;
    const float lead = icon.empty() ? 0 : kIcon + kGap;
    // Left edge of the centred pair. "PLAY" at size 40 is about 102 wide and the icon with its gap
    // 70, so it starts at -86, with the icon centred at -58 and the caption at 35.
    const float left = -(lead + textWidth) / 2;
    if (!icon.empty()) sprite(o, "icon", icon, {left + kIcon / 2, 0, 0}, depth + 1, {kIcon, kIcon});
    label(o, "caption", caption, {left + lead + textWidth / 2, -2, 0}, captionSize, eng::Font::Bold,
          colour::text, depth + 1);
    return o;
}

}  // namespace ui
