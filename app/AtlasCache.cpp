#include "app/AtlasCache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'O', 'C', 'T', 'O', 'A', 'T', 'L', '3'};
constexpr char kCueMagic[8] = {'O', 'C', 'T', 'O', 'C', 'U', 'E', '2'};
constexpr uint32_t kMaxSamples = 1u << 24;
// Far above anything the game draws, so a damaged count or size is caught before it is believed.
constexpr uint32_t kMaxSprites = 100000, kMaxName = 256;
constexpr int32_t kMaxSide = 16384;
constexpr int kKept = 4;  // cache files kept (a few densities, for a resized window)

// A fast 64-bit running hash of everything written: a damaged byte anywhere changes it. Long runs are
// hashed in four interleaved lanes, which a processor works on at once: a window-sized picture is
// checked in a fraction of the time one chain of multiplications would take.
class Hash {
public:
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        if (size >= 32) {
            uint64_t lanes[4] = {h_, h_ ^ 0x9e3779b97f4a7c15ull, h_ ^ 0xc2b2ae3d27d4eb4full,
                                 h_ ^ 0x165667b19e3779f9ull};
            for (; size >= 32; p += 32, size -= 32) {
                for (int k = 0; k < 4; ++k) {
                    uint64_t word;
                    std::memcpy(&word, p + 8 * k, 8);
                    lanes[k] = step(lanes[k], word);
                }
            }
            for (const uint64_t lane : lanes) mix(lane);
        }
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        uint64_t tail = size;
        for (std::size_t i = 0; i < size; ++i) tail |= uint64_t(p[i]) << (8 * (i + 1));
        if (size) mix(tail);
    }
    uint64_t value() const { return h_ ^ (h_ >> 31); }

private:
    static uint64_t step(uint64_t h, uint64_t word) {
        h ^= word * 0x9e3779b97f4a7c15ull;
        return (h << 27 | h >> 37) * 0xff51afd7ed558ccdull;
    }
    void mix(uint64_t word) { h_ = step(h_, word); }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

class Reader {
public:
    explicit Reader(const std::string& path) : in_(path, std::ios::binary) {
        std::error_code ec;
        left_ = in_ ? fs::file_size(path, ec) : 0;
        if (ec) left_ = 0;
    }
    // Reads `size` bytes into `out`, hashed; false past the end of the file.
    bool take(void* out, std::size_t size, bool hashed = true) {
        if (size > left_ || !in_.read(static_cast<char*>(out), std::streamsize(size))) return false;
        left_ -= size;
        if (hashed) hash_.add(out, size);
        return true;
    }
    template <class T>
    bool value(T& out) {
        return take(&out, sizeof out);
    }
    uint64_t left() const { return left_; }
    uint64_t hash() const { return hash_.value(); }

private:
    std::ifstream in_;
    uint64_t left_ = 0;
    Hash hash_;
};

class Writer {
public:
    explicit Writer(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    void put(const void* data, std::size_t size) {
        out_.write(static_cast<const char*>(data), std::streamsize(size));
        hash_.add(data, size);
    }
    template <class T>
    void value(const T& v) {
        put(&v, sizeof v);
    }
    // Writes the hash of everything put so far.
    void finish() {
        const uint64_t h = hash_.value();
        out_.write(reinterpret_cast<const char*>(&h), sizeof h);
    }
    void raw(const void* data, std::size_t size) {
        out_.write(static_cast<const char*>(data), std::streamsize(size));
    }
    bool close() {
        out_.close();
        return bool(out_);
    }

private:
    std::ofstream out_;
    Hash hash_;
};

// What a file says about itself, so the key changes when the file does.
std::string stamp(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "-";
    const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
    // (Some standard libraries count file times in 128 bits.)
    return std::to_string(size) + "@" + std::to_string(ec ? 0 : static_cast<long long>(time));
}

// This build: the program file itself where the system names it, else when this file was compiled.
std::string buildId() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string() + " " + stamp(self);
    return __DATE__ " " __TIME__;
}

}  // namespace

std::string atlasKey(float pixelsPerUnit, const art::Showing& showing, const std::string& fontDir) {
    char number[64];
    std::string key = buildId();
    for (const char* font : {"Inter-ExtraBold.otf", "Inter-SemiBold.otf"})
        key += std::string(" ") + font + " " + stamp(fs::path(fontDir) / font);
    std::snprintf(number, sizeof number, " %.6f %.6f", double(pixelsPerUnit), double(showing.scale));
    key += number;
    for (const art::ShownSize& s : showing.sizes) {
        std::snprintf(number, sizeof number, " %g %g %g %g", double(s.width), double(s.height),
                      double(s.scaleX), double(s.scaleY));
        key += " " + s.name + number;
    }
    return key;
}

