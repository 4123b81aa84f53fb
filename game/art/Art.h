#pragma once
// The game's look and sound, made by code: no image or sound file is read.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Media.h"

namespace art {

struct SpriteArt {
    std::string name;
    // Natural size in canvas units; for a sliced sprite drawn whole at a size it is shown at, that size.
    float width = 0, height = 0;
    // Nine-slice borders in canvas units (left, bottom, right, top); all 0 = stretched whole.
    float border[4] = {0, 0, 0, 0};
    eng::Image image;   // drawn at the requested pixels per canvas unit
    bool flat = false;  // every pixel the same: a filled rectangle of that colour draws it at any size
    // Above 0, the picture is this many pixels wide and symmetric about its vertical centre line:
    // `image` holds only its left (mirroredWidth + 1) / 2 columns, the right being their mirror image.
    int mirroredWidth = 0;
    int pixelWidth() const { return mirroredWidth > 0 ? mirroredWidth : image.width; }
};

// A size at which a layout shows a sprite, so that it can be drawn for exactly that size and copied
// to the screen 1:1.
struct ShownSize {
    std::string name;
    float width = 0, height = 0;   // the widget's size in canvas units
    float scaleX = 1, scaleY = 1;  // the scale it is shown at: its own times its parents'
    // Only the picture's rows from this many units down its top are shown and drawn (0: all of it).
    // Such a part is painted on a canvas of the size it is shown at, so its paint reads where it lies.
    float from = 0;
};
struct Showing {
    float scale = 1;               // the scale most sprites are shown at (the interface's)
    std::vector<ShownSize> sizes;  // the others: a sprite listed here is drawn at those sizes only
                                   // (a sliced one keeps its slices for any other size)
};

struct Recipe;
class Studio;

// Every sprite of the game, planned for a window of `pixelsPerUnit` (window height / 1280): at
// `showing.scale` times its natural size, or at each size listed for it. A sprite may come several
// times, once per size. `fontDir` holds the Inter font files (Inter-ExtraBold.otf, Inter-SemiBold.otf)
// for sprites with text. With `only`, just the pictures of the sprite of that name.
//
// What each picture is (its name, sizes and borders) is known before any is drawn, so that a start
// can draw only what its first screen shows and the rest afterwards. The pictures may be drawn in any
// order, on any thread, several at once; each comes out the same however it is drawn.
class AtlasPainter {
public:
    AtlasPainter(float pixelsPerUnit, const std::string& fontDir, const Showing& showing = {},
                 const std::string& only = "");
    ~AtlasPainter();
    AtlasPainter(const AtlasPainter&) = delete;
    AtlasPainter& operator=(const AtlasPainter&) = delete;

    // The pictures in atlas order, each as `draw` makes it but without its pixels (the image has its
    // size, no pixels, and `flat` and `opaque` are unknown until it is drawn).
    const std::vector<SpriteArt>& plan() const { return plan_; }
    // Draws picture `i` with antialiasing; a big one is drawn band by band by up to `workers` threads,
    // the caller being one (one thread where the build has none).
    SpriteArt draw(std::size_t i, unsigned workers = 1) const;
    // Every picture, drawn by workers side by side.
    std::vector<SpriteArt> drawAll() const;

    // A picture drawn a few rows at a time, so that its drawing can stop between two bands and go on
    // later (a page, with one thread, draws between its frames). It comes out as `draw` makes it.
    class Partial {
    public:
        std::size_t index() const { return index_; }
        // The picture, once `drawBand` has said it is whole.
        SpriteArt take() { return std::move(out_); }

    private:
        friend class AtlasPainter;
        std::size_t index_ = 0;
        int nextRow_ = 0, rows_ = 1;
        bool anyClear_ = false;
        SpriteArt out_;
    };
    Partial begin(std::size_t i) const;
    // Draws the next band of `picture`: true once it is whole.
    bool drawBand(Partial& picture) const;

private:
    struct Target;
    struct Band;
    class FontPool;
    std::vector<Band> bandsOf(std::size_t target) const;
    // Whether `target` is drawn in one band (then on a canvas of its natural density).
    bool oneBand(std::size_t target) const;
    bool paintBand(const Band& band, Studio& fonts, SpriteArt& out) const;
    void finish(std::size_t target, bool anyClear, SpriteArt& out) const;

    std::vector<Recipe> recipes_;
    std::vector<Target> targets_;
    std::vector<SpriteArt> plan_;
    std::unique_ptr<FontPool> fonts_;
};

// The whole atlas at once: AtlasPainter(...).drawAll().
std::vector<SpriteArt> drawAtlas(float pixelsPerUnit, const std::string& fontDir, const Showing& showing = {},
                                 const std::string& only = "");

// The picture as the screen shows it: a mirrored one with its right half; written into rows `pitch`
// bytes apart, or as an image of its own.
void writeWhole(const SpriteArt& s, uint8_t* rgba, std::size_t pitch);
eng::Image wholePicture(const SpriteArt& s);
// Rows `pitch` bytes apart that hold a mirrored picture's left half at their start are made whole,
// `width` pixels wide.
void unfoldRows(uint8_t* rgba, std::size_t pitch, int width, int height);

// One labelled contact sheet of the given sprites (name under each), for makers to look at.
eng::Image contactSheet(const std::vector<SpriteArt>& sprites, const std::string& fontDir);

// The eleven cues, synthesised.
std::vector<eng::SoundData> synthCues(int sampleRate);

// The most lines one placement can complete (a row and five columns, or three of each).
inline constexpr int kMostLinesAtOnce = 6;
// The cues of the game's moments, made the same way: "snd_lines_2" ... "snd_lines_6", played over
// "snd_correct" when that many lines clear at once (one line has "snd_correct" alone), and "snd_best"
// for a new best score.
std::vector<eng::SoundData> momentCues(int sampleRate);

// Every cue one at a time, so that they can be made apart (one a frame on a page): the eleven, then
// the moments' (`synthCues` then `momentCues`).
int cueCount();
eng::SoundData synthCue(int i, int sampleRate);

// The application icon, `size` pixels square.
eng::Image drawIcon(int size);

}  // namespace art
