#pragma once
#include <string>

namespace eng {

// The file work behind saving, one call per step. Saved files go through it so that a test can make
// any step fail or stop there, and so that a platform whose files need more (a browser's storage,
// flushed after a write) can add it. Every call returns 0 or the errno of the failure.
class Disk {
public:
    virtual ~Disk() = default;

    // The process's own files.
    static Disk& system();
    // The same, but the files it creates are readable by their owner alone: for a secret such as a
    // sign-in token.
    static Disk& ownerOnly();

    // No file the game keeps comes near this: anything larger is not one of its files, and is
    // never read whole.
    static constexpr long long kLargest = 1 << 20;

    struct Read {
        enum Status { ok, missing, notAFile, tooLarge, failed } status = missing;
        std::string text;  // when ok
        int error = 0;     // when failed
    };
    // The whole of a regular file. Anything else under that name (a folder, a FIFO, a device) is
    // reported and never opened for reading, so it cannot block; a file over kLargest bytes is reported
    // unread.
    virtual Read read(const std::string& path);
    // Whether anything at all is under that name.
    virtual bool exists(const std::string& path);
    // A new, empty file for writing; fails when anything is already under that name. Sets `fd`.
    virtual int create(const std::string& path, int& fd);
    virtual int write(int fd, const std::string& data);  // all of it
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);  // replaces `to`
    virtual int link(const std::string& from, const std::string& to);    // never replaces `to`
    virtual int remove(const std::string& path);
    virtual int syncFolder(const std::string& folder);

protected:
    int mode_ = 0644;  // of the files `create` makes
};

}  // namespace eng
