/*
 * Reads and writes cache files guarded by a running XXH3 hash. A writer streams the magic, key and
 * values into a temporary file while hashing them, `finish` appends the hash, and `close` renames
 * the file into place. A reader must take the same pieces in the same order, since its hash grows
 * with each read and is compared with the stored one. Blocks written with `raw` stay outside that
 * hash and are checked against a hash given by the caller. The rest names files, stamps them and
 * prunes old ones.
 */
#include "engine/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include "xxhash.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

template <class Bytes>
auto* stateIn(Bytes& bytes) {
    using State = std::conditional_t<std::is_const_v<Bytes>, const XXH3_state_t, XXH3_state_t>;
    // The header's byte buffer must hold the library's state; a library whose state outgrows it
    // stops the build here.
    static_assert(sizeof(XXH3_state_t) <= sizeof bytes && alignof(XXH3_state_t) <= 64);
    return std::launder(reinterpret_cast<State*>(&bytes));
}

}  // namespace

void CacheReader::FileCloser::operator()(std::FILE* f) const { std::fclose(f); }

namespace {

CacheReader::File openCacheFile(const std::string& path, uint64_t* size) {
    // Only a regular file can be a cache file. Opening without blocking keeps a FIFO put under its name
    // from holding the start for ever, and a folder or a device (/dev/zero never ends) is passed over;
    // either is replaced when the file is written again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (size) *size = uint64_t(st.st_size);
    return CacheReader::File(f);
}

}  // namespace

CacheHash::CacheHash() {
    // Placement new starts the state's lifetime in the raw bytes, and the reset must come before
    // any update.
    XXH3_64bits_reset(new (state_) XXH3_state_t);
}

void CacheHash::add(const void* data, std::size_t size) {
    XXH3_64bits_update(stateIn(state_), data, size);
}

uint64_t CacheHash::value() const {
    return XXH3_64bits_digest(stateIn(state_));
}

std::string cacheFileFor(const std::string& dir, const char* prefix, const std::string& key) {
    CacheHash h;
    h.add(key.data(), key.size());
    // The dash, 16 hex digits, `.bin` and the terminator take 22 bytes, leaving 26 for the prefix;
    // a longer one would be cut.
    char name[48];
    std::snprintf(name, sizeof name, "%s-%016llx.bin", prefix, static_cast<unsigned long long>(h.value()));
    return (fs::path(dir) / name).string();
}

void pruneCacheFiles(const std::string& dir, const char* prefix, std::size_t keep) {
    const std::string start = std::string(prefix) + "-";
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) == 0 && entry.path().extension() == ".bin")
            files.emplace_back(entry.last_write_time(ec), entry.path());
    }
    // Newest first, so everything from index `keep` on is older; with 5 files and a `keep` of 3,
    // indexes 3 and 4 go.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = keep; i < files.size(); ++i) fs::remove(files[i].second, ec);
}

std::string fileStamp(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "-";
    const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
    // (Some standard libraries count file times in 128 bits.)
    return std::to_string(size) + "@" + std::to_string(ec ? 0 : static_cast<long long>(time));
}

std::string buildId() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The stamp changes the id when the program is rebuilt at the same path.
    if (!ec) return self.string() + " " + fileStamp(self.string());
    return __DATE__ " " __TIME__;
}

CacheReader::CacheReader(const std::string& path) {
    in_ = openCacheFile(path, &size_);
    left_ = size_;
}

bool CacheReader::blocksFill(const std::vector<std::pair<uint64_t, uint64_t>>& blocks) const {
    const uint64_t start = size_ - left_;
    uint64_t end = start;
    for (const auto& [offset, size] : blocks) {
        // Comparing with `size_ - offset` avoids overflow in `offset + size`. With 1000 bytes and
        // 900 left, start is 100, and blocks (100, 400) and (500, 500) bring end to 1000, so they
        // fill the file.
        if (offset < start || offset > size_ || size > size_ - offset) return false;
        end = std::max(end, offset + size);
    }
    return end == size_;
}

