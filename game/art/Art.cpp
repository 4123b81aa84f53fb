#include "game/art/Art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Parallel.h"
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
// | ic_pause ... ic_gear (13)    | 72 x 72     |              | white button icons                     |
// | m_1 ... m_5                  | 64 x 64     |              | mission icons (score, lines, x2-x4)    |
// | bg                           | 720 x 1280  |              | screen background                      |
// | menu_top                     | 720 x 70    |              | the menu header's foot, fading out      |
// | panel                        | 160 x 160   | 48           | card with its shadow                   |
// | panel_dim                    | 16 x 16     |              | flat black behind panels               |
// | btn_disc                     | 120 x 120   |              | translucent disc under icons           |
// | btn_pill                     | 200 x 110   | 52           | accent text button                     |
// | bt_level_01 / _02 / _03      | 130 x 130   |              | stage: open / current / locked         |
// | bt_sound_01 / _02            | 110 x 110   |              | sound on / muted                       |
// | ic_crown                     | 48 x 36     |              | crown beside the best score            |
// | badge_newbest                | 150 x 56    |              | "NEW BEST" badge                       |
// | badge_waiting                | 56 x 56     |              | gold play coin: a stage game waits     |
// | white                        | 8 x 8       |              | plain white for tinted rectangles      |
// | glow                         | 128 x 128   |              | soft radial glow                       |
// | ic_hand                      | 72 x 72     |              | the first-play pointing hand           |
// | ghost_outline                | 80 x 80     |              | ring round a landing ghost's cell      |
// | ad_banner                    | 320 x 50    | 56,12,12,12  | banner ad stand-in                     |
// | ad_rect                      | 300 x 250   | 60,16,16,60  | rectangle ad stand-in                  |
// | octogrid, hexfall, ... (19)  | 150 x 150   |              | the maker's game icons, by short name  |
// | badge_hot                    | 76 x 40     |              | "HOT" tag on a more-games icon         |
// | badge_installed              | 56 x 56     |              | check mark on an installed game        |

namespace art {

namespace {

// The atlas is drawn by this many workers side by side. A build without threads (the web) draws it
// on the calling thread alone.
unsigned atlasWorkers(std::size_t jobs) {
    if (!eng::kThreads) return 1;
    return unsigned(
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(jobs, 1)));
}

// Runs job(worker, i) for i in [0, count) on `workers` threads (the caller being one), each taking the
// next job as it finishes one.
template <class Job>
void runJobs(std::size_t count, unsigned workers, Job&& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&](unsigned worker) {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) job(worker, i);
    };
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work, w);
    work(0);
    for (std::thread& t : threads) t.join();
}

// Bands of about this many pixels: big sprites are drawn by several workers, and no float canvas of
// a whole window ever exists.
constexpr int kBandPixels = 1 << 16;
// A picture drawn a band at a time between frames takes bands of about this many pixels, a few
// milliseconds of drawing on a phone, unless its masks make every band cost the whole picture's.
constexpr int kPartialBandPixels = 1 << 13;

int bandRows(int pixelWidth, int pixels) {
    return std::max(1, pixels / pixelWidth);
}

bool isFlat(const eng::Image& img) {
    for (std::size_t i = 4; i < img.rgba.size(); i += 4)
        if (std::memcmp(&img.rgba[i], &img.rgba[0], 4) != 0) return false;
    return true;
}

bool isOpaque(const eng::Image& img) {
    // Blocks of eight pixels, their words put together before a single test: the full-window
    // background is read whole here.
    constexpr uint8_t kAlphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t alphas;
    std::memcpy(&alphas, kAlphaBytes, 8);
    const std::size_t size = img.rgba.size(), blocks = size / 32 * 32;
    for (std::size_t i = 0; i < blocks; i += 32) {
        uint64_t words[4];
        std::memcpy(words, &img.rgba[i], 32);
        if ((words[0] & words[1] & words[2] & words[3] & alphas) != alphas) return false;
    }
    for (std::size_t i = blocks + 3; i < size; i += 4)
        if (img.rgba[i] != 255) return false;
    return true;
}

}  // namespace

