#include <string>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "game/layouts/Layouts.h"
#include "game/menu/Settings.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// Above a game's pause panel and the menu's exit dialog, below the ad network's and the games
// service's own screens.
constexpr int kDepth = 300;
constexpr float kCardWidth = 600, kRowStep = 112;

// One row of the card: what it switches on the left, its ON / OFF pill on the right.
Settings::Switch switchRow(eng::Object& row, eng::Object& owner, const std::string& method, const char* what) {
    label(row, "label", what, {-250, 0, 0}, 34, eng::Font::SemiBold, colour::text, kDepth + 2).pivot = {0,
                                                                                                        0.5f};
    eng::Object& pill = pillButton(row, method, "", "ON", {150, 0, 0}, 240, kDepth + 2, call(owner, method));
    eng::Object* caption = pill.child("caption");
    return {eng::refOf(pill.get<eng::Sprite>()),
            caption ? eng::refOf(caption->get<eng::Label>()) : eng::Ref<eng::Label>{}};
}

}  // namespace

eng::Object& buildSettings(eng::Runtime& rt) {
    eng::Object& owner = rt.createRoot(Settings::kObjectName);
    Settings& settings = owner.add<Settings>();
    eng::Object& panel = owner.addChild("settingsPanel");
    settings.panel = panel.ref();
    // Up, it takes every key and touch; the back key closes it.
    auto& modal = panel.add<eng::Modal>();
    modal.depth = kDepth;
    modal.onBack = call(owner, "close");
    dim(panel, kDepth, 0.7f);

    // The rows from the top. The vibration row is hidden where there is none; what lies below it then
    // moves up by a row and the card shrinks with it (see Settings::open).
    constexpr float kTop = 290, kHeight = 760;
    eng::Object& box = node(panel, "card");
    const float scale = interfaceScale() * fitScale(rt, kCardWidth);
    box.scale = {scale, scale, 1};
    settings.back =
        eng::refOf(card(box, "bg", {0, kTop + 70 - kHeight / 2, 0}, {kCardWidth, kHeight}, kDepth + 1));
    settings.rowStep = kRowStep;
    label(box, "title", "SETTINGS", {0, kTop, 0}, 52, eng::Font::Bold, colour::text, kDepth + 2);
    float y = kTop - 120;
    const auto row = [&](const char* name) -> eng::Object& {
        eng::Object& o = node(box, name, {0, y, 0});
        y -= kRowStep;
        return o;
    };
    settings.sfx = switchRow(row("sfxRow"), owner, "setSfx", "Sound effects");
    settings.music = switchRow(row("musicRow"), owner, "setMusic", "Music");
    eng::Object& vibrateRow = row("vibrateRow");
    settings.vibrate = switchRow(vibrateRow, owner, "setVibrate", "Vibration");
    settings.vibrateRow = vibrateRow.ref();
    eng::Object& lower = node(box, "lower");
    settings.lower = lower.ref();
    y -= 16;
    pillButton(lower, "howToPlay", "ic_play", "HOW TO PLAY", {0, y, 0}, 440, kDepth + 2,
               call(owner, "howToPlay"), 36);
    iconButton(lower, "closeSettings", "ic_close", {0, y - 136, 0}, 0.75f * kDisc, kDepth + 2,
               call(owner, "close"));
    panel.setActive(false);
    return owner;
}

}  // namespace layouts
