#include "app/AtlasOwner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "app/AtlasDrawing.h"
#include "engine/Atlas.h"
#include "engine/Controls.h"
#include "engine/Faces.h"
#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"  // the draw list, to know which pictures the first frame shows
#include "game/layouts/Screens.h"

namespace app {

namespace {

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

}  // namespace

AtlasAhead::AtlasAhead(const eng::Runtime& runtime, std::string fontDir, std::string cacheDir,
                       std::string screen) {
    const eng::Controls& controls = eng::controlsOf(runtime);
    ppu_ = controls.pixelsPerUnit();
    width_ = controls.screenWidth();
    height_ = controls.screenHeight();
    // The sizes the screens show sprites at are the game's to say, here; the rest is files and paint.
    found_ = eng::inParallel([ppu = ppu_, width = width_, height = height_,
                              showing = layouts::shownSizes(runtime), fontDir = std::move(fontDir),
                              cacheDir = std::move(cacheDir), screen = std::move(screen)] {
        Found found;
        found.cache.emplace(cacheDir, atlasKey(ppu, showing, fontDir));
        found.index = found.cache->index();
        if (found.index) found.first = found.cache->firstShown(screen, found.index->size());
        if (!found.index) {
            std::error_code ec;
            found.unbelieved = std::filesystem::exists(found.cache->path(), ec);
            found.drawing = std::make_shared<AtlasDrawing>(ppu, fontDir, showing, found.cache);
            // What fills the window (the background every screen shows) before anything else.
            std::vector<std::size_t> windowSized;
            for (std::size_t i = 0; i < found.drawing->plan().size(); ++i) {
                const art::SpriteArt& planned = found.drawing->plan()[i];
                if (planned.pixelWidth() >= width && planned.image.height >= height) windowSized.push_back(i);
            }
            found.drawing->putFirst(windowSized);
            found.drawing->drawEarly();
        }
        return found;
    });
}

AtlasAhead::~AtlasAhead() {
    if (found_.valid()) {
        Found found = found_.get();
        if (found.drawing) found.drawing->stop();
    }
}

std::optional<AtlasAhead::Found> AtlasAhead::take(float pixelsPerUnit, int width, int height) {
    if (!found_.valid()) return std::nullopt;
    Found found = found_.get();
    if (pixelsPerUnit == ppu_ && width == width_ && height == height_) return found;
    // The window is not the size it was asked for (fitted to a smaller display, or of another
    // density): what was begun is of no use. Its drawing stops, and is let go once its threads are.
    if (found.drawing) found.drawing->stop();
    stopped_ = std::move(found.drawing);
    return std::nullopt;
}

AtlasOwner::AtlasOwner(eng::Platform& platform, eng::Runtime& runtime, std::string fontDir,
                       std::string cacheDir, bool headless, std::unique_ptr<AtlasAhead> ahead)
    : platform_(platform),
      runtime_(runtime),
      fontDir_(std::move(fontDir)),
      cacheDir_(std::move(cacheDir)),
      headless_(headless),
      textureResets_(platform.textureResets()),
      ahead_(std::move(ahead)) {
    drawSprites(false);
}

AtlasOwner::~AtlasOwner() {
    dropAhead();
    // A first start that ends early still leaves the whole atlas for the next one.
    if (drawing_ && drawing_->cache()) {
        drawing_->finish();
        if (!drawing_->kept()) eng::log("cannot keep the atlas in " + drawing_->cache()->path());
    }
}

bool AtlasOwner::give(eng::AtlasSprite& a, const art::SpriteArt& s) {
    if (s.image.empty()) return false;
    // A flat sprite is drawn as a filled rectangle: it needs no texture.
    if (s.flat) {
        a.flat = true;
        a.flatColor = eng::Color{s.image.rgba[0] / 255.0f, s.image.rgba[1] / 255.0f, s.image.rgba[2] / 255.0f,
                                 s.image.rgba[3] / 255.0f};
        return true;
    }
    if (a.mirrored || s.mirroredWidth == 0) {
        a.texture = platform_.createTexture(s.image);
    } else {
        // Made whole in the texture, where flipping it on every draw would cost.
        a.texture = platform_.createTexture(s.mirroredWidth, s.image.height, s.image.opaque,
                                            [&](uint8_t* rgba, int pitch) {
                                                art::writeWhole(s, rgba, std::size_t(pitch));
                                                return true;
                                            });
    }
    if (a.texture >= 0) return true;
    eng::log("cannot make a texture for sprite " + s.name);
    return false;
}

void AtlasOwner::addSprite(const art::SpriteArt& s, int pending) {
    eng::AtlasSprite a;
    a.pixelWidth = s.pixelWidth();
    a.pixelHeight = s.image.height;
    a.mirrored = s.mirroredWidth > 0 && platform_.flipsFreely();
    a.width = s.width;
    a.height = s.height;
    std::copy(std::begin(s.border), std::end(s.border), std::begin(a.border));
    a.pending = pending;
    if (pending >= 0 || give(a, s)) eng::atlasOf(runtime_).add(s.name, a);
}

void AtlasOwner::addPending(const AtlasCache::Entry& entry, int number, const AtlasCache& cache) {
    const art::SpriteArt& s = entry.sprite;
    if (s.flat) {
        // A flat sprite is one colour: it is read at once, and needs no texture.
        art::SpriteArt flat = s;
        if (cache.load(entry, flat.image)) addSprite(flat);
        return;
    }
    addSprite(s, number);
}

void AtlasOwner::readPending(const AtlasCache& cache,
                             std::shared_ptr<const std::vector<AtlasCache::Entry>> entries,
                             const std::string& fontDir, const art::Showing& showing) {
    eng::atlasOf(runtime_).setLoader([this, cache, entries, fontDir, showing](eng::AtlasSprite& a) {
        if (firstIn_) firstAsked_.push_back(uint32_t(a.pending));
        if (!takeAhead(a)) loadPending((*entries)[std::size_t(a.pending)], a, cache, fontDir, showing);
    });
}

void AtlasOwner::loadPending(const AtlasCache::Entry& entry, eng::AtlasSprite& sprite,
                             const AtlasCache& cache, const std::string& fontDir,
                             const art::Showing& showing) {
    // Read straight into the texture: no copy of the picture of its own. A mirrored picture drawn
    // whole is made whole there, each band of rows as soon as it is read.
    const art::SpriteArt& kept = entry.sprite;
    const bool unfold = kept.mirroredWidth > 0 && !sprite.mirrored;
    sprite.texture = platform_.createTexture(
        unfold ? kept.mirroredWidth : kept.image.width, kept.image.height, kept.image.opaque,
        [&](uint8_t* rgba, int pitch) {
            if (!unfold) return cache.load(entry, rgba, pitch);
            return cache.load(entry, rgba, pitch, [&](int first, int count) {
                art::unfoldRows(rgba + std::size_t(first) * std::size_t(pitch), std::size_t(pitch),
                                kept.mirroredWidth, count);
            });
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

void AtlasOwner::readAhead(const AtlasCache& cache,
                           std::shared_ptr<const std::vector<AtlasCache::Entry>> entries,
                           const std::vector<uint32_t>& first) {
    // Each band made whole and put in the texture's order while it is still in the processor's cache.
    auto read = [cache, entries](ReadAhead& r) {
        const AtlasCache::Entry& entry = (*entries)[std::size_t(r.number)];
        const std::size_t pitch = std::size_t(r.open.pitch);
        const int width = r.unfold ? entry.sprite.mirroredWidth : entry.sprite.image.width;
        r.ok = cache.load(entry, r.open.rgba, r.open.pitch, [&](int from, int count) {
            uint8_t* rows = r.open.rgba + std::size_t(from) * pitch;
            if (r.unfold) art::unfoldRows(rows, pitch, width, count);
            if (r.open.finishRows) r.open.finishRows(rows, r.open.pitch, width, count);
        });
    };
    // The biggest (the background) is read from the moment its texture is there, while this thread
    // opens the others'.
    std::vector<uint32_t> order = first;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const eng::Image &x = (*entries)[a].sprite.image, &y = (*entries)[b].sprite.image;
        return long(x.width) * x.height > long(y.width) * y.height;
    });
    readAhead_.reserve(order.size());  // (the readers hold its elements)
    for (uint32_t number : order) {
        const art::SpriteArt& kept = (*entries)[number].sprite;
        if (kept.flat) continue;
        const bool unfold = kept.mirroredWidth > 0 && !platform_.flipsFreely();
        const eng::Platform::OpenTexture open = platform_.openTexture(
            unfold ? kept.mirroredWidth : kept.image.width, kept.image.height, kept.image.opaque);
        if (open.texture < 0) break;  // (the backend hands out none)
        readAhead_.push_back({int(number), open, unfold});
        if (readAhead_.size() == 1)
            reading_.push_back(eng::inParallel([&r = readAhead_.back(), read] { read(r); }));
    }
    if (readAhead_.size() < 2) return;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
    reading_.push_back(eng::inParallel([rest = &readAhead_[1], count = readAhead_.size() - 1, read, threads] {
        eng::forEachOn(threads, count, [&](std::size_t i) { read(rest[i]); });
    }));
}

bool AtlasOwner::takeAhead(eng::AtlasSprite& sprite) {
    const auto it = std::find_if(readAhead_.begin(), readAhead_.end(), [&](const ReadAhead& r) {
        return r.number == sprite.pending && r.open.texture >= 0;
    });
    if (it == readAhead_.end()) return false;
    for (std::future<void>& reading : reading_)
        if (reading.valid()) reading.get();
    const int texture = std::exchange(it->open.texture, -1);
    if (!platform_.closeTexture(texture, it->ok)) return false;
    sprite.texture = texture;
    return true;
}

void AtlasOwner::dropAhead() {
    for (std::future<void>& reading : reading_)
        if (reading.valid()) reading.get();
    reading_.clear();
    for (ReadAhead& r : readAhead_)
        if (r.open.texture >= 0) platform_.closeTexture(r.open.texture, false);
    readAhead_.clear();
}

void AtlasOwner::firstShown() {
    if (!firstIn_) return;
    const AtlasCache cache = std::move(*firstIn_);
    firstIn_.reset();
    // Read ahead for the first screen but not shown by it: the sprites have their pictures anyway.
    std::vector<int> left;
    for (const ReadAhead& r : readAhead_)
        if (r.open.texture >= 0) left.push_back(r.number);
    for (int number : left) eng::atlasOf(runtime_).load(number);
    dropAhead();
    if (firstAsked_ != firstKept_ && !cache.keepFirstShown(runtime_.screenName(), firstAsked_))
        eng::log("cannot keep the first screen's pictures in " + cacheDir_);
    firstAsked_.clear();
    firstKept_.clear();
}

void AtlasOwner::drawSprites(bool texturesLost) {
    eng::Atlas& atlas = eng::atlasOf(runtime_);
    // Only a start's first frame is kept; pictures read ahead for it are done with.
    const bool start = !spritesH_;
    dropAhead();
    firstIn_.reset();
    const eng::Controls& controls = eng::controlsOf(runtime_);
    std::vector<int> old;
    for (const auto& [name, sprites] : atlas.all())
        for (const eng::AtlasSprite& s : sprites)
            if (s.texture >= 0) old.push_back(s.texture);
    atlas.clear();
    spritesPpu_ = controls.pixelsPerUnit();
    spritesW_ = controls.screenWidth();
    spritesH_ = controls.screenHeight();
    const art::Showing showing = layouts::shownSizes(runtime_);
    drawing_.reset();  // one under way is for the old size
    if (cacheDir_.empty() && headless_) {
        for (const auto& s : *atlasFor(spritesPpu_, fontDir_, showing)) addSprite(s);
        return dropTextures(old, texturesLost);
    }
    std::optional<AtlasCache> cache;
    std::optional<std::vector<AtlasCache::Entry>> index;
    bool unbelieved = false;
    std::optional<AtlasAhead::Found> found =
        ahead_ ? ahead_->take(spritesPpu_, spritesW_, spritesH_) : std::nullopt;
    if (found) {
        // Begun before the window opened, for this very screen.
        ahead_.reset();
        cache = std::move(found->cache);
        index = std::move(found->index);
        unbelieved = found->unbelieved;
        drawing_ = std::move(found->drawing);
    } else if (!cacheDir_.empty()) {
        cache.emplace(cacheDir_, atlasKey(spritesPpu_, showing, fontDir_));
        index = cache->index();
        std::error_code ec;
        unbelieved = !index && std::filesystem::exists(cache->path(), ec);
    }
    if (start && cache && eng::kThreads) {
        firstIn_ = cache;
        if (found) firstKept_ = std::move(found->first);
    }
    if (index) {
        // Only the index is read now; each picture is read the first time it is shown, but those the
        // first screen showed last time, which are read while it is built.
        auto entries = std::make_shared<const std::vector<AtlasCache::Entry>>(std::move(*index));
        for (std::size_t i = 0; i < entries->size(); ++i) addPending((*entries)[i], int(i), *cache);
        readPending(*cache, entries, fontDir_, showing);
        if (firstIn_) readAhead(*cache, entries, firstKept_);
        return dropTextures(old, texturesLost);
    }
    if (unbelieved)
        eng::log("the atlas in " + cache->path() + " is not for this build or is damaged; drawing it again");
    // Each picture is drawn the first time it is shown, the others after the first frame.
    if (!drawing_)
        drawing_ = std::make_shared<AtlasDrawing>(spritesPpu_, fontDir_, showing, std::move(cache));
    for (std::size_t i = 0; i < drawing_->plan().size(); ++i) addSprite(drawing_->plan()[i], int(i));
    shownFirst_ = false;
    atlas.setLoader([this, drawing = drawing_](eng::AtlasSprite& a) {
        if (asked_) {
            asked_->push_back({&a, a.pending});
            return;
        }
        if (firstIn_) firstAsked_.push_back(uint32_t(a.pending));
        give(a, drawing->picture(std::size_t(a.pending)));
        drawing->release(std::size_t(a.pending));
    });
    dropTextures(old, texturesLost);
}

void AtlasOwner::dropTextures(const std::vector<int>& old, bool texturesLost) {
    // Lost textures are gone already, and their ids may name the new ones.
    if (!texturesLost)
        for (int tex : old) platform_.destroyTexture(tex);
}

void AtlasOwner::drawAhead() {
    ahead_.reset();  // a drawing begun for another size has stopped by now, or stops with this
    firstShown();
    if (!drawing_) return;
    eng::Atlas& atlas = eng::atlasOf(runtime_);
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

std::vector<std::size_t> AtlasOwner::shownPictures() {
    std::vector<std::pair<eng::AtlasSprite*, int>> asked;
    asked_ = &asked;
    runtime_.buildDrawList();
    asked_ = nullptr;
    std::vector<std::size_t> pictures;
    for (auto [sprite, number] : asked) {
        sprite->pending = number;  // the atlas took it for loaded
        pictures.push_back(std::size_t(number));
    }
    return pictures;
}

bool AtlasOwner::drawShown(double seconds) {
    if (!drawing_ || drawing_->threads()) return true;
    if (!shownFirst_) {
        shownFirst_ = true;
        drawing_->putFirst(shownPictures());
    }
    // Each made a texture as it is done, so that the first frame has only to show them.
    for (std::size_t i : drawing_->drawBehind(seconds, true)) eng::atlasOf(runtime_).load(int(i));
    return drawing_->firstDrawn();
}

void AtlasOwner::screenBuilt() {
    if (!drawing_ || !drawing_->threads() || shownFirst_) return;
    shownFirst_ = true;
    drawing_->putFirst(shownPictures());
    drawing_->drawEarly();
}

void AtlasOwner::followDensity(bool settled) {
    const bool lost = platform_.textureResets() != textureResets_;
    textureResets_ = platform_.textureResets();
    // The sizes sprites are shown at follow the window's density and its shape.
    const eng::Controls& controls = eng::controlsOf(runtime_);
    const bool moved = std::abs(controls.pixelsPerUnit() - spritesPpu_) > 1e-6 ||
                       controls.screenWidth() != spritesW_ || controls.screenHeight() != spritesH_;
    if (lost) {
        drawSprites(true);
    } else if (settled && moved) {
        drawSprites(false);
    }
}

}  // namespace app