// One picture to draw: a recipe at one pixel size.
struct AtlasPainter::Target {
    const Recipe* recipe;
    float width, height;  // canvas units
    int pixelWidth, pixelHeight;
    float density;     // pixels per unit when drawn at the natural density; 0 for a given pixel size
    bool whole;        // painted on a canvas of the size it is shown at (a sliced recipe drawn whole, a part)
    int firstRow = 0;  // a part of the picture: its rows from this one down
};

struct AtlasPainter::Band {
    std::size_t target;
    int row0, row1;
};

// The fonts each drawing thread uses (a face is not to be shared between threads): a set is opened
// the first time no idle one is left, and kept for the next drawing.
class AtlasPainter::FontPool {
public:
    explicit FontPool(std::string fontDir) : fontDir_(std::move(fontDir)) {}
    class Lease {
    public:
        Lease(FontPool& pool, std::unique_ptr<Studio> studio) : pool_(pool), studio_(std::move(studio)) {}
        ~Lease() {
            std::lock_guard<std::mutex> g(pool_.lock_);
            pool_.idle_.push_back(std::move(studio_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Studio& operator*() const { return *studio_; }

    private:
        FontPool& pool_;
        std::unique_ptr<Studio> studio_;
    };
    Lease take() {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!idle_.empty()) {
                std::unique_ptr<Studio> studio = std::move(idle_.back());
                idle_.pop_back();
                return Lease(*this, std::move(studio));
            }
        }
        return Lease(*this, std::make_unique<Studio>(fontDir_));
    }
    void give(std::unique_ptr<Studio> studio) {
        std::lock_guard<std::mutex> g(lock_);
        idle_.push_back(std::move(studio));
    }

private:
    std::string fontDir_;
    std::mutex lock_;
    std::vector<std::unique_ptr<Studio>> idle_;
};

AtlasPainter::AtlasPainter(float pixelsPerUnit, const std::string& fontDir, const Showing& showing,
                           const std::string& only)
    : fonts_(std::make_unique<FontPool>(fontDir)) {
    auto studio = std::make_unique<Studio>(fontDir);
    for (auto group : {drawBoardArt, drawTextArt, drawIconArt, drawUiArt, drawGameIconArt}) group(*studio);
    recipes_ = studio->take();

    auto pixels = [&](float units) { return std::max(1, int(std::lround(units * pixelsPerUnit))); };
    for (const Recipe& r : recipes_) {
        if (!only.empty() && r.name != only) continue;
        const bool listed = std::any_of(showing.sizes.begin(), showing.sizes.end(),
                                        [&](const ShownSize& shown) { return shown.name == r.name; });
        // The natural one first: it gives the sprite's natural size (and a sliced sprite's slices).
        if (!listed || r.sliced()) {
            const float density = pixelsPerUnit * showing.scale;
            targets_.push_back({&r, r.width, r.height, pixelsFor(r.width, density),
                                pixelsFor(r.height, density), density, false});
        }
        for (const ShownSize& shown : showing.sizes) {
            if (shown.name != r.name) continue;
            const int pw = pixels(shown.width * std::fabs(shown.scaleX));
            const int ph = pixels(shown.height * std::fabs(shown.scaleY));
            const int firstRow =
                shown.from > 0 ? std::min(ph - 1, pixels(shown.from * std::fabs(shown.scaleY))) : 0;
            const bool whole = r.sliced() || firstRow > 0;
            const bool seen = std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) {
                return t.recipe == &r && t.pixelWidth == pw && t.pixelHeight == ph && t.whole == whole &&
                       t.firstRow == firstRow;
            });
            if (seen) continue;
            if (whole)
                targets_.push_back({&r, shown.width, shown.height, pw, ph, 0, true, firstRow});
            else
                targets_.push_back({&r, r.width, r.height, pw, ph, 0, false});
        }
    }

    plan_.resize(targets_.size());
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        SpriteArt& s = plan_[i];
        s.name = t.recipe->name;
        s.width = t.width;
        s.height = t.height * float(t.pixelHeight - t.firstRow) / float(t.pixelHeight);
        if (!t.whole) std::copy(t.recipe->border.begin(), t.recipe->border.end(), s.border);
        // Only a row writer writes just the image's columns; a painted canvas is written whole.
        const bool mirrored = t.recipe->mirrored && t.recipe->rows;
        s.image.width = mirrored ? (t.pixelWidth + 1) / 2 : t.pixelWidth;
        s.image.height = t.pixelHeight - t.firstRow;
        if (mirrored) s.mirroredWidth = t.pixelWidth;
    }
    // The planning fonts draw too.
    fonts_->give(std::move(studio));
}

