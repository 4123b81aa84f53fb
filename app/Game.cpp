#include "app/Game.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/AtlasCache.h"
#include "app/Replay.h"
#include "engine/AtomicFile.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Music.h"
#include "game/ground/Names.h"
#include "game/ground/SoundSource.h"
#include "game/ground/Vars.h"
#include "game/layouts/Screens.h"
#include "game/levelgen/Daily.h"
#include "game/services/DesktopAndroidBridge.h"
#include "game/services/ServerGamesClient.h"
#include "game/services/ServicesDump.h"
#include "game/stage/Levels.h"
#include "platform/Backends.h"
#include "platform/sdl/Paths.h"

namespace app {

namespace {

constexpr int kSampleRate = 44100;

// The specified cues, then the moments' own.
std::vector<eng::SoundData> allCues() {
    std::vector<eng::SoundData> sounds = art::synthCues(kSampleRate);
    for (eng::SoundData& cue : art::momentCues(kSampleRate)) sounds.push_back(std::move(cue));
    return sounds;
}

const std::vector<eng::SoundData>& cues() {
    static const std::vector<eng::SoundData> sounds = allCues();
    return sounds;
}

// Keeps the atlas at the screen's density across resizes.
class ArtKeeper : public eng::Component {
public:
    explicit ArtKeeper(Game& game) : game_(game) {}
    void onResize() override {
        due_ = runtime().time() + kSettle;
        game_.atlas().followDensity(false);
    }
    void update() override {
        if (runtime().drawnFrames() > 0) {
            game_.addCues();
            game_.atlas().drawAhead();
        }
        if (due_ < 0 || runtime().time() + 1e-6 < due_) return;
        due_ = -1;
        game_.atlas().followDensity(true);
    }

private:
    static constexpr double kSettle = 0.25;
    Game& game_;
    double due_ = -1;
};

// A game record to replay, or nothing after a log line saying why not.
std::optional<rules::Record> readRecord(const std::string& path) {
    const std::optional<std::string> text = eng::readFile(path);
    if (!text) {
        eng::log("cannot read the game record " + path);
        return std::nullopt;
    }
    std::string why;
    std::optional<rules::Record> record = rules::Record::parse(*text, why);
    if (!record) eng::log("the game record " + path + " cannot be replayed: " + why);
    return record;
}

}  // namespace

Game::Game(Options options) : options_(std::move(options)) {
    Vars::reset();  // a game is a fresh start of the program, also when a test runs several
    GameRecords::start(options_.seed, options_.recordFile);
    std::optional<rules::Record> replay;
    if (!options_.replayFile.empty()) {
        replay = readRecord(options_.replayFile);
        if (!replay) return;
        // The record's game is the first one dealt: its mode's screen opens on it.
        GameRecords::start(replay->seed, options_.recordFile);
        GameRecords::dealing().skip(replay->offset);
        options_.screen = rules::playsStage(replay->mode) ? names::levelScreen : names::classicScreen;
        if (replay->mode == "stage") Vars::level = replay->level;
        if (replay->mode == "daily")
            if (const auto date = levels::parseDate(levels::dateText(
                    {replay->level / 10000, replay->level / 100 % 100, replay->level % 100})))
                Vars::daily = int(levels::dayNumber(*date));
    }
    if (options_.test) Vars::isTest = true;
    if (options_.level) Vars::level = *options_.level;
    if (options_.daily) {
        Vars::daily = *options_.daily;
        options_.screen = names::levelScreen;
    }
    if (options_.today) Vars::todayFixed = *options_.today;
    Levels::serverURL = options_.levelUrl.empty() ? Levels::kServerURL : options_.levelUrl;
    ServerGamesClient::serverURL =
        options_.gamesServer.empty() ? ServerGamesClient::kDefaultServer : options_.gamesServer;
    if (!ServerGamesClient::serverURL.empty() &&
        !ServerGamesClient::acceptableURL(ServerGamesClient::serverURL)) {
        eng::log(
            "the build's games server is neither https nor on this machine: the local games service serves");
        ServerGamesClient::serverURL.clear();
    }
    if (options_.assetsDir.empty()) options_.assetsDir = plat::findAssetsDir();
    if (options_.dataDir.empty()) options_.dataDir = plat::defaultDataDir();
    if (!holdDataDir()) return;

    plat::PlatformOptions po;
    po.width = options_.width;
    po.height = options_.height;
    po.androidOverride = options_.platform;
    po.assetsDir = options_.assetsDir;
    // A window keeps what it draws in the cache folder (the atlas, the cues, its first labels) and reads
    // it back on the next start; headless runs (tests, screenshots) keep theirs in the process unless
    // they are given a cache folder.
    cacheDir_ =
        !options_.cacheDir.empty() ? options_.cacheDir : (options_.headless ? "" : plat::defaultCacheDir());
    po.cacheDir = cacheDir_;
    if (!options_.headless)
        po.icon = [] { return art::drawIcon(64); };  // a window icon; the desktop's own come from the install
    // A window where threads can start opens in two steps: what is sized for its screen and the files
    // a start reads begin on threads of their own first, and SDL's start and the window go on beside
    // them on this thread.
    const bool early = !options_.headless && eng::kThreads;
    platform_ = options_.headless ? plat::makeHeadlessPlatform(po)
                : early           ? plat::makeUnopenedSdlPlatform(po)
                                  : plat::makeSdlPlatform(po);
    if (!platform_) return;
    eng::Platform* p = platform_.get();
    eng::setLogSink([p](const std::string& line) { p->log(line); });

    runtime_ = std::make_unique<eng::Runtime>(*platform_);
    eng::Runtime& rt = *runtime_;
    if (options_.seed) rt.random().seed(*options_.seed);
    std::future<eng::Prefs> prefs;
    std::unique_ptr<AtlasAhead> atlasAhead;
    if (early) {
        prefs = eng::inParallel([dir = options_.dataDir] { return eng::Prefs(dir); });
        startCues();
        if (!cacheDir_.empty())
            atlasAhead =
                std::make_unique<AtlasAhead>(rt, options_.assetsDir + "/fonts", cacheDir_, options_.screen);
        if (!plat::openSdlPlatform(*platform_, po)) return;
    } else {
        startCues();
    }
    rt.setPrefs(prefs.valid() ? prefs.get() : eng::Prefs(options_.dataDir));
    rt.setResources(eng::Resources(options_.assetsDir));
    loadArt(std::move(atlasAhead));
    rt.setClearColor(art::palette::clear);

    rt.addDumpProvider([&rt](nlohmann::json& j) {
        nlohmann::json prefs;
        for (const char* key : {"classicBestScore", "clearLevel", "playTime", "snd", "autoLogin", "music",
                                "vibrate", "guideDone"})
            prefs[key] = rt.prefs().get(key);
        j["prefs"] = prefs;
    });
    layouts::installDumpProviders(rt);
    rt.addDumpProvider([](nlohmann::json& j) { servicesDump(j); });

    std::ostream& out = options_.out ? *options_.out : std::cout;
    std::unique_ptr<eng::Script> script;
    if (!options_.scriptFile.empty()) {
        script = eng::Script::load(options_.scriptFile, out);
        if (!script) return;
    } else if (!options_.scriptText.empty()) {
        script = eng::Script::parse(options_.scriptText, out);
        if (!script) return;
    }
    if (replay) {
        if (!script) script = eng::Script::parse("", out);
        script->lead(replayLead(std::move(*replay)));
    }
    if (script) {
        layouts::installScriptCommands(*script);
        rt.setScript(std::move(script));
    }

    if (!options_.installed.empty()) desktopAndroidBridge(rt).installedApps = options_.installed;
    layouts::registerScreens(rt);
    const auto& list = rt.screenList();
    if (std::find(list.begin(), list.end(), options_.screen) == list.end()) {
        eng::log("no screen named " + options_.screen);
        return;
    }
    rt.loadScreen(options_.screen);
    atlas_->screenBuilt();
    eng::Object& keeper = rt.createRoot("ArtKeeper");
    rt.keepAcrossScreens(keeper);
    keeper.add<ArtKeeper>(*this);
    ensureMusic(rt, kSampleRate);
    ok_ = true;
}

// One game per data folder: a second one would overwrite what the first saves.
bool Game::holdDataDir() {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec) {
        eng::log("cannot use the data folder " + options_.dataDir + ": " + ec.message());
        return false;
    }
    std::string error;
    switch (dataLock_.take(options_.dataDir, error)) {
        case eng::FolderLock::Result::held:
            return true;
        case eng::FolderLock::Result::busy: {
            const std::string text = "Octogrid is already running with the data folder " + options_.dataDir +
                                     "; this start ends here.";
            eng::log(text);
            if (!options_.headless) plat::tellPlayer(text);
            failureCode_ = 0;
            return false;
        }
        case eng::FolderLock::Result::failed:
            eng::log("cannot lock the data folder " + options_.dataDir + ": " + error);
            return false;
    }
    return false;
}

