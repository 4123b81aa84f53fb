/*
 * Keeps drawn pictures and synthesised cues in files, each checked against its key before its
 * contents are used. An atlas file is an index followed by bare pixels: index() reads the first
 * part into entries, and load() takes one entry's offset and band hashes to fetch that picture
 * without the rest. write() has to lay the bytes out just as index() reads them. Beside the atlas
 * lies a short list for a screen, whose numbers count into the atlas index. Cues are read whole,
 * as their file has no index.
 */
#include "app/AtlasCache.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/CacheFile.h"
#include "engine/Parallel.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'O', 'C', 'T', 'O', 'A', 'T', 'L', '6'};
constexpr char kShownMagic[8] = {'O', 'C', 'T', 'O', 'S', 'H', 'W', '1'};
constexpr char kCueMagic[8] = {'O', 'C', 'T', 'O', 'C', 'U', 'E', '3'};
constexpr uint32_t kMaxSamples = 1u << 24;
// Far above anything the game draws, so a damaged count or size is caught before it is believed.
constexpr uint32_t kMaxSprites = 100000, kMaxName = 256;
constexpr int32_t kMaxSide = 16384;
constexpr int kKept = 4;  // atlases kept (a few densities, for a resized window)
constexpr int kShownKept = 8;  // first screens' pictures kept (a few screens at those densities)
constexpr std::size_t kBandBytes = std::size_t(128) << 10;
// A picture this big (the background, a window's worth) is read on several threads.
constexpr uint64_t kSpreadBytes = uint64_t(1) << 20;
// (a few: starting a thread costs some of what it saves)
constexpr unsigned kSpreadThreads = 4;

// Rounded up, so that a shorter last band counts too: a picture 1000 wide and 100 high has 32 rows
// to a band, so 4 bands, the last of 4 rows. Reader and writer both size the list of hashes with
// it.
std::size_t bandsOf(int width, int height) {
    const int rows = app::AtlasCache::bandRows(width);
    return std::size_t((height + rows - 1) / rows);
}

}  // namespace

// Joins all that the pictures depend on into one text, so a difference in any part, as printed,
// makes another key. A density of 1.5 and a scale of 1 are printed as 1.500000 1.000000.
std::string atlasKey(float pixelsPerUnit, const art::Showing& showing, const std::string& fontDir) {
    char number[96];
    std::string key = eng::buildId();
    for (const char* font : {"Inter-ExtraBold.otf", "Inter-SemiBold.otf"})
        key += std::string(" ") + font + " " + eng::fileStamp((fs::path(fontDir) / font).string());
    std::snprintf(number, sizeof number, " %.6f %.6f", double(pixelsPerUnit), double(showing.scale));
    key += number;
    // The order counts: the same sizes listed otherwise give another key. Six significant digits
    // are kept of each number.
    for (const art::ShownSize& s : showing.sizes) {
        std::snprintf(number, sizeof number, " %g %g %g %g %g", double(s.width), double(s.height),
                      double(s.scaleX), double(s.scaleY), double(s.from));
        key += " " + s.name + number;
    }
    return key;
}

// As many whole rows as fit in 128 KiB at 4 bytes a pixel: a width of 1000 gives 131072 / 4000 =
// 32. The inner max keeps a width of 0 from being divided by; the outer one gives a row larger
// than a band a band to itself.
int AtlasCache::bandRows(int width) {
    return std::max(1, int(kBandBytes / (std::size_t(std::max(width, 1)) * 4)));
}

// The arguments are moved from, so the path is made from the members. This works because dir_ and
// key_ are declared, and so set, before path_.
AtlasCache::AtlasCache(std::string dir, std::string key)
    : dir_(std::move(dir)), key_(std::move(key)), path_(eng::cacheFileFor(dir_, "atlas", key_)) {}