AtlasPainter::~AtlasPainter() = default;

std::vector<AtlasPainter::Band> AtlasPainter::bandsOf(std::size_t target) const {
    const Target& t = targets_[target];
    std::vector<Band> bands;
    const int rows = bandRows(t.pixelWidth, kBandPixels);
    for (int y = t.firstRow; y < t.pixelHeight; y += rows)
        bands.push_back({target, y, std::min(t.pixelHeight, y + rows)});
    return bands;
}

// Paints one band into its rows of `out` (sized already); true when a pixel of it is fully clear.
bool AtlasPainter::paintBand(const Band& b, Studio& fonts, SpriteArt& out) const {
    const Target& t = targets_[b.target];
    if (t.recipe->rows)
        return t.recipe->rows(
            Canvas(Canvas::Bare{}, t.width, t.height, t.pixelWidth, t.pixelHeight, b.row0, b.row1), out.image,
            t.firstRow);
    Canvas cv = t.density > 0 && oneBand(b.target)
                    ? Canvas(t.width, t.height, t.density, b.row0, b.row1)
                    : Canvas(t.width, t.height, t.pixelWidth, t.pixelHeight, b.row0, b.row1);
    t.recipe->paint(cv, fonts.fonts());
    return cv.writeRows(out.image, t.recipe->dither, t.firstRow);
}

bool AtlasPainter::oneBand(std::size_t target) const {
    const Target& t = targets_[target];
    return t.pixelHeight - t.firstRow <= bandRows(t.pixelWidth, kBandPixels);
}

void AtlasPainter::finish(std::size_t target, bool anyClear, SpriteArt& out) const {
    if (anyClear) Canvas::bleed(out.image);
    out.image.opaque = isOpaque(out.image);
    out.flat = !targets_[target].recipe->sliced() && isFlat(out.image);
}

SpriteArt AtlasPainter::draw(std::size_t i, unsigned workers) const {
    SpriteArt out = plan_[i];
    out.image.rgba.resize(std::size_t(out.image.width) * std::size_t(out.image.height) * 4);
    const std::vector<Band> bands = bandsOf(i);
    std::atomic<bool> anyClear{false};
    runJobs(bands.size(), std::min(workers, atlasWorkers(bands.size())), [&](unsigned, std::size_t b) {
        const FontPool::Lease fonts = fonts_->take();
        if (paintBand(bands[b], *fonts, out)) anyClear = true;
    });
    finish(i, anyClear, out);
    return out;
}

AtlasPainter::Partial AtlasPainter::begin(std::size_t i) const {
    Partial p;
    p.index_ = i;
    p.out_ = plan_[i];
    p.out_.image.rgba.resize(std::size_t(p.out_.image.width) * std::size_t(p.out_.image.height) * 4);
    const Target& t = targets_[i];
    p.nextRow_ = t.firstRow;
    p.rows_ = bandRows(t.pixelWidth, t.recipe->masked ? kBandPixels : kPartialBandPixels);
    return p;
}

bool AtlasPainter::drawBand(Partial& p) const {
    const Target& t = targets_[p.index_];
    const Band band{p.index_, p.nextRow_, std::min(t.pixelHeight, p.nextRow_ + p.rows_)};
    {
        const FontPool::Lease fonts = fonts_->take();
        if (paintBand(band, *fonts, p.out_)) p.anyClear_ = true;
    }
    p.nextRow_ = band.row1;
    if (p.nextRow_ < t.pixelHeight) return false;
    finish(p.index_, p.anyClear_, p.out_);
    return true;
}

