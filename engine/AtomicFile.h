#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/Disk.h"

namespace eng {

// One file of the data folder, kept so that a crash, a kill, a full disk or a damaged copy never
// loses what was saved before. A save writes NAME.tmp afresh and syncs it, keeps the file it replaces
// as NAME.bak (linked under a temporary name, then renamed over the older backup), renames NAME.tmp
// over NAME and syncs the folder: at every instant NAME or NAME.bak holds a complete good copy, and
// nothing is ever written into a file that holds one. Loading takes the newest good copy that an
// interrupted save can leave (NAME, then NAME.tmp, then NAME.bak) and sets aside, under a name of its
// own, whatever sits under those names damaged or as something other than a regular file.
class AtomicFile {
public:
    // What a text must satisfy to count as a good copy.
    using Check = std::function<bool(const std::string& text)>;
    // `what` names the contents in log lines ("saved values").
    AtomicFile(std::string path, std::string what, Disk& disk = Disk::system());

    enum class Source { none, file, unfinished, backup, unreadable };
    struct Loaded {
        Source source = Source::none;
        std::string text;  // the good copy, when there is one
    };
    // Once, before the first save. When a copy exists but cannot be read (a permission or I/O error,
    // not its contents), it is left where it is and saving stays off for this run, so it is never
    // overwritten by values that started from defaults.
    Loaded load(const Check& good);
    // Replaces the saved copy. False, after a log line, when it could not; what was saved before is
    // then still there.
    bool save(const std::string& text);
    // Removes every copy, the main one last, so that an interrupted erase leaves the old copy or none.
    bool erase();

    bool saving() const { return saving_; }
    const std::string& path() const { return path_; }

private:
    bool setAside(const std::string& file, const std::string& why);
    int writeWhole(const std::string& file, const std::string& text);
    void keepBackup();

    Disk* disk_;
    std::string path_, what_, folder_, tmp_, backup_, backupTmp_;
    std::optional<std::string> current_;  // what `path_` holds, when it holds a copy of ours
    bool saving_ = true;
};

// The whole of a regular file, or nothing when it is missing, unreadable or not a regular file.
std::optional<std::string> readFile(const std::string& path);

}  // namespace eng
