/*
 * Turns measured stages into CSV text, a line chart and a contact sheet of boards. Nothing is
 * played or measured here: each StageReport must arrive with its level and result filled in. The
 * CSV and the sheet share one lookup that names a board's figure by comparing its key with those
 * of the known figures. The chart and the sheet paint on a Canvas from back to front, so the order
 * of the drawing calls decides what stays visible.
 */
#include "tools/levels/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "game/art/Art.h"
#include "game/art/Canvas.h"
#include "game/art/FontFace.h"
#include "game/art/Palette.h"

namespace levels {

namespace {

using art::Box;
using art::Canvas;
using art::FontFace;
using art::Paint;
using art::Vec2;
using eng::Color;

// A code below 10 has no colour and counts as empty, the same test the sheet uses before it draws
// a block.
int filledCells(const LevelData& l) {
    int n = 0;
    for (const auto& column : l.cells)
        for (int c : column) n += c >= 10;
    return n;
}
// The last digit is the chain count, so 23 is counted and 20 is not.
int chainedCells(const LevelData& l) {
    int n = 0;
    for (const auto& column : l.cells)
        for (int c : column) n += c >= 10 && c % 10 > 0;
    return n;
}
// Gives 0 both for an empty board and for one without chains.
int mostChains(const LevelData& l) {
    int n = 0;
    for (const auto& column : l.cells)
        for (int c : column)
            if (c >= 10) n = std::max(n, c % 10);
    return n;
}

// Places the text by its centre; the two helpers below turn an edge into that centre with half of
// the measured width.
void text(Canvas& cv, const FontFace& font, const std::string& s, float size, Vec2 centre, Color colour) {
    cv.fill(Paint::solid(colour), font.render(cv, s, size, centre));
}

// Text whose ink starts at x (left aligned).
void textLeft(Canvas& cv, const FontFace& font, const std::string& s, float size, Vec2 left, Color colour) {
    // Ink 40 wide that starts at x = 100 needs its centre at 120.
    const float w = font.measure(s, size).width();
    text(cv, font, s, size, {left.x + w / 2, left.y}, colour);
}

// Text whose ink ends at x (right aligned).
void textRight(Canvas& cv, const FontFace& font, const std::string& s, float size, Vec2 right, Color colour) {
    // The same the other way: ink 40 wide that ends at x = 200 has its centre at 180.
    const float w = font.measure(s, size).width();
    text(cv, font, s, size, {right.x - w / 2, right.y}, colour);
}

// The sheet's name of the figure a board shows; empty when it is none of them.
std::string figureName(const Codes& cells) {
    // Drawing all figures is done once, on the first call, and the finished map is only read
    // afterwards. A board is recognised just as far as figureKey gives it the same key as the
    // figure drawn plainly.
    static const std::map<uint64_t, std::string> names = [] {
        std::map<uint64_t, std::string> byKey;
        for (size_t f = 0; f < figures().size(); ++f) {
            Design d;
            // The other fields keep their defaults: no mirror or flip, colours 1 to 4 and no
            // chains.
            d.figure = int(f);
            // emplace keeps the entry already there, so if two figures share a key the earlier one
            // in the table gives the name.
            byKey.emplace(figureKey(drawDesign(d)), figures()[f].name);
        }
        return byKey;
    }();
    const auto it = names.find(figureKey(cells));
    return it == names.end() ? std::string() : it->second;
}

void line(Canvas& cv, Vec2 a, Vec2 b, float width, Color colour) {
    // The box limits the painting to the surroundings of the line and is wider than the line
    // itself, so its edge is not cut. A level line of width 1 at y = 80 gets a box from 77 to 83.
    const Box box{std::min(a.x, b.x) - width - 2, std::min(a.y, b.y) - width - 2,
                  std::max(a.x, b.x) + width + 2, std::max(a.y, b.y) + width + 2};
    cv.fill(
        Paint::solid(colour), [&](Vec2 p) { return art::sdf::segment(p, a, b) - width / 2; }, box);
}

// A sliced sprite stretched to w x h pixels: corners kept, edges and middle stretched.
eng::Image nineSlice(const eng::Image& src, int border, int w, int h) {
    // Works backwards from the result: for each output pixel it finds the source pixel to copy, so
    // no pixel is left unset and none are blended.
    eng::Image out;
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    // Maps an output position to a source position along one axis. With a border of 7, a source of
    // 20 and an output of 176, positions 0 to 6 stay as they are, 169 to 175 become 13 to 19, and
    // those between spread over 7 to 12.
    auto map = [&](int o, int outSize, int srcSize) {
        if (o < border) return o;
        if (o >= outSize - border) return srcSize - (outSize - o);
        const int inner = std::max(1, srcSize - 2 * border);
        return border + (o - border) * inner / std::max(1, outSize - 2 * border);
    };
    for (int y = 0; y < h; ++y) {
        // Keeps the position inside the image when the source or the output is smaller than the
        // borders. The source needs at least one pixel each way, as clamp requires its lower limit
        // not to exceed the upper.
        const int sy = std::clamp(map(y, h, src.height), 0, src.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(map(x, w, src.width), 0, src.width - 1);
            std::copy_n(&src.rgba[(size_t(sy) * size_t(src.width) + size_t(sx)) * 4], 4,
                        &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]);
        }
    }
    return out;
}

}  // namespace