std::vector<SpriteArt> AtlasPainter::drawAll() const {
    std::vector<Band> bands;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        std::vector<Band> own = bandsOf(i);
        bands.insert(bands.end(), own.begin(), own.end());
    }
    // The biggest first, so that no worker is left with a big one at the end.
    std::stable_sort(bands.begin(), bands.end(), [&](const Band& a, const Band& b) {
        return (a.row1 - a.row0) * targets_[a.target].pixelWidth >
               (b.row1 - b.row0) * targets_[b.target].pixelWidth;
    });

    std::vector<SpriteArt> out = plan_;
    std::vector<std::atomic<int>> bandsLeft(targets_.size());
    std::vector<std::atomic<bool>> anyClear(targets_.size());
    for (const Band& b : bands) ++bandsLeft[b.target];
    for (SpriteArt& s : out)
        s.image.rgba.resize(std::size_t(s.image.width) * std::size_t(s.image.height) * 4);

    runJobs(bands.size(), atlasWorkers(bands.size()), [&](unsigned, std::size_t i) {
        const Band& b = bands[i];
        {
            const FontPool::Lease fonts = fonts_->take();
            if (paintBand(b, *fonts, out[b.target])) anyClear[b.target] = true;
        }
        // The last band of a sprite finishes it.
        if (--bandsLeft[b.target] == 0) finish(b.target, anyClear[b.target], out[b.target]);
    });
    return out;
}

std::vector<SpriteArt> drawAtlas(float pixelsPerUnit, const std::string& fontDir, const Showing& showing,
                                 const std::string& only) {
    return AtlasPainter(pixelsPerUnit, fontDir, showing, only).drawAll();
}

void unfoldRows(uint8_t* rgba, std::size_t pitch, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgba + std::size_t(y) * pitch;
        for (int x = (width + 1) / 2; x < width; ++x)
            std::memcpy(row + std::size_t(x) * 4, row + std::size_t(width - 1 - x) * 4, 4);
    }
}

void writeWhole(const SpriteArt& s, uint8_t* rgba, std::size_t pitch) {
    const int width = s.pixelWidth();
    const std::size_t columns = std::size_t(s.image.width) * 4;
    // A window's worth is written by bands on a few threads (starting one costs some of what it saves).
    constexpr std::size_t kSpreadBytes = std::size_t(1) << 20;
    constexpr int kBandRows = 64;
    const unsigned threads = s.image.rgba.size() >= kSpreadBytes ? std::min(4u, atlasWorkers(4)) : 1;
    eng::forEachOn(threads, std::size_t((s.image.height + kBandRows - 1) / kBandRows), [&](std::size_t band) {
        const int first = int(band) * kBandRows, rows = std::min(s.image.height - first, kBandRows);
        uint8_t* to = rgba + std::size_t(first) * pitch;
        for (int y = 0; y < rows; ++y)
            std::memcpy(to + std::size_t(y) * pitch, &s.image.rgba[std::size_t(first + y) * columns],
                        columns);
        if (s.mirroredWidth > 0) unfoldRows(to, pitch, width, rows);
    });
}

eng::Image wholePicture(const SpriteArt& s) {
    if (s.mirroredWidth <= 0) return s.image;
    eng::Image whole = s.image;
    whole.width = s.mirroredWidth;
    const std::size_t pitch = std::size_t(whole.width) * 4;
    whole.rgba.resize(pitch * std::size_t(whole.height));
    writeWhole(s, whole.rgba.data(), pitch);
    return whole;
}

eng::Image contactSheet(const std::vector<SpriteArt>& halves, const std::string& fontDir) {
    // Shown as the screen shows them: mirrored pictures whole.
    std::vector<SpriteArt> sprites = halves;
    for (SpriteArt& s : sprites) {
        s.image = wholePicture(s);
        s.mirroredWidth = 0;
    }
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
