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

#include "app/AtlasOwner.h"
#include "app/Options.h"
#include "engine/FolderLock.h"

namespace eng {
class Platform;
class Runtime;
}  // namespace eng

namespace app {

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
    // Hands the cues to the backend once they are read, after the first frame is shown (where they
    // are made on the frames' own thread, one a frame); then nothing.
    void addCues();
    // The atlas, for what keeps it at the screen's density.
    AtlasOwner& atlas() { return *atlas_; }

private:
    // Begins reading or making the cues, on a thread where there are threads.
    void startCues();
    // The atlas, taking up what `ahead` began before the window opened.
    void loadArt(std::unique_ptr<AtlasAhead> ahead);
    bool holdDataDir();
    Options options_;
    eng::FolderLock dataLock_;
    int failureCode_ = 1;  // what run() returns when the start did not get through
    std::unique_ptr<eng::Platform> platform_;
    std::unique_ptr<eng::Runtime> runtime_;
    std::string cacheDir_;  // where the atlas and the cues are kept; empty: in the process
    std::future<std::vector<eng::SoundData>> cues_;  // being read or synthesised; invalid once added
    int nextCue_ = -1;  // made one a frame: the next to make; -1: they come through cues_
    std::unique_ptr<AtlasOwner> atlas_;
    bool ok_ = false;
};

// The maker tools behind --atlas-sheet, --write-icon and --shots; each returns an exit code.
int writeAtlasSheet(const Options& options);
int writeIcon(int size, const std::string& file, bool full);
int writeShots(const Options& options);

}  // namespace app