namespace {

std::string fileFor(const std::string& dir, const char* prefix, const std::string& key) {
    Hash h;
    h.add(key.data(), key.size());
    char name[48];
    std::snprintf(name, sizeof name, "%s-%016llx.bin", prefix, static_cast<unsigned long long>(h.value()));
    return (fs::path(dir) / name).string();
}

// Reads the magic and the key a file starts with.
bool header(Reader& in, const char (&magic)[8], const std::string& key) {
    char seen[8];
    uint32_t keyLength = 0;
    if (!in.take(seen, sizeof seen) || std::memcmp(seen, magic, sizeof seen) != 0) return false;
    if (!in.value(keyLength) || keyLength != key.size()) return false;
    std::string stored(keyLength, '\0');
    return in.take(stored.data(), keyLength) && stored == key;
}

// The hash that ends a file: it must match everything before it, and nothing may follow.
bool footer(Reader& in) {
    const uint64_t expected = in.hash();
    uint64_t stored = 0;
    return in.take(&stored, sizeof stored, false) && stored == expected && in.left() == 0;
}

// Moves a finished temporary file into place; false (and no temporary left) on failure.
bool settle(const std::string& temp, const std::string& path) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

AtlasCache::AtlasCache(std::string dir, std::string key)
    : dir_(std::move(dir)), key_(std::move(key)), path_(fileFor(dir_, "atlas", key_)) {}

std::optional<std::vector<AtlasCache::Entry>> AtlasCache::index() const {
    Reader in(path_);
    uint32_t count = 0;
    if (!header(in, kMagic, key_) || !in.value(count) || count > kMaxSprites) return std::nullopt;
    std::vector<Entry> entries(count);
    for (Entry& e : entries) {
        art::SpriteArt& s = e.sprite;
        uint32_t nameLength = 0;
        uint8_t flags = 0;
        int32_t w = 0, h = 0;
        if (!in.value(nameLength) || nameLength == 0 || nameLength > kMaxName) return std::nullopt;
        s.name.resize(nameLength);
        if (!in.take(s.name.data(), nameLength) || !in.value(s.width) || !in.value(s.height) ||
            !in.take(s.border, sizeof s.border) || !in.value(flags) || !in.value(w) || !in.value(h) ||
            !in.value(e.offset) || !in.value(e.hash))
            return std::nullopt;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
        s.flat = flags & 1;
        s.image.opaque = flags & 2;
        s.image.width = w;
        s.image.height = h;
        e.size = uint64_t(w) * uint64_t(h) * 4;
    }
    const uint64_t expected = in.hash();
    uint64_t stored = 0;
    if (!in.take(&stored, sizeof stored, false) || stored != expected) return std::nullopt;
    // Every picture lies inside the file, after the index.
    std::error_code ec;
    const uint64_t size = fs::file_size(path_, ec);
    const uint64_t start = size - in.left();
    uint64_t end = start;
    for (const Entry& e : entries) {
        if (ec || e.offset < start || e.offset > size || e.size > size - e.offset) return std::nullopt;
        end = std::max(end, e.offset + e.size);
    }
    // And nothing follows them: a file of another length is not the one written.
    if (end != size) return std::nullopt;
    return entries;
}

bool AtlasCache::load(const Entry& entry, eng::Image& image) const {
    const int rowBytes = entry.sprite.image.width * 4;
    std::vector<uint8_t> pixels(entry.size);
    if (!load(entry, pixels.data(), rowBytes)) return false;
    image = entry.sprite.image;
    image.rgba = std::move(pixels);
    return true;
}

bool AtlasCache::load(const Entry& entry, uint8_t* rgba, int pitch) const {
    const int width = entry.sprite.image.width, height = entry.sprite.image.height;
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (pitch < int(rowBytes) || entry.size != rowBytes * std::size_t(height)) return false;
    std::ifstream in(path_, std::ios::binary);
    if (!in.seekg(std::streamoff(entry.offset))) return false;
    // Rows that lie end to end are read in one go, straight into place.
    std::vector<uint8_t> staged;
    uint8_t* into = rgba;
    if (std::size_t(pitch) != rowBytes) {
        staged.resize(entry.size);
        into = staged.data();
    }
    if (!in.read(reinterpret_cast<char*>(into), std::streamsize(entry.size))) return false;
    Hash h;
    h.add(into, entry.size);
    if (h.value() != entry.hash) return false;
    for (int y = 0; !staged.empty() && y < height; ++y)
        std::memcpy(rgba + std::size_t(y) * std::size_t(pitch), &staged[std::size_t(y) * rowBytes], rowBytes);
    return true;
}

bool AtlasCache::write(const std::vector<art::SpriteArt>& sprites) const {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const std::string temp = path_ + ".tmp" + std::to_string(::getpid());
    // The index comes first, so where each picture will lie is worked out before anything is written.
    uint64_t offset = sizeof kMagic + 4 + key_.size() + 4 + 8;
    for (const art::SpriteArt& s : sprites) offset += 4 + s.name.size() + 4 * 6 + 1 + 4 * 2 + 8 * 2;
    {
        Writer out(temp);
        out.put(kMagic, sizeof kMagic);
        out.value(uint32_t(key_.size()));
        out.put(key_.data(), key_.size());
        out.value(uint32_t(sprites.size()));
        for (const art::SpriteArt& s : sprites) {
            Hash h;
            h.add(s.image.rgba.data(), s.image.rgba.size());
            out.value(uint32_t(s.name.size()));
            out.put(s.name.data(), s.name.size());
            out.value(s.width);
            out.value(s.height);
            out.put(s.border, sizeof s.border);
            out.value(uint8_t((s.flat ? 1 : 0) | (s.image.opaque ? 2 : 0)));
            out.value(int32_t(s.image.width));
            out.value(int32_t(s.image.height));
            out.value(offset);
            out.value(h.value());
            offset += s.image.rgba.size();
        }
        out.finish();
        for (const art::SpriteArt& s : sprites) out.raw(s.image.rgba.data(), s.image.rgba.size());
        if (!out.close()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    if (!settle(temp, path_)) return false;
    // Only the latest few are kept: another density (a resized window) or an older build.
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        const std::string name = entry.path().filename().string();
        if ((name.rfind("atlas-", 0) == 0 || name.rfind("cues-", 0) == 0) &&
            entry.path().extension() == ".bin")
            files.emplace_back(entry.last_write_time(ec), entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = kKept; i < files.size(); ++i) fs::remove(files[i].second, ec);
    return true;
}

CueCache::CueCache(const std::string& dir, int sampleRate)
    : dir_(dir), key_(buildId() + " " + std::to_string(sampleRate)), path_(fileFor(dir_, "cues", key_)) {}

std::vector<eng::SoundData> CueCache::read() const {
    Reader in(path_);
    uint32_t count = 0;
    if (!header(in, kCueMagic, key_) || !in.value(count) || count > kMaxSprites) return {};
    std::vector<eng::SoundData> cues(count);
    for (eng::SoundData& cue : cues) {
        uint32_t nameLength = 0, samples = 0;
        int32_t rate = 0;
        if (!in.value(nameLength) || nameLength == 0 || nameLength > kMaxName) return {};
        cue.name.resize(nameLength);
        if (!in.take(cue.name.data(), nameLength) || !in.value(rate) || !in.value(samples)) return {};
        if (rate <= 0 || samples > kMaxSamples || uint64_t(samples) * 2 > in.left()) return {};
        cue.sampleRate = rate;
        cue.samples.resize(samples);
        if (!in.take(cue.samples.data(), std::size_t(samples) * 2)) return {};
    }
    return footer(in) ? cues : std::vector<eng::SoundData>{};
}

bool CueCache::write(const std::vector<eng::SoundData>& cues) const {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const std::string temp = path_ + ".tmp" + std::to_string(::getpid());
    Writer out(temp);
    out.put(kCueMagic, sizeof kCueMagic);
    out.value(uint32_t(key_.size()));
    out.put(key_.data(), key_.size());
    out.value(uint32_t(cues.size()));
    for (const eng::SoundData& cue : cues) {
        out.value(uint32_t(cue.name.size()));
        out.put(cue.name.data(), cue.name.size());
        out.value(int32_t(cue.sampleRate));
        out.value(uint32_t(cue.samples.size()));
        out.put(cue.samples.data(), cue.samples.size() * 2);
    }
    out.finish();
    if (!out.close()) {
        fs::remove(temp, ec);
        return false;
    }
    return settle(temp, path_);
}

}  // namespace app
