#pragma once
#include <string>

namespace eng {

// Holds a data folder for one running game, so that a second game started on the same folder cannot
// overwrite what the first one saves. The system drops it when the process ends, however it ends.
class FolderLock {
public:
    enum class Result { held, busy, failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // `busy` when another game holds the folder; `failed` (with `error` set) when it cannot be opened.
    Result take(const std::string& folder, std::string& error);
    bool held() const { return fd_ >= 0; }

private:
    void release();
    int fd_ = -1;
};

}  // namespace eng