// Missions keep their slot order, with a space between them: (1, 500) and (13, 20) give "S500
// C3:20".
std::string missionsShort(const LevelData& level) {
    std::string s;
    for (const auto& [num, target] : level.missions) {
        if (num <= 0 || target <= 0) continue;
        std::string k;
        if (num == 1) k = "S";
        if (num == 2) k = "L";
        if (num == 3) k = "D";
        if (num == 4) k = "T";
        if (num == 5) k = "Q";
        if (num >= 11) k = "C" + std::to_string(num - 10) + ":";
        s += (s.empty() ? "" : " ") + k + std::to_string(target);
    }
    return s;
}

std::string reportCsv(const std::vector<StageReport>& stages) {
    std::string csv =
        "stage,target_share,win_share,median_moves_to_win,missions,mission_count,most_chains,chained_cells,"
        "filled_cells,removed_shapes,figure\n";
    for (const StageReport& r : stages) {
        std::string missions, removed;
        int count = 0;
        for (const auto& [num, target] : r.level.missions) {
            if (num <= 0 || target <= 0) continue;
            // Missions and removed shapes are joined with spaces, because a comma would split them
            // over several columns.
            missions += (missions.empty() ? "" : " ") + std::to_string(num) + "_" + std::to_string(target);
            ++count;
        }
        for (int shape : r.level.remove) removed += (removed.empty() ? "" : " ") + std::to_string(shape);
        char line[512];
        // The values must stay in the order of the header line above, and a whole row, line feed
        // included, must fit in 511 characters because snprintf cuts off the rest.
        std::snprintf(line, sizeof line, "%d,%.3f,%.3f,%d,%s,%d,%d,%d,%d,%s,%s\n", r.stage,
                      targetShare(r.stage), r.result.share(), r.result.medianMoves, missions.c_str(), count,
                      mostChains(r.level), chainedCells(r.level), filledCells(r.level), removed.c_str(),
                      figureName(r.level.cells).c_str());
        csv += line;
    }
    return csv;
}