// Gives up at the first field that fails or is out of range. Counts and lengths are checked before
// the resize that uses them, so a damaged one cannot ask for a huge piece of memory.
std::optional<std::vector<AtlasCache::Entry>> AtlasCache::index() const {
    eng::CacheReader in(path_);
    uint32_t count = 0;
    if (!in.header(kMagic, key_) || !in.value(count) || count > kMaxSprites) return std::nullopt;
    std::vector<Entry> entries(count);
    for (Entry& e : entries) {
        art::SpriteArt& s = e.sprite;
        uint32_t nameLength = 0;
        uint8_t flags = 0;
        int32_t w = 0, h = 0, mirrored = 0;
        if (!in.value(nameLength) || nameLength == 0 || nameLength > kMaxName) return std::nullopt;
        s.name.resize(nameLength);
        if (!in.take(s.name.data(), nameLength) || !in.value(s.width) || !in.value(s.height) ||
            !in.take(s.border, sizeof s.border) || !in.value(flags) || !in.value(w) || !in.value(h) ||
            !in.value(mirrored) || !in.value(e.offset))
            return std::nullopt;
        // Sides of at most 16384 bound what follows: at most 8192 bands (2 rows each at the full
        // width) and at most 1 GiB of pixels.
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
        e.hashes.resize(bandsOf(w, h));
        if (!in.take(e.hashes.data(), e.hashes.size() * sizeof(uint64_t))) return std::nullopt;
        // A mirrored picture holds the left half of its width.
        if (mirrored != 0 && (mirrored < 0 || (mirrored + 1) / 2 != w)) return std::nullopt;
        // The full width, or 0 for a picture kept whole. Widths of 101 and 100 are kept as 51 and
        // 50 columns, the middle one included when the width is odd.
        s.mirroredWidth = mirrored;
        s.flat = flags & 1;
        s.image.opaque = flags & 2;
        s.image.width = w;
        s.image.height = h;
        e.size = uint64_t(w) * uint64_t(h) * 4;
    }
    // Until here the entries are only plausible; the hash of the index tells whether they are what
    // was written.
    if (!in.hashed()) return std::nullopt;
    // Every picture lies inside the file, after the index, and nothing follows them.
    std::vector<std::pair<uint64_t, uint64_t>> pictures;
    for (const Entry& e : entries) pictures.emplace_back(e.offset, e.size);
    if (!in.blocksFill(pictures)) return std::nullopt;
    return entries;
}

// Rows are packed here, so the banded load() has none to move. The caller's image is replaced only
// once every band has passed; on failure it keeps what it had.
bool AtlasCache::load(const Entry& entry, eng::Image& image) const {
    const int rowBytes = entry.sprite.image.width * 4;
    std::vector<uint8_t> pixels(entry.size);
    if (!load(entry, pixels.data(), rowBytes)) return false;
    image = entry.sprite.image;
    image.rgba = std::move(pixels);
    return true;
}

// The memory at rgba must have room for all rows at this pitch. With several threads, placed may
// run on more than one at once and in any order of bands, and some bands may have been reported
// before another fails.
bool AtlasCache::load(const Entry& entry, uint8_t* rgba, int pitch, const Placed& placed) const {
    const int width = entry.sprite.image.width, height = entry.sprite.image.height;
    const std::size_t rowBytes = std::size_t(width) * 4, step = std::size_t(pitch);
    const int rows = bandRows(width);
    // The entry must agree with itself before its numbers index the hashes and the memory, and a
    // pitch below a row's bytes would make rows overlap.
    if (pitch < int(rowBytes) || entry.size != rowBytes * std::size_t(height) ||
        entry.hashes.size() != bandsOf(width, height))
        return false;
    const eng::CacheBlocks file(path_);
    // Shared by the threads: after one bad band, those not yet begun skip their reading, as the
    // picture is refused anyway.
    std::atomic<bool> ok{true};
    // Each band is read into the start of its own rows, checked, and its rows moved apart to their
    // places (the last first, as each lies further on than it was read): no copy of its own, and
    // bands touch no memory but their own.
    auto band = [&](std::size_t b) {
        // In a picture 1000 wide and 100 high, band 3 starts at row 96 and has min(32, 4) = 4
        // rows.
        const int first = int(b) * rows, count = std::min(rows, height - first);
        uint8_t* at = rgba + std::size_t(first) * step;
        if (!ok || !file.read(entry.offset + uint64_t(first) * rowBytes, at, std::size_t(count) * rowBytes,
                              entry.hashes[b])) {
            ok = false;
            return;
        }
        // A row's old and new places can overlap, hence memmove: with 4000 bytes a row and a pitch
        // of 4096, row 1 goes from 4000 to 4096. Row 0 lies right already.
        if (step != rowBytes)
            for (int y = count - 1; y > 0; --y)
                std::memmove(at + std::size_t(y) * step, at + std::size_t(y) * rowBytes, rowBytes);
        if (placed) placed(first, count);
    };
    // The number of threads may come back as 0 when it is not known; the clamp makes that 1.
    const unsigned threads =
        entry.size >= kSpreadBytes ? std::clamp(std::thread::hardware_concurrency(), 1u, kSpreadThreads) : 1;
    eng::forEachOn(threads, entry.hashes.size(), band);
    return ok;
}

