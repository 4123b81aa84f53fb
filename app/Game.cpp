#include "app/Game.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/AtlasCache.h"
#include "app/AtlasDrawing.h"
#include "app/Replay.h"
#include "engine/AtomicFile.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "game/classic/GameRecords.h"
#include "game/layouts/Screens.h"
#include "game/levelgen/Daily.h"
#include "game/services/DesktopAndroidBridge.h"
#include "game/services/ServicesDump.h"
#include "game/shell/Music.h"
#include "game/shell/Names.h"
#include "game/shell/SoundSource.h"
#include "game/shell/Vars.h"
#include "game/stage/Levels.h"
#include "platform/Backends.h"
#include "platform/sdl/Paths.h"

namespace app {

namespace {

bool parseInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Drawing the atlas is the costly part of a start. Headless runs (tests, screenshots) start many
// games at the same size in one process, so they keep the drawings in the process.
std::shared_ptr<const std::vector<art::SpriteArt>> atlasFor(float ppu, const std::string& fontDir,
                                                            const art::Showing& showing) {
    auto draw = [&] {
        return std::make_shared<const std::vector<art::SpriteArt>>(art::drawAtlas(ppu, fontDir, showing));
    };
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const std::vector<art::SpriteArt>>> cache;
    std::lock_guard<std::mutex> g(lock);
    std::string key = std::to_string(ppu) + " " + fontDir + " " + std::to_string(showing.scale);
    for (const art::ShownSize& s : showing.sizes)
        key += " " + s.name + " " + std::to_string(s.width * s.scaleX) + " " +
               std::to_string(s.height * s.scaleY);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, draw()).first;
    return it->second;
}

constexpr int kSampleRate = 44100;

const std::vector<eng::SoundData>& cues() {
    static const std::vector<eng::SoundData> sounds = art::synthCues(kSampleRate);
    return sounds;
}

// Keeps the atlas at the screen's density across resizes.
class ArtKeeper : public eng::Component {
public:
    explicit ArtKeeper(Game& game) : game_(game) {}
    void onResize() override {
        due_ = runtime().time() + kSettle;
        game_.followDensity(false);
    }
    void update() override {
        if (runtime().drawnFrames() > 0) {
            game_.addCues();
            game_.drawAhead();
        }
        if (due_ < 0 || runtime().time() + 1e-6 < due_) return;
        due_ = -1;
        game_.followDensity(true);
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

std::string usage() {
    return "usage: octogrid [options]\n"
           "  --headless            no window: offscreen framebuffer, recorded audio, fixed 1/60 s step\n"
           "  --size WxH            window size in pixels (default 540x960)\n"
           "  --seed N              seed the random source\n"
           "  --data-dir DIR        where saved values and service data live\n"
           "  --screen NAME         the first screen (MORE, MAIN, CLASSIC, LEVEL)\n"
           "  --installed ID,...    the maker's games the more-games screen finds installed\n"
           "  --platform android|desktop  what the platform checks answer\n"
           "  --script FILE         timed input and probes\n"
           "  --frames N            stop after N frames\n"
           "  --atlas-sheet FILE    write every sprite on one labelled sheet and list their sizes\n"
           "  --write-icon SIZE FILE  write the application icon as a PNG\n"
           "  --write-full-icon SIZE FILE  the same on a background to its edges, the picture inside\n"
           "                        the middle 80% circle (the web's maskable icon, a phone's touch icon)\n"
           "  --shots DIR           write screenshots of the screens' states\n"
           "  --test                test mode: stages come from the level server, keys A and 0 act\n"
           "  --level-url URL       the level server's base URL (http or https)\n"
           "  --level N             the stage to play when LEVEL opens (0 plays stage 185)\n"
           "  --daily YYYY-MM-DD    open that date's daily stage\n"
           "  --today YYYY-MM-DD    the day the daily calendar takes for today (default: the clock's, UTC)\n"
           "  --record FILE         write the record of each game begun, as it goes\n"
           "  --replay FILE         play a game record through the game, then the script\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size wants WxH, e.g. 540x960";
                return false;
            }
            o.width = int(w), o.height = int(h);
        } else if (a == "--seed") {
            if (!value(v) || !parseInt(v, n) || n < 0) {
                error = error.empty() ? "--seed wants a number" : error;
                return false;
            }
            o.seed = uint32_t(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--screen") {
            if (!value(o.screen)) return false;
        } else if (a == "--installed") {
            if (!value(v)) return false;
            o.installed.clear();
            for (size_t at = 0; at <= v.size();) {
                size_t comma = std::min(v.find(',', at), v.size());
                if (comma > at) o.installed.push_back(v.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (v == "android")
                o.platform = 1;
            else if (v == "desktop")
                o.platform = 0;
            else {
                error = "--platform wants android or desktop";
                return false;
            }
        } else if (a == "--record") {
            if (!value(o.recordFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--frames") {
            if (!value(v) || !parseInt(v, n) || n < 1) {
                error = error.empty() ? "--frames wants a positive number" : error;
                return false;
            }
            o.frames = n;
        } else if (a == "--atlas-sheet") {
            if (!value(o.atlasSheet)) return false;
        } else if (a == "--write-icon" || a == "--write-full-icon") {
            if (!value(v) || !parseInt(v, n) || n < 16 || n > 1024 || !value(o.iconFile)) {
                error = error.empty() ? a + " wants SIZE FILE" : error;
                return false;
            }
            o.iconSize = int(n);
            o.iconFull = a == "--write-full-icon";
        } else if (a == "--shots") {
            if (!value(o.shotsDir)) return false;
        } else if (a == "--test") {
            o.test = true;
        } else if (a == "--level-url") {
            if (!value(v)) return false;
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                error = "--level-url wants an http or https URL";
                return false;
            }
            o.levelUrl = v;
        } else if (a == "--daily" || a == "--today") {
            std::optional<levels::Date> date;
            if (!value(v) || !(date = levels::parseDate(v))) {
                error = error.empty() ? a + " wants a date YYYY-MM-DD from 2000 on" : error;
                return false;
            }
            (a == "--daily" ? o.daily : o.today) = int(levels::dayNumber(*date));
        } else if (a == "--level") {
            if (!value(v) || !parseInt(v, n) || n < 0 || n > 99999) {
                error = error.empty() ? "--level wants a stage number" : error;
                return false;
            }
            o.level = int(n);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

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
    platform_ = options_.headless ? plat::makeHeadlessPlatform(po) : plat::makeSdlPlatform(po);
    if (!platform_) return;
    eng::Platform* p = platform_.get();
    eng::setLogSink([p](const std::string& line) { p->log(line); });

    runtime_ = std::make_unique<eng::Runtime>(*platform_);
    eng::Runtime& rt = *runtime_;
    if (options_.seed) rt.random().seed(*options_.seed);
    rt.setPrefs(eng::Prefs(options_.dataDir));
    rt.setResources(eng::Resources(options_.assetsDir));
    if (!loadArt()) return;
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
    // A first start that ends early still leaves the whole atlas for the next one.
    if (drawing_ && drawing_->cache()) {
        drawing_->finish();
        if (!drawing_->kept()) eng::log("cannot keep the atlas in " + drawing_->cache()->path());
    }
    runtime_.reset();
    eng::setLogSink(nullptr);
}

bool Game::give(eng::AtlasSprite& a, const art::SpriteArt& s) {
    if (s.image.empty()) return false;
    // A flat sprite is drawn as a filled rectangle: it needs no texture.
    if (s.flat) {
        a.flat = true;
        a.flatColor = eng::Color{s.image.rgba[0] / 255.0f, s.image.rgba[1] / 255.0f, s.image.rgba[2] / 255.0f,
                                 s.image.rgba[3] / 255.0f};
        return true;
    }
    if (a.mirrored || s.mirroredWidth == 0) {
        a.texture = platform_->createTexture(s.image);
    } else {
        // Made whole in the texture, where flipping it on every draw would cost.
        a.texture = platform_->createTexture(s.mirroredWidth, s.image.height, s.image.opaque,
                                             [&](uint8_t* rgba, int pitch) {
                                                 art::writeWhole(s, rgba, std::size_t(pitch));
                                                 return true;
                                             });
    }
    if (a.texture >= 0) return true;
    eng::log("cannot make a texture for sprite " + s.name);
    return false;
}

void Game::addSprite(const art::SpriteArt& s, int pending) {
    eng::AtlasSprite a;
    a.pixelWidth = s.pixelWidth();
    a.pixelHeight = s.image.height;
    a.mirrored = s.mirroredWidth > 0 && platform_->flipsFreely();
    a.width = s.width;
    a.height = s.height;
    std::copy(std::begin(s.border), std::end(s.border), std::begin(a.border));
    a.pending = pending;
    if (pending >= 0 || give(a, s)) runtime_->atlas().add(s.name, a);
}

void Game::addPending(const AtlasCache::Entry& entry, int number, const AtlasCache& cache) {
    const art::SpriteArt& s = entry.sprite;
    if (s.flat) {
        // A flat sprite is one colour: it is read at once, and needs no texture.
        art::SpriteArt flat = s;
        if (cache.load(entry, flat.image)) addSprite(flat);
        return;
    }
    addSprite(s, number);
}

void Game::readPending(const AtlasCache& cache, std::shared_ptr<const std::vector<AtlasCache::Entry>> entries,
                       const std::string& fontDir, const art::Showing& showing) {
    runtime_->atlas().setLoader([this, cache, entries, fontDir, showing](eng::AtlasSprite& a) {
        loadPending((*entries)[std::size_t(a.pending)], a, cache, fontDir, showing);
    });
}

void Game::loadPending(const AtlasCache::Entry& entry, eng::AtlasSprite& sprite, const AtlasCache& cache,
                       const std::string& fontDir, const art::Showing& showing) {
    // Read straight into the texture: no copy of the picture of its own. A mirrored picture drawn
    // whole is read end to end, its rows then moved apart to their places (the last first, as each
    // lies further on than it was read) and made whole there.
    const art::SpriteArt& kept = entry.sprite;
    const bool unfold = kept.mirroredWidth > 0 && !sprite.mirrored;
    sprite.texture = platform_->createTexture(
        unfold ? kept.mirroredWidth : kept.image.width, kept.image.height, kept.image.opaque,
        [&](uint8_t* rgba, int pitch) {
            if (!unfold) return cache.load(entry, rgba, pitch);
            const std::size_t half = std::size_t(kept.image.width) * 4;
            if (!cache.load(entry, rgba, int(half))) return false;
            for (int y = kept.image.height - 1; y > 0; --y)
                std::memmove(rgba + std::size_t(y) * std::size_t(pitch), rgba + std::size_t(y) * half, half);
            art::unfoldRows(rgba, std::size_t(pitch), kept.mirroredWidth, kept.image.height);
            return true;
        });
    if (sprite.texture >= 0) return;
    // A damaged picture is drawn alone, and the file is dropped: the next start writes it anew.
    eng::log("the picture of " + entry.sprite.name + " in " + cache.path() + " is damaged; drawing it again");
    std::error_code ec;
    std::filesystem::remove(cache.path(), ec);
    for (const art::SpriteArt& s : art::drawAtlas(spritesPpu_, fontDir, showing, entry.sprite.name)) {
        if (s.pixelWidth() == sprite.pixelWidth && s.image.height == sprite.pixelHeight) {
            give(sprite, s);
            return;
        }
    }
}

void Game::clearAtlas() {
    for (const auto& [name, sprites] : runtime_->atlas().all())
        for (const eng::AtlasSprite& s : sprites)
            if (s.texture >= 0) platform_->destroyTexture(s.texture);
    runtime_->atlas().clear();
}

bool Game::loadArt() {
    // The cues are synthesised (or read) while the atlas is read or drawn, and the first frame too.
    cues_ = eng::inParallel([dir = cacheDir_] {
        if (dir.empty()) return cues();
        const CueCache cache(dir, kSampleRate);
        std::vector<eng::SoundData> out = cache.read();
        if (out.empty()) {
            out = art::synthCues(kSampleRate);
            if (!cache.write(out)) eng::log("cannot keep the cues in " + cache.path());
        }
        return out;
    });
    textureResets_ = platform_->textureResets();
    drawSprites(false);
    // Headless runs hold the cues in the process already, and a script may sound one in its first
    // frame; a window (a page too) shows its first screen first (see ArtKeeper).
    if (cacheDir_.empty() && options_.headless) addCues();
    return true;
}

void Game::addCues() {
    if (!cues_.valid()) return;
    eng::Runtime& rt = *runtime_;
    for (const auto& c : cues_.get()) rt.addClip({c.name, platform_->loadSound(c), c.length()});
    // The cue table of the screens was filled before the clips were there.
    if (SoundSource* table = Vars::soundSource.get()) table->loadClips(rt);
}

void Game::drawSprites(bool texturesLost) {
    eng::Runtime& rt = *runtime_;
    std::vector<int> old;
    for (const auto& [name, sprites] : rt.atlas().all())
        for (const eng::AtlasSprite& s : sprites)
            if (s.texture >= 0) old.push_back(s.texture);
    rt.atlas().clear();
    spritesPpu_ = rt.pixelsPerUnit();
    spritesW_ = rt.screenWidth();
    spritesH_ = rt.screenHeight();
    const std::string fontDir = options_.assetsDir + "/fonts";
    const art::Showing showing = layouts::shownSizes(rt);
    drawing_.reset();  // one under way is for the old size
    if (cacheDir_.empty() && options_.headless) {
        for (const auto& s : *atlasFor(spritesPpu_, fontDir, showing)) addSprite(s);
        return dropTextures(old, texturesLost);
    }
    std::optional<AtlasCache> cache;
    if (!cacheDir_.empty()) {
        cache.emplace(cacheDir_, atlasKey(spritesPpu_, showing, fontDir));
        if (auto index = cache->index()) {
            // Only the index is read now; each picture is read the first time it is shown.
            auto entries = std::make_shared<const std::vector<AtlasCache::Entry>>(std::move(*index));
            for (std::size_t i = 0; i < entries->size(); ++i) addPending((*entries)[i], int(i), *cache);
            readPending(*cache, entries, fontDir, showing);
            return dropTextures(old, texturesLost);
        }
        std::error_code ec;
        if (std::filesystem::exists(cache->path(), ec))
            eng::log("the atlas in " + cache->path() +
                     " is not for this build or is damaged; drawing it again");
    }
    // Each picture is drawn the first time it is shown, the others after the first frame.
    drawing_ = std::make_shared<AtlasDrawing>(spritesPpu_, fontDir, showing, std::move(cache));
    for (std::size_t i = 0; i < drawing_->plan().size(); ++i) addSprite(drawing_->plan()[i], int(i));
    rt.atlas().setLoader([this, drawing = drawing_](eng::AtlasSprite& a) {
        give(a, drawing->picture(std::size_t(a.pending)));
        drawing->release(std::size_t(a.pending));
    });
    dropTextures(old, texturesLost);
}

void Game::dropTextures(const std::vector<int>& old, bool texturesLost) {
    // Lost textures are gone already, and their ids may name the new ones.
    if (!texturesLost)
        for (int tex : old) platform_->destroyTexture(tex);
}

void Game::drawAhead() {
    if (!drawing_) return;
    eng::Atlas& atlas = runtime_->atlas();
    // A slice of a frame, so that the frames keep coming.
    constexpr double kSlice = 0.008;
    for (std::size_t i : drawing_->drawBehind(kSlice)) atlas.load(int(i));
    if (!drawing_->finished()) return;
    const std::vector<art::SpriteArt>& plan = drawing_->plan();
    const std::optional<AtlasCache>& cache = drawing_->cache();
    auto index = drawing_->kept() ? cache->index() : std::nullopt;
    if (index && index->size() != plan.size()) index.reset();
    if (cache && !index) eng::log("cannot keep the atlas in " + cache->path());
    // Textures are made of what is not shown yet; or, when it is in the file, it is read from there
    // the first time it is shown, as on a start that finds the file.
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (!index || (*index)[i].sprite.flat) atlas.load(int(i));
    if (index)
        readPending(*cache, std::make_shared<const std::vector<AtlasCache::Entry>>(std::move(*index)),
                    drawing_->fontDir(), drawing_->showing());
    drawing_.reset();
}

void Game::followDensity(bool settled) {
    const bool lost = platform_->textureResets() != textureResets_;
    textureResets_ = platform_->textureResets();
    // The sizes sprites are shown at follow the window's density and its shape.
    const eng::Runtime& rt = *runtime_;
    const bool moved = std::abs(rt.pixelsPerUnit() - spritesPpu_) > 1e-6 || rt.screenWidth() != spritesW_ ||
                       rt.screenHeight() != spritesH_;
    if (lost) {
        drawSprites(true);
    } else if (settled && moved) {
        drawSprites(false);
    }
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