// Lines join neighbours in the list, so the stages should come in rising order of their number.
// Gaps are bridged by a straight line.
eng::Image reportChart(const std::vector<StageReport>& stages, const std::string& fontDir) {
    const FontFace bold(fontDir + "/Inter-ExtraBold.otf"), label(fontDir + "/Inter-SemiBold.otf");
    constexpr float W = 1800, H = 900, left = 90, right = 90, top = 80, bottom = 80;
    Canvas cv(W, H, 1);
    cv.paint(Paint::vertical(0, art::palette::bgTop, H, art::palette::bgBottom), [](Vec2) { return 1.0f; });
    const float pw = W - left - right, ph = H - top - bottom;
    // Starting at 10 keeps the scale above zero even for an empty list, so Ymoves never divides by
    // zero.
    int mostMoves = 10;
    for (const StageReport& r : stages) mostMoves = std::max(mostMoves, r.result.medianMoves);
    // Rounds up to a multiple of 50: 120 becomes 150 and 150 stays. A tenth of such a number is
    // whole, so the integer labels on the right axis are exact.
    mostMoves = (mostMoves + 49) / 50 * 50;
    // Stage 1 falls on the left edge at 90 and the last stage on the right edge at 1710.
    auto X = [&](double stage) { return float(left + pw * (stage - 1) / (kStages - 1)); };
    // Canvas y grows downwards, hence 1 - share: a share of 1 is drawn at 80, 0 at 820 and 0.15 at
    // 709.
    auto Yshare = [&](double share) { return float(top + ph * (1 - share)); };
    auto Ymoves = [&](double moves) { return float(top + ph * (1 - moves / mostMoves)); };
    const Color grid{1, 1, 1, 0.08f}, muted = Color::rgb(0x9aa3c7), share = Color::rgb(0x26c6da),
                                      moves = Color::rgb(0xffa726), curve = Color{1, 1, 1, 0.35f};
    for (int p = 0; p <= 100; p += 10) {
        line(cv, {left, Yshare(p / 100.0)}, {W - right, Yshare(p / 100.0)}, 1, grid);
        text(cv, label, std::to_string(p) + "%", 15, {left - 36, Yshare(p / 100.0)}, share);
        text(cv, label, std::to_string(mostMoves * p / 100), 15, {W - right + 36, Yshare(p / 100.0)}, moves);
    }
    // The first step is 49 and the later ones 50, which puts the marks at 1, 50, 100 and so on.
    for (int s = 1; s <= kStages; s += (s == 1 ? 49 : 50)) {
        line(cv, {X(s), top}, {X(s), H - bottom}, 1, grid);
        text(cv, label, std::to_string(s), 15, {X(s), H - bottom + 22}, muted);
    }
    // The floor no stage may go under.
    line(cv, {left, Yshare(0.15)}, {W - right, Yshare(0.15)}, 1.5f, Color{0.94f, 0.33f, 0.31f, 0.6f});
    for (int s = 2; s <= kStages; ++s)
        line(cv, {X(s - 1), Yshare(targetShare(s - 1))}, {X(s), Yshare(targetShare(s))}, 1.5f, curve);
    // Starting at the second stage means that a list of one or none draws no line.
    for (size_t i = 1; i < stages.size(); ++i) {
        const StageReport &a = stages[i - 1], &b = stages[i];
        line(cv, {X(a.stage), Ymoves(a.result.medianMoves)}, {X(b.stage), Ymoves(b.result.medianMoves)}, 1.5f,
             Color{1.0f, 0.65f, 0.15f, 0.55f});
    }
    // A loop of its own, so that the whole win share line lies above the moves line.
    for (size_t i = 1; i < stages.size(); ++i) {
        const StageReport &a = stages[i - 1], &b = stages[i];
        line(cv, {X(a.stage), Yshare(a.result.share())}, {X(b.stage), Yshare(b.result.share())}, 2.5f, share);
    }
    // The dots come last and cover the joints of the line. Below 0.15 a dot turns red; exactly
    // 0.15 keeps the normal colour.
    for (const StageReport& r : stages) {
        const Vec2 c{X(r.stage), Yshare(r.result.share())};
        cv.fill(
            Paint::solid(r.result.share() < 0.15 ? Color::rgb(0xef5350) : share),
            [&](Vec2 p) { return art::sdf::circle(p, c, 3.2f); }, Box::around(c, 6, 6));
    }
    text(cv, bold, "Win share of the automatic player and median moves to win, stage by stage", 26,
         {W / 2, 36}, Color::white());
    // The number of seeds is fixed text, not read from the results, and has to be changed by hand
    // together with the measuring.
    textLeft(cv, label, "win share (200 seeds)", 17, {left, H - 28}, share);
    textLeft(cv, label, "median moves to win", 17, {left + 260, H - 28}, moves);
    textLeft(cv, label, "designed curve", 17, {left + 500, H - 28}, Color{1, 1, 1, 0.6f});
    textLeft(cv, label, "15% floor", 17, {left + 690, H - 28}, Color::rgb(0xef5350));
    text(cv, label, "stage", 17, {W / 2, H - 28}, muted);
    return cv.toImage();
}

