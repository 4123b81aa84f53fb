#pragma once
// The files of the user's cache folder: what a start can read back instead of making again. Each file
// is named for a key that says everything its contents depend on, starts with a magic and that key,
// and ends with a hash of everything before it; a file that is missing, of another key, cut short or
// damaged in any byte is not believed. Writing goes through a temporary file, so a reader never sees
// half of one. Nothing here is precious: deleting the folder is always safe.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// A 64-bit running hash of everything added (XXH3): a damaged byte anywhere changes it, and a
// window-sized picture is checked at the speed memory is read.
class CacheHash {
public:
    CacheHash();
    CacheHash(const CacheHash&) = delete;
    CacheHash& operator=(const CacheHash&) = delete;
    void add(const void* data, std::size_t size);
    uint64_t value() const;

private:
    alignas(64) unsigned char state_[640];  // the hash's own state, held in place
};

// `dir`/PREFIX-HASH.bin, the hash being that of `key`.
std::string cacheFileFor(const std::string& dir, const char* prefix, const std::string& key);
// Removes all but the `keep` latest files of `dir` named for `prefix`.
void pruneCacheFiles(const std::string& dir, const char* prefix, std::size_t keep);
// What a file says about itself (its size and time), so a key changes when the file does; "-" when it
// is not there.
std::string fileStamp(const std::string& path);
// This build: the program file itself where the system names it, else when the engine was compiled.
std::string buildId();

class CacheReader {
public:
    struct FileCloser {
        void operator()(std::FILE* f) const;
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // A file that is not a regular one (a FIFO, a folder, a device) reads as empty.
    explicit CacheReader(const std::string& path);
    // Reads `size` bytes into `out`, hashed; false past the end of the file.
    bool take(void* out, std::size_t size, bool hashed = true);
    template <class T>
    bool value(T& out) {
        return take(&out, sizeof out);
    }
    // The magic and the key the file starts with.
    bool header(const char (&magic)[8], const std::string& key);
    // The hash of everything read so far, which follows it: true when it matches.
    bool hashed();
    // The hash that ends the file: it must match everything before it, and nothing may follow.
    bool footer() { return hashed() && left() == 0; }
    // The blocks an index names (offset, size) all lie after what was read, and the last of them ends
    // the file: a file of another length is not the one written.
    bool blocksFill(const std::vector<std::pair<uint64_t, uint64_t>>& blocks) const;
    uint64_t left() const { return left_; }
    uint64_t hash() const { return hash_.value(); }

private:
    File in_;
    uint64_t size_ = 0, left_ = 0;
    CacheHash hash_;
};

// Reads the `size` bytes at `offset` of the file at `path` into `out`, hashing them a piece at a time
// while each is still in the processor's cache; true when they are all there and hash to `hash`.
bool readCacheBlock(const std::string& path, uint64_t offset, uint8_t* out, std::size_t size, uint64_t hash);

// A cache file held open for reading blocks of it, from several threads at once.
class CacheBlocks {
public:
    // Not a regular file, or not there: every read fails.
    explicit CacheBlocks(const std::string& path);
    ~CacheBlocks();
    CacheBlocks(const CacheBlocks&) = delete;
    CacheBlocks& operator=(const CacheBlocks&) = delete;
    // Reads the `size` bytes at `offset` into `out`; true when they are all there and hash to `hash`.
    bool read(uint64_t offset, uint8_t* out, std::size_t size, uint64_t hash) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

class CacheWriter {
public:
    // Writes into a temporary file beside `path`; `close` puts it in place.
    explicit CacheWriter(std::string path);
    ~CacheWriter();
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    void put(const void* data, std::size_t size);
    template <class T>
    void value(const T& v) {
        put(&v, sizeof v);
    }
    void header(const char (&magic)[8], const std::string& key);
    // Writes the hash of everything put so far.
    void finish();
    // Bytes outside the running hash (pictures, each with a hash of its own in the index).
    void raw(const void* data, std::size_t size);
    // Moves the finished file into place; false (and no temporary left) on failure.
    bool close();

private:
    std::string path_, temp_;
    std::ofstream out_;
    CacheHash hash_;
    bool closed_ = false;
};

}  // namespace eng
