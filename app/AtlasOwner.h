#pragma once
// The atlas's whole life, in one place: every sprite drawn at the screen's density (or read back from
// the cache folder, each picture when it is first shown), the pictures still being drawn given as they
// are shown and the rest drawn behind the first frames, all drawn again when the density changes or
// the textures are lost, and the drawn atlas kept in the cache folder for the next start. The drawing
// (AtlasDrawing), the file (AtlasCache) and the painter (game/art) are its parts; only it calls them
// for the running game.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AtlasCache.h"
#include "engine/Platform.h"

namespace eng {
class Runtime;
struct AtlasSprite;
}  // namespace eng

namespace app {

class AtlasDrawing;

// What a window's start begins before SDL does, on a thread of its own, for the screen the window is
// asked for (the runtime answers its size and density before the window is open): the atlas's key
// and the cache file's index read, or, where there is no file to believe, the drawing begun, the
// biggest pictures first. The atlas takes it once the window is open, if the window got that size.
class AtlasAhead {
public:
    // `screen`: the first screen, whose pictures an earlier start may have named.
    AtlasAhead(const eng::Runtime& runtime, std::string fontDir, std::string cacheDir, std::string screen);
    ~AtlasAhead();
    AtlasAhead(const AtlasAhead&) = delete;
    AtlasAhead& operator=(const AtlasAhead&) = delete;

private:
    friend class AtlasOwner;
    struct Found {
        std::optional<AtlasCache> cache;
        std::optional<std::vector<AtlasCache::Entry>> index;  // the file's, when it can be believed
        std::vector<uint32_t> first;                          // what the first screen showed last time
        bool unbelieved = false;                              // there is a file, of another build or damaged
        std::shared_ptr<AtlasDrawing> drawing;                // being drawn, where there is no index
    };
    // What was found, when the screen is still the one it was begun for; else nothing (and the
    // drawing begun is stopped).
    std::optional<Found> take(float pixelsPerUnit, int width, int height);

    float ppu_;
    int width_, height_;
    std::future<Found> found_;
    std::shared_ptr<AtlasDrawing> stopped_;  // begun for a screen the window did not get
};

class AtlasOwner {
public:
    // Draws (or reads) the atlas for the screen as it is now. `cacheDir` empty: a headless run keeps
    // the drawings in the process, for the next start at the same size; a window draws afresh. With
    // `ahead`, what was begun for it before the window opened is taken up where it still fits.
    AtlasOwner(eng::Platform& platform, eng::Runtime& runtime, std::string fontDir, std::string cacheDir,
               bool headless, std::unique_ptr<AtlasAhead> ahead = nullptr);
    // Finishes an atlas being drawn, so that a start that ends early still leaves it for the next.
    ~AtlasOwner();
    AtlasOwner(const AtlasOwner&) = delete;
    AtlasOwner& operator=(const AtlasOwner&) = delete;

    // The atlas follows the screen's density: at once when the backend has lost the textures; with
    // `settled`, also when the density has changed (a window dragged to a new size passes through
    // many sizes, so the caller waits until it holds still).
    void followDensity(bool settled);
    // After the first frame: draws the pictures of an atlas being drawn that are not shown yet (a
    // slice of a frame at a time where there are no threads); once all are there, textures are made
    // of the rest, or read back from the cache file they were written to when they are first shown.
    void drawAhead();
    // Before the first frame, where there are no threads to draw beside it: draws the pictures the
    // screen shows now, `seconds` at a time, so that the first frame finds them; true once they are
    // all there (at once where nothing is left to draw this way).
    bool drawShown(double seconds);
    // The first screen is built: where its pictures are being drawn early, those it shows go first.
    void screenBuilt();

private:
    // The pictures a frame drawn now would ask the loader for; they are left to be asked for.
    std::vector<std::size_t> shownPictures();
    // Draws every sprite at the screen's density and puts it in the atlas, replacing what was there.
    void drawSprites(bool texturesLost);
    void dropTextures(const std::vector<int>& old, bool texturesLost);
    // Adds a sprite with its picture, or, with a `pending` number, one whose picture the loader gives.
    void addSprite(const art::SpriteArt& sprite, int pending = -1);
    // Gives `sprite` the picture `drawn`: its colour when it is flat, else a texture; false when no
    // texture could be made.
    bool give(eng::AtlasSprite& sprite, const art::SpriteArt& drawn);
    void addPending(const AtlasCache::Entry& entry, int number, const AtlasCache& cache);
    // The atlas's loader reads the pending sprites from `cache`, numbered as its `entries`.
    void readPending(const AtlasCache& cache, std::shared_ptr<const std::vector<AtlasCache::Entry>> entries,
                     const std::string& fontDir, const art::Showing& showing);
    void loadPending(const AtlasCache::Entry& entry, eng::AtlasSprite& sprite, const AtlasCache& cache,
                     const std::string& fontDir, const art::Showing& showing);
    // Opens textures for the pictures numbered `first` and reads them into them on threads while the
    // first screen is built (where the backend can hand out a texture's memory).
    void readAhead(const AtlasCache& cache, std::shared_ptr<const std::vector<AtlasCache::Entry>> entries,
                   const std::vector<uint32_t>& first);
    // Gives `sprite` its picture read ahead, if it was; false when it was not, or came out damaged.
    bool takeAhead(eng::AtlasSprite& sprite);
    // Waits for the pictures being read ahead and destroys the textures nobody took.
    void dropAhead();
    // After the first frame: what it showed is kept for the next start, and what was read ahead
    // but not shown is given to its sprites.
    void firstShown();

    eng::Platform& platform_;
    eng::Runtime& runtime_;
    const std::string fontDir_;
    const std::string cacheDir_;  // where the atlas is kept; empty: in the process, or not at all
    const bool headless_;
    int textureResets_;
    float spritesPpu_ = 0;             // the density the atlas was drawn at
    int spritesW_ = 0, spritesH_ = 0;  // and the window's size, which sets the sizes sprites are shown at
    std::unique_ptr<AtlasAhead> ahead_;      // begun before the window opened, until it is taken
    std::shared_ptr<AtlasDrawing> drawing_;  // the atlas being drawn, while pictures are missing
    bool shownFirst_ = false;                // the shown pictures were put first in its order
    // While shownPictures looks: the sprites the loader was asked for, with their numbers.
    std::vector<std::pair<eng::AtlasSprite*, int>>* asked_ = nullptr;
    // The start's first frame: the cache file it is kept beside, the pictures an earlier start said
    // it shows, and those it asked for (until it has been drawn).
    std::optional<AtlasCache> firstIn_;
    std::vector<uint32_t> firstKept_, firstAsked_;
    struct ReadAhead {
        int number;
        eng::Platform::OpenTexture open;
        bool unfold;  // a mirrored picture made whole in the texture
        bool ok = false;
    };
    std::vector<ReadAhead> readAhead_;
    std::vector<std::future<void>> reading_;
};

}  // namespace app
