#pragma once
// The real disk with a fault planted at one of its calls: the Nth call fails with an errno, or the
// process "dies" there (FaultyDisk::Stop is thrown, so nothing after it runs; a write that dies leaves
// half of its bytes). Syncs are counted but not done: the faults are kills, not power cuts, and the
// tests run thousands of them.
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "engine/Disk.h"

namespace test {

class FaultyDisk : public eng::Disk {
public:
    struct Stop {};

    int stopAt = 0;  // 1-based call number to die at; 0: never
    int failAt = 0;  // 1-based call number to fail; 0: never
    int failWith = EIO;
    std::map<std::string, int> readErrors;  // file name ending -> errno every read of it gets
    int calls = 0;
    std::vector<std::string> log;  // "rename prefs.json.tmp", ... one per call

    Read read(const std::string& path) override {
        for (const auto& [end, error] : readErrors)
            if (endsWith(path, end)) {
                step("read", path);
                Read r;
                r.status = Read::failed;
                r.error = error;
                return r;
            }
        if (int e = step("read", path)) {
            Read r;
            r.status = Read::failed;
            r.error = e;
            return r;
        }
        return Disk::read(path);
    }
    bool exists(const std::string& path) override {
        step("exists", path);
        return Disk::exists(path);
    }
    int create(const std::string& path, int& fd) override {
        if (int e = step("create", path)) return e;
        return Disk::create(path, fd);
    }
    int write(int fd, const std::string& data) override {
        if (calls + 1 == stopAt) {
            Disk::write(fd, data.substr(0, data.size() / 2));
            ::close(fd);
        }
        if (int e = step("write", "")) return e;
        return Disk::write(fd, data);
    }
    int sync(int) override { return step("sync", ""); }
    int close(int fd) override {
        if (int e = step("close", "")) {
            Disk::close(fd);
            return e;
        }
        return Disk::close(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        if (int e = step("rename", from + " " + to)) return e;
        return Disk::rename(from, to);
    }
    int link(const std::string& from, const std::string& to) override {
        if (int e = step("link", from + " " + to)) return e;
        return Disk::link(from, to);
    }
    int remove(const std::string& path) override {
        if (int e = step("remove", path)) return e;
        return Disk::remove(path);
    }
    int syncFolder(const std::string& folder) override { return step("syncFolder", folder); }

private:
    static bool endsWith(const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
    // The errno this call fails with (0: it goes ahead); throws Stop at the planted death.
    int step(const char* name, const std::string& what) {
        ++calls;
        log.push_back(std::string(name) + " " + what);
        if (calls == stopAt) throw Stop{};
        return calls == failAt ? failWith : 0;
    }
};

}  // namespace test
