/*
 * Implements the disk interface on two maps: one from path to contents, one from open descriptor
 * to path. Operations that can fail return 0 or an errno value. Tests may fill or inspect the
 * contents directly through files.
 */
#pragma once
// Files in memory, for harnesses that run the saving code thousands of times a second.
#include <cerrno>
#include <map>
#include <string>

#include "engine/Disk.h"

namespace fuzz {

class MemoryDisk : public eng::Disk {
public:
    std::map<std::string, std::string> files;

    Read read(const std::string& path) override {
        Read r;
        auto it = files.find(path);
        if (it == files.end()) return r;
        r.status = Read::ok;
        r.text = it->second;
        return r;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    // Refuses an existing path instead of truncating it; fd is set only on success.
    int create(const std::string& path, int& fd) override {
        if (files.count(path)) return EEXIST;
        files[path];
        open_[++fds_] = path;
        fd = fds_;
        return 0;
    }
    int write(int fd, const std::string& data) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return EBADF;
        files[it->second] += data;
        return 0;
    }
    int sync(int) override { return 0; }
    int close(int fd) override { return open_.erase(fd) ? 0 : EBADF; }
    int rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return ENOENT;
        // The text is taken out before the target is assigned, so an existing target is replaced
        // and renaming a file to itself keeps its contents.
        std::string text = std::move(it->second);
        files.erase(it);
        files[to] = std::move(text);
        return 0;
    }
    int link(const std::string& from, const std::string& to) override {
        if (!files.count(from)) return ENOENT;
        if (files.count(to)) return EEXIST;
        // Copies the text, so later writes to one name do not show under the other.
        files[to] = files[from];
        return 0;
    }
    int remove(const std::string& path) override { return files.erase(path) ? 0 : ENOENT; }
    int syncFolder(const std::string&) override { return 0; }

private:
    std::map<int, std::string> open_;
    // Incremented before use, so the first descriptor is 3, above the standard streams.
    int fds_ = 2;
};

}  // namespace fuzz