bool readCacheBlock(const std::string& path, uint64_t offset, uint8_t* out, std::size_t size, uint64_t hash) {
    uint64_t fileSize = 0;
    const CacheReader::File in = openCacheFile(path, &fileSize);
    if (!in || offset > fileSize || size > fileSize - offset ||
        ::fseeko(in.get(), off_t(offset), SEEK_SET) != 0)
        return false;
    constexpr std::size_t kPiece = std::size_t(256) << 10;
    CacheHash h;
    // A block of 600 KiB is read as 256, 256 and 88 KiB.
    for (std::size_t at = 0; at < size; at += kPiece) {
        const std::size_t n = std::min(kPiece, size - at);
        if (std::fread(out + at, 1, n, in.get()) != n) return false;
        h.add(out + at, n);
    }
    return h.value() == hash;
}

CacheBlocks::CacheBlocks(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = uint64_t(st.st_size);
}

CacheBlocks::~CacheBlocks() {
    if (fd_ >= 0) ::close(fd_);
}

bool CacheBlocks::read(uint64_t offset, uint8_t* out, std::size_t size, uint64_t hash) const {
    if (fd_ < 0 || offset > size_ || size > size_ - offset) return false;
    for (std::size_t at = 0; at < size;) {
        // pread takes its own offset and leaves the descriptor's position alone, so threads can
        // share `fd_`.
        const ssize_t n = ::pread(fd_, out + at, size - at, off_t(offset + at));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early, shortened since its size was taken.
        if (n <= 0) return false;
        at += std::size_t(n);
    }
    CacheHash h;
    h.add(out, size);
    return h.value() == hash;
}

bool CacheReader::take(void* out, std::size_t size, bool hashed) {
    // A failed open leaves `left_` at 0 and `in_` null, so every take fails.
    if (size > left_ || !in_ || std::fread(out, 1, size, in_.get()) != size) return false;
    left_ -= size;
    if (hashed) hash_.add(out, size);
    return true;
}

bool CacheReader::header(const char (&magic)[8], const std::string& key) {
    char seen[8];
    uint32_t keyLength = 0;
    if (!take(seen, sizeof seen) || std::memcmp(seen, magic, sizeof seen) != 0) return false;
    // Comparing the length first keeps a damaged one from sizing the string below.
    if (!value(keyLength) || keyLength != key.size()) return false;
    std::string stored(keyLength, '\0');
    return take(stored.data(), keyLength) && stored == key;
}

bool CacheReader::hashed() {
    // The hash is taken before the read, and the stored one is left out of it, just as `finish`
    // writes it without `put`.
    const uint64_t expected = hash();
    uint64_t stored = 0;
    return take(&stored, sizeof stored, false) && stored == expected;
}

CacheWriter::CacheWriter(std::string path)
    : path_(std::move(path)), temp_(path_ + ".tmp" + std::to_string(::getpid())) {
    // Errors are not reported here: a stream that failed to open makes `close` return false.
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    out_.open(temp_, std::ios::binary | std::ios::trunc);
}

CacheWriter::~CacheWriter() {
    // Without a `close`, the unfinished temporary is dropped and the file at `path_` stays as it
    // was.
    if (closed_) return;
    out_.close();
    std::error_code ec;
    fs::remove(temp_, ec);
}

void CacheWriter::put(const void* data, std::size_t size) {
    out_.write(static_cast<const char*>(data), std::streamsize(size));
    hash_.add(data, size);
}

void CacheWriter::header(const char (&magic)[8], const std::string& key) {
    put(magic, sizeof magic);
    value(uint32_t(key.size()));
    put(key.data(), key.size());
}

void CacheWriter::finish() {
    const uint64_t h = hash_.value();
    out_.write(reinterpret_cast<const char*>(&h), sizeof h);
}

void CacheWriter::raw(const void* data, std::size_t size) {
    out_.write(static_cast<const char*>(data), std::streamsize(size));
}

bool CacheWriter::close() {
    closed_ = true;
    // Closing flushes the last bytes and can fail, so the stream is tested only afterwards, before
    // the rename.
    out_.close();
    std::error_code ec;
    if (out_) fs::rename(temp_, path_, ec);
    if (!out_ || ec) {
        fs::remove(temp_, ec);
        return false;
    }
    return true;
}

}  // namespace eng