Game::~Game() {
    atlas_.reset();
    runtime_.reset();
    eng::setLogSink(nullptr);
}

void Game::startCues() {
    // A window with no thread to make them beside it (a page), and no folder to read them from, makes
    // them between its frames, one a frame: all at once, they would hold one frame for a long while.
    if (!eng::kThreads && cacheDir_.empty() && !options_.headless) {
        nextCue_ = 0;
        return;
    }
    // Else they are synthesised (or read) while the atlas is read or drawn, and the first frame too.
    cues_ = eng::inParallel([dir = cacheDir_] {
        if (dir.empty()) return cues();
        const CueCache cache(dir, kSampleRate);
        std::vector<eng::SoundData> out = cache.read();
        if (out.empty()) {
            out = allCues();
            if (!cache.write(out)) eng::log("cannot keep the cues in " + cache.path());
        }
        return out;
    });
}

void Game::loadArt(std::unique_ptr<AtlasAhead> ahead) {
    atlas_ = std::make_unique<AtlasOwner>(*platform_, *runtime_, options_.assetsDir + "/fonts", cacheDir_,
                                          options_.headless, std::move(ahead));
    // Headless runs hold the cues in the process already, and a script may sound one in its first
    // frame; a window (a page too) shows its first screen first (see ArtKeeper).
    if (cacheDir_.empty() && options_.headless) addCues();
}

void Game::addCues() {
    eng::Runtime& rt = *runtime_;
    // The device keeps the samples it is handed: the name and length are read before they move.
    const auto add = [&](eng::SoundData c) {
        const double length = c.length();
        std::string name = c.name;
        rt.addClip({std::move(name), platform_->loadSound(std::move(c)), length});
    };
    if (nextCue_ >= 0) {
        if (nextCue_ == art::cueCount()) return;
        add(art::synthCue(nextCue_++, kSampleRate));
        if (nextCue_ < art::cueCount()) return;
    } else {
        if (!cues_.valid()) return;
        for (eng::SoundData& c : cues_.get()) add(std::move(c));
    }
    // The cue table of the screens was filled before the clips were there.
    if (SoundSource* table = Vars::soundSource.get()) table->loadClips(rt);
}

int Game::run() {
    if (!ok_) return failureCode_;
    eng::Runtime& rt = *runtime_;
    if (options_.frames > 0) {
        rt.run(options_.frames);
    } else if (options_.headless) {
        // Without a frame limit a headless run lasts as long as its script (one frame without one).
        do {
            rt.frame();
        } while (!rt.quitting() && rt.script() && !rt.script()->finished());
    } else {
        rt.run();
    }
    return 0;
}

}  // namespace app
