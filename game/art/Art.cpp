#include "game/art/Art.h"

#include <cmath>
#include <cstdio>
#include <future>

#include "game/art/BoardArt.h"
#include "game/art/FontFace.h"
#include "game/art/GameIconArt.h"
#include "game/art/IconArt.h"
#include "game/art/Palette.h"
#include "game/art/Studio.h"
#include "game/art/TextArt.h"
#include "game/art/UiArt.h"

// The atlas, by name. Sizes are natural sizes in canvas units; the layouts are built on them.
//
// | name                         | size        | slice border | what                                   |
// |------------------------------|-------------|--------------|----------------------------------------|
// | block_1 ... block_7          | 80 x 80     |              | block per colour number, with its mark |
// | cell_bg                      | 80 x 80     |              | empty board cell                       |
// | cell_back                    | 80 x 80     |              | faint backing under a cell             |
// | board_frame                  | 120 x 120   | 28           | board frame                            |
// | line_mark                    | 84 x 84     |              | glowing outline of a cell about to clear|
// | chain_01 ... chain_09        | 80 x 80     |              | chain and padlock with the count       |
// | chain01_01 ... chain01_04    | 100 x 100   |              | chain breaking, four frames            |
// | combo_2 ... combo_6          | 260..460 x 110 |           | multi-line words                       |
// | txt_pause, txt_gameover,     | 300..480 x 90 |            | panel titles                           |
// |   txt_clear, txt_stage       |             |              |                                        |
// | ic_pause ... ic_lock (12)    | 72 x 72     |              | white button icons                     |
// | m_1 ... m_5                  | 64 x 64     |              | mission icons (score, lines, x2-x4)    |
// | bg                           | 720 x 1280  |              | screen background                      |
// | panel                        | 160 x 160   | 48           | card with its shadow                   |
// | panel_dim                    | 16 x 16     |              | flat black behind panels               |
// | btn_disc                     | 120 x 120   |              | translucent disc under icons           |
// | btn_pill                     | 200 x 110   | 52           | accent text button                     |
// | bt_level_01 / _02 / _03      | 130 x 130   |              | stage: open / current / locked         |
// | bt_sound_01 / _02            | 110 x 110   |              | sound on / muted                       |
// | ic_crown                     | 48 x 36     |              | crown beside the best score            |
// | badge_newbest                | 150 x 56    |              | "NEW BEST" badge                       |
// | white                        | 8 x 8       |              | plain white for tinted rectangles      |
// | glow                         | 128 x 128   |              | soft radial glow                       |
// | ad_banner                    | 320 x 50    | 56,12,12,12  | banner ad stand-in                     |
// | ad_rect                      | 300 x 250   | 60,16,16,60  | rectangle ad stand-in                  |
// | octogrid, hexfall, ... (19)  | 150 x 150   |              | the maker's game icons, by short name  |
// | badge_hot                    | 76 x 40     |              | "HOT" tag on a more-games icon         |
// | badge_installed              | 56 x 56     |              | check mark on an installed game        |

