#pragma once
// The atlas's whole life, in one place: every sprite drawn at the screen's density (or read back from
// the cache folder, each picture when it is first shown), the pictures still being drawn given as they
// are shown and the rest drawn behind the first frames, all drawn again when the density changes or
// the textures are lost, and the drawn atlas kept in the cache folder for the next start. The drawing
// (AtlasDrawing), the file (AtlasCache) and the painter (game/art) are its parts; only it calls them
// for the running game.
#include <memory>
#include <string>
#include <vector>

#include "app/AtlasCache.h"

namespace eng {
class Platform;
class Runtime;
struct AtlasSprite;
}  // namespace eng

namespace app {

class AtlasDrawing;

class AtlasOwner {
public:
    // Draws (or reads) the atlas for the screen as it is now. `cacheDir` empty: a headless run keeps
    // the drawings in the process, for the next start at the same size; a window draws afresh.
    AtlasOwner(eng::Platform& platform, eng::Runtime& runtime, std::string fontDir, std::string cacheDir,
               bool headless);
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

private:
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

    eng::Platform& platform_;
    eng::Runtime& runtime_;
    const std::string fontDir_;
    const std::string cacheDir_;  // where the atlas is kept; empty: in the process, or not at all
    const bool headless_;
    int textureResets_;
    float spritesPpu_ = 0;             // the density the atlas was drawn at
    int spritesW_ = 0, spritesH_ = 0;  // and the window's size, which sets the sizes sprites are shown at
    std::shared_ptr<AtlasDrawing> drawing_;  // the atlas being drawn, while pictures are missing
};

}  // namespace app
