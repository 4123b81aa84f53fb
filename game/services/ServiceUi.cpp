/*
 * Builds the advertisement frame and left-aligned labels shared by the service screens, and turns
 * names and scores into text for them.
 */
#include "game/services/ServiceUi.h"

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Widgets.h"

namespace serviceui {

// The caller fills the returned content object, which is scaled by fitScale; the dimming and the
// close button hang on the root, outside that scale. The overlay starts inactive, and `owner`
// needs a method named "close", which both back and the button call.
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
    const float fit = fitScale(owner.controls(), cardSize.x);
    content.scale = {fit, fit, 1};
    card(content, "card", {0, 0, 0}, cardSize, depth + 1);
    label(content, "caption", "Advertisement", {0, captionY, 0}, captionSize, eng::Font::SemiBold,
          colour::muted, depth + 2);
    eng::Vec2 screen = visibleCanvas(owner.controls());
    iconButton(root, "adClose", "ic_close", {screen.x / 2 - 70, 570, 0}, 96, depth + 3, call(owner, "close"));
    return content;
}

}  // namespace serviceui

std::string serviceui::shortName(const std::string& name, size_t longest) {
    if (name.size() <= longest) return name;
    // `longest` counts bytes, so the cut may fall inside a UTF-8 letter. With an "é" in bytes 15
    // and 16 and a limit of 16, it moves back to 15 and drops the letter whole.
    size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return name.substr(0, cut) + "...";
}

std::string serviceui::withThousands(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567 at i = 1 and
        // i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

eng::Label& serviceui::leftLabel(eng::Object& parent, const std::string& name, const std::string& text,
                                 eng::Vec3 pos, float size, eng::Font font, int depth, eng::Color color) {
    eng::Label& l = ui::label(parent, name, text, pos, size, font, color, depth);
    l.pivot = {0, 0.5f};
    return l;
}
