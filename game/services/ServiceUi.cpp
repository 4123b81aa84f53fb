#include "game/services/ServiceUi.h"

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Widgets.h"

namespace serviceui {

eng::Object& adOverlay(eng::Object& owner, const std::string& name, eng::Vec2 cardSize, float captionY,
                       float captionSize, int depth) {
    using namespace ui;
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
    label(content, "caption", "Advertisement", {0, captionY, 0}, captionSize, eng::Font::SemiBold,
          colour::muted, depth + 2);
    eng::Vec2 screen = visibleCanvas(owner.runtime());
    iconButton(root, "adClose", "ic_close", {screen.x / 2 - 70, 570, 0}, 96, depth + 3, call(owner, "close"));
    return content;
}

}  // namespace serviceui
