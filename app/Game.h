#pragma once
// The whole program as a library: the command line, the backend, the runtime with its art and sound,
// the screens, and the scripted driving. app/main.cpp only hands it argv.
#include <cstdint>
#include <future>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FolderLock.h"

namespace eng {
class Platform;
class Runtime;
}  // namespace eng
#include "app/AtlasCache.h"

namespace eng {
struct AtlasSprite;
}

namespace app {

class AtlasDrawing;

struct Options {
    bool headless = false;
    int width = 540, height = 960;
    std::optional<uint32_t> seed;
    std::string dataDir;  // empty: the per-user data folder
    std::string screen = "MAIN";
    int platform = -1;                   // -1 the real one, 0 desktop, 1 android
    std::vector<std::string> installed;  // ids the more-games plug-in's stand-in reports installed
    std::string scriptFile;
    std::string scriptText;       // a script given directly (tests)
    long frames = 0;              // 0: until quit
    std::string assetsDir;        // empty: found beside the executable
    std::string cacheDir;         // where the drawn atlas is kept; empty: the user's cache folder for a
                                  // window, none (kept in the process) headless
    std::ostream* out = nullptr;  // where dump and find lines go; null: stdout
    // Maker tools.
    std::string atlasSheet;
    int iconSize = 0;
    std::string iconFile;
    bool iconFull = false;  // the picture inside the square's safe circle on a background to its edges
    std::string shotsDir;
    // The stage game.
    bool test = false;         // test mode: stages come from the level server, keys A and 0 act
    std::string levelUrl;      // empty: the build's level server
    std::optional<int> level;  // Vars.level before the first screen
    // The daily challenge: a date's stage opened at start (days since 1970-01-01), and the day the
    // calendar takes for today.
    std::optional<int> daily;
    std::optional<int> today;
    // Game records: where each game begun is written, and one to play through the game.
    std::string recordFile;
    std::string replayFile;
};

// Parses the command line. False, with `error` set, on a bad option.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string usage();

class Game {
public:
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool ok() const { return ok_; }
    eng::Runtime& runtime() { return *runtime_; }
    eng::Platform& platform() { return *platform_; }
    // Runs until quit, the frame limit or the end of the script. Returns the process exit code: 1 when
    // the start failed, 0 also when it stopped because another game holds the data folder.
    int run();
    // The atlas follows the screen's density: at once when the backend has lost the textures; with
    // `settled`, also when the density has changed (a window dragged to a new size passes through
    // many sizes, so the caller waits until it holds still).
    void followDensity(bool settled);
    // Hands the cues to the backend once they are read, after the first frame is shown; then nothing.
    void addCues();
    // After the first frame: draws the pictures of an atlas being drawn that are not shown yet (a
    // slice of a frame at a time where there are no threads); once all are there, textures are made
    // of the rest, or read back from the cache file they were written to when they are first shown.
    void drawAhead();

private:
    bool loadArt();
    // Draws every sprite at the screen's density and puts it in the atlas, replacing what was there.
    void drawSprites(bool texturesLost);
    void dropTextures(const std::vector<int>& old, bool texturesLost);
    bool holdDataDir();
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
    void clearAtlas();
    Options options_;
    eng::FolderLock dataLock_;
    int failureCode_ = 1;  // what run() returns when the start did not get through
    std::unique_ptr<eng::Platform> platform_;
    std::unique_ptr<eng::Runtime> runtime_;
    float spritesPpu_ = 0;             // the density the atlas was drawn at
    int spritesW_ = 0, spritesH_ = 0;  // and the window's size, which sets the sizes sprites are shown at
    std::string cacheDir_;             // where the atlas and the cues are kept; empty: in the process
    std::future<std::vector<eng::SoundData>> cues_;  // being read or synthesised; invalid once added
    std::shared_ptr<AtlasDrawing> drawing_;          // the atlas being drawn, while pictures are missing
    int textureResets_ = 0;
    bool ok_ = false;
};

// The maker tools behind --atlas-sheet, --write-icon and --shots; each returns an exit code.
int writeAtlasSheet(const Options& options);
int writeIcon(int size, const std::string& file, bool full);
int writeShots(const Options& options);

}  // namespace app
