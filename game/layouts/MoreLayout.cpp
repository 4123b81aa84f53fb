#include <string>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "game/ground/Names.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/services/MoreManager.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// Twelve slots, three to a row: the catalogue without the running game holds 18, so every slot fills.
constexpr int kColumns = 3, kRows = 4;
constexpr float kColumnX = 220, kTopRowY = 290, kRowStep = 210;
constexpr float kIcon = 150;
constexpr float kTitleY = 505, kTitleSize = 64;
constexpr float kPillX = 172, kPillWidth = 330, kPillCaption = 34;

}  // namespace

void buildMore(eng::Runtime& rt) {
    const auto screen = startScreen<MoreManager>(rt, names::moreManager, "gamePanel");
    MoreManager& more = screen.controller;
    eng::Object& manager = more.object();
    eng::Object& root = screen.root;

    eng::Object& games = screen.ui;
    more.gamePanel = games.ref();
    label(games, "title", "MORE GAMES", {0, kTitleY, 0}, kTitleSize, eng::Font::Bold, colour::text,
          depth::label);
    label(games, "subtitle", "More puzzles from Lanternfish", {0, 445, 0}, 30, eng::Font::SemiBold,
          colour::muted, depth::label);
    for (int j = 0; j < kColumns * kRows; ++j) {
        const eng::Vec3 at{kColumnX * float(j % kColumns - 1), kTopRowY - kRowStep * float(j / kColumns), 0};
        // The icon's sprite is chosen when the screen starts, once the order is drawn.
        eng::Sprite& icon =
            sprite(games, "slot" + std::to_string(j + 1), "", at, depth::content, {kIcon, kIcon});
        eng::Object& slot = icon.object();
        auto& box = slot.add<eng::BoxCollider>();
        box.size = {kIcon, kIcon};
        auto& button = slot.add<eng::Button>();
        button.onClick = eng::Call{manager.ref(), "btnClick", {slot.ref()}};
        sprite(slot, "hot", "badge_hot", {50, 62, 0}, depth::content + 2);
        eng::Sprite& installed =
            sprite(slot, "installed", "badge_installed", {54, -52, 0}, depth::content + 2);
        installed.object().setActive(false);
        more.imgs.push_back(eng::refOf(icon));
        more.getimgs.push_back(eng::refOf(installed));
        more.titles.push_back(
            eng::refOf(label(games, "title" + std::to_string(j + 1), "", {at.x, at.y - 97, 0}, 27,
                             eng::Font::SemiBold, colour::text, depth::label)));
    }

    eng::Object& buttons = node(root, "btnPanel", {0, -545, 0});
    more.btnPanel = buttons.ref();
    // Two pills side by side: their captions a size smaller than the panels', so "ALL GAMES" keeps a
    // margin inside its pill.
    pillButton(buttons, "more", "ic_games", "ALL GAMES", {-kPillX, 0, 0}, kPillWidth, depth::content,
               call(manager, "more"), kPillCaption);
    pillButton(buttons, "next", "ic_play", "PLAY", {kPillX, 0, 0}, kPillWidth, depth::content,
               call(manager, "next"), kPillCaption);

    // Pop-ups of the games service take the band above the title, left of the close button.
    const float wide = visibleCanvas(rt).x;
    const float titleTop = MoreManager::panelScale(rt) * (kTitleY + 0.4f * kTitleSize);
    toastSpot(root, {-75, (eng::kCanvasTop + titleTop) / 2, 0},
              {wide - 150, eng::kCanvasTop - titleTop - 16});

    // The close button's anchor sits on the screen's top-right corner; the button itself just inside.
    eng::Object& corner = node(root, "closeBtn");
    more.closeBtn = corner.ref();
    iconButton(corner, "close", "ic_close", {-72, -72, 0}, 0.8f * kDisc, depth::content,
               call(manager, "next"));
}

}  // namespace layouts