eng::Image reportSheet(const std::vector<StageReport>& stages, const std::string& fontDir) {
    // The board drawn at a quarter of the canvas scale: a cell of 84 units is 21 pixels.
    constexpr float ppu = 0.25f;
    // The map below holds pointers into this vector, so it must stay alive and unchanged until the
    // last sprite is drawn.
    const std::vector<art::SpriteArt> atlas = art::drawAtlas(ppu, fontDir);
    std::map<std::string, const art::SpriteArt*> sprite;
    for (const art::SpriteArt& s : atlas) sprite[s.name] = &s;
    const FontFace bold(fontDir + "/Inter-ExtraBold.otf"), label(fontDir + "/Inter-SemiBold.otf");

    constexpr int columns = 20, pad = 14, margin = 4;  // board frame margin in pixels
    const int cell = int(std::lround(84 * ppu));
    // Eight cells of 21 pixels and two margins of 4 make a board of 176, and a tile of 190 x 234
    // with the gaps and the two text lines.
    const int board = 8 * cell + 2 * margin;
    const int tileW = board + pad, tileH = board + 44 + pad;
    // Rounds up so that a partly filled last row gets its space: 300 stages need 15 rows, 301 need
    // 16.
    const int rows = (int(stages.size()) + columns - 1) / columns;
    const float W = float(columns * tileW + pad), H = float(rows * tileH + pad + 70);
    Canvas cv(W, H, 1);
    cv.paint(Paint::vertical(0, art::palette::bgTop, H, art::palette::bgBottom), [](Vec2) { return 1.0f; });
    text(cv, bold, "The 300 stages: start boards, their figures, missions and win share", 26, {W / 2, 30},
         Color::white());
    text(cv, label,
         "S score  L lines  D/T/Q two/three/four lines at once  C colour:cells  -n shapes removed  padlock = "
         "chains",
         15, {W / 2, 56}, Color::rgb(0x9aa3c7));
    // Stretched once and reused for all boards, as they share one size. at() throws when the atlas
    // has no sprite of that name.
    const eng::Image frame =
        nineSlice(sprite.at("board_frame")->image, int(std::lround(28 * ppu)), board, board);
    for (size_t i = 0; i < stages.size(); ++i) {
        const StageReport& r = stages[i];
        // Tiles run left to right, then down, by position in the list: i = 25 is column 5 of row
        // 1, at x0 = 964 and y0 = 318.
        const int x0 = pad + int(i % columns) * tileW, y0 = 70 + pad + int(i / columns) * tileH;
        cv.draw(frame, x0, y0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Board y counts up and image y down, so y = 7 is drawn at the top.
                const int px = x0 + margin + x * cell, py = y0 + margin + (7 - y) * cell;
                cv.draw(sprite.at("cell_bg")->image, px, py);
                const int code = r.level.cells[size_t(x)][size_t(y)];
                if (code < 10) continue;
                // The clamp keeps the name within block_1 to block_7, so a higher colour is drawn
                // as 7 instead of making at() throw.
                cv.draw(sprite.at("block_" + std::to_string(std::clamp(code / 10, 1, 7)))->image, px, py);
                // Drawn after the block so that it lies on top: code 23 is block_2 under chain_03.
                if (code % 10) cv.draw(sprite.at("chain_0" + std::to_string(code % 10))->image, px, py);
            }
        }
        char head[64];
        // Rounded to whole percent, so a share of 0.146 reads 15% here although the chart marks it
        // as below the floor.
        std::snprintf(head, sizeof head, "%d   %d%%", r.stage, int(std::lround(100 * r.result.share())));
        textLeft(cv, bold, head, 14, {float(x0 + 2), float(y0 + board + 12)}, Color::white());
        textRight(cv, label, figureName(r.level.cells), 11, {float(x0 + board - 2), float(y0 + board + 12)},
                  Color::rgb(0x9aa3c7));
        std::string info = missionsShort(r.level);
        // Shows how many shapes are removed, not which ones; the CSV lists their numbers.
        if (!r.level.remove.empty()) info += "  -" + std::to_string(r.level.remove.size());
        textLeft(cv, label, info, 11, {float(x0 + 2), float(y0 + board + 30)}, Color::rgb(0xb8c0e0));
    }
    return cv.toImage();
}

}  // namespace levels
