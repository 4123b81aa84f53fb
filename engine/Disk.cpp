/*
 * Wraps the POSIX calls for reading and replacing files as virtual steps that keep no state but
 * the creation mode. `create` hands out a descriptor that the caller passes to `write` and `sync`
 * and must give to `close`. `read` does a whole open, check, read and close by itself and reports
 * through a status. Two shared instances, built on first use, differ only in that mode.
 */
#include "engine/Disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

Disk& Disk::system() {
    static Disk disk;
    return disk;
}

Disk& Disk::ownerOnly() {
    struct OwnerOnly : Disk {
        OwnerOnly() { mode_ = 0600; }
    };
    static OwnerOnly disk;
    return disk;
}

Disk::Read Disk::read(const std::string& path) {
    Read r;
    // Non-blocking, so that a FIFO answers at once instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return r;
        if (errno == ENXIO) {  // a socket
            r.status = Read::notAFile;
            return r;
        }
        r.status = Read::failed;
        r.error = errno;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.status = Read::failed;
        r.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        r.status = Read::notAFile;
    } else if (st.st_size > kLargest) {
        r.status = Read::tooLarge;
    }
    // Still `missing` here means that no check above has objected.
    if (r.status != Read::missing) {
        ::close(fd);
        return r;
    }
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            r.status = Read::failed;
            r.error = errno;
            // Part of a file is never handed out.
            r.text.clear();
            ::close(fd);
            return r;
        }
        r.text.append(buffer, size_t(n));
    }
    ::close(fd);
    r.status = Read::ok;
    return r;
}

bool Disk::exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present, as does a path that
    // cannot be examined.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

int Disk::create(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode_));
    return fd < 0 ? errno : 0;
}

int Disk::write(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take only part of the data; the loop goes on from there.
        done += size_t(n);
    }
    return 0;
}

int Disk::sync(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Disk::close(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

int Disk::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Disk::link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Disk::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int Disk::syncFolder(const std::string& folder) {
    // An empty name stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Saved before the close, which may change errno.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace eng
