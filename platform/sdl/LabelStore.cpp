/*
 * Keeps rendered labels in one cache file: an index of names, sizes, offsets and hashes, then the
 * pixels. The constructor takes over an index only after checking all of it, and the lookups then
 * answer from index_ and fetch pixels through file_. write() makes a whole new file and leaves the
 * loaded index alone, so its labels are found by a store constructed later.
 */
#include "platform/sdl/LabelStore.h"

#include "engine/CacheFile.h"

namespace plat {

namespace {

constexpr char kMagic[8] = {'O', 'C', 'T', 'O', 'T', 'X', 'T', '1'};
// Far above what a screen shows, so a damaged count or size is caught before it is believed.
constexpr uint32_t kMaxLabels = 10000, kMaxName = 4096;
constexpr int32_t kMaxSide = 8192;

}  // namespace

// Each early return leaves index_ empty and file_ null. The reads look in index_ first, so they
// never reach the null file_.
LabelStore::LabelStore(const std::string& dir, std::string key)
    : dir_(dir), key_(std::move(key)), path_(eng::cacheFileFor(dir, "labels", key_)) {
    eng::CacheReader in(path_);
    uint32_t count = 0;
    if (!in.header(kMagic, key_) || !in.value(count) || count > kMaxLabels) return;
    std::unordered_map<std::string, Entry> index;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        Entry e;
        if (!in.value(nameLength) || nameLength == 0 || nameLength > kMaxName) return;
        std::string name(nameLength, '\0');
        if (!in.take(name.data(), nameLength) || !in.value(e.width) || !in.value(e.height) ||
            !in.value(e.offset) || !in.value(e.hash))
            return;
        if (e.width <= 0 || e.height <= 0 || e.width > kMaxSide || e.height > kMaxSide) return;
        index.emplace(std::move(name), e);
    }
    if (!in.hashed()) return;
    // The pictures follow the index, and nothing follows them.
    std::vector<std::pair<uint64_t, uint64_t>> pictures;
    // Each picture's length follows from its size, four bytes a pixel: 100x20 takes 8000.
    for (const auto& [name, e] : index)
        pictures.emplace_back(e.offset, uint64_t(e.width) * uint64_t(e.height) * 4);
    if (!in.blocksFill(pictures)) return;
    index_ = std::move(index);
    file_ = std::make_unique<eng::CacheBlocks>(path_);
}

LabelStore::~LabelStore() = default;

bool LabelStore::size(const std::string& name, int& width, int& height) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

// The caller provides width * height * 4 bytes, with the size taken from size().
bool LabelStore::read(const std::string& name, uint8_t* argb) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return false;
    const Entry& e = it->second;
    return file_->read(e.offset, argb, std::size_t(e.width) * std::size_t(e.height) * 4, e.hash);
}

bool LabelStore::read(const std::string& name, Label& out) const {
    const auto it = index_.find(name);
    if (it == index_.end()) return false;
    const Entry& e = it->second;
    std::vector<uint8_t> argb(std::size_t(e.width) * std::size_t(e.height) * 4);
    // Read into a local buffer first, so `out` is untouched when this fails.
    if (!file_->read(e.offset, argb.data(), argb.size(), e.hash)) return false;
    out = {name, e.width, e.height, std::move(argb)};
    return true;
}

bool LabelStore::write(const std::vector<Label>& labels) const {
    // Finds where the first picture will start, so it must match the bytes written before it. With
    // a 10-byte key and one label with a 5-byte name, that is 8 + 4 + 10 + 4 + 8 = 34, plus 4 + 5
    // + 8 + 16 = 33: offset 67.
    uint64_t offset = sizeof kMagic + 4 + key_.size() + 4 + 8;
    for (const Label& l : labels) offset += 4 + l.name.size() + 4 * 2 + 8 * 2;
    eng::CacheWriter out(path_);
    out.header(kMagic, key_);
    out.value(uint32_t(labels.size()));
    // Labels must keep the constructor's limits: one with an empty name or a side over kMaxSide
    // makes the next load refuse the whole file.
    for (const Label& l : labels) {
        eng::CacheHash h;
        h.add(l.argb.data(), l.argb.size());
        out.value(uint32_t(l.name.size()));
        out.put(l.name.data(), l.name.size());
        out.value(int32_t(l.width));
        out.value(int32_t(l.height));
        out.value(offset);
        out.value(h.value());
        offset += l.argb.size();
    }
    out.finish();
    // The same order as the index, since the offsets were added up that way.
    for (const Label& l : labels) out.raw(l.argb.data(), l.argb.size());
    if (!out.close()) return false;
    // Another build's or another font's store is of no use.
    eng::pruneCacheFiles(dir_, "labels", 1);
    return true;
}

}  // namespace plat