bool AtlasCache::write(const std::vector<art::SpriteArt>& sprites) const {
    // The index comes first, so where each picture will lie is worked out before anything is written.
    uint64_t offset = sizeof kMagic + 4 + key_.size() + 4 + 8;
    // Must add up to exactly what the next loop writes, or index() refuses the file. With a key of
    // 20 bytes and one sprite of a 3-letter name and one band, 44 bytes come before the entries
    // and 60 are the entry, so the pixels start at byte 104.
    for (const art::SpriteArt& s : sprites)
        offset += 4 + s.name.size() + 4 * 6 + 1 + 4 * 3 + 8 + 8 * bandsOf(s.image.width, s.image.height);
    eng::CacheWriter out(path_);
    out.header(kMagic, key_);
    out.value(uint32_t(sprites.size()));
    for (const art::SpriteArt& s : sprites) {
        out.value(uint32_t(s.name.size()));
        out.put(s.name.data(), s.name.size());
        out.value(s.width);
        out.value(s.height);
        out.put(s.border, sizeof s.border);
        out.value(uint8_t((s.flat ? 1 : 0) | (s.image.opaque ? 2 : 0)));
        out.value(int32_t(s.image.width));
        out.value(int32_t(s.image.height));
        out.value(int32_t(s.mirroredWidth));
        out.value(offset);
        const std::size_t band = std::size_t(bandRows(s.image.width)) * std::size_t(s.image.width) * 4;
        const std::size_t bands = bandsOf(s.image.width, s.image.height), bytes = s.image.rgba.size();
        for (std::size_t b = 0; b < bands; ++b) {
            eng::CacheHash h;
            // Held to the pixels there are, so that a short buffer is not read past its end.
            const std::size_t at = std::min(b * band, bytes);
            h.add(s.image.rgba.data() + at, std::min(band, bytes - at));
            out.value(h.value());
        }
        offset += s.image.rgba.size();
    }
    out.finish();
    // In the order of the entries, since the offsets were added up that way. The hashes of these
    // bytes are in the index already.
    for (const art::SpriteArt& s : sprites) out.raw(s.image.rgba.data(), s.image.rgba.size());
    if (!out.close()) return false;
    // Only the latest few are kept: another density (a resized window) or an older build.
    eng::pruneCacheFiles(dir_, "atlas", kKept);
    return true;
}

// The atlas's own key is part of this one, so the numbers belong to that very atlas. One number
// out of range refuses the whole list, because the caller indexes entries with them.
std::vector<uint32_t> AtlasCache::firstShown(const std::string& screen, std::size_t pictures) const {
    const std::string key = key_ + "\n" + screen;
    eng::CacheReader in(eng::cacheFileFor(dir_, "shown", key));
    uint32_t count = 0;
    if (!in.header(kShownMagic, key) || !in.value(count) || count > pictures) return {};
    std::vector<uint32_t> shown(count);
    if (!in.take(shown.data(), shown.size() * sizeof(uint32_t)) || !in.footer()) return {};
    for (uint32_t n : shown)
        if (n >= pictures) return {};
    return shown;
}

bool AtlasCache::keepFirstShown(const std::string& screen, const std::vector<uint32_t>& shown) const {
    const std::string key = key_ + "\n" + screen;
    eng::CacheWriter out(eng::cacheFileFor(dir_, "shown", key));
    out.header(kShownMagic, key);
    out.value(uint32_t(shown.size()));
    out.put(shown.data(), shown.size() * sizeof(uint32_t));
    out.finish();
    if (!out.close()) return false;
    eng::pruneCacheFiles(dir_, "shown", kShownKept);
    return true;
}

CueCache::CueCache(const std::string& dir, int sampleRate)
    : dir_(dir),
      key_(eng::buildId() + " " + std::to_string(sampleRate)),
      path_(eng::cacheFileFor(dir_, "cues", key_)) {}

// An empty result can also mean a file that holds no cues. One bad cue drops those read before it.
std::vector<eng::SoundData> CueCache::read() const {
    eng::CacheReader in(path_);
    uint32_t count = 0;
    if (!in.header(kCueMagic, key_) || !in.value(count) || count > kMaxSprites) return {};
    std::vector<eng::SoundData> cues(count);
    for (eng::SoundData& cue : cues) {
        uint32_t nameLength = 0, samples = 0;
        int32_t rate = 0;
        if (!in.value(nameLength) || nameLength == 0 || nameLength > kMaxName) return {};
        cue.name.resize(nameLength);
        if (!in.take(cue.name.data(), nameLength) || !in.value(rate) || !in.value(samples)) return {};
        // Samples take 2 bytes each, and that many must be left in the file before room is made
        // for them.
        if (rate <= 0 || samples > kMaxSamples || uint64_t(samples) * 2 > in.left()) return {};
        cue.sampleRate = rate;
        cue.samples.resize(samples);
        if (!in.take(cue.samples.data(), std::size_t(samples) * 2)) return {};
    }
    // (returned by name, so the cues are moved out: a conditional would copy every sample)
    if (!in.footer()) return {};
    return cues;
}

bool CueCache::write(const std::vector<eng::SoundData>& cues) const {
    eng::CacheWriter out(path_);
    out.header(kCueMagic, key_);
    out.value(uint32_t(cues.size()));
    for (const eng::SoundData& cue : cues) {
        out.value(uint32_t(cue.name.size()));
        out.put(cue.name.data(), cue.name.size());
        out.value(int32_t(cue.sampleRate));
        out.value(uint32_t(cue.samples.size()));
        out.put(cue.samples.data(), cue.samples.size() * 2);
    }
    out.finish();
    if (!out.close()) return false;
    eng::pruneCacheFiles(dir_, "cues", 1);  // another build's cues are of no use
    return true;
}

}  // namespace app
