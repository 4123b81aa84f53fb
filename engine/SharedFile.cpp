/*
 * Reads regular files into memory and keeps them in one process-wide table guarded by a mutex.
 */
#include "engine/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace eng {

namespace {

SharedBytes readWhole(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the S_ISREG check then
    // rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (ok && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;  // an error, or the file shrank while it was read
        else
            got += std::size_t(n);
    }
    ::close(fd);
    return ok ? std::make_shared<const std::string>(std::move(bytes)) : nullptr;
}

}  // namespace

SharedBytes sharedFile(const std::string& path) {
    static std::mutex lock;
    static std::unordered_map<std::string, SharedBytes> files;
    // Held during the read too, so threads asking together wait for one read instead of each doing
    // their own.
    std::lock_guard<std::mutex> g(lock);
    SharedBytes& kept = files[path];
    if (!kept) kept = readWhole(path);
    return kept;
}

}  // namespace eng
