#pragma once
// Draws a frame's DrawList onto an SDL_Renderer. Both backends use it: the window's renderer and
// the headless software renderer.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SDL.h"
#include "engine/Platform.h"
#include "platform/sdl/TextCache.h"

namespace plat {

// One item of a frame reduced to what SDL draws: replaying these with `submit` (colour and alpha
// modulation, blend mode, SDL_RenderCopyF, or SDL_RenderFillRectF where there is no texture) draws
// the identical frame.
struct RawQuad {
    SDL_Texture* texture = nullptr;  // none: a filled rectangle of `color`
    SDL_Rect src{};
    SDL_FRect dst{};
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // none for an opaque texture drawn opaque
    bool flipX = false;
};

class SdlRenderer {
public:
    using Clock = std::function<double()>;  // seconds; ages the text cache
    using Log = std::function<void(const std::string&)>;

    // Labels are kept in `labelDir` across runs (see TextCache); none when it is empty.
    SdlRenderer(SDL_Renderer* renderer, const std::string& fontDir, Clock clock, Log log,
                const std::string& labelDir = "");
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Texture ids carry a generation: a destroyed id never reaches the texture that reuses its slot.
    int createTexture(const eng::Image& image);
    // `ready`: the same pixels as a plain RGBA block, which a backend that uploads may take as they are.
    int createTexture(int width, int height, bool opaque, const eng::Platform::TextureFill& fill,
                      const uint8_t* ready = nullptr);
    // With the software renderer, a texture locked for its pixels to be written later, from any
    // thread (see eng::Platform::openTexture); elsewhere none.
    eng::Platform::OpenTexture openTexture(int width, int height, bool opaque);
    bool closeTexture(int texture, bool filled);
    void destroyTexture(int texture);

    // Clears and draws the frame; the caller presents it.
    void draw(const eng::DrawList& frame);
    // Opens the fonts, or renders the frame's labels into the cache for about `seconds` (one at
    // least); true once every one is there.
    bool prepare(const eng::DrawList& frame, double seconds);
    // The frame as plain quads, texts included (rendered through the cache).
    void resolve(const eng::DrawList& frame, std::vector<RawQuad>& out);
    static void submit(SDL_Renderer* renderer, const eng::Color& clear, const std::vector<RawQuad>& quads);
    // A frame not drawn: the text cache still ages its labels and keeps its store in time.
    void idle() { text_.sweep(clock_()); }

    SDL_Renderer* sdl() const { return renderer_; }
    // Labels rendered so far (cache misses).
    int textRenders() const { return text_.renders(); }
    // SDL's software renderer copies and flips the source for every mirrored draw.
    bool flipsFreely() const { return !software_; }
    // Textures made from now on are at most `size` pixels a side, as on a GPU with that limit; larger
    // pictures go up in pieces (tests: renderers here take far larger ones).
    void limitTextureSize(int size) { maxW_ = maxH_ = size; }

private:
    // A picture is one texture, or pieces of it where it is larger than the renderer takes.
    struct Tile {
        SDL_Texture* texture = nullptr;
        SDL_Rect area{};  // in the picture
    };
    struct Slot {
        std::vector<Tile> tiles;  // none: the slot is free
        int width = 0, height = 0;
        bool opaque = false;
        uint8_t* openPixels = nullptr;  // locked for its pixels to be written (openTexture): where they are
        uint16_t generation = 0;
    };
    const Slot* find(int texture) const;
    // Keeps the picture's pieces in a slot: its id, or -1 when every slot is taken.
    int keep(std::vector<Tile> tiles, int width, int height, bool opaque);
    bool slotsFull() const;

    // One texture of the whole picture, in the format this renderer draws fastest.
    SDL_Texture* makeWhole(int width, int height, const eng::Platform::TextureFill& fill,
                           const uint8_t* ready);
    // The picture in pieces no larger than the renderer takes; false, with none kept, on a failure.
    bool makeTiles(int width, int height, const eng::Platform::TextureFill& fill, const uint8_t* ready,
                   std::vector<Tile>& tiles);
    // The parts of `raw` (a quad of the whole picture) that each of its pieces draws.
    static void split(const RawQuad& raw, const std::vector<Tile>& tiles, std::vector<RawQuad>& out);
    // Software only: each scaled copy becomes a 1:1 copy of the picture stretched to its size, made as
    // SDL makes it for the copy and kept while it is drawn (see stretched_).
    void useStretched(std::vector<RawQuad>& quads);
    // Leaves out a large opaque copy that puts back pixels an earlier opaque copy of the same picture,
    // placed the same way, has already put there, with nothing drawn over them in between (the menu's
    // header is the background's top, copied again over the strip that slides under it).
    static void dropRepeated(std::vector<RawQuad>& quads, int screenWidth, int screenHeight);
    SDL_Texture* stretch(const RawQuad& q);
    void dropStretchedOf(SDL_Texture* texture);

    SDL_Renderer* renderer_;
    bool software_ = false;
    int maxW_ = 0, maxH_ = 0;  // the largest texture the renderer takes; 0: no limit
    Clock clock_;
    Log log_;
    TextCache text_;
    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::vector<RawQuad> quads_;  // reused every frame

    // SDL's software renderer stretches the picture into a scratch surface for every scaled copy, and
    // a clip that scales many cells alike asks for the same picture at the same size again and again:
    // each is stretched once and kept until it has not been drawn for a few frames.
    struct StretchKey {
        SDL_Texture* texture;
        int x, y, w, h, toW, toH;
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchHash {
        size_t operator()(const StretchKey& k) const;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;
        long drawn = 0;  // the frame it was last drawn in
        size_t bytes = 0;
    };
    std::unordered_map<StretchKey, Stretched, StretchHash> stretched_;
    size_t stretchedBytes_ = 0;
    long frames_ = 0;
};

}  // namespace plat