namespace art {

std::vector<SpriteArt> drawAtlas(float pixelsPerUnit, const std::string& fontDir) {
    // The groups share nothing (each studio has its own fonts), so they are drawn side by side: the
    // atlas is the largest part of a start.
    using Group = void (*)(Studio&);
    const Group groups[] = {drawBoardArt, drawTextArt, drawIconArt, drawUiArt, drawGameIconArt};
    std::vector<std::future<std::vector<SpriteArt>>> parts;
    for (Group g : groups) {
        parts.push_back(std::async(std::launch::async, [=] {
            Studio studio(pixelsPerUnit, fontDir);
            g(studio);
            return studio.take();
        }));
    }
    std::vector<SpriteArt> all;
    for (auto& p : parts)
        for (auto& s : p.get()) all.push_back(std::move(s));
    return all;
}

eng::Image contactSheet(const std::vector<SpriteArt>& sprites, const std::string& fontDir) {
    const FontFace font(fontDir + "/Inter-SemiBold.otf");
    constexpr int kPad = 14, kLabel = 34, kMinWidth = 1600;
    constexpr float kText = 13;

    auto caption = [](const SpriteArt& s) {
        char size[64];
        std::snprintf(size, sizeof size, "%gx%g", double(s.width), double(s.height));
        std::string text = s.name + "  " + size;
        if (s.border[0] || s.border[1] || s.border[2] || s.border[3]) text += "  sliced";
        return text;
    };
    // Shelf layout in atlas order, so related sprites stay together.
    struct Tile {
        int x, y, w;
    };
    std::vector<Tile> tiles;
    int sheetW = kMinWidth;
    for (const SpriteArt& s : sprites) sheetW = std::max(sheetW, s.image.width + 2 * kPad);
    int x = kPad, y = kPad, shelf = 0;
    for (const SpriteArt& s : sprites) {
        const int labelW = int(std::ceil(font.measure(caption(s), kText).width())) + 4;
        const int w = std::max(s.image.width, labelW);
        if (x + w + kPad > sheetW) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        tiles.push_back({x, y, w});
        shelf = std::max(shelf, s.image.height + kLabel);
        x += w + kPad;
    }
    const int sheetH = y + shelf + kPad;

    Canvas sheet(float(sheetW), float(sheetH), 1);
    sheet.paint(Paint::solid(eng::Color::rgb(0x1b1c20)), [](Vec2) { return 1.0f; });
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SpriteArt& s = sprites[i];
        const Tile& t = tiles[i];
        const Box area{float(t.x), float(t.y), float(t.x + s.image.width), float(t.y + s.image.height)};
        // Neutral checker: dark and white art both show against it.
        auto inside = [&](Vec2 p) {
            return p.x >= area.x0 && p.x < area.x1 && p.y >= area.y0 && p.y < area.y1;
        };
        sheet.paint(
            Paint::solid(eng::Color::rgb(0x8a8a8a)), [&](Vec2 p) { return inside(p) ? 1.0f : 0.0f; }, area);
        sheet.paint(
            Paint::solid(eng::Color::rgb(0xa6a6a6)),
            [&](Vec2 p) {
                return inside(p) && (int(p.x - area.x0) / 8 + int(p.y - area.y0) / 8) % 2 ? 1.0f : 0.0f;
            },
            area);
        sheet.draw(s.image, t.x, t.y);

        Canvas label(float(t.w), float(kLabel - 6), 1);
        const std::string text = caption(s);
        const float width = font.measure(text, kText).width();
        label.fill(Paint::solid(eng::Color::rgb(0xd8dbe6)),
                   font.render(label, text, kText, {width / 2 + 1, float(kLabel - 6) / 2}));
        sheet.draw(label.toImage(), t.x, t.y + s.image.height + 4);
    }
    return sheet.toImage();
}

eng::Image drawIcon(int size) {
    if (size <= 0) return {};
    // Drawn on a 256-unit square whatever the size, so every installed size is the same picture.
    Canvas cv(256, 256, float(size) / 256);
    cv.fill(Paint::vertical(8, palette::bgTop, 248, palette::bgBottom),
            [](Vec2 p) { return sdf::roundBox(p, 8, 8, 248, 248, 56); });
    cv.fill(Paint::solid(withAlpha(palette::frameLine, 0.8f)),
            [](Vec2 p) { return std::fabs(sdf::roundBox(p, 9.5f, 9.5f, 246.5f, 246.5f, 54.5f)) - 1.5f; });
    cv.fill(Paint::solid(palette::frame), [](Vec2 p) { return sdf::roundBox(p, 23, 23, 233, 233, 20); });
    cv.fill(Paint::solid(palette::frameLine),
            [](Vec2 p) { return std::fabs(sdf::roundBox(p, 24.5f, 24.5f, 231.5f, 231.5f, 18.5f)) - 1.5f; });
    // A board in mid game: a row about to clear and a few pieces.
    constexpr const char* kBoard[8] = {
        "5.......", "55....22", ".7....2.", ".77.....", "......66", "33....66", "33..4...", "1111114.",
    };
    constexpr float kPitch = 25, kOrigin = 29, kCell = 23;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const char ch = kBoard[row][col];
            const float x0 = kOrigin + col * kPitch, y0 = kOrigin + row * kPitch;
            auto cell = [&](Vec2 p) { return sdf::roundBox(p, x0, y0, x0 + kCell, y0 + kCell, 4.5f); };
            const Box box{x0, y0, x0 + kCell, y0 + kCell};
            if (ch == '.') {
                cv.fill(Paint::solid(palette::cell), cell, box);
                continue;
            }
            const eng::Color c = eng::Color::rgb(palette::kBlock[ch - '0']);
            cv.fill(Paint::solid(shade(c, 0.7f)), cell, box);
            cv.fill(
                Paint::vertical(y0, tint(c, 0.2f), y0 + kCell, c),
                [&](Vec2 p) { return sdf::roundBox(p, x0, y0, x0 + kCell, y0 + kCell - 3, 4.5f); }, box);
        }
    }
    return cv.toImage();
}

}  // namespace art
